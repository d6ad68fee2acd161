#pragma once

// UTF-8 <-> UTF-16 for the hosts' text boundaries. Both directions replace a
// malformed sequence by U+FFFD, as the system's converters do, and both are
// plain code so they behave the same in every build.

#include <cstddef>
#include <string>

#include "component/NativeApiTypes.h"

using WideString = std::basic_string<WCHAR_T>;

// Replaces `out` with the converted text, or appends it when `append` is set.
// A length of 0 (or less) empties `out` unless `append` is set.
void utf8ToWide(const char* text, std::ptrdiff_t length, WideString& out, bool append = false);
void wideToUtf8(const WCHAR_T* text, std::ptrdiff_t length, std::string& out, bool append = false);

WideString utf8ToWide(const std::string& text);
std::string wideToUtf8(const WideString& text);
// A NUL-terminated text; null gives the empty text.
std::string wideToUtf8(const WCHAR_T* text);
std::size_t wideLength(const WCHAR_T* text);
