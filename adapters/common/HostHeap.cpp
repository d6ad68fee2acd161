#include "adapters/common/HostHeap.h"

#include <cstdlib>

void* hostAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void hostFree(void* block) { std::free(block); }
