#pragma once

// Decimal and hexadecimal text to integers, with the error texts the agent
// layer reports. The library's own conversions are not used: their texts
// and their width differ between the builds.

#include <cstdint>
#include <string_view>

namespace agent {

// Leading white space, an optional sign, then decimal digits up to the first
// other character. No digit throws std::invalid_argument "invalid stoi
// argument"; a value outside int32 throws std::out_of_range "stoi argument
// out of range".
std::int32_t ParseInt32(std::string_view text);

// Leading white space, an optional '+', then decimal digits. No digit throws
// std::invalid_argument "invalid stoul argument"; a value beyond 32 bits
// throws std::out_of_range "stoul argument out of range".
std::uint32_t ParseUInt32(std::string_view text);

// As ParseUInt32 with hexadecimal digits (either case, no "0x").
std::uint32_t ParseHexUInt32(std::string_view text);

// The C runtime's atoi: white space, sign, digits; 0 without digits. Values
// beyond int32 saturate instead of wrapping.
std::int32_t AtoiInt32(std::string_view text);

}  // namespace agent
