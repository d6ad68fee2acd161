/*
 * Provides a portable SystemAnsiCodePage: a single static converter that turns UTF-16 code units
 * into one Windows-1251 octet per code point. Anything ToWindows1251 cannot map is written as '?',
 * and the caller learns how many octets were stored.
 */
#include "certificates/AnsiCodePage.h"
#include "certificates/Windows1251.h"

namespace certificates {
namespace {

class Windows1251CodePage final : public AnsiCodePage {
public:
    rc::ResultCode FromUtf16(const char16_t* units, std::uint32_t count, char* out, std::uint32_t capacity,
                             std::uint32_t* written) const override {
        *written = 0;
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t codePoint = units[i];
            // A high surrogate followed by a low one joins into one code point. For example, D83D
            // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate goes on
            // unchanged and becomes '?' unless it maps.
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++i] - 0xDC00u);
            }
            std::uint8_t octet = 0;
            if (!ToWindows1251(codePoint, &octet)) octet = '?';
            // Room is checked before each octet. On RC_BUFFER_TOO_SMALL, `written` stays 0 even
            // though `out` already holds the octets converted so far.
            if (n == capacity) return rc::RC_BUFFER_TOO_SMALL;
            out[n++] = static_cast<char>(octet);
        }
        *written = n;
        return rc::RC_OK;
    }
};

}  // namespace

const AnsiCodePage& SystemAnsiCodePage() {
    static const Windows1251CodePage instance;
    return instance;
}

}  // namespace certificates
