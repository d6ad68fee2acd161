/*
 * Manages the growable element array behind each SEQUENCE OF or SET OF record. NewList allocates
 * an empty record and ListPush appends, growing the array in steps. ListClear and FreeList release
 * the elements, through the element descriptor or as plain blocks. Capacity is a signed 32-bit
 * field, so growth is computed in 64 bits and capped.
 */
#include "certificates/asn1List.h"

#include <cstddef>

#include "certificates/Asn1Object.h"
#include "certificates/BlockMemory.h"

namespace certificates {

asn1List* NewList() {
    auto* list = static_cast<asn1List*>(AllocateBlock(sizeof(asn1List)));
    if (list != nullptr) *list = asn1List{0, nullptr, 0};
    return list;
}

rc::ResultCode ListPush(asn1List* list, void* element) {
    if (list == nullptr) return rc::RC_INVALID_ARGUMENT;
    // A negative capacity cannot be compared as an unsigned count, so it is refused.
    if (list->capacity < 0) return rc::RC_INVALID_ARGUMENT;
    if (list->elementCount >= static_cast<std::uint32_t>(list->capacity)) {
        // 10 slots, then capacity + capacity / 2 + 200: 215, 522, 983, ...
        const std::int64_t old = list->capacity;
        // Working in 64 bits keeps the growth sum from overflowing before the cap is checked.
        const std::int64_t grown = list->elements == nullptr ? 10 : old + old / 2 + 200;
        if (grown > INT32_MAX) return rc::RC_NO_MEMORY;
        void* block = list->elements == nullptr
                          ? AllocateBlock(static_cast<std::size_t>(grown) * sizeof(void*))
                          : ResizeBlock(list->elements, static_cast<std::size_t>(grown) * sizeof(void*));
        if (block == nullptr) return rc::RC_NO_MEMORY;  // the old array is still the list's
        list->elements = static_cast<void**>(block);
        list->capacity = static_cast<std::int32_t>(grown);
    }
    list->elements[list->elementCount++] = element;
    return rc::RC_OK;
}

void ListClear(asn1List* list, const Asn1Descriptor* elementDescriptor) {
    if (list == nullptr) return;
    for (std::uint32_t i = 0; i < list->elementCount && list->elements != nullptr; ++i) {
        if (elementDescriptor != nullptr) {
            FreeValue(elementDescriptor, list->elements[i]);
        } else {
            ReleaseBlock(list->elements[i]);
        }
        // Each slot is nulled as it is released, so the array holds no pointer to freed memory
        // when the list is reused.
        list->elements[i] = nullptr;
    }
    // Capacity and array are kept, so pushes after a clear reuse the same storage.
    list->elementCount = 0;
}

void FreeList(asn1List* list, const Asn1Descriptor* elementDescriptor) {
    if (list == nullptr) return;
    ListClear(list, elementDescriptor);
    ReleaseBlock(list->elements);
    ReleaseBlock(list);
}

}  // namespace certificates
