/*
 * Converts ANSI code-page text to a wide string by first measuring with MultiByteToWideChar and
 * then filling; null, empty, oversized or unconvertible input leaves `out` empty.
 */
#include "adapters/common/AnsiText.h"

#include <windows.h>

#include <climits>

void ansiToWide(const char* text, std::size_t length, WideString& out) {
    out.clear();
    if (text == nullptr || length == 0 || length > INT_MAX) return;
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return;
    out.resize(static_cast<std::size_t>(n));
    ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &out[0], n);
}
