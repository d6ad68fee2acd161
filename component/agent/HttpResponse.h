#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace http {

struct Response {
    std::int32_t status = 0;           // 0 until a status line of two words was read
    std::vector<std::string> headers;  // whole lines without CR LF, in arrival order
    std::vector<char> body;
};

}  // namespace http
