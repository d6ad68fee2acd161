#pragma once

// A TCP port on 127.0.0.1 for tests: listening (connections complete in the
// backlog, nobody needs to accept them) or closed (bound once, then let go).

#include <winsock2.h>

#include <string>

#include "component/WinOwners.h"

namespace testing_support {

class LoopbackListener {
public:
    // listen == false: the port is released at once and stays closed.
    explicit LoopbackListener(bool listen = true) {
        socket_.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (!socket_ || ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ::ntohs(address.sin_port);
        if (!listen || ::listen(socket_.get(), 16) != 0) socket_.reset();
    }
    unsigned short port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    win::UniqueSocket socket_;
    unsigned short port_ = 0;
};

}  // namespace testing_support
