#pragma once

// IMemoryManager's two operations as both hosts serve them to a component,
// over the host heap (HostHeap.h).

class NativeCallFrame;

// False, with nothing taken, for a null `block`.
bool hostAllocMemory(void** block, unsigned long size);

// Gives the block back (a null pointer or block is ignored). The call in
// progress, when there is one, forgets the block: the component released
// it itself.
void hostFreeMemory(void** block, NativeCallFrame* activeCall);
