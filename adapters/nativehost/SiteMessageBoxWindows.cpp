#include "adapters/nativehost/SiteMessageBox.h"

#include <windows.h>

#include "adapters/nativehost/HostTexts.h"

namespace {

// The browser's main window when the user agent named it, else whatever
// window has the user's attention.
HWND ownerWindow() {
    HWND owner = nullptr;
    if (OwnerWindowClass != nullptr) owner = ::FindWindowExA(nullptr, nullptr, OwnerWindowClass, nullptr);
    return owner != nullptr ? owner : ::GetForegroundWindow();
}

}  // namespace

void showAlertBox(const WCHAR_T* text) { ::MessageBoxW(ownerWindow(), text, nullptr, MB_OK); }

bool askYesNo(const WCHAR_T* text) { return ::MessageBoxW(ownerWindow(), text, nullptr, MB_YESNO) == IDYES; }
