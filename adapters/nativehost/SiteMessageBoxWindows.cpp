#include "adapters/nativehost/SiteMessageBox.h"

#include <windows.h>

#include "adapters/nativehost/HostTexts.h"

namespace {

MessageBoxHandler& handler() {
    static MessageBoxHandler current;
    return current;
}

// The browser's main window when the user agent named it, else whatever
// window has the user's attention.
HWND ownerWindow() {
    HWND owner = nullptr;
    if (OwnerWindowClass != nullptr) owner = ::FindWindowExA(nullptr, nullptr, OwnerWindowClass, nullptr);
    return owner != nullptr ? owner : ::GetForegroundWindow();
}

}  // namespace

void setMessageBoxHandler(MessageBoxHandler replacement) { handler() = std::move(replacement); }

void showAlertBox(const WCHAR_T* text) {
    if (handler()) {
        handler()(text, false);
        return;
    }
    ::MessageBoxW(ownerWindow(), text, nullptr, MB_OK);
}

bool askYesNo(const WCHAR_T* text) {
    if (handler()) return handler()(text, true);
    return ::MessageBoxW(ownerWindow(), text, nullptr, MB_YESNO) == IDYES;
}
