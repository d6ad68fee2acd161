/*
 * Copies DEFAULT values and releases decoded value trees, driven by descriptors. CopyDefault
 * dispatches on the descriptor's type code, and FreeValue first on its constructed bit. For
 * SEQUENCE/SET member arrays and SEQUENCE OF/SET OF lists, both recurse through the member or
 * element descriptors. Member arrays start zeroed, so unfilled slots are null and FreeValue can
 * release a half-built array. On failure, the copy helpers release everything copied so far.
 */
#include "certificates/Asn1Object.h"

#include <cstring>

#include "certificates/Asn1Any.h"
#include "certificates/Asn1BitString.h"
#include "certificates/Asn1Choice.h"
#include "certificates/Asn1ObjectIdentifier.h"
#include "certificates/Asn1Value.h"
#include "certificates/BlockMemory.h"
#include "certificates/asn1List.h"

namespace certificates {
namespace {

// Counts the slots that are both described and present in the record: the smaller of memberCount
// and recordSize over pointer size. For example, recordSize 24 with 8-byte pointers and 5 members
// gives 3.
std::uint32_t MemberSlots(const Asn1Descriptor* d) {
    const std::uint32_t slots = d->recordSize / sizeof(void*);
    return d->memberCount < slots ? d->memberCount : slots;
}

// A list descriptor must name exactly one member, its element type; any other shape yields null.
const Asn1Descriptor* ElementOf(const Asn1Descriptor* list) {
    return list->members != nullptr && list->memberCount == 1 ? list->members[0] : nullptr;
}

rc::ResultCode CopyMembers(const Asn1Descriptor* d, void* const* source, void** out) {
    void** copy = NewMemberArray(d);
    if (copy == nullptr) return rc::RC_NO_MEMORY;
    for (std::uint32_t i = 0; i < MemberSlots(d); ++i) {
        // A member absent in the source stays null in the copy, because the array starts zeroed.
        if (source[i] == nullptr) continue;
        const rc::ResultCode code = CopyDefault(d->members[i], source[i], &copy[i]);
        if (code != rc::RC_OK) {
            // Releasing the copy with the SEQUENCE descriptor frees the members copied so far and
            // then the array. Slots not yet filled are null and are skipped.
            FreeValue(d, copy);
            return code;
        }
    }
    *out = copy;
    return rc::RC_OK;
}

rc::ResultCode CopyList(const Asn1Descriptor* d, const asn1List* source, void** out) {
    const Asn1Descriptor* element = ElementOf(d);
    if (element == nullptr) return rc::RC_ASN1_BAD_DESCRIPTOR;
    asn1List* copy = NewList();
    if (copy == nullptr) return rc::RC_NO_MEMORY;
    for (std::uint32_t i = 0; i < source->elementCount; ++i) {
        void* item = nullptr;
        rc::ResultCode code = CopyDefault(element, source->elements[i], &item);
        if (code == rc::RC_OK) {
            code = ListPush(copy, item);
            // A failed push leaves the item outside the list, so it is released separately before
            // the list.
            if (code != rc::RC_OK) FreeValue(element, item);
        }
        if (code != rc::RC_OK) {
            FreeList(copy, element);
            return code;
        }
    }
    *out = copy;
    return rc::RC_OK;
}

}  // namespace

void** NewMemberArray(const Asn1Descriptor* sequence) {
    // Refuses a record too small to hold one pointer per member, and a descriptor that counts
    // members but does not name them.
    if (sequence->recordSize / sizeof(void*) < sequence->memberCount ||
        (sequence->memberCount > 0 && sequence->members == nullptr)) {
        return nullptr;
    }
    void* block = AllocateBlock(sequence->recordSize);
    // Zeroing makes every slot start null, which CopyMembers and FreeConstructed rely on.
    if (block != nullptr) std::memset(block, 0, sequence->recordSize == 0 ? 1 : sequence->recordSize);
    return static_cast<void**>(block);
}

rc::ResultCode CopyDefault(const Asn1Descriptor* descriptor, const void* defaultValue, void** out) {
    if (out == nullptr) return rc::RC_INVALID_ARGUMENT;
    *out = nullptr;
    if (descriptor == nullptr || defaultValue == nullptr) return rc::RC_INVALID_ARGUMENT;
    const std::uint8_t code = descriptor->typeCode;
    void* copy = nullptr;
    // NULL is excluded here, so it reaches the unsupported branch at the end.
    if (code != 5 && IsValueTypeCode(code)) {
        const auto* v = static_cast<const Asn1Value*>(defaultValue);
        copy = NewValue(v->valueType, v->content, v->contentLength);
    } else if (code == ASN1_BIT_STRING) {
        const auto* v = static_cast<const Asn1BitString*>(defaultValue);
        static const std::uint8_t kNone = 0;
        // NewBitString refuses a null pointer, so empty content is passed as a pointer to one zero
        // octet with length 0.
        copy = NewBitString(v->content != nullptr ? v->content : &kNone, v->contentLength, v->unusedBits);
    } else if (code == ASN1_OBJECT_IDENTIFIER) {
        const auto* v = static_cast<const Asn1Value*>(defaultValue);
        static const std::uint8_t kNone = 0;
        copy = NewObjectIdentifier(v->content != nullptr ? v->content : &kNone, v->contentLength);
    } else if (code == ASN1_SEQUENCE || code == ASN1_SET) {
        // Constructed kinds return straight away: their helpers set `*out` and report their own
        // failures.
        return CopyMembers(descriptor, static_cast<void* const*>(defaultValue), out);
    } else if (code == ASN1_CHOICE) {
        return CopyChoiceDefault(descriptor, static_cast<const Asn1Choice*>(defaultValue), out);
    } else if (code == ASN1_ANY) {
        const auto* v = static_cast<const Asn1Any*>(defaultValue);
        copy = NewAny(v->tagNumber, v->encoding, v->encodingLength);
    } else if (code == ASN1_SEQUENCE_OF || code == ASN1_SET_OF) {
        return CopyList(descriptor, static_cast<const asn1List*>(defaultValue), out);
    } else {
        return rc::RC_ASN1_UNSUPPORTED_TYPE;
    }
    // Only the primitive and ANY branches reach here, and a null result from their constructors is
    // counted as running out of memory.
    if (copy == nullptr) return rc::RC_NO_MEMORY;
    *out = copy;
    return rc::RC_OK;
}

rc::ResultCode FreePrimitive(const Asn1Descriptor* descriptor, void* value) {
    if (descriptor == nullptr || value == nullptr) return rc::RC_OK;
    const std::uint8_t code = descriptor->typeCode;
    if (IsValueTypeCode(code)) {
        FreeAsn1Value(static_cast<Asn1Value*>(value));
    } else if (code == ASN1_BIT_STRING) {
        FreeBitString(static_cast<Asn1BitString*>(value));
    } else if (code == ASN1_OBJECT_IDENTIFIER) {
        // OBJECT IDENTIFIER is not a value type code, so it gets its own branch even though its
        // record is also an Asn1Value.
        FreeObjectIdentifier(static_cast<Asn1Value*>(value));
    } else if (code == ASN1_ANY) {
        FreeAny(static_cast<Asn1Any*>(value));
    }
    return rc::RC_OK;
}

rc::ResultCode FreeConstructed(const Asn1Descriptor* descriptor, void* value) {
    if (descriptor == nullptr || value == nullptr) return rc::RC_OK;
    // SEQUENCE, SET and any other constructed code take the default branch. Each member is
    // released with its own descriptor, then the array itself.
    switch (descriptor->typeCode) {
        case ASN1_SEQUENCE_OF:
        case ASN1_SET_OF:
            FreeList(static_cast<asn1List*>(value), ElementOf(descriptor));
            break;
        case ASN1_CHOICE:
            FreeChoice(descriptor, static_cast<Asn1Choice*>(value));
            break;
        // An ANY descriptor may carry the constructed bit, so it is handled here as well as among
        // the primitives.
        case ASN1_ANY:
            FreeAny(static_cast<Asn1Any*>(value));
            break;
        default: {
            auto** members = static_cast<void**>(value);
            // The members check sits in the loop condition, so a descriptor without members
            // releases only the array.
            for (std::uint32_t i = 0; i < MemberSlots(descriptor) && descriptor->members != nullptr; ++i) {
                FreeValue(descriptor->members[i], members[i]);
            }
            ReleaseBlock(members);
        }
    }
    return rc::RC_OK;
}

rc::ResultCode FreeValue(const Asn1Descriptor* descriptor, void* value) {
    if (descriptor == nullptr || value == nullptr) return rc::RC_OK;
    // The descriptor's constructed bit, not its type code, decides which release path runs.
    return descriptor->constructed != 0 ? FreeConstructed(descriptor, value) : FreePrimitive(descriptor, value);
}

}  // namespace certificates
