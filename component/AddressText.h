#pragma once

// Texts of a network address as GetCurrentIPnMAC reports them.

#include <string>
#include <string_view>

namespace device {

// The IP part of an address text such as "192.168.1.5:53211": everything
// before the first ':' (the port follows it), or the whole text without one.
std::string IpFromAddressText(std::string_view addressText);

// Six bytes as "00-1A-2B-3C-4D-5E": upper-case hexadecimal, 17 characters.
std::string FormatMacAddress(const unsigned char (&bytes)[6]);

}  // namespace device
