#pragma once

// The HTTP/1.1 client over WinSock: one request object per exchange, one
// TCP connection per send, the whole response read into memory, as much of
// it as the caller's limits allow. Plain http only: no TLS, proxies,
// redirects, keep-alive or time-outs.

#include <winsock2.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "component/agent/HttpResponse.h"
#include "component/agent/HttpResponseLimits.h"
#include "component/agent/HttpUrl.h"

namespace http {

// Starts Windows Sockets 2.2 for the life of the object.
class WinsockStarter {
public:
    WinsockStarter();
    ~WinsockStarter();
    WinsockStarter(const WinsockStarter&) = delete;
    WinsockStarter& operator=(const WinsockStarter&) = delete;

private:
    bool started_ = false;
};

enum class IpVersion : std::uint8_t { V4 = 0, V6 = 1 };

// AF_INET or AF_INET6; any other value throws http::RequestError.
int AddressFamily(IpVersion version);

// How sockets are closed; closesocket unless a test puts another in.
using SocketCloser = int(WSAAPI*)(SOCKET);
extern SocketCloser SocketCloseFunction;

// How responses are received; recv unless a test puts another in (to see
// how many bytes the client took from the peer).
using SocketReceiver = int(WSAAPI*)(SOCKET, char*, int, int);
extern SocketReceiver SocketReceiveFunction;

// Owns one socket.
class SocketHolder {
public:
    explicit SocketHolder(SOCKET s) : socket_(s) {}
    ~SocketHolder();
    SocketHolder(const SocketHolder&) = delete;
    SocketHolder& operator=(const SocketHolder&) = delete;
    SOCKET get() const { return socket_; }

private:
    SOCKET socket_;
};

class Request {
public:
    // Starts Windows Sockets and splits the URL; the scheme is checked when sending.
    explicit Request(std::string_view url);

    // Connects, writes the request, reads the response, closes. Throws
    // http::RequestError, http::ResponseError, std::system_error (WinSock
    // failures, with the WinSock code) and the number texts' exceptions. A
    // response that passes `limits` is read no further: the connection is
    // closed and http::ResponseTooLarge thrown.
    Response send(std::string_view method, const std::vector<char>& body, const std::vector<std::string>& headers,
                  const ResponseLimits& limits = ResponseLimits());
    Response send(std::string_view method, std::string_view body, const std::vector<std::string>& headers,
                  const ResponseLimits& limits = ResponseLimits());

private:
    WinsockStarter winsock_;
    IpVersion ipVersion_ = IpVersion::V4;
    Url url_;
};

}  // namespace http
