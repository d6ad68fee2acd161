// The baseline for the host benchmark: reads frames from standard input and
// writes each text back, in frames of at most a host chunk's size, through
// the same kind of pipes, with nothing else in between.

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "adapters/nativehost/MessageType.h"

namespace {

bool readExactly(void* buffer, std::size_t size) {
    return size == 0 || std::fread(buffer, 1, size, stdin) == size;
}

void writeFrame(const char* data, std::size_t size) {
    const auto n = static_cast<std::uint32_t>(size);
    const unsigned char prefix[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                     static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    std::fwrite(prefix, 1, 4, stdout);
    std::fwrite(data, 1, size, stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::string text;
    unsigned char prefix[4];
    while (readExactly(prefix, 4)) {
        const std::size_t n = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (std::size_t(prefix[3]) << 24);
        text.resize(n);
        if (!readExactly(&text[0], n)) break;
        for (std::size_t at = 0; at < n || at == 0; at += ChunkBudget) {
            writeFrame(text.data() + at, std::min(ChunkBudget, n - at));
            if (n == 0) break;
        }
    }
    return 0;
}
