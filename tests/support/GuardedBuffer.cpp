/*
 * Copies the given bytes to the end of a fresh region whose final page is then made inaccessible,
 * so the last byte sits right before the guard. The region is one page longer than the data needs,
 * and the destructor releases all of it.
 */
#include "tests/support/GuardedBuffer.h"

#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace testsupport {
namespace {

std::size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedBuffer::GuardedBuffer(const void* bytes, std::size_t size) {
    const std::size_t page = PageSize();
    // Rounds up: with 4096-byte pages, 5000 bytes take 2 data pages and a 3-page region.
    const std::size_t dataPages = (size + page - 1) / page;
    regionSize_ = (dataPages + 1) * page;
#ifdef _WIN32
    region_ = VirtualAlloc(nullptr, regionSize_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD old = 0;
    if (region_ == nullptr) throw std::runtime_error("guard page");
    if (!VirtualProtect(static_cast<char*>(region_) + dataPages * page, page, PAGE_NOACCESS, &old)) {
        VirtualFree(region_, 0, MEM_RELEASE);
        throw std::runtime_error("guard page");
    }
#else
    region_ = mmap(nullptr, regionSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region_ == MAP_FAILED) throw std::runtime_error("guard page");
    if (mprotect(static_cast<char*>(region_) + dataPages * page, page, PROT_NONE) != 0) {
        munmap(region_, regionSize_);
        throw std::runtime_error("guard page");
    }
#endif
    // Right-aligns the data against the guard: 8192 - 5000 puts it at offset 3192; zero bytes put
    // data_ on the guard page itself, so the copy below is skipped.
    data_ = static_cast<std::uint8_t*>(region_) + dataPages * page - size;
    if (size != 0) std::memcpy(data_, bytes, size);
    size_ = size;
}

GuardedBuffer::~GuardedBuffer() {
#ifdef _WIN32
    VirtualFree(region_, 0, MEM_RELEASE);
#else
    munmap(region_, regionSize_);
#endif
}

}  // namespace testsupport
