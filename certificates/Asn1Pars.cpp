/*
 * Decodes BER input into value trees shaped by Asn1Descriptor trees. DecodeElementAt strips an
 * EXPLICIT outer tag. DecodeUntaggedAt matches the header against the descriptor's tag and form,
 * then goes to primitive construction, CHOICE, ANY or DecodeConstructedAt. DecodeConstructedAt
 * splits into segmented OCTET STRING, SEQUENCE OF/SET OF lists and SEQUENCE/SET member arrays.
 * Each nested level adds one to depth and is refused past kMaxAsn1Depth. An OPTIONAL element that
 * does not match, or that meets empty input, yields its copied default or null and consumes
 * nothing.
 */
#include "certificates/Asn1Pars.h"

#include "certificates/Asn1Any.h"
#include "certificates/Asn1BitString.h"
#include "certificates/Asn1Choice.h"
#include "certificates/Asn1Header.h"
#include "certificates/Asn1Object.h"
#include "certificates/Asn1ObjectIdentifier.h"
#include "certificates/Asn1Value.h"
#include "certificates/asn1List.h"

namespace certificates {
namespace {

bool IsOptional(const Asn1Descriptor* d) { return (d->flags & ASN1_OPTIONAL) != 0; }
bool IsExplicit(const Asn1Descriptor* d) { return (d->flags & ASN1_EXPLICIT) != 0; }

// Two zero octets at `pos`, both inside the input.
bool EndOfContentsAt(const std::uint8_t* input, std::uint32_t length, std::uint32_t pos) {
    // `pos <= length` is tested first, so `length - pos` cannot wrap.
    return pos <= length && length - pos >= 2 && input[pos] == 0 && input[pos + 1] == 0;
}

// Stands for an absent OPTIONAL element: nothing is consumed, and the value is a fresh copy of the
// descriptor's default when there is one, else null.
rc::ResultCode Absent(const Asn1Descriptor* d, void** value, std::uint32_t* consumed) {
    *consumed = 0;
    *value = nullptr;
    if (d->defaultValue == nullptr) return rc::RC_OK;
    return CopyDefault(d, d->defaultValue, value);
}

rc::ResultCode DecodeElementAt(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* d,
                               void** value, std::uint32_t* consumed, std::uint32_t depth);
rc::ResultCode DecodeUntaggedAt(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* d,
                                void** value, std::uint32_t* consumed, std::uint32_t depth);
rc::ResultCode DecodeConstructedAt(const std::uint8_t* content, std::uint32_t* contentLength, bool indefinite,
                                   const Asn1Descriptor* d, void** value, std::uint32_t depth);

// Finds an element's total size without decoding it. A definite length is taken from the header.
// An indefinite one is walked element by element, recursing into nested indefinite ones, until two
// zero octets are found.
rc::ResultCode MeasureElementAt(const std::uint8_t* input, std::uint32_t length, std::uint32_t* total,
                                std::uint32_t depth) {
    if (depth > kMaxAsn1Depth) return rc::RC_ASN1_MALFORMED;
    Asn1Header h;
    rc::ResultCode code = ReadHeader(input, length, &h);
    if (code != rc::RC_OK) return code;
    if (!h.indefinite) {
        if (!ContentFits(h, length)) return rc::RC_BUFFER_TOO_SMALL;
        *total = h.headerLength + h.contentLength;
        return rc::RC_OK;
    }
    // With no octet after the header, there is no room for end-of-contents.
    if (h.headerLength >= length) return rc::RC_ASN1_BAD_END_OF_CONTENTS;
    std::uint32_t pos = h.headerLength;
    for (;;) {
        if (EndOfContentsAt(input, length, pos)) {
            *total = pos + 2;
            return rc::RC_OK;
        }
        // A single trailing octet can be neither end-of-contents nor a header.
        if (length - pos < 2) return rc::RC_ASN1_MALFORMED;
        Asn1Header inner;
        code = ReadHeader(input + pos, length - pos, &inner);
        if (code != rc::RC_OK) return code;
        std::uint32_t extent = 0;
        if (inner.indefinite) {
            code = MeasureElementAt(input + pos, length - pos, &extent, depth + 1);
            if (code != rc::RC_OK) return code;
        } else {
            // A stated length past the input can never reach end-of-contents.
            if (!ContentFits(inner, length - pos)) return rc::RC_ASN1_BAD_END_OF_CONTENTS;
            extent = inner.headerLength + inner.contentLength;
        }
        pos += extent;
        // Reaching the end without end-of-contents fails. For example, 30 80 02 01 05 00 00
        // measures 7: the INTEGER spans 3 octets from position 2, and end-of-contents sits at
        // position 5.
        if (pos >= length) return rc::RC_ASN1_BAD_END_OF_CONTENTS;
    }
}

// An explicit alternative is matched on its outer tag, which must be constructed. An implicit or
// untagged one is matched on its own tag (the universal tag when tag is -1) and on its form.
bool ChoiceAlternativeMatches(const Asn1Descriptor* alt, const Asn1Header& h) {
    if (alt == nullptr || alt->tagClass != h.tagClass) return false;
    if (IsExplicit(alt)) return h.constructed != 0 && alt->tag >= 0 && h.tagNumber == static_cast<std::uint32_t>(alt->tag);
    const std::uint32_t expected = alt->tag >= 0 ? static_cast<std::uint32_t>(alt->tag) : UniversalTagOf(*alt);
    return h.constructed == alt->constructed && h.tagNumber == expected;
}

rc::ResultCode DecodeChoice(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* d,
                            const Asn1Header& h, void** value, std::uint32_t* consumed, std::uint32_t depth) {
    // Alternatives are tried in descriptor order, and the first whose tag matches decodes the
    // element. A decoding failure there is returned; later alternatives are not tried.
    for (std::uint32_t i = 0; i < d->memberCount && d->members != nullptr; ++i) {
        const Asn1Descriptor* alt = d->members[i];
        if (!ChoiceAlternativeMatches(alt, h)) continue;
        void* inner = nullptr;
        // Going back through DecodeElementAt means an explicit alternative still has its outer tag
        // stripped.
        rc::ResultCode code = DecodeElementAt(input, length, alt, &inner, consumed, depth + 1);
        if (code != rc::RC_OK) return code;
        Asn1Choice* choice = NewChoice(i, inner);
        if (choice == nullptr) {
            FreeValue(alt, inner);
            return rc::RC_NO_MEMORY;
        }
        *value = choice;
        return rc::RC_OK;
    }
    if (IsOptional(d)) return Absent(d, value, consumed);
    return rc::RC_ASN1_MALFORMED;
}

// An explicit ANY accepts whatever lies inside its outer tag. An untagged one accepts only
// universal-class elements. An implicitly tagged one accepts any non-universal element with its
// tag number.
bool AnyAccepts(const Asn1Descriptor* d, const Asn1Header& h) {
    if (IsExplicit(d)) return true;
    if (d->tag < 0) return h.tagClass == ASN1_UNIVERSAL;
    return h.tagClass != ASN1_UNIVERSAL && h.tagNumber == static_cast<std::uint32_t>(d->tag);
}

rc::ResultCode DecodeAny(const std::uint8_t* input, std::uint32_t length, const Asn1Header& h, void** value,
                         std::uint32_t* consumed, std::uint32_t depth) {
    // The record keeps the whole element, header included. An indefinite element is measured first
    // to find where it ends.
    std::uint32_t total = h.headerLength + h.contentLength;
    if (h.indefinite) {
        const rc::ResultCode code = MeasureElementAt(input, length, &total, depth + 1);
        if (code != rc::RC_OK) return code;
    }
    Asn1Any* any = NewAny(h.tagNumber, input, total);
    if (any == nullptr) return rc::RC_NO_MEMORY;
    *value = any;
    *consumed = total;
    return rc::RC_OK;
}

rc::ResultCode DecodeElementAt(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* d,
                               void** value, std::uint32_t* consumed, std::uint32_t depth) {
    if (input == nullptr || d == nullptr || value == nullptr || consumed == nullptr) return rc::RC_INVALID_ARGUMENT;
    *value = nullptr;
    *consumed = 0;
    if (depth > kMaxAsn1Depth) return rc::RC_ASN1_MALFORMED;
    // Empty input means the element is absent, which is allowed only when it is OPTIONAL.
    if (length == 0) return IsOptional(d) ? Absent(d, value, consumed) : rc::RC_ASN1_MALFORMED;
    if (!IsExplicit(d)) return DecodeUntaggedAt(input, length, d, value, consumed, depth);
    // An explicit descriptor needs a tag number for its outer tag.
    if (d->tag < 0) return rc::RC_ASN1_BAD_DESCRIPTOR;
    if (length == 1) return rc::RC_ASN1_MALFORMED;

    Asn1Header h;
    rc::ResultCode code = ReadHeader(input, length, &h);
    if (code != rc::RC_OK) return code;
    // The outer tag must be constructed and must match both the descriptor's class and its tag
    // number.
    const bool isOwnTag = h.tagNumber == static_cast<std::uint32_t>(d->tag) && h.tagClass == d->tagClass &&
                          h.constructed != 0;
    if (!isOwnTag) return IsOptional(d) ? Absent(d, value, consumed) : rc::RC_ASN1_MALFORMED;
    if (!ContentFits(h, length)) return rc::RC_BUFFER_TOO_SMALL;

    void* inner = nullptr;
    std::uint32_t innerConsumed = 0;
    // The inner element is decoded with the same descriptor. For an explicit descriptor,
    // DecodeUntaggedAt expects the type's universal tag and class, not the descriptor's tag.
    code = DecodeUntaggedAt(input + h.headerLength, length - h.headerLength, d, &inner, &innerConsumed, depth + 1);
    if (code != rc::RC_OK) return code;
    std::uint32_t total = h.headerLength + innerConsumed;
    if (h.indefinite) {
        // An indefinite outer tag must close with end-of-contents right after the inner element.
        // For example, A0 80 02 01 05 00 00 consumes 2 + 3 + 2 = 7 octets.
        if (!EndOfContentsAt(input, length, total)) {
            FreeValue(d, inner);
            return rc::RC_ASN1_BAD_END_OF_CONTENTS;
        }
        total += 2;
    }
    *value = inner;
    *consumed = total;
    return rc::RC_OK;
}

rc::ResultCode DecodeUntaggedAt(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* d,
                                void** value, std::uint32_t* consumed, std::uint32_t depth) {
    if (input == nullptr || d == nullptr || value == nullptr || consumed == nullptr) return rc::RC_INVALID_ARGUMENT;
    *value = nullptr;
    *consumed = 0;
    if (depth > kMaxAsn1Depth) return rc::RC_ASN1_MALFORMED;
    Asn1Header h;
    rc::ResultCode code = ReadHeader(input, length, &h);
    if (code != rc::RC_OK) return code;
    // A stated length past the input gives RC_BUFFER_TOO_SMALL before any tag is compared, even
    // for an OPTIONAL descriptor.
    if (!ContentFits(h, length)) return rc::RC_BUFFER_TOO_SMALL;

    // CHOICE has no tag of its own, so its alternatives are matched against this header instead.
    if (d->typeCode == ASN1_CHOICE) return DecodeChoice(input, length, d, h, value, consumed, depth);

    std::uint32_t expectedTag = UniversalTagOf(*d);
    std::uint8_t expectedClass = ASN1_UNIVERSAL;
    // An implicit tag replaces the universal one, and the descriptor's class is expected. For
    // example, tag 0 with class 0x80 expects a context-class identifier with tag number 0.
    if (!IsExplicit(d)) {
        if (d->tag >= 0) expectedTag = static_cast<std::uint32_t>(d->tag);
        expectedClass = d->tagClass;
    }

    if (d->typeCode == ASN1_ANY) {
        if (AnyAccepts(d, h)) return DecodeAny(input, length, h, value, consumed, depth);
        return IsOptional(d) ? Absent(d, value, consumed) : rc::RC_ASN1_MALFORMED;
    }

    const bool tagMatches = h.tagNumber == expectedTag && h.tagClass == expectedClass;
    // A constructed element is accepted for a primitive OCTET STRING or BIT STRING descriptor only
    // when its length is indefinite.
    const bool formMatches = h.constructed == d->constructed ||
                             (h.indefinite && (d->typeCode == ASN1_BIT_STRING || d->typeCode == ASN1_OCTET_STRING));
    // A mismatch on an OPTIONAL element means it is absent. Nothing is consumed, so the next
    // member sees the same octets.
    if (!tagMatches || !formMatches) return IsOptional(d) ? Absent(d, value, consumed) : rc::RC_ASN1_MALFORMED;

    const std::uint8_t* content = input + h.headerLength;
    if (h.constructed == 0) {
        // A primitive element cannot close with end-of-contents, so an indefinite length is
        // refused.
        if (h.indefinite) return rc::RC_ASN1_BAD_END_OF_CONTENTS;
        code = MakePrimitive(content, h.contentLength, d->typeCode, value);
        if (code != rc::RC_OK) return code;
        *consumed = h.headerLength + h.contentLength;
        return rc::RC_OK;
    }
    std::uint32_t contentLength = h.contentLength;
    // contentLength goes in as the stated length and comes back as the octets actually used,
    // including end-of-contents for an indefinite length.
    code = DecodeConstructedAt(content, &contentLength, h.indefinite, d, value, depth);
    if (code != rc::RC_OK) return code;
    *consumed = h.headerLength + contentLength;
    return rc::RC_OK;
}

// Builds one OCTET STRING by appending the content of each primitive segment in turn. It stops at
// end-of-contents for an indefinite length, or at the stated length for a definite one.
rc::ResultCode DecodeOctetSegments(const std::uint8_t* content, std::uint32_t* contentLength, bool indefinite,
                                   void** value) {
    Asn1Value* octets = NewValue(ASN1_OCTET_STRING, nullptr, 0);
    if (octets == nullptr) return rc::RC_NO_MEMORY;
    const std::uint32_t length = *contentLength;
    std::uint32_t pos = 0;
    rc::ResultCode code = rc::RC_OK;
    // A definite length has no end marker, so it counts as ended from the start.
    bool ended = !indefinite;
    while (pos < length) {
        if (indefinite && EndOfContentsAt(content, length, pos)) {
            pos += 2;
            ended = true;
            break;
        }
        std::uint32_t used = 0;
        code = AppendSegment(octets, content + pos, length - pos, &used);
        if (code != rc::RC_OK) break;
        pos += used;
    }
    // An indefinite string that runs out of input never met its end.
    if (code == rc::RC_OK && !ended) code = rc::RC_ASN1_BAD_END_OF_CONTENTS;
    if (code != rc::RC_OK) {
        FreeAsn1Value(octets);
        return code;
    }
    *contentLength = pos;
    *value = octets;
    return rc::RC_OK;
}

// Decodes elements with the single member descriptor and pushes each onto a new list. It stops
// when the content is used up or, for an indefinite length, when end-of-contents is met.
rc::ResultCode DecodeList(const std::uint8_t* content, std::uint32_t* contentLength, bool indefinite,
                          const Asn1Descriptor* d, void** value, std::uint32_t depth) {
    if (d->memberCount != 1 || d->members == nullptr || d->members[0] == nullptr) return rc::RC_ASN1_BAD_DESCRIPTOR;
    const Asn1Descriptor* element = d->members[0];
    asn1List* list = NewList();
    if (list == nullptr) return rc::RC_NO_MEMORY;
    const std::uint32_t length = *contentLength;
    std::uint32_t pos = 0;
    rc::ResultCode code = rc::RC_OK;
    bool ended = !indefinite;
    while (pos < length) {
        // One leftover octet can hold neither an element header nor end-of-contents.
        if (length - pos < 2) {
            code = rc::RC_ASN1_MALFORMED;
            break;
        }
        if (indefinite && EndOfContentsAt(content, length, pos)) {
            pos += 2;
            ended = true;
            break;
        }
        void* item = nullptr;
        std::uint32_t used = 0;
        code = DecodeElementAt(content + pos, length - pos, element, &item, &used, depth + 1);
        if (code != rc::RC_OK) break;
        if (used == 0) {
            // An element that may be absent would make the list endless.
            FreeValue(element, item);
            code = rc::RC_ASN1_BAD_DESCRIPTOR;
            break;
        }
        code = ListPush(list, item);
        if (code != rc::RC_OK) {
            FreeValue(element, item);
            break;
        }
        pos += used;
    }
    if (code == rc::RC_OK && !ended) code = rc::RC_ASN1_BAD_END_OF_CONTENTS;
    if (code != rc::RC_OK) {
        FreeList(list, element);
        return code;
    }
    *contentLength = pos;
    *value = list;
    return rc::RC_OK;
}

// Decodes each member in descriptor order, starting where the previous one ended. An absent
// OPTIONAL member uses no octets and leaves its slot null or holding its default.
rc::ResultCode DecodeMembers(const std::uint8_t* content, std::uint32_t* contentLength, bool indefinite,
                             const Asn1Descriptor* d, void** value, std::uint32_t depth) {
    if (d->typeCode != ASN1_SEQUENCE && d->typeCode != ASN1_SET) return rc::RC_INVALID_ARGUMENT;
    void** members = NewMemberArray(d);
    if (members == nullptr) {
        // A record too small for its members is reported as a descriptor error.
        return d->recordSize / sizeof(void*) < d->memberCount ? rc::RC_ASN1_BAD_DESCRIPTOR : rc::RC_NO_MEMORY;
    }
    const std::uint32_t length = *contentLength;
    std::uint32_t pos = 0;
    for (std::uint32_t i = 0; i < d->memberCount; ++i) {
        std::uint32_t used = 0;
        const rc::ResultCode code = DecodeElementAt(content + pos, length - pos, d->members[i], &members[i], &used,
                                                    depth + 1);
        if (code != rc::RC_OK) {
            // Releasing the whole array frees the members already decoded; the failed slot and
            // later ones are still null.
            FreeValue(d, members);
            return code;
        }
        pos += used;
    }
    // Indefinite content must end with end-of-contents right after the last member. For example, a
    // one-INTEGER SEQUENCE with content 02 01 05 00 00 leaves contentLength 3 + 2 = 5.
    if (indefinite) {
        if (!EndOfContentsAt(content, length, pos)) {
            FreeValue(d, members);
            return rc::RC_ASN1_BAD_END_OF_CONTENTS;
        }
        *contentLength = pos + 2;
    }
    // With a definite length, octets after the last member are skipped.
    *value = members;
    return rc::RC_OK;
}

rc::ResultCode DecodeConstructedAt(const std::uint8_t* content, std::uint32_t* contentLength, bool indefinite,
                                   const Asn1Descriptor* d, void** value, std::uint32_t depth) {
    if (content == nullptr || contentLength == nullptr || d == nullptr || value == nullptr) {
        return rc::RC_INVALID_ARGUMENT;
    }
    *value = nullptr;
    // Any type code other than OCTET STRING and the list kinds is decoded as a member array, and
    // DecodeMembers refuses codes other than SEQUENCE and SET.
    switch (d->typeCode) {
        case ASN1_OCTET_STRING:
            return DecodeOctetSegments(content, contentLength, indefinite, value);
        case ASN1_SEQUENCE_OF:
        case ASN1_SET_OF:
            return DecodeList(content, contentLength, indefinite, d, value, depth);
        default:
            return DecodeMembers(content, contentLength, indefinite, d, value, depth);
    }
}

}  // namespace

// The public entry points start the depth count at 0.
rc::ResultCode DecodeElement(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* descriptor,
                             void** value, std::uint32_t* consumed) {
    return DecodeElementAt(input, length, descriptor, value, consumed, 0);
}

rc::ResultCode DecodeUntagged(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* descriptor,
                              void** value, std::uint32_t* consumed) {
    return DecodeUntaggedAt(input, length, descriptor, value, consumed, 0);
}

rc::ResultCode DecodeConstructed(const std::uint8_t* content, std::uint32_t* contentLength, bool indefinite,
                                 const Asn1Descriptor* descriptor, void** value) {
    return DecodeConstructedAt(content, contentLength, indefinite, descriptor, value, 0);
}

// Builds the record for a primitive's content octets, then checks it with CheckPrimitive. For a
// BIT STRING, the first content octet is the unused-bit count.
rc::ResultCode MakePrimitive(const std::uint8_t* content, std::uint32_t length, std::uint8_t typeCode,
                             void** value) {
    if (value == nullptr || (length > 0 && content == nullptr)) return rc::RC_INVALID_ARGUMENT;
    *value = nullptr;
    void* made = nullptr;
    if (IsValueTypeCode(typeCode)) {
        made = NewValue(typeCode, content, length);
    } else if (typeCode == ASN1_OBJECT_IDENTIFIER) {
        static const std::uint8_t kNone = 0;
        // NewObjectIdentifier refuses null, so empty content is passed as a pointer to one zero
        // octet with length 0.
        made = NewObjectIdentifier(length > 0 ? content : &kNone, length);
    } else if (typeCode == ASN1_BIT_STRING) {
        // For example, content 06 6E 5D C0 gives unusedBits 6 and three octets. The last octet
        // stays C0, since its low six bits are already clear.
        if (length == 0 || content[0] > 7) return rc::RC_ASN1_MALFORMED;
        made = NewBitString(content + 1, length - 1, content[0]);
    } else {
        return rc::RC_ASN1_UNSUPPORTED_TYPE;
    }
    if (made == nullptr) return rc::RC_NO_MEMORY;
    const rc::ResultCode code = CheckPrimitive(typeCode, made);
    if (code != rc::RC_OK) {
        // Only BOOLEAN and INTEGER are refused here: both are Asn1Value.
        FreeAsn1Value(static_cast<Asn1Value*>(made));
        return code;
    }
    *value = made;
    return rc::RC_OK;
}

// BOOLEAN must be one octet, 00 or FF. INTEGER must be non-empty and minimal: a leading 00 before
// an octet below 80, or FF before one at 80 or above, is redundant. For example, 00 7F is refused
// and 00 80 is kept.
rc::ResultCode CheckPrimitive(std::uint8_t typeCode, const void* value) {
    if (typeCode == ASN1_BOOLEAN || typeCode == ASN1_INTEGER) {
        if (value == nullptr) return rc::RC_INVALID_ARGUMENT;
        const auto* v = static_cast<const Asn1Value*>(value);
        if (v->valueType != typeCode) return rc::RC_ASN1_BAD_PRIMITIVE;
        if (typeCode == ASN1_BOOLEAN) {
            const bool der = v->contentLength == 1 && (v->content[0] == 0x00 || v->content[0] == 0xFF);
            return der ? rc::RC_OK : rc::RC_ASN1_BAD_PRIMITIVE;
        }
        if (v->contentLength == 0) return rc::RC_ASN1_BAD_PRIMITIVE;
        if (v->contentLength >= 2) {
            const std::uint8_t first = v->content[0];
            const std::uint8_t second = v->content[1];
            if ((first == 0x00 && second < 0x80) || (first == 0xFF && second >= 0x80)) {
                return rc::RC_ASN1_BAD_PRIMITIVE;
            }
        }
        return rc::RC_OK;
    }
    // Other supported primitive kinds are accepted without further checks.
    const bool taken =
        IsValueTypeCode(typeCode) || typeCode == ASN1_BIT_STRING || typeCode == ASN1_OBJECT_IDENTIFIER;
    return taken ? rc::RC_OK : rc::RC_ASN1_UNSUPPORTED_TYPE;
}

rc::ResultCode MeasureElement(const std::uint8_t* input, std::uint32_t length, std::uint32_t* total) {
    if (input == nullptr || total == nullptr) return rc::RC_INVALID_ARGUMENT;
    return MeasureElementAt(input, length, total, 0);
}

// Appends one segment of a constructed string. Its tag number must equal the record's value type,
// and its length must be definite and inside the input. `consumed` gets the segment's full size,
// header included.
rc::ResultCode AppendSegment(void* value, const std::uint8_t* input, std::uint32_t length,
                             std::uint32_t* consumed) {
    if (value == nullptr || input == nullptr || consumed == nullptr) return rc::RC_INVALID_ARGUMENT;
    auto* octets = static_cast<Asn1Value*>(value);
    Asn1Header h;
    rc::ResultCode code = ReadHeader(input, length, &h);
    if (code != rc::RC_OK) return code;
    if (h.tagNumber != octets->valueType) return rc::RC_ASN1_SEGMENT_MISMATCH;
    // A segment of indefinite length would take all the rest as its content.
    if (h.indefinite) return rc::RC_ASN1_BAD_END_OF_CONTENTS;
    // A segment that runs past its input is malformed here, not RC_BUFFER_TOO_SMALL.
    if (!ContentFits(h, length)) return rc::RC_ASN1_MALFORMED;
    code = AppendValueBytes(octets, input + h.headerLength, h.contentLength);
    if (code != rc::RC_OK) return code;
    *consumed = h.headerLength + h.contentLength;
    return rc::RC_OK;
}

}  // namespace certificates
