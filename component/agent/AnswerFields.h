#pragma once

// Reading items of an agent answer: name="value" items joined by '&'. An
// item is found by the first occurrence of its name anywhere in the answer
// (a plain substring search), which must be followed by '=' and '"'.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace agent {

constexpr std::size_t kRetcodeLimit = 255;
constexpr std::size_t kContextHandleLimit = 8;
constexpr std::size_t kValueLimit = 16383;

// The retcode value as atoi reads it, or -1 when the answer has no
// well-formed retcode item.
std::int32_t ParseRetcode(std::string_view answer);

// The value, up to the next '"' or the end, cut to `limit` characters; empty
// optional when the first occurrence of `name` is not followed by '="'.
std::optional<std::string> FindAnswerField(std::string_view answer, std::string_view name,
                                           std::size_t limit = kValueLimit);

}  // namespace agent
