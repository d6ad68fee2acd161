/*
 * Routes every block request through a replaceable table of three functions, the C heap by
 * default.
 */
#include "certificates/BlockMemory.h"

#include <cstdlib>

namespace certificates {
namespace {

const BlockAllocator kCHeap = {&std::malloc, &std::realloc, &std::free};
const BlockAllocator* g_allocator = &kCHeap;

}  // namespace

// Size 0 becomes 1, so a null answer here or from ResizeBlock means failure, never the permitted
// null of a zero-size request.
void* AllocateBlock(std::size_t size) { return g_allocator->allocate(size == 0 ? 1 : size); }

void* ResizeBlock(void* block, std::size_t size) {
    return g_allocator->resize(block, size == 0 ? 1 : size);
}

void ReleaseBlock(void* block) {
    if (block != nullptr) g_allocator->release(block);
}

void SetBlockAllocator(const BlockAllocator* allocator) {
    g_allocator = allocator != nullptr ? allocator : &kCHeap;
}

}  // namespace certificates
