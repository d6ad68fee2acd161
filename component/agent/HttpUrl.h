#pragma once

// URL splitting and the request text of the HTTP client: pure text work,
// shared by the socket code and its tests.

#include <string>
#include <string_view>
#include <vector>

namespace http {

struct Url {
    std::string scheme;
    std::string domain;
    std::string port;  // text: it goes to the resolver as a service name
    std::string path;
};

// "scheme://domain:port/path#fragment"; a missing scheme is "http", a missing
// port "80", a missing path "/". The fragment is dropped; nothing is checked.
Url SplitUrl(std::string_view url);

// The request line, the extra header lines in order (empty ones are left
// out: they would end the header early), Host and Content-Length, the empty
// line. The body follows the returned text directly.
std::string BuildRequestHead(std::string_view method, const Url& url,
                             const std::vector<std::string>& extraHeaders, std::size_t bodyLength);

}  // namespace http
