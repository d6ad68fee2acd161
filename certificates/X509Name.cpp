/*
 * Reads attributes out of a decoded Name, whose RDN list holds one asn1List per RDN; each of those
 * holds member arrays with the type at kAttributeType and the value at kAttributeValue. RdnAt
 * checks the RDN index and yields the inner list. ValueContent re-reads the value's stored
 * encoding to find its identifier fields and content. ReadNameAttribute combines both into a view
 * that points into the decoded tree. GetNameAttribute copies that view out through two caller
 * buffers, an EncodedOid for the type and the raw value content, following the two-call size
 * protocol.
 */
#include "certificates/X509Name.h"

#include <cstring>

#include "certificates/Asn1Any.h"
#include "certificates/Asn1Header.h"
#include "certificates/Asn1Pars.h"
#include "certificates/Asn1Value.h"
#include "certificates/CertificateSchema.h"

namespace certificates {
namespace {

// An EncodedOid holds its length in one octet.
constexpr std::uint32_t kMaxEncodedOidContent = 255;

rc::ResultCode RdnAt(const asn1List* rdns, std::uint32_t rdnIndex, const asn1List** rdn) {
    if (rdns == nullptr || rdnIndex >= rdns->elementCount) return rc::RC_INVALID_ARGUMENT;
    // A list with a count but no element array, or a null slot, is reported as a missing part
    // rather than an argument error.
    if (rdns->elements == nullptr || rdns->elements[rdnIndex] == nullptr) return rc::RC_ASN1_MISSING_PART;
    *rdn = static_cast<const asn1List*>(rdns->elements[rdnIndex]);
    return rc::RC_OK;
}

// The content of the value's own encoding: after its header, for the stated
// length or, when indefinite, for the measured extent less the header.
rc::ResultCode ValueContent(const Asn1Any* any, NameAttributeView* view) {
    Asn1Header h;
    const rc::ResultCode code = ReadHeader(any->encoding, any->encodingLength, &h);
    if (code != rc::RC_OK) return code;
    // The identifier fields are stored before the length checks, so a view can carry them even
    // when the call then fails.
    view->valueClass = h.tagClass;
    view->valueConstructed = h.constructed;
    view->valueTag = h.tagNumber;
    std::uint32_t length = h.contentLength;
    if (h.indefinite) {
        std::uint32_t total = 0;
        const rc::ResultCode measured = MeasureElement(any->encoding, any->encodingLength, &total);
        if (measured != rc::RC_OK) return measured;
        // An indefinite header carries no length, so the content extent comes from measuring the
        // whole element.
        length = total - h.headerLength;
    } else if (!ContentFits(h, any->encodingLength)) {
        return rc::RC_ASN1_MALFORMED;
    }
    view->value = any->encoding + h.headerLength;
    view->valueLength = length;
    return rc::RC_OK;
}

}  // namespace

rc::ResultCode CountRdnAttributes(const asn1List* rdns, std::uint32_t rdnIndex, std::uint32_t* count) {
    const asn1List* rdn = nullptr;
    const rc::ResultCode code = RdnAt(rdns, rdnIndex, &rdn);
    if (code != rc::RC_OK) return code;
    *count = rdn->elementCount;
    return rc::RC_OK;
}

rc::ResultCode ReadNameAttribute(const asn1List* rdns, std::uint32_t rdnIndex, std::uint32_t attributeIndex,
                                 NameAttributeView* view) {
    if (view == nullptr) return rc::RC_INVALID_ARGUMENT;
    const asn1List* rdn = nullptr;
    rc::ResultCode code = RdnAt(rdns, rdnIndex, &rdn);
    if (code != rc::RC_OK) return code;
    // The index is checked against the count before the array pointer, so an index past the end
    // gives 32 even when the array is absent.
    if (attributeIndex >= rdn->elementCount) return rc::RC_INVALID_ARGUMENT;
    if (rdn->elements == nullptr) return rc::RC_ASN1_MISSING_PART;
    auto* const* attribute = static_cast<void* const*>(rdn->elements[attributeIndex]);
    if (attribute == nullptr || attribute[kAttributeValue] == nullptr) return rc::RC_ASN1_MISSING_PART;
    const auto* any = static_cast<const Asn1Any*>(attribute[kAttributeValue]);
    // The value is read before the type, so a missing type still leaves the value fields filled in
    // the view.
    code = ValueContent(any, view);
    if (code != rc::RC_OK) return code;
    const auto* type = static_cast<const Asn1Value*>(attribute[kAttributeType]);
    if (type == nullptr) {
        // The type fields are cleared so that a caller never sees a stale pointer together with
        // the 311 result.
        view->type = nullptr;
        view->typeLength = 0;
        return rc::RC_ASN1_MISSING_PART;
    }
    view->type = type->content;
    view->typeLength = type->contentLength;
    return rc::RC_OK;
}

rc::ResultCode GetNameAttribute(const asn1List* rdns, std::uint32_t rdnIndex, std::uint32_t attributeIndex,
                                std::uint8_t* value, std::uint32_t* valueLength, std::uint8_t* valueClass,
                                std::uint8_t* valueConstructed, std::uint8_t* tagNumber, std::uint8_t* encodedOid,
                                std::uint32_t* oidSize) {
    if (valueLength == nullptr || valueClass == nullptr || valueConstructed == nullptr || tagNumber == nullptr ||
        oidSize == nullptr) {
        return rc::RC_INVALID_ARGUMENT;
    }
    NameAttributeView view{};
    const rc::ResultCode code = ReadNameAttribute(rdns, rdnIndex, attributeIndex, &view);
    // The view starts zeroed, so a non-null value here means only the type was missing; the
    // value's class, form and length are still reported, though not its tag or content.
    if (code == rc::RC_ASN1_MISSING_PART && view.value != nullptr) {
        *valueClass = view.valueClass;
        *valueConstructed = view.valueConstructed;
        *valueLength = view.valueLength;  // the type is what is missing
    }
    if (code != rc::RC_OK) return code;
    *valueClass = view.valueClass;
    *valueConstructed = view.valueConstructed;

    // The EncodedOid length is a single octet, so longer types are refused before any buffer is
    // touched.
    if (view.typeLength > kMaxEncodedOidContent) return rc::RC_ASN1_UNSUPPORTED_TYPE;
    // Example: a three-octet type needs four octets, stored as 03 followed by the three content
    // octets.
    const std::uint32_t oidNeeded = view.typeLength + 1;
    // An EncodedOid buffer that is too small stops the call before the value is considered, yet
    // both sizes are reported so that one retry can size both buffers.
    if (encodedOid != nullptr && *oidSize < oidNeeded) {
        *oidSize = oidNeeded;
        *valueLength = view.valueLength;
        return rc::RC_BUFFER_TOO_SMALL;
    }
    if (encodedOid != nullptr) {
        encodedOid[0] = static_cast<std::uint8_t>(view.typeLength);
        if (view.typeLength > 0) std::memcpy(encodedOid + 1, view.type, view.typeLength);
    }
    *oidSize = oidNeeded;

    // The value is copied only when the type buffer was also given; with a value buffer alone,
    // both sizes come back with 49 and nothing is copied.
    if (value != nullptr && encodedOid != nullptr && view.valueLength <= *valueLength) {
        if (view.valueLength > 0) std::memcpy(value, view.value, view.valueLength);
        *valueLength = view.valueLength;
        *tagNumber = static_cast<std::uint8_t>(view.valueTag);
        return rc::RC_OK;
    }
    *valueLength = view.valueLength;
    // With neither buffer the call is a pure size query and succeeds; when one buffer is missing
    // or the value buffer is too small, the sizes are stored and 49 is returned.
    return value != nullptr || encodedOid != nullptr ? rc::RC_BUFFER_TOO_SMALL : rc::RC_OK;
}

}  // namespace certificates
