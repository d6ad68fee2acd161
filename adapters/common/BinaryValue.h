#pragma once

// Binary values across the script boundary of both hosts: the marker text
// immediately followed by the standard base64 of the bytes. This base64 is
// the adapters' own (lines of 64 characters joined by CR LF); the
// component's and the PEM decoder's are separate.

#include <cstddef>
#include <string>

extern const char BinaryValueMarker[];  // "6B765706-BAA6-4262-9A0D-985DB1774C92"
constexpr std::size_t BinaryValueMarkerLength = 36;

// True when the text starts with the marker (the marker alone is an empty
// binary value).
bool isBinaryValue(const char* text, std::size_t length);

std::string base64Encode(const unsigned char* bytes, std::size_t length);

// Decodes standard base64 with its padding; CR and LF are skipped wherever
// they stand. Anything else (a foreign character, a group cut short,
// padding in the wrong place or text after it) makes the answer false and
// leaves `out` empty, so a damaged value is refused rather than truncated.
bool base64Decode(const char* text, std::size_t length, std::string& out);
