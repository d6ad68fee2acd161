#pragma once

// Every heap block of the certificate decoder goes through these three
// calls, so that tests can make any one allocation fail and count what is
// left behind.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace certificates {

void* AllocateBlock(std::size_t size);
// On failure the answer is null and `block` is still valid and unchanged.
void* ResizeBlock(void* block, std::size_t size);
void ReleaseBlock(void* block);

struct BlockDeleter {
    void operator()(void* block) const { ReleaseBlock(block); }
};
// Owns a block of octets from AllocateBlock.
using UniqueBlock = std::unique_ptr<std::uint8_t, BlockDeleter>;

// Whether a record and `length` octets after it fit in one block's size.
inline bool FitsInOneBlock(std::size_t recordSize, std::uint32_t length) {
    return std::uint64_t{length} + recordSize <= SIZE_MAX;
}

struct BlockAllocator {
    void* (*allocate)(std::size_t size);
    void* (*resize)(void* block, std::size_t size);
    void (*release)(void* block);
};

// Test seam: replaces the C heap until called again with null. Not for use
// while another thread decodes.
void SetBlockAllocator(const BlockAllocator* allocator);

}  // namespace certificates
