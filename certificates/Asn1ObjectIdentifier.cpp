/*
 * Makes and frees OBJECT IDENTIFIER records, which are plain Asn1Value records of type 6. It also
 * turns dotted decimal text into an EncodedOid. OidFromText parses the arcs, folds the first two
 * into one subidentifier and writes each subidentifier in base-128. It then puts the content
 * length in front and hands the result to TwoCallCopy.
 */
#include "certificates/Asn1ObjectIdentifier.h"

#include "certificates/Asn1Descriptor.h"
#include "certificates/TwoCallCopy.h"

namespace certificates {
namespace {

// Reads one arc that ends at '.' or at the end of the text. False for an
// empty arc, any character but a digit, "0" written with more digits, or a
// number beyond 32 bits.
bool ReadArc(const char*& p, std::uint32_t* arc) {
    const char* start = p;
    std::uint64_t value = 0;
    // Accumulating in 64 bits lets the test after each digit catch a value above 32 bits before it
    // can overflow.
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
        if (value > UINT32_MAX) return false;
        ++p;
    }
    if (p == start || (*p != '.' && *p != '\0')) return false;
    if (value == 0 && p - start != 1) return false;
    *arc = static_cast<std::uint32_t>(value);
    return true;
}

// Writes the value in base-128, most significant group first, with the high bit set on every octet
// but the last. It returns the octet count, 1 to 5. For example, 840 gives 86 48.
std::uint32_t WriteSubidentifier(std::uint32_t value, std::uint8_t* out) {
    std::uint8_t groups[5];
    std::uint32_t n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(groups[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
    }
    return n;
}

}  // namespace

Asn1Value* NewObjectIdentifier(const std::uint8_t* content, std::uint32_t length) {
    if (content == nullptr) return nullptr;
    return NewValue(ASN1_OBJECT_IDENTIFIER, content, length);
}

rc::ResultCode FreeObjectIdentifier(Asn1Value* value) {
    FreeAsn1Value(value);
    return rc::RC_OK;
}

rc::ResultCode OidFromText(const char* text, std::uint8_t* out, std::uint32_t* size) {
    if (text == nullptr || size == nullptr) return rc::RC_INVALID_ARGUMENT;

    std::uint32_t arcs[kMaxOidArcs + 1];
    std::uint32_t count = 0;
    if (*text != '\0') {
        const char* p = text;
        for (;;) {
            // The limit is tested before each arc is read, so text with a 29th arc is refused.
            if (count == kMaxOidArcs) return rc::RC_INVALID_ARGUMENT;
            if (!ReadArc(p, &arcs[count])) return rc::RC_INVALID_ARGUMENT;
            ++count;
            if (*p == '\0') break;
            ++p;  // the '.'
        }
        if (count == 1) arcs[count++] = 0;
    }

    // Five octets hold any 32-bit subidentifier; 28 arcs make at most 27.
    std::uint8_t work[1 + 5 * kMaxOidArcs];
    std::uint32_t length = 0;
    if (count >= 2) {
        // This check guards arcs[0] * 40 + arcs[1] against 32-bit overflow. For example, "1.2.840"
        // folds to 42 (2A), then 840 adds 86 48, so the output is 03 2A 86 48. A text of just "2"
        // gives 01 50.
        if (arcs[0] > (UINT32_MAX - arcs[1]) / 40) return rc::RC_INVALID_ARGUMENT;
        length += WriteSubidentifier(arcs[0] * 40 + arcs[1], work + 1 + length);
        for (std::uint32_t i = 2; i < count; ++i) {
            length += WriteSubidentifier(arcs[i], work + 1 + length);
        }
    }
    // The length always fits one octet: at most 27 subidentifiers of five octets is 135.
    work[0] = static_cast<std::uint8_t>(length);

    // The length octet and the content, length + 1 octets in all, are handed over together.
    return TwoCallCopy(work, length + 1, length + 1, out, size);
}

}  // namespace certificates
