#pragma once

// Strict standard base64 of the emulated agent, independent of the
// component's own coder so that a fault there is not mirrored here.

#include <optional>
#include <string>
#include <string_view>

namespace emulator {

std::string ToBase64(std::string_view bytes);
// Whole groups of four with '=' padding only; anything else gives nothing.
std::optional<std::string> FromBase64(std::string_view text);

}  // namespace emulator
