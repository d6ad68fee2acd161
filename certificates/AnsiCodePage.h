#pragma once

// Conversion of UTF-16 text (BMPString values) to the ANSI code page of the
// system. On Windows it is the system's own conversion; elsewhere the ANSI
// code page is taken to be Windows-1251, the code page of our users.

#include <cstdint>

#include "certificates/DecoderResultCode.h"

namespace certificates {

class AnsiCodePage {
public:
    virtual ~AnsiCodePage() = default;
    // Writes at most `capacity` octets (no terminating zero) and stores how
    // many in `written`. Characters the code page lacks become "?". 49 when
    // the text needs more than `capacity` octets; 700 when the conversion
    // fails for another reason.
    virtual rc::ResultCode FromUtf16(const char16_t* units, std::uint32_t count, char* out,
                                     std::uint32_t capacity, std::uint32_t* written) const = 0;
};

const AnsiCodePage& SystemAnsiCodePage();

}  // namespace certificates
