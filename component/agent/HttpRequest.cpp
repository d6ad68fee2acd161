/*
 * Makes one plain HTTP exchange over WinSock. Request resolves the URL's host, opens a TCP socket
 * to the first address found, writes the head and the body, and reads until the parser says done
 * or the peer closes. WinsockStarter keeps WinSock started for each Request's life. SocketHolder
 * and AddressList release the socket and the address list on every exit, including throws.
 */
#include "component/agent/HttpRequest.h"

#include <ws2tcpip.h>

#include <memory>
#include <system_error>

#include "component/agent/HttpErrors.h"
#include "component/agent/HttpResponseParser.h"

namespace http {
namespace {

// Every WinSock failure becomes std::system_error carrying the WinSock code.
[[noreturn]] void ThrowSocketError(int code, const std::string& what) {
    throw std::system_error(std::error_code(code, std::system_category()), what);
}

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

void SendAll(SOCKET s, const char* data, std::size_t size) {
    while (size > 0) {
        // Sends at most 2^30 bytes per call because send takes an int length; a partial send
        // advances data, and the loop continues.
        const int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
        const int sent = ::send(s, data, chunk, 0);
        if (sent == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            // An interrupted call is retried with the same data.
            if (error == WSAEINTR) continue;
            ThrowSocketError(error, "Failed to send data");
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

Response Receive(SOCKET s, const ResponseLimits& limits) {
    ResponseParser parser(limits);
    char buffer[4096];
    for (;;) {
        // Reads in 4096-byte pieces; the parser decides where the response ends.
        const int got = SocketReceiveFunction(s, buffer, sizeof buffer, 0);
        if (got == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEINTR) continue;
            ThrowSocketError(error, "Failed to read data");
        }
        if (got == 0) {
            // When the peer closes, Finish accepts a header-only response or an until-close body,
            // and throws for a cut body.
            parser.Finish();
            break;
        }
        // Stops as soon as the response is complete, leaving unread anything the peer sends after
        // it.
        if (parser.Feed(buffer, static_cast<std::size_t>(got)) == ResponseParser::State::Done) break;
    }
    return std::move(parser.response());
}

}  // namespace

SocketCloser SocketCloseFunction = &closesocket;
SocketReceiver SocketReceiveFunction = &recv;

WinsockStarter::WinsockStarter() {
    WSADATA data;
    const int result = WSAStartup(MAKEWORD(2, 2), &data);
    if (result != 0) ThrowSocketError(result, "WSAStartup failed");
    // A granted version other than 2.2 is refused. WinSock is cleaned up here because the
    // destructor does not run when a constructor throws.
    if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
        WSACleanup();
        throw std::runtime_error("Invalid WinSock version");
    }
    // started_ is set only after the version check, so the destructor pairs with exactly one
    // successful WSAStartup.
    started_ = true;
}

WinsockStarter::~WinsockStarter() {
    if (started_) WSACleanup();
}

int AddressFamily(IpVersion version) {
    switch (version) {
        case IpVersion::V4: return AF_INET;
        case IpVersion::V6: return AF_INET6;
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    throw RequestError("Unsupported protocol");
}

SocketHolder::~SocketHolder() {
    if (socket_ != INVALID_SOCKET) SocketCloseFunction(socket_);
}

Request::Request(std::string_view url) : url_(SplitUrl(url)) {}

Response Request::send(std::string_view method, std::string_view body, const std::vector<std::string>& headers,
                       const ResponseLimits& limits) {
    // The scheme is checked only here, so a Request for another scheme can be built, but every
    // send throws.
    if (url_.scheme != "http") throw RequestError("Only HTTP scheme is supported");

    addrinfo hints{};
    hints.ai_family = AddressFamily(ipVersion_);
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(url_.domain.c_str(), url_.port.c_str(), &hints, &found) != 0) {
        ThrowSocketError(WSAGetLastError(), "Failed to get address info of " + url_.domain);
    }
    const AddressList addresses(found);

    std::string request = BuildRequestHead(method, url_, headers, body.size());
    request.append(body);

    const SocketHolder socket(::socket(addresses->ai_family, SOCK_STREAM, IPPROTO_TCP));
    if (socket.get() == INVALID_SOCKET) ThrowSocketError(WSAGetLastError(), "Failed to create socket");
    // connect is retried after EINTR; any other failure throws, and only the first address is
    // tried.
    while (::connect(socket.get(), addresses->ai_addr, static_cast<int>(addresses->ai_addrlen)) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        if (error != WSAEINTR) ThrowSocketError(error, "Failed to connect");
    }
    SendAll(socket.get(), request.data(), request.size());
    return Receive(socket.get(), limits);
}

Response Request::send(std::string_view method, const std::vector<char>& body, const std::vector<std::string>& headers,
                       const ResponseLimits& limits) {
    // Passes the vector on as a view over its bytes.
    return send(method, std::string_view(body.data(), body.size()), headers, limits);
}

}  // namespace http
