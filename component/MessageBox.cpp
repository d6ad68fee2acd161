/*
 * Shows texts in a Win32 message box unless a test handler is installed. The handler lives in a
 * function-local static, created on first use, and the caption is converted to Windows-1251 only
 * once.
 */
#include "component/MessageBox.h"

#include <windows.h>

#include <utility>

#include "component/Cp1251.h"

namespace component {

namespace {

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

std::string UnknownExceptionText() { return Utf8ToCp1251("Произошло неизвестное исключение."); }

void ShowComponentMessageBox(std::string_view text1251) {
    static const std::string caption = Utf8ToCp1251("Компонента Kalvorine");
    // Copied so that c_str() has a terminating NUL, which a string_view does not promise.
    const std::string text(text1251);
    // With a handler set, the real box is never shown.
    if (Handler()) {
        Handler()(caption, text);
        return;
    }
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace component
