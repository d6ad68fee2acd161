#pragma once

// The agent reads request bodies as name=value items joined by '&', taking
// most values as they stand and form-decoding only those the component
// form-encodes.

#include <optional>
#include <string>
#include <string_view>

namespace emulator {

// The raw value of the first item named exactly `name`.
std::optional<std::string> FormItem(std::string_view body, std::string_view name);

// '+' is a space and %xx a byte; a malformed escape gives nothing.
std::optional<std::string> FormDecode(std::string_view text);

}  // namespace emulator
