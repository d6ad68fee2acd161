/*
 * Turns the agent's &-separated key=value answer into a brace-wrapped list of "id: name" lines.
 * SplitItems cuts the answer at each '&', keeping empty pieces. BusinessSystemList then reads the
 * keys and values in order, choosing its pairing mode once from the whole answer.
 */
#include "component/agent/BusinessSystemList.h"

#include <vector>

namespace agent {
namespace {

// Always yields at least one item: an empty text gives one empty item, and a trailing '&' gives a
// final empty one.
std::vector<std::string_view> SplitItems(std::string_view text) {
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t amp = text.find('&');
        items.push_back(text.substr(0, amp));
        if (amp == std::string_view::npos) return items;
        text.remove_prefix(amp + 1);
    }
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

std::string BusinessSystemList(std::string_view answer) {
    // The agent names each system either id first or name first; which one
    // is decided by whichever word appears first in the whole answer.
    const std::size_t firstBsid = answer.find("bsid");
    const std::size_t firstName = answer.find("name");
    // When "name" never appears, firstName is npos, so any "bsid" found counts as first.
    const bool bsidFirst = firstBsid != std::string_view::npos && firstBsid < firstName;

    const std::vector<std::string_view> items = SplitItems(answer);
    const std::size_t n = items.size();
    std::string list = "Business Systems {\r\n";
    std::string_view rememberedName;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view item = items[i];
        const std::size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = item.substr(eq + 1);
            // Only the part before a second '=' is kept, so "bsid=12=x" gives "12".
            value = value.substr(0, value.find('='));
        }
        // With n = 4 items, i = 2 and i = 3 both count as last, so neither item of the final pair
        // gets a comma.
        const bool last = i + 2 >= n;  // the comma goes on every line before the final item pair
        if (bsidFirst) {
            // Keys are matched by containment, so a key such as "xbsid" matches too.
            if (Contains(key, "bsid")) {
                list.append(value).append(": ");
            } else if (Contains(key, "name")) {
                list.append(value).append(last ? "" : ",").append("\r\n");
            }
        } else {
            if (Contains(key, "name")) {
                // A name is held until the next bsid item; a bsid with no name before it pairs
                // with an empty name.
                rememberedName = value;
            } else if (Contains(key, "bsid")) {
                list.append(value).append(": ").append(rememberedName).append(last ? "" : ",").append("\r\n");
            }
        }
    }
    list.append("}");
    return list;
}

}  // namespace agent
