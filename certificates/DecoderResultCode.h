#pragma once

// The result codes the certificate decoder reports with: its part of the
// component's one table of result codes, whose header holds the rest and
// includes this one; the decoder needs nothing from the component. 0 is
// success.

#include <cstdint>

namespace rc {

using ResultCode = std::int32_t;

constexpr ResultCode RC_OK = 0;
constexpr ResultCode RC_NO_MEMORY = 1;
constexpr ResultCode RC_INVALID_ARGUMENT = 32;
constexpr ResultCode RC_BUFFER_TOO_SMALL = 49;
constexpr ResultCode RC_ASN1_UNSUPPORTED_TYPE = 300;
constexpr ResultCode RC_ASN1_MALFORMED = 302;
constexpr ResultCode RC_ASN1_LENGTH_TOO_LONG = 304;
constexpr ResultCode RC_ASN1_BAD_DESCRIPTOR = 305;
constexpr ResultCode RC_ASN1_BAD_PRIMITIVE = 307;
constexpr ResultCode RC_ASN1_MISSING_PART = 311;
constexpr ResultCode RC_BAD_PEM = 319;
constexpr ResultCode RC_ASN1_BAD_END_OF_CONTENTS = 335;
constexpr ResultCode RC_ASN1_SEGMENT_MISMATCH = 336;
constexpr ResultCode RC_ATTRIBUTE_NOT_FOUND = 370;
constexpr ResultCode RC_BAD_NAME_SELECTOR = 608;
constexpr ResultCode RC_FAILED = 700;

}  // namespace rc
