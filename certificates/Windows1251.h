#pragma once

// The Windows-1251 code page (Cyrillic): Russian, Ukrainian, Belarusian,
// Serbian and Macedonian letters, typographic quotes and dashes, № and €.

#include <cstdint>

namespace certificates {

// The 1251 octet of a Unicode code point; false when 1251 has none.
bool ToWindows1251(std::uint32_t codePoint, std::uint8_t* octet);

// The code point of a 1251 octet.
std::uint32_t FromWindows1251(std::uint8_t octet);

}  // namespace certificates
