#pragma once

// Copying DEFAULT values and releasing decoded trees, driven by descriptors.

#include <cstdint>

#include "certificates/Asn1Descriptor.h"
#include "certificates/DecoderResultCode.h"

namespace certificates {

// The record of a SEQUENCE or SET is a member array: one pointer per member,
// in descriptor order; an absent OPTIONAL member without a default stays null.

// A zeroed member array of the descriptor's recordSize; null when memory
// runs out or the size cannot hold a pointer per member.
void** NewMemberArray(const Asn1Descriptor* sequence);

// A fresh copy of a static DEFAULT record. 32 for null arguments, 300 for a
// kind that has no copy (NULL among them), 1 when memory runs out; on
// failure `*out` is null and nothing of the copy remains.
rc::ResultCode CopyDefault(const Asn1Descriptor* descriptor, const void* defaultValue, void** out);

rc::ResultCode FreePrimitive(const Asn1Descriptor* descriptor, void* value);
rc::ResultCode FreeConstructed(const Asn1Descriptor* descriptor, void* value);
// Releases a value with the descriptor that decoded it; nothing when either
// is null.
rc::ResultCode FreeValue(const Asn1Descriptor* descriptor, void* value);

}  // namespace certificates
