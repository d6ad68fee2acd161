// The hosts' UTF-8 <-> UTF-16 conversion on any input, both directions:
// the first byte picks which. A text survives the round trip unless it was
// malformed, and then only the malformed parts became U+FFFD; a converted
// text always converts back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "adapters/common/WideText.h"

namespace {

bool HasReplacement(const std::string& utf8) { return utf8.find("\xEF\xBF\xBD") != std::string::npos; }

// The units with every unpaired surrogate replaced by U+FFFD.
WideString Paired(const WideString& units) {
    WideString out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = static_cast<char16_t>(units[i]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out.push_back(units[i]);
            out.push_back(units[++i]);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(static_cast<WCHAR_T>(0xFFFD));
        } else {
            out.push_back(units[i]);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    if (data[0] & 1) {
        const std::string utf8(bytes, n);
        const WideString wide = utf8ToWide(utf8);
        if (wide.size() > n) std::abort();  // never more units than bytes
        const std::string back = wideToUtf8(wide);
        if (back != utf8 && !HasReplacement(back)) std::abort();
        if (utf8ToWide(back) != wide) std::abort();
        // Appending converts the same way.
        WideString appended = wide;
        utf8ToWide(bytes, static_cast<std::ptrdiff_t>(n), appended, true);
        if (appended != wide + wide) std::abort();
    } else {
        WideString units;
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            units.push_back(static_cast<WCHAR_T>(data[1 + i] | (data[2 + i] << 8)));
        }
        const std::string utf8 = wideToUtf8(units);
        if (utf8ToWide(utf8) != Paired(units)) std::abort();
        if (wideToUtf8(units.c_str()) != wideToUtf8(units.substr(0, units.find(WCHAR_T{0})))) std::abort();
    }
    return 0;
}
