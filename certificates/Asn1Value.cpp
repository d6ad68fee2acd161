#include "certificates/Asn1Value.h"

#include <cstring>

#include "certificates/BlockMemory.h"

namespace certificates {

Asn1Value* NewValue(std::uint32_t valueType, const std::uint8_t* content, std::uint32_t length) {
    if (length > 0 && content == nullptr) return nullptr;
    auto* value = static_cast<Asn1Value*>(AllocateBlock(sizeof(Asn1Value)));
    if (value == nullptr) return nullptr;
    value->valueType = valueType;
    value->contentLength = 0;
    value->content = nullptr;
    if (length > 0) {
        value->content = static_cast<std::uint8_t*>(AllocateBlock(length));
        if (value->content == nullptr) {
            ReleaseBlock(value);
            return nullptr;
        }
        std::memcpy(value->content, content, length);
        value->contentLength = length;
    }
    return value;
}

void FreeAsn1Value(Asn1Value* value) {
    if (value != nullptr) {
        ReleaseBlock(value->content);
        ReleaseBlock(value);
    }
}

rc::ResultCode AppendValueBytes(Asn1Value* value, const std::uint8_t* octets, std::uint32_t length) {
    if (value == nullptr || (length > 0 && octets == nullptr)) return rc::RC_INVALID_ARGUMENT;
    if (length == 0) return rc::RC_OK;
    if (length > UINT32_MAX - value->contentLength) return rc::RC_NO_MEMORY;
    const std::uint32_t total = value->contentLength + length;
    // The old block stays the value's until the new one exists.
    auto* grown = static_cast<std::uint8_t*>(ResizeBlock(value->content, total));
    if (grown == nullptr) return rc::RC_NO_MEMORY;
    std::memcpy(grown + value->contentLength, octets, length);
    value->content = grown;
    value->contentLength = total;
    return rc::RC_OK;
}

}  // namespace certificates
