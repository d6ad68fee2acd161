#pragma once

// The component's message boxes, shown by the host itself over the
// browser's window.

#include "component/NativeApiTypes.h"

void showAlertBox(const WCHAR_T* text);
// True when the user chose Yes.
bool askYesNo(const WCHAR_T* text);
