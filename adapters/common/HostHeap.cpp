/*
 * Wraps malloc and free with an atomic count of blocks still taken, which hostHeapBlocksInUse
 * reads.
 */
#include "adapters/common/HostHeap.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<long> blocksInUse{0};
}  // namespace

void* hostAlloc(std::size_t size) {
    // Zero becomes one byte, so every successful call yields a distinct block that is counted and
    // later freed.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) ++blocksInUse;
    return block;
}

void hostFree(void* block) {
    if (block == nullptr) return;
    --blocksInUse;
    std::free(block);
}

long hostHeapBlocksInUse() { return blocksInUse.load(); }
