#pragma once

// The component's message boxes, shown by the host itself over the
// browser's window.

#include <functional>

#include "component/NativeApiTypes.h"

void showAlertBox(const WCHAR_T* text);
// True when the user chose Yes.
bool askYesNo(const WCHAR_T* text);

// Tests answer the boxes themselves (a real box under Wine leaves a desktop
// process behind that makes every later box in the prefix wait for a
// click). The handler gets the text and whether Yes/No is asked, and
// answers Yes. An empty handler restores the real boxes.
using MessageBoxHandler = std::function<bool(const WCHAR_T* text, bool yesNo)>;
void setMessageBoxHandler(MessageBoxHandler handler);
