#pragma once

#include <cstdint>

#include "certificates/Asn1Descriptor.h"
#include "certificates/DecoderResultCode.h"

namespace certificates {

struct Asn1Choice {
    std::uint32_t alternativeIndex;  // position in the CHOICE descriptor's members
    void* alternativeValue;          // decoded with that alternative's descriptor
};

Asn1Choice* NewChoice(std::uint32_t alternativeIndex, void* alternativeValue);
// Releases the alternative (when its index names one) and the record.
rc::ResultCode FreeChoice(const Asn1Descriptor* choice, Asn1Choice* value);
// A fresh copy of a DEFAULT CHOICE value; 32 for null arguments or an index
// that names no alternative.
rc::ResultCode CopyChoiceDefault(const Asn1Descriptor* choice, const Asn1Choice* defaultValue, void** out);

}  // namespace certificates
