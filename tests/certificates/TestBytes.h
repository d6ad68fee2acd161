#pragma once

// Small helpers for writing encodings in tests: hex text and DER elements.

#include <cstdint>
#include <string>

namespace certificates_test {

// "30 03 02 01 05" -> bytes; spaces are ignored.
std::string Hex(const std::string& text);
std::string ToHex(const std::string& bytes);
std::string ToHex(const std::uint8_t* bytes, std::uint32_t length);

// One DER element: identifier, definite length (short or long form), content.
std::string Tlv(std::uint8_t identifier, const std::string& content);

// A fixture file's bytes; empty when it cannot be read.
std::string ReadFixture(const std::string& name);

}  // namespace certificates_test
