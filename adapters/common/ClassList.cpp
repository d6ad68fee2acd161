/*
 * Splits a class list at each '|', taking the text after the last bar as the final name; e.g. A|B|
 * gives A, B and an empty name unless empties are skipped.
 */
#include "adapters/common/ClassList.h"

std::vector<WideString> splitClassList(const WideString& list, bool keepEmpty) {
    std::vector<WideString> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = list.find(static_cast<WCHAR_T>('|'), start);
        const WideString name = list.substr(start, bar == WideString::npos ? WideString::npos : bar - start);
        if (keepEmpty || !name.empty()) names.push_back(name);
        if (bar == WideString::npos) break;
        start = bar + 1;
    }
    return names;
}
