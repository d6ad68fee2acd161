/*
 * Finds the local IPv4 address the system would use to reach the probe address by connecting a UDP
 * socket and reading its bound name, then asks ARP for the MAC address of that local address. A
 * failing socket step stops the reading with its Windows Sockets error and leaves ip and mac
 * unset. Once the address is read, mac is always filled, with zero bytes if the lookup failed.
 */
#include "component/CurrentIpMac.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "component/AddressText.h"
#include "component/ResultCode.h"
#include "component/WinOwners.h"

namespace device {

namespace {

int SocketError() {
    const int code = ::WSAGetLastError();
    // A zero error maps to RC_FAILED, so a failed step never looks like success.
    return code != 0 ? code : rc::RC_FAILED;
}

}  // namespace

IpMacReading ReadCurrentIpAndMac(const std::string& probeAddress) {
    IpMacReading reading;
    win::UniqueSocket udp(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!udp) {
        reading.result = SocketError();
        return reading;
    }

    // The probe's port; connecting a UDP socket sends nothing.
    sockaddr_in probe{};
    int probeSize = sizeof probe;
    // The text is copied because WSAStringToAddressA takes a non-const buffer.
    std::string probeText = probeAddress;
    if (::WSAStringToAddressA(probeText.data(), AF_INET, nullptr, reinterpret_cast<sockaddr*>(&probe), &probeSize) != 0) {
        reading.result = SocketError();
        return reading;
    }
    probe.sin_port = ::htons(80);
    if (::connect(udp.get(), reinterpret_cast<const sockaddr*>(&probe), sizeof probe) != 0) {
        reading.result = SocketError();
        return reading;
    }

    sockaddr_in local{};
    int localSize = sizeof local;
    // After connect, the socket's own name is the local address on the route the system chose.
    if (::getsockname(udp.get(), reinterpret_cast<sockaddr*>(&local), &localSize) != 0) {
        reading.result = SocketError();
        return reading;
    }
    char text[32] = {};
    DWORD textSize = sizeof text;
    if (::WSAAddressToStringA(reinterpret_cast<sockaddr*>(&local), localSize, nullptr, text, &textSize) != 0) {
        reading.result = SocketError();
        return reading;
    }
    reading.ip = IpFromAddressText(text);

    // The answer is not looked at: a failed lookup leaves the zeroed bytes.
    ULONG macWords[2] = {0, 0};
    // Eight bytes are zeroed but the lookup asks for 6, the size of an Ethernet address, and only
    // those 6 are copied out.
    ULONG macSize = 6;
    ::SendARP(local.sin_addr.s_addr, 0, macWords, &macSize);
    unsigned char mac[6];
    memcpy(mac, macWords, sizeof mac);
    reading.mac = FormatMacAddress(mac);
    return reading;
}

}  // namespace device
