#include "certificates/Windows1251.h"

namespace certificates {
namespace {

// Code points of the octets 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
// 0x98 has no character; like the system's table it stands for U+0098.
constexpr std::uint16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

}  // namespace

bool ToWindows1251(std::uint32_t codePoint, std::uint8_t* octet) {
    if (codePoint < 0x80) {
        *octet = static_cast<std::uint8_t>(codePoint);
        return true;
    }
    if (codePoint >= 0x0410 && codePoint <= 0x044F) {
        *octet = static_cast<std::uint8_t>(codePoint - 0x0410 + 0xC0);
        return true;
    }
    for (std::uint8_t i = 0; i < 64; ++i) {
        if (kUpperHalf[i] == codePoint) {
            *octet = static_cast<std::uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::uint32_t FromWindows1251(std::uint8_t octet) {
    if (octet < 0x80) return octet;
    if (octet >= 0xC0) return 0x0410 + (octet - 0xC0);
    return kUpperHalf[octet - 0x80];
}

}  // namespace certificates
