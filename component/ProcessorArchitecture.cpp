/*
 * Names the processor architecture from two CPUID readings: the highest extended leaf, then the
 * long-mode bit in EDX of leaf 0x80000001. That second leaf is read only when it exists, and
 * otherwise EDX stays 0.
 */
#include "component/ProcessorArchitecture.h"

#include <cpuid.h>

namespace device {

const char* ArchitectureName(std::uint32_t highestExtendedLeaf, std::uint32_t featureEdx) {
    const bool longMode = highestExtendedLeaf >= kExtendedFeatureLeaf && (featureEdx & kLongModeBit) != 0;
    return longMode ? "x64" : "x86";
}

const char* ProcessorArchitectureName() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0x80000000u, eax, ebx, ecx, edx);
    const std::uint32_t highest = eax;
    edx = 0;
    if (highest >= kExtendedFeatureLeaf) __cpuid(kExtendedFeatureLeaf, eax, ebx, ecx, edx);
    return ArchitectureName(highest, edx);
}

}  // namespace device
