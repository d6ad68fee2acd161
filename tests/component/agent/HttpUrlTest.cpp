/*
 * Checks http::SplitUrl against a table of URLs and http::BuildRequestHead against exact header
 * text. The table shows the defaults a URL gets when parts are missing: scheme "http", port "80"
 * and path "/". It also shows that a fragment is dropped with everything after it, while a query
 * stays in the path.
 */
#include "component/agent/HttpUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitUrl, Table) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* domain;
        const char* port;
        const char* path;
    };
    const Case cases[] = {
        {"http://localhost:28016/kalvorlocal/abc/", "http", "localhost", "28016", "/kalvorlocal/abc/"},
        {"localhost:28016/x", "http", "localhost", "28016", "/x"},
        {"http://host", "http", "host", "80", "/"},
        {"http://host/a/b#frag/c", "http", "host", "80", "/a/b"},
        {"http://host#frag", "http", "host", "80", "/"},
        {"HTTP://host:1/p?q=1", "HTTP", "host", "1", "/p?q=1"},
        {"ftp://h:2:3/p", "ftp", "h", "2:3", "/p"},
    };
    // The URL is streamed into each failure message, so a failing row can be told apart from the
    // others.
    for (const Case& c : cases) {
        const http::Url u = http::SplitUrl(c.url);
        EXPECT_EQ(u.scheme, c.scheme) << c.url;
        EXPECT_EQ(u.domain, c.domain) << c.url;
        EXPECT_EQ(u.port, c.port) << c.url;
        EXPECT_EQ(u.path, c.path) << c.url;
    }
}

TEST(BuildRequestHead, ExactText) {
    const http::Url u = http::SplitUrl("http://localhost:28016/kalvorlocal/abc/");
    // The expected order is the request line, then the extra lines, then Host, then
    // Content-Length, then the blank line. Host carries the domain only; port 28016 does not
    // appear in it.
    EXPECT_EQ(http::BuildRequestHead("POST", u, {"Content-Type: text/html; charset=windows-1251"}, 17),
              "POST /kalvorlocal/abc/ HTTP/1.1\r\n"
              "Content-Type: text/html; charset=windows-1251\r\n"
              "Host: localhost\r\nContent-Length: 17\r\n\r\n");
    // An empty GET still states its length; an empty extra line would end the header.
    EXPECT_EQ(http::BuildRequestHead("GET", u, {"", "A: b"}, 0),
              "GET /kalvorlocal/abc/ HTTP/1.1\r\nA: b\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n");
}

}  // namespace
