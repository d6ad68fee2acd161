/*
 * Wraps the host's AllocMemory for blocks the component returns. CopyTextForHost measures the
 * text, asks for its length plus the NUL, and copies it unit by unit.
 */
#include "component/HostMemory.h"

#include <climits>

#include "component/MemberNames.h"

namespace component {

void* AllocateForHost(IMemoryManager* memory, std::size_t bytes) {
    // AllocMemory takes an unsigned long, so a larger size is refused here rather than truncated.
    if (memory == nullptr || bytes > ULONG_MAX) return nullptr;
    void* block = nullptr;
    if (!memory->AllocMemory(&block, static_cast<unsigned long>(bytes))) return nullptr;
    return block;
}

WCHAR_T* CopyTextForHost(IMemoryManager* memory, const char16_t* text) {
    // For "Enable" this is 6 + 1 = 7 units, so the NUL is copied too and the copy ends terminated.
    const std::size_t units = NameLength(text) + 1;
    auto* copy = static_cast<WCHAR_T*>(AllocateForHost(memory, units * sizeof(WCHAR_T)));
    if (copy == nullptr) return nullptr;
    for (std::size_t i = 0; i < units; ++i) copy[i] = static_cast<WCHAR_T>(text[i]);
    return copy;
}

}  // namespace component
