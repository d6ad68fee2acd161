/*
 * Creates and releases ANY records. Each record holds a copy of the whole element, placed right
 * after the record in the same block, so a single ReleaseBlock frees both.
 */
#include "certificates/Asn1Any.h"

#include <cstddef>
#include <cstring>

#include "certificates/BlockMemory.h"

namespace certificates {

// The encoding shares the record's block: one allocation per value.
Asn1Any* NewAny(std::uint32_t tagNumber, const std::uint8_t* encoding, std::uint32_t length) {
    if (length > 0 && encoding == nullptr) return nullptr;
    // The size of record plus encoding is checked before that sum is allocated as one block.
    if (!FitsInOneBlock(sizeof(Asn1Any), length)) return nullptr;
    auto* any = static_cast<Asn1Any*>(AllocateBlock(sizeof(Asn1Any) + length));
    if (any == nullptr) return nullptr;
    *any = Asn1Any{tagNumber, length, nullptr};
    if (length > 0) {
        // `any + 1` is the first octet past the record. An empty encoding keeps a null pointer and
        // uses no extra room.
        any->encoding = reinterpret_cast<std::uint8_t*>(any + 1);
        std::memcpy(any->encoding, encoding, length);
    }
    return any;
}

rc::ResultCode FreeAny(Asn1Any* any) {
    ReleaseBlock(any);
    return rc::RC_OK;
}

}  // namespace certificates
