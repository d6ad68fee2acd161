#pragma once

// Bytes placed so that the octet after the last one is on a page that may
// not be read: a read one past the end faults at once, with or without a
// sanitizer.

#include <cstddef>
#include <cstdint>
#include <string>

namespace certificates_test {

class GuardedBuffer {
public:
    explicit GuardedBuffer(const std::string& bytes);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    const std::uint8_t* data() const { return data_; }
    std::uint32_t size() const { return size_; }

private:
    void* region_ = nullptr;
    std::size_t regionSize_ = 0;
    std::uint8_t* data_ = nullptr;
    std::uint32_t size_ = 0;
};

}  // namespace certificates_test
