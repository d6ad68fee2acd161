#include "certificates/Asn1Any.h"

#include <cstring>

#include "certificates/BlockMemory.h"

namespace certificates {

Asn1Any* NewAny(std::uint32_t tagNumber, const std::uint8_t* encoding, std::uint32_t length) {
    if (length > 0 && encoding == nullptr) return nullptr;
    auto* any = static_cast<Asn1Any*>(AllocateBlock(sizeof(Asn1Any)));
    if (any == nullptr) return nullptr;
    *any = Asn1Any{tagNumber, 0, nullptr};
    if (length > 0) {
        any->encoding = static_cast<std::uint8_t*>(AllocateBlock(length));
        if (any->encoding == nullptr) {
            ReleaseBlock(any);
            return nullptr;
        }
        std::memcpy(any->encoding, encoding, length);
        any->encodingLength = length;
    }
    return any;
}

rc::ResultCode FreeAny(Asn1Any* any) {
    if (any != nullptr) {
        ReleaseBlock(any->encoding);
        ReleaseBlock(any);
    }
    return rc::RC_OK;
}

}  // namespace certificates
