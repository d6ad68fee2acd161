#pragma once

// The component's own message box: MessageBoxA, owned by no window, OK only,
// caption "Компонента Kalvorine", caption and text in Windows-1251. It is
// modal and blocks the calling thread until the user closes it.
//
// Tests replace it with SetMessageBoxHandler to read the texts without a
// window; the handler is process-wide (this library's copy), so a test that
// loads the DLL cannot replace the DLL's box.

#include <functional>
#include <string>
#include <string_view>

namespace component {

// The text shown when an exception carries no text of its own (Windows-1251).
std::string UnknownExceptionText();

// Shows `text1251` (already in Windows-1251; Utf8ToCp1251 makes it from a
// UTF-8 literal) in the component's box, or hands it to the test handler.
void ShowComponentMessageBox(std::string_view text1251);

// Receives what the box would show: caption and text, both Windows-1251.
using MessageBoxHandler =
    std::function<void(const std::string& caption1251, const std::string& text1251)>;

// Replaces the box; an empty handler restores the real one. Answers the
// handler that was in place.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace component
