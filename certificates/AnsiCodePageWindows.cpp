/*
 * Provides the Windows SystemAnsiCodePage, which hands UTF-16 input to WideCharToMultiByte with
 * the system ANSI code page. The system result becomes a result code: the octet count on success,
 * RC_BUFFER_TOO_SMALL when the system reports a short buffer, and RC_FAILED for anything else.
 */
#include <windows.h>

#include "certificates/AnsiCodePage.h"

namespace certificates {
namespace {

class WindowsAnsiCodePage final : public AnsiCodePage {
public:
    rc::ResultCode FromUtf16(const char16_t* units, std::uint32_t count, char* out, std::uint32_t capacity,
                             std::uint32_t* written) const override {
        *written = 0;
        // The system refuses an empty input as an invalid parameter.
        if (count == 0) return rc::RC_OK;
        // WideCharToMultiByte takes int counts, so sizes above INT_MAX cannot be passed at all.
        if (count > INT_MAX || capacity > INT_MAX) return rc::RC_FAILED;
        // The UTF-16 input is passed as wchar_t, which is only valid when both types have the same
        // size.
        static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");
        const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(units),
                                          static_cast<int>(count), out, static_cast<int>(capacity), nullptr,
                                          nullptr);
        // Empty input has already returned, so zero here can only mean failure. GetLastError then
        // tells a short buffer apart from other errors.
        if (n > 0) {
            *written = static_cast<std::uint32_t>(n);
            return rc::RC_OK;
        }
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? rc::RC_BUFFER_TOO_SMALL : rc::RC_FAILED;
    }
};

}  // namespace

const AnsiCodePage& SystemAnsiCodePage() {
    static const WindowsAnsiCodePage instance;
    return instance;
}

}  // namespace certificates
