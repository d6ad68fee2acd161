/*
 * Finds items in name=value bodies joined by '&' without decoding them, and form-decodes a value
 * only when asked.
 */
#include "tools/agent-emulator/FormItems.h"

namespace emulator {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Items are scanned left to right and the first whose name part equals name wins. With
// "a=1&b&a=2", "a" gives "1", "b" gives "" and "c" gives nothing. Only the first '=' splits an
// item, so "a=b=c" gives "b=c".
std::optional<std::string> FormItem(std::string_view body, std::string_view name) {
    for (;;) {
        const std::size_t amp = body.find('&');
        const std::string_view item = body.substr(0, amp);
        const std::size_t eq = item.find('=');
        if (item.substr(0, eq) == name) {
            return std::string(eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1));
        }
        if (amp == std::string_view::npos) return std::nullopt;
        body.remove_prefix(amp + 1);
    }
}

std::optional<std::string> FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%') {
            // Both characters after '%' must be hex digits in either case; a trailing "%4" or a
            // "%zz" gives nothing.
            if (text.size() - i < 3 || Hex(text[i + 1]) < 0 || Hex(text[i + 2]) < 0) return std::nullopt;
            out.push_back(static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace emulator
