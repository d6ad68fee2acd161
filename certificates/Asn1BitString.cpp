/*
 * Creates, replaces and releases BIT STRING records. A new record carries its content inline,
 * right after the record in the same block. SetBitString moves the content to a block of its own.
 * Every release compares the content pointer with the inline spot to decide whether a second block
 * must be released. The unused low bits of the last octet are zeroed whenever content is set.
 */
#include "certificates/Asn1BitString.h"

#include <cstddef>
#include <cstring>

#include "certificates/BlockMemory.h"

namespace certificates {
namespace {

// Content made with the record shares its block; SetBitString gives a
// record a block of its own for new content.
std::uint8_t* InlineContent(Asn1BitString* bits) { return reinterpret_cast<std::uint8_t*>(bits + 1); }

void ClearUnusedBits(Asn1BitString* bits) {
    if (bits->contentLength == 0) return;
    std::uint8_t& last = bits->content[bits->contentLength - 1];
    // Shifting right and then left by unusedBits clears exactly those low bits. For example, 0xFF
    // with 3 unused bits becomes 0xF8.
    last = static_cast<std::uint8_t>((last >> bits->unusedBits) << bits->unusedBits);
}

}  // namespace

Asn1BitString* NewBitString(const std::uint8_t* content, std::uint32_t length, std::uint8_t unusedBits) {
    if (content == nullptr || unusedBits > 7) return nullptr;
    if (!FitsInOneBlock(sizeof(Asn1BitString), length)) return nullptr;
    auto* bits = static_cast<Asn1BitString*>(AllocateBlock(sizeof(Asn1BitString) + length));
    if (bits == nullptr) return nullptr;
    *bits = Asn1BitString{unusedBits, length, nullptr};
    // Empty content keeps the pointer null and places nothing after the record.
    if (length > 0) {
        bits->content = InlineContent(bits);
        std::memcpy(bits->content, content, length);
        ClearUnusedBits(bits);
    }
    return bits;
}

rc::ResultCode SetBitString(Asn1BitString* bits, const std::uint8_t* content, std::uint32_t length,
                            std::uint8_t unusedBits) {
    if (bits == nullptr || content == nullptr || unusedBits > 7) return rc::RC_INVALID_ARGUMENT;
    // The copy is made before the old content is released, so a failed allocation leaves the
    // record as it was.
    std::uint8_t* copy = nullptr;
    if (length > 0) {
        copy = static_cast<std::uint8_t*>(AllocateBlock(length));
        if (copy == nullptr) return rc::RC_NO_MEMORY;  // the old content stays
        std::memcpy(copy, content, length);
    }
    // Inline content lives in the record's own block and must not be released by itself; only a
    // separately allocated content block is released here.
    if (bits->content != InlineContent(bits)) ReleaseBlock(bits->content);
    bits->content = copy;
    bits->contentLength = length;
    bits->unusedBits = unusedBits;
    ClearUnusedBits(bits);
    return rc::RC_OK;
}

rc::ResultCode FreeBitString(Asn1BitString* bits) {
    if (bits != nullptr) {
        // A separate content block goes first, then the record block, which also holds any inline
        // content.
        if (bits->content != InlineContent(bits)) ReleaseBlock(bits->content);
        ReleaseBlock(bits);
    }
    return rc::RC_OK;
}

}  // namespace certificates
