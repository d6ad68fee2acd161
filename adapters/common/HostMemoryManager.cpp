/*
 * Serves AllocMemory and FreeMemory from the host heap; a free also tells the active call frame to
 * drop the block.
 */
#include "adapters/common/HostMemoryManager.h"

#include "adapters/common/HostHeap.h"
#include "adapters/common/NativeMemberAccess.h"

bool hostAllocMemory(void** block, unsigned long size) {
    if (block == nullptr) return false;
    *block = hostAlloc(size);
    return *block != nullptr;
}

void hostFreeMemory(void** block, NativeCallFrame* activeCall) {
    if (block == nullptr || *block == nullptr) return;
    // Once forgotten, the frame will not release the block a second time when it goes.
    if (activeCall != nullptr) activeCall->forget(*block);
    hostFree(*block);
}
