#include "certificates/Asn1BitString.h"

#include <cstring>

#include "certificates/BlockMemory.h"

namespace certificates {

Asn1BitString* NewBitString(const std::uint8_t* content, std::uint32_t length, std::uint8_t unusedBits) {
    auto* bits = static_cast<Asn1BitString*>(AllocateBlock(sizeof(Asn1BitString)));
    if (bits == nullptr) return nullptr;
    *bits = Asn1BitString{0, 0, nullptr};
    if (SetBitString(bits, content, length, unusedBits) != rc::RC_OK) {
        FreeBitString(bits);
        return nullptr;
    }
    return bits;
}

rc::ResultCode SetBitString(Asn1BitString* bits, const std::uint8_t* content, std::uint32_t length,
                            std::uint8_t unusedBits) {
    if (bits == nullptr || content == nullptr || unusedBits > 7) return rc::RC_INVALID_ARGUMENT;
    ReleaseBlock(bits->content);
    bits->content = nullptr;
    bits->contentLength = 0;
    bits->unusedBits = unusedBits;
    if (length == 0) return rc::RC_OK;
    bits->content = static_cast<std::uint8_t*>(AllocateBlock(length));
    if (bits->content == nullptr) return rc::RC_NO_MEMORY;
    std::memcpy(bits->content, content, length);
    bits->contentLength = length;
    std::uint8_t& last = bits->content[length - 1];
    last = static_cast<std::uint8_t>((last >> unusedBits) << unusedBits);
    return rc::RC_OK;
}

rc::ResultCode FreeBitString(Asn1BitString* bits) {
    if (bits != nullptr) {
        ReleaseBlock(bits->content);
        ReleaseBlock(bits);
    }
    return rc::RC_OK;
}

}  // namespace certificates
