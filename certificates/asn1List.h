#pragma once

// The record of a SEQUENCE OF or SET OF: a growing array of element records.

#include <cstdint>

#include "certificates/Asn1Descriptor.h"
#include "certificates/DecoderResultCode.h"

namespace certificates {

struct asn1List {
    std::uint32_t elementCount;
    void** elements;  // null until the first push
    std::int32_t capacity;
};

asn1List* NewList();
// Appends; 1 when memory runs out, the list then unchanged.
rc::ResultCode ListPush(asn1List* list, void* element);
// Releases every element (with the descriptor, or as a plain block when it is
// null); the array stays allocated.
void ListClear(asn1List* list, const Asn1Descriptor* elementDescriptor);
// ListClear, then the array and the list.
void FreeList(asn1List* list, const Asn1Descriptor* elementDescriptor);

}  // namespace certificates
