#pragma once

// The incoming side of the channel: frames of a 4-byte little-endian length
// and that many bytes of text.

#include <cstddef>
#include <string>

class ByteSource {
public:
    // Reads up to `size` bytes; 0 means the input has ended (or failed).
    virtual std::size_t read(void* buffer, std::size_t size) = 0;

protected:
    ~ByteSource() = default;
};

enum class FrameStatus {
    Message,     // `text` holds the frame's text up to its first NUL
    Ended,       // the input ended before a whole frame
    Unreadable,  // the text could not be held in memory; it was skipped
};

// Reads one whole frame, however the input arrives in pieces. Memory grows
// with the bytes that actually arrive, never with what the length claims.
FrameStatus readFrame(ByteSource& source, std::string& text);
