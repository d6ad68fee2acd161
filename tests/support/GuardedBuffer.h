#pragma once

// Bytes placed so that the byte after the last one is on a page that may not
// be read: a read one past the end faults at once, with or without a
// sanitizer, natively (mmap + mprotect) and under Wine (VirtualAlloc +
// VirtualProtect PAGE_NOACCESS). Feed a parser `data()` and `size()`.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace testsupport {

class GuardedBuffer {
public:
    GuardedBuffer(const void* bytes, std::size_t size);
    explicit GuardedBuffer(std::string_view bytes) : GuardedBuffer(bytes.data(), bytes.size()) {}
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    const std::uint8_t* data() const { return data_; }
    const char* chars() const { return reinterpret_cast<const char*>(data_); }
    std::string_view view() const { return {chars(), size_}; }
    // The bytes as an array of T (the size should be a multiple of T's).
    template <typename T>
    const T* as() const { return reinterpret_cast<const T*>(data_); }
    std::size_t size() const { return size_; }

private:
    void* region_ = nullptr;
    std::size_t regionSize_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace testsupport
