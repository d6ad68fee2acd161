#pragma once

// Blocks handed to the host are allocated with its AllocMemory; from then on
// they are the host's (the component never frees them).

#include <cstddef>

#include "component/NativeApiInterfaces.h"

namespace component {

// A block of `bytes` from the host, or null when there is no manager, the
// size does not fit its argument, or the host refuses.
void* AllocateForHost(IMemoryManager* memory, std::size_t bytes);

// A NUL-terminated copy of `text` in host memory, or null.
WCHAR_T* CopyTextForHost(IMemoryManager* memory, const char16_t* text);

}  // namespace component
