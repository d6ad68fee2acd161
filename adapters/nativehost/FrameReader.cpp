/*
 * Reads one length-prefixed frame from a ByteSource into a string, growing the string in blocks of
 * at most 64 KiB as bytes really arrive. readExactly serves the 4-byte prefix, and skip discards
 * the rest of a frame that could not be held, so the next read starts at the next prefix.
 */
#include "adapters/nativehost/FrameReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool readExactly(ByteSource& source, unsigned char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = source.read(buffer + got, size - got);
        // A zero read ends the input even after some bytes came, so a torn prefix counts as the
        // end.
        if (n == 0) return false;
        got += n;
    }
    return true;
}

// Consumes `remaining` bytes without keeping them.
bool skip(ByteSource& source, std::uint64_t remaining) {
    // Bytes are read into a 64 KiB stack buffer and dropped.
    unsigned char sink[kBlock];
    while (remaining != 0) {
        const std::size_t n = source.read(sink, static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kBlock)));
        if (n == 0) return false;
        remaining -= n;
    }
    return true;
}

}  // namespace

FrameStatus readFrame(ByteSource& source, std::string& text) {
    text.clear();
    unsigned char prefix[4];
    if (!readExactly(source, prefix, sizeof prefix)) return FrameStatus::Ended;
    const std::uint64_t length = static_cast<std::uint64_t>(prefix[0]) |
                                 (static_cast<std::uint64_t>(prefix[1]) << 8) |
                                 (static_cast<std::uint64_t>(prefix[2]) << 16) |
                                 (static_cast<std::uint64_t>(prefix[3]) << 24);
    std::uint64_t remaining = length;
    try {
        if (length > text.max_size()) throw std::bad_alloc();
        while (remaining != 0) {
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kBlock));
            const std::size_t at = text.size();
            if (text.capacity() < at + step)
                text.reserve(std::max<std::size_t>(at + step, std::min<std::uint64_t>(length, 2 * text.capacity())));
            text.resize(at + step);
            const std::size_t n = source.read(&text[at], step);
            // A short read keeps only the n bytes that came, and the loop asks again for the rest.
            text.resize(at + n);
            if (n == 0) return FrameStatus::Ended;
            remaining -= n;
        }
    } catch (const std::bad_alloc&) {
        text.clear();
        text.shrink_to_fit();
        // The unread remainder is consumed so the stream stays at a frame boundary.
        return skip(source, remaining) ? FrameStatus::Unreadable : FrameStatus::Ended;
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return FrameStatus::Message;
}
