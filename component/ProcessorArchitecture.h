#pragma once

// The processor architecture the device print names: "x64" for a processor
// with long mode, "x86" otherwise.

#include <cstdint>

namespace device {

constexpr std::uint32_t kExtendedFeatureLeaf = 0x80000001u;
constexpr std::uint32_t kLongModeBit = 1u << 29;  // EDX of the extended feature leaf

// highestExtendedLeaf: EAX of CPUID 0x80000000; featureEdx: EDX of
// 0x80000001, meaningful only when that leaf exists.
const char* ArchitectureName(std::uint32_t highestExtendedLeaf, std::uint32_t featureEdx);

// The answer for the processor this runs on.
const char* ProcessorArchitectureName();

}  // namespace device
