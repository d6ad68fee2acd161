#pragma once

// Every heap block of the certificate decoder goes through these three
// calls, so that tests can make any one allocation fail and count what is
// left behind.

#include <cstddef>

namespace certificates {

void* AllocateBlock(std::size_t size);
// On failure the answer is null and `block` is still valid and unchanged.
void* ResizeBlock(void* block, std::size_t size);
void ReleaseBlock(void* block);

struct BlockAllocator {
    void* (*allocate)(std::size_t size);
    void* (*resize)(void* block, std::size_t size);
    void (*release)(void* block);
};

// Test seam: replaces the C heap until called again with null. Not for use
// while another thread decodes.
void SetBlockAllocator(const BlockAllocator* allocator);

}  // namespace certificates
