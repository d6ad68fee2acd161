/*
 * Counts the decoder's allocations through a BlockAllocator made of three static functions that
 * share file-level counters. The HeapProbe constructor zeroes the counters and installs the
 * allocator, and the destructor removes it, so two probes alive at once would share and reset the
 * same counters. Allocate and Resize share one call count, so FailAt(n) hits the n-th call of
 * either kind.
 */
#include "tests/certificates/HeapProbe.h"

#include <cstdlib>

#include "certificates/BlockMemory.h"

namespace certificates_test {
namespace {

long g_calls = 0;
long g_failAt = 0;
long g_live = 0;
bool g_failed = false;

bool ShouldFail() {
    ++g_calls;
    if (g_failAt != 0 && g_calls == g_failAt) {
        g_failed = true;
        return true;
    }
    return false;
}

void* Allocate(std::size_t size) {
    if (ShouldFail()) return nullptr;
    void* block = std::malloc(size);
    if (block != nullptr) ++g_live;
    return block;
}

void* Resize(void* block, std::size_t size) {
    if (ShouldFail()) return nullptr;
    void* grown = std::realloc(block, size);
    // A realloc of a null block is a new block, so it adds one to the live count. A failed realloc
    // leaves the old block live, so the count does not change.
    if (grown != nullptr && block == nullptr) ++g_live;
    return grown;
}

void Release(void* block) {
    --g_live;
    std::free(block);
}

const certificates::BlockAllocator kProbe = {&Allocate, &Resize, &Release};

}  // namespace

HeapProbe::HeapProbe() {
    g_calls = 0;
    g_failAt = 0;
    g_live = 0;
    g_failed = false;
    certificates::SetBlockAllocator(&kProbe);
}

HeapProbe::~HeapProbe() { certificates::SetBlockAllocator(nullptr); }

void HeapProbe::FailAt(long n) {
    g_calls = 0;
    g_failAt = n;
    g_failed = false;
}

long HeapProbe::LiveBlocks() const { return g_live; }
bool HeapProbe::Failed() const { return g_failed; }

}  // namespace certificates_test
