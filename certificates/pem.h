#pragma once

// PEM armour: the base64 region between a BEGIN line and an END line (or the
// whole text when there is no BEGIN line) decoded to DER octets.

#include <cstdint>

#include "certificates/DecoderResultCode.h"

namespace certificates {

// Two-call protocol on `length`: a null `output` asks for the decoded size.
// `output` may be the text's own memory. 32 for null arguments, 319 for text
// that is not base64 of this form, 1 when memory runs out, 49 when `output`
// is too small (the size needed then stored); on failure `output` is not
// written.
rc::ResultCode PemToDer(const char* text, std::uint32_t textLength, std::uint8_t* output, std::uint32_t* length);

// Decodes four characters into three octets (always written). Answers the
// number of octets they carry: 3, or 2 and 1 for the padded forms "xxx=" and
// "xx=="; -1 when they are not base64.
int Base64DecodeQuad(std::uint8_t* output, const char* input);

}  // namespace certificates
