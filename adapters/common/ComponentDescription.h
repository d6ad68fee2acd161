#pragma once

// A component's member tables as a host records them once, after loading:
// both names of every method and property, parameter counts, default-value
// flags, result and access flags.

#include <cstdint>
#include <vector>

#include "adapters/common/WideText.h"

// Tables are filled only below this many members in all.
constexpr std::uint32_t MemberTableLimit = 1999;

struct ParamRecord {
    std::int32_t num = 0;
    bool hasDefVal = false;
};

struct MethodRecord {
    WideString names[2];
    std::int32_t nParams = 0;
    bool hasRetVal = false;
    std::vector<ParamRecord> params;
};

struct PropertyRecord {
    WideString names[2];
    bool readable = false;
    bool writable = false;
};

struct ComponentDescription {
    bool autoFill = false;
    std::int32_t nMethods = 0;
    std::int32_t nMethodsActual = 0;
    std::vector<MethodRecord> methods;
    std::int32_t nProps = 0;
    std::int32_t nPropsActual = 0;
    std::vector<PropertyRecord> properties;
};
