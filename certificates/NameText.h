#pragma once

// A name attribute's value as narrow text: UTF8String in Windows-1251,
// BMPString in the ANSI code page, any other type as its octets.

#include <cstdint>

#include "certificates/AnsiCodePage.h"
#include "certificates/DecoderResultCode.h"

namespace certificates {

// Longest value content read, and longest text without its terminating zero.
constexpr std::uint32_t kMaxNameValue = 1024;
constexpr std::uint32_t kMaxNameText = 1023;

// Writes the text and a zero octet into `text` (room for kMaxNameText + 1)
// and its length into `textLength`. 49 when the content is longer than
// kMaxNameValue or the text would be longer than kMaxNameText; a BMPString the code page cannot convert gives its code.
// UTF-8 characters that Windows-1251 lacks, and broken sequences, are left out.
rc::ResultCode NameValueToText(std::uint32_t tagNumber, const std::uint8_t* content, std::uint32_t length,
                               const AnsiCodePage& ansi, char* text, std::uint32_t* textLength);

}  // namespace certificates
