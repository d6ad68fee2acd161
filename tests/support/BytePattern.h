#pragma once

// `n` bytes in which every value from 0 to 255 turns up and neighbours
// differ: data whose loss, reordering or cut in transit shows.

#include <cstddef>
#include <string>

namespace testsupport {

inline std::string BytePattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 251 + 17);
    return s;
}

}  // namespace testsupport
