#pragma once

// The one heap behind every value a host hands to a component and every
// value a component hands back through the host's AllocMemory: the C heap
// of the host's own runtime. Allocation and release never mix families.

#include <cstddef>

void* hostAlloc(std::size_t size);  // null when the heap is exhausted
void hostFree(void* block);         // null is ignored

// Blocks taken and not yet given back (tests check that they balance).
long hostHeapBlocksInUse();
