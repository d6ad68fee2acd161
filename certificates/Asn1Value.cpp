/*
 * Makes and grows primitive value records. A new record gets its content octets in the same block,
 * right after it; AppendValueBytes moves them to a separate block, and FreeAsn1Value tells the two
 * cases apart by comparing the content pointer with that inline address.
 */
#include "certificates/Asn1Value.h"

#include <cstddef>
#include <cstring>

#include "certificates/BlockMemory.h"

namespace certificates {
namespace {

// Content made with the record shares its block: one allocation per value.
std::uint8_t* InlineContent(Asn1Value* value) { return reinterpret_cast<std::uint8_t*>(value + 1); }

}  // namespace

Asn1Value* NewValue(std::uint32_t valueType, const std::uint8_t* content, std::uint32_t length) {
    if (length > 0 && content == nullptr) return nullptr;
    if (!FitsInOneBlock(sizeof(Asn1Value), length)) return nullptr;
    auto* value = static_cast<Asn1Value*>(AllocateBlock(sizeof(Asn1Value) + length));
    if (value == nullptr) return nullptr;
    value->valueType = valueType;
    value->contentLength = length;
    value->content = nullptr;
    if (length > 0) {
        value->content = InlineContent(value);
        std::memcpy(value->content, content, length);
    }
    return value;
}

void FreeAsn1Value(Asn1Value* value) {
    if (value == nullptr) return;
    // A null content pointer also takes this branch and reaches ReleaseBlock, which ignores null.
    if (value->content != InlineContent(value)) ReleaseBlock(value->content);
    ReleaseBlock(value);
}

rc::ResultCode AppendValueBytes(Asn1Value* value, const std::uint8_t* octets, std::uint32_t length) {
    if (value == nullptr || (length > 0 && octets == nullptr)) return rc::RC_INVALID_ARGUMENT;
    if (length == 0) return rc::RC_OK;
    // Guards the 32-bit total: with contentLength 4000000000 and length 300000000 the sum would
    // wrap, so it is reported as exhausted memory.
    if (length > UINT32_MAX - value->contentLength) return rc::RC_NO_MEMORY;
    const std::uint32_t total = value->contentLength + length;
    // The old content stays the value's until the new block exists.
    std::uint8_t* grown = nullptr;
    // Inline content lives inside the record's block and cannot be resized on its own, so it is
    // copied to a new block and the record's block is kept.
    if (value->content == InlineContent(value)) {
        grown = static_cast<std::uint8_t*>(AllocateBlock(total));
        if (grown != nullptr) std::memcpy(grown, value->content, value->contentLength);
    } else {
        grown = static_cast<std::uint8_t*>(ResizeBlock(value->content, total));
    }
    if (grown == nullptr) return rc::RC_NO_MEMORY;
    std::memcpy(grown + value->contentLength, octets, length);
    value->content = grown;
    value->contentLength = total;
    return rc::RC_OK;
}

}  // namespace certificates
