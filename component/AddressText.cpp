/*
 * Turns network address data into text: the IP part of an address text, cut at the first ':', and
 * six bytes as dash-separated upper-case hexadecimal.
 */
#include "component/AddressText.h"

namespace device {

std::string IpFromAddressText(std::string_view addressText) {
    return std::string(addressText.substr(0, addressText.find(':')));
}

std::string FormatMacAddress(const unsigned char (&bytes)[6]) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(17);
    for (int i = 0; i < 6; ++i) {
        if (i > 0) text += '-';
        // The high nibble comes first, so byte 0x1A gives '1' then 'A'.
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace device
