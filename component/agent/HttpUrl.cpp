/*
 * Splits a URL into its parts by plain text searches and writes the request head that goes before
 * the body; neither function checks or escapes anything.
 */
#include "component/agent/HttpUrl.h"

namespace http {

Url SplitUrl(std::string_view url) {
    Url u;
    std::string_view rest = url;
    // Without "://" the whole text is domain and path: "host:8080/x" gives scheme "http", domain
    // "host", port "8080", path "/x".
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) {
        u.scheme = "http";
    } else {
        u.scheme = std::string(url.substr(0, sep));
        rest = url.substr(sep + 3);
    }
    // The fragment is cut before the path search, so "h/a#b/c" gives path "/a".
    rest = rest.substr(0, rest.find('#'));
    const std::size_t slash = rest.find('/');
    std::string_view domain = rest.substr(0, slash);
    u.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    const std::size_t colon = domain.find(':');
    if (colon == std::string_view::npos) {
        // The default is 80 whatever the scheme is.
        u.port = "80";
    } else {
        u.port = std::string(domain.substr(colon + 1));
        domain = domain.substr(0, colon);
    }
    u.domain = std::string(domain);
    return u;
}

std::string BuildRequestHead(std::string_view method, const Url& url,
                             const std::vector<std::string>& extraHeaders, std::size_t bodyLength) {
    std::string head;
    head.append(method).append(" ").append(url.path).append(" HTTP/1.1\r\n");
    for (const std::string& line : extraHeaders) {
        if (!line.empty()) head.append(line).append("\r\n");
    }
    // Host carries the domain without the port.
    head.append("Host: ").append(url.domain);
    head.append("\r\nContent-Length: ").append(std::to_string(bodyLength)).append("\r\n\r\n");
    return head;
}

}  // namespace http
