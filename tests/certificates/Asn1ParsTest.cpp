// The BER/DER decoder against small descriptors: headers, tags, forms,
// OPTIONAL and DEFAULT, CHOICE and ANY, constructed strings, DER checks.

#include <gtest/gtest.h>

#include <string>

#include "certificates/Asn1Any.h"
#include "certificates/Asn1BitString.h"
#include "certificates/Asn1Choice.h"
#include "certificates/Asn1Object.h"
#include "certificates/Asn1Pars.h"
#include "certificates/Asn1Value.h"
#include "certificates/DecoderResultCode.h"
#include "certificates/asn1List.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/certificates/HeapProbe.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using testsupport::GuardedBuffer;
using certificates_test::HeapProbe;
using certificates_test::Hex;
using certificates_test::ToHex;

namespace {

// Tests DecodeElement, FreeValue, MeasureElement and CheckPrimitive against small hand-built
// descriptors. EdgeTable runs each row of kCases on guarded input and checks the result code, the
// consumed count on success, a null value on failure, and that no heap block stays live once
// FreeValue has run. The tests after it decode through Decoded and look into the value records:
// joined segments, masked bit strings, whole ANY encodings, copied defaults, CHOICE indexes, lists
// and sequence member arrays. The last two bound the nesting depth and refuse null arguments.
constexpr std::uint32_t kV = sizeof(Asn1Value);
constexpr std::uint8_t CTX = ASN1_CONTEXT;

// The default for kDefaultInt; the decoder must hand back its own copy, not this record.
std::uint8_t g_five[] = {0x05};
const Asn1Value kFive = {ASN1_INTEGER, 1, g_five};

// In these initializers the fields run: class, 0x20 for constructed types, flags, type, tag number
// or -1 for none, record size, member table, member count, default value.
const Asn1Descriptor kBool = {0, 0, 0, ASN1_BOOLEAN, -1, kV, nullptr, 0, nullptr};
const Asn1Descriptor kInt = {0, 0, 0, ASN1_INTEGER, -1, kV, nullptr, 0, nullptr};
const Asn1Descriptor kOptInt = {0, 0, ASN1_OPTIONAL, ASN1_INTEGER, -1, kV, nullptr, 0, nullptr};
const Asn1Descriptor kDefaultInt = {0, 0, ASN1_OPTIONAL, ASN1_INTEGER, -1, kV, nullptr, 0, &kFive};
const Asn1Descriptor kBits = {0, 0, 0, ASN1_BIT_STRING, -1, sizeof(Asn1BitString), nullptr, 0, nullptr};
const Asn1Descriptor kOctets = {0, 0, 0, ASN1_OCTET_STRING, -1, kV, nullptr, 0, nullptr};
const Asn1Descriptor kNull = {0, 0, 0, ASN1_NULL, -1, kV, nullptr, 0, nullptr};
const Asn1Descriptor kOid = {0, 0, 0, ASN1_OBJECT_IDENTIFIER, -1, kV, nullptr, 0, nullptr};
const Asn1Descriptor kReal = {0, 0, 0, ASN1_REAL, -1, kV, nullptr, 0, nullptr};
const Asn1Descriptor kUtf8 = {0, 0, 0, ASN1_UTF8_STRING, -1, kV, nullptr, 0, nullptr};

// A context tag needs its number: kExplicitNoTag keeps -1 and is refused as a bad descriptor.
const Asn1Descriptor kExplicitInt = {CTX, 0, ASN1_EXPLICIT, ASN1_INTEGER, 0, kV, nullptr, 0, nullptr};
const Asn1Descriptor kOptExplicitInt = {CTX, 0, ASN1_EXPLICIT | ASN1_OPTIONAL, ASN1_INTEGER, 0, kV, nullptr, 0,
                                        nullptr};
const Asn1Descriptor kExplicitNoTag = {CTX, 0, ASN1_EXPLICIT, ASN1_INTEGER, -1, kV, nullptr, 0, nullptr};
const Asn1Descriptor kImplicitInt = {CTX, 0, 0, ASN1_INTEGER, 1, kV, nullptr, 0, nullptr};
// Tag 128 does not fit the low-tag form: 9F marks a context high tag, and 81 00 are base-128
// digits, 1 * 128 + 0 = 128.
const Asn1Descriptor kImplicitInt128 = {CTX, 0, 0, ASN1_INTEGER, 128, kV, nullptr, 0, nullptr};

const Asn1Descriptor* const kIntOptInt[] = {&kInt, &kOptInt};
// The record holds one pointer per member, two here; kTooSmallRecord has room for only one of its
// two members and is refused.
const Asn1Descriptor kSeq = {0, 0x20, 0, ASN1_SEQUENCE, -1, 2 * sizeof(void*), kIntOptInt, 2, nullptr};
const Asn1Descriptor kImplicitSeq = {CTX, 0x20, 0, ASN1_SEQUENCE, 2, 2 * sizeof(void*), kIntOptInt, 2, nullptr};
const Asn1Descriptor* const kIntBool[] = {&kInt, &kBool};
const Asn1Descriptor kSet = {0, 0x20, 0, ASN1_SET, -1, 2 * sizeof(void*), kIntBool, 2, nullptr};
const Asn1Descriptor kTooSmallRecord = {0, 0x20, 0, ASN1_SEQUENCE, -1, sizeof(void*), kIntBool, 2, nullptr};
const Asn1Descriptor* const kIntElement[] = {&kInt};
// A list element must be a required type: kBadList has no element descriptor and kListOfOptional
// has an optional one, and both are refused.
const Asn1Descriptor kSeqOf = {0, 0x20, 0, ASN1_SEQUENCE_OF, -1, sizeof(asn1List), kIntElement, 1, nullptr};
const Asn1Descriptor kSetOf = {0, 0x20, 0, ASN1_SET_OF, -1, sizeof(asn1List), kIntElement, 1, nullptr};
const Asn1Descriptor kBadList = {0, 0x20, 0, ASN1_SEQUENCE_OF, -1, sizeof(asn1List), nullptr, 0, nullptr};
const Asn1Descriptor* const kOptIntElement[] = {&kOptInt};
const Asn1Descriptor kListOfOptional = {0, 0x20, 0, ASN1_SEQUENCE_OF, -1, sizeof(asn1List), kOptIntElement, 1,
                                        nullptr};

const Asn1Descriptor kExplicitUtf8 = {CTX, 0, ASN1_EXPLICIT, ASN1_UTF8_STRING, 0, kV, nullptr, 0, nullptr};
const Asn1Descriptor* const kAlternatives[] = {&kInt, &kBool, &kExplicitUtf8};
// Alternatives are numbered from 0, so a match on kExplicitUtf8 reports index 2.
const Asn1Descriptor kChoice = {0, 0x20, 0, ASN1_CHOICE, -1, sizeof(Asn1Choice), kAlternatives, 3, nullptr};
const Asn1Descriptor kOptChoice = {0, 0x20, ASN1_OPTIONAL, ASN1_CHOICE, -1, sizeof(Asn1Choice), kAlternatives, 3,
                                   nullptr};

const Asn1Descriptor kAny = {0, 0, 0, ASN1_ANY, -1, sizeof(Asn1Any), nullptr, 0, nullptr};
const Asn1Descriptor kImplicitAny = {CTX, 0, 0, ASN1_ANY, 3, sizeof(Asn1Any), nullptr, 0, nullptr};
const Asn1Descriptor kExplicitAny = {CTX, 0, ASN1_EXPLICIT, ASN1_ANY, 1, sizeof(Asn1Any), nullptr, 0, nullptr};

// A table row; the consumed count is checked only when the expected code is a success.
struct Case {
    const char* what;
    const Asn1Descriptor* descriptor;
    const char* input;
    rc::ResultCode code;
    std::uint32_t consumed;  // checked on success
};

// Tag rows: 1F 8F FF FF FF 7F has five base-128 digits, 0x0F then four 0x7F, 4 + 28 = 32 one bits,
// so 0xFFFFFFFF fits, while a first digit of 0x10 needs 33 bits. An absent optional element
// succeeds with 0 consumed. A container is consumed to its stated length, so a SEQUENCE of length
// 5 with one member gives 7, and octets after an element are left unread.
const Case kCases[] = {
    // Headers.
    {"empty input", &kInt, "", rc::RC_ASN1_MALFORMED, 0},
    {"one octet", &kInt, "02", rc::RC_ASN1_MALFORMED, 0},
    {"high tag running to the end", &kInt, "9F 81", rc::RC_ASN1_MALFORMED, 0},
    {"high tag without a length octet", &kInt, "9F 05", rc::RC_ASN1_MALFORMED, 0},
    {"high tag 128", &kImplicitInt128, "9F 81 00 01 05", rc::RC_OK, 5},
    {"tag 0xFFFFFFFF fits", &kAny, "1F 8F FF FF FF 7F 00", rc::RC_OK, 7},
    {"tag past 32 bits", &kAny, "1F 90 80 80 80 00 00", rc::RC_ASN1_MALFORMED, 0},
    {"five length octets", &kInt, "02 85 00 00 00 00 01 05", rc::RC_ASN1_LENGTH_TOO_LONG, 0},
    {"length 0xFF form", &kInt, "02 FF 00", rc::RC_ASN1_LENGTH_TOO_LONG, 0},
    {"length octets past the input", &kInt, "02 82 01", rc::RC_ASN1_MALFORMED, 0},
    {"content past the input", &kInt, "02 81 05 01 02 03", rc::RC_BUFFER_TOO_SMALL, 0},
    {"largest stated length", &kInt, "02 84 FF FF FF FF 00", rc::RC_BUFFER_TOO_SMALL, 0},
    {"long-form length", &kInt, "02 81 01 05", rc::RC_OK, 4},
    {"octets after the element", &kInt, "02 01 05 FF FF", rc::RC_OK, 3},
    {"another universal tag", &kInt, "0A 01 05", rc::RC_ASN1_MALFORMED, 0},
    // DER checks.
    {"BOOLEAN 01", &kBool, "01 01 01", rc::RC_ASN1_BAD_PRIMITIVE, 0},
    {"BOOLEAN 00", &kBool, "01 01 00", rc::RC_OK, 3},
    {"BOOLEAN FF", &kBool, "01 01 FF", rc::RC_OK, 3},
    {"BOOLEAN of two octets", &kBool, "01 02 00 00", rc::RC_ASN1_BAD_PRIMITIVE, 0},
    {"empty BOOLEAN", &kBool, "01 00", rc::RC_ASN1_BAD_PRIMITIVE, 0},
    {"INTEGER 00 7F", &kInt, "02 02 00 7F", rc::RC_ASN1_BAD_PRIMITIVE, 0},
    {"INTEGER FF 80", &kInt, "02 02 FF 80", rc::RC_ASN1_BAD_PRIMITIVE, 0},
    {"INTEGER 00 80", &kInt, "02 02 00 80", rc::RC_OK, 4},
    {"INTEGER FF 7F", &kInt, "02 02 FF 7F", rc::RC_OK, 4},
    {"INTEGER 00", &kInt, "02 01 00", rc::RC_OK, 3},
    {"empty INTEGER", &kInt, "02 00", rc::RC_ASN1_BAD_PRIMITIVE, 0},
    {"primitive with indefinite length", &kInt, "02 80 05 00 00", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    // Other primitives.
    {"NULL", &kNull, "05 00", rc::RC_OK, 2},
    {"OBJECT IDENTIFIER", &kOid, "06 03 55 04 03", rc::RC_OK, 5},
    {"REAL is not taken", &kReal, "09 01 00", rc::RC_ASN1_UNSUPPORTED_TYPE, 0},
    {"empty BIT STRING", &kBits, "03 00", rc::RC_ASN1_MALFORMED, 0},
    {"eight unused bits", &kBits, "03 02 08 00", rc::RC_ASN1_MALFORMED, 0},
    {"BIT STRING", &kBits, "03 02 03 FF", rc::RC_OK, 4},
    {"constructed BIT STRING", &kBits, "23 80 03 02 00 FF 00 00", rc::RC_INVALID_ARGUMENT, 0},
    {"constructed BIT STRING, definite", &kBits, "23 04 03 02 00 FF", rc::RC_ASN1_MALFORMED, 0},
    // Constructed OCTET STRING.
    {"OCTET STRING, indefinite primitive", &kOctets, "04 80 41 00 00", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    {"OCTET STRING, definite constructed", &kOctets, "24 06 04 01 41 04 01 42", rc::RC_ASN1_MALFORMED, 0},
    {"OCTET STRING segments", &kOctets, "24 80 04 01 41 04 02 42 43 00 00 FF", rc::RC_OK, 11},
    {"segment of another tag", &kOctets, "24 80 04 01 41 0C 01 42 00 00", rc::RC_ASN1_SEGMENT_MISMATCH, 0},
    {"segment past the input", &kOctets, "24 80 04 05 41 00 00", rc::RC_ASN1_MALFORMED, 0},
    {"segments without their end", &kOctets, "24 80 04 01 41", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    {"segment of indefinite length", &kOctets, "24 80 24 80 04 01 41 00 00 00 00",
     rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    // Explicit and implicit tags.
    {"explicit", &kExplicitInt, "A0 03 02 01 05", rc::RC_OK, 5},
    {"explicit, indefinite", &kExplicitInt, "A0 80 02 01 05 00 00", rc::RC_OK, 7},
    {"explicit, indefinite without its end", &kExplicitInt, "A0 80 02 01 05", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    {"explicit tag not constructed", &kExplicitInt, "80 03 02 01 05", rc::RC_ASN1_MALFORMED, 0},
    {"explicit length past the input", &kExplicitInt, "A0 05 02 01 05", rc::RC_BUFFER_TOO_SMALL, 0},
    {"explicit, one octet", &kExplicitInt, "A0", rc::RC_ASN1_MALFORMED, 0},
    {"explicit, inner type wrong", &kExplicitInt, "A0 03 01 01 FF", rc::RC_ASN1_MALFORMED, 0},
    {"explicit without a tag number", &kExplicitNoTag, "A0 03 02 01 05", rc::RC_ASN1_BAD_DESCRIPTOR, 0},
    {"optional explicit, other tag", &kOptExplicitInt, "A1 03 02 01 05", rc::RC_OK, 0},
    {"implicit", &kImplicitInt, "81 01 05", rc::RC_OK, 3},
    {"implicit, universal tag given", &kImplicitInt, "02 01 05", rc::RC_ASN1_MALFORMED, 0},
    {"implicit, constructed given", &kImplicitInt, "A1 01 05", rc::RC_ASN1_MALFORMED, 0},
    {"implicit SEQUENCE", &kImplicitSeq, "A2 03 02 01 07", rc::RC_OK, 5},
    // OPTIONAL, DEFAULT, SEQUENCE, SET and lists.
    {"optional at the end", &kOptInt, "", rc::RC_OK, 0},
    {"optional, other tag", &kOptInt, "01 01 FF", rc::RC_OK, 0},
    {"default at the end", &kDefaultInt, "", rc::RC_OK, 0},
    {"SEQUENCE, last member absent", &kSeq, "30 03 02 01 05", rc::RC_OK, 5},
    {"SEQUENCE, indefinite", &kSeq, "30 80 02 01 05 00 00", rc::RC_OK, 7},
    {"SEQUENCE, indefinite without its end", &kSeq, "30 80 02 01 05", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    {"SEQUENCE longer than its members", &kSeq, "30 05 02 01 05 05 00", rc::RC_OK, 7},
    {"SEQUENCE missing a member", &kSeq, "30 03 01 01 FF", rc::RC_ASN1_MALFORMED, 0},
    {"SEQUENCE, primitive form", &kSeq, "10 03 02 01 05", rc::RC_ASN1_MALFORMED, 0},
    {"SEQUENCE, member past its container", &kSeq, "30 02 02 01 05", rc::RC_BUFFER_TOO_SMALL, 0},
    {"record too small for the members", &kTooSmallRecord, "30 06 02 01 05 01 01 FF",
     rc::RC_ASN1_BAD_DESCRIPTOR, 0},
    {"SET in order", &kSet, "31 06 02 01 05 01 01 FF", rc::RC_OK, 8},
    {"SET in another order", &kSet, "31 06 01 01 FF 02 01 05", rc::RC_ASN1_MALFORMED, 0},
    {"SEQUENCE OF", &kSeqOf, "30 06 02 01 01 02 01 02", rc::RC_OK, 8},
    {"SET OF, indefinite", &kSetOf, "31 80 02 01 01 00 00", rc::RC_OK, 7},
    {"SEQUENCE OF, one octet left", &kSeqOf, "30 04 02 01 01 05", rc::RC_ASN1_MALFORMED, 0},
    {"SEQUENCE OF, indefinite without its end", &kSeqOf, "30 80 02 01 01", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    {"SEQUENCE OF, wrong element", &kSeqOf, "30 06 02 01 01 01 01 FF", rc::RC_ASN1_MALFORMED, 0},
    {"list without an element descriptor", &kBadList, "30 00", rc::RC_ASN1_BAD_DESCRIPTOR, 0},
    {"list of an optional element", &kListOfOptional, "30 03 01 01 FF", rc::RC_ASN1_BAD_DESCRIPTOR, 0},
    // CHOICE.
    {"CHOICE, second alternative", &kChoice, "01 01 FF", rc::RC_OK, 3},
    {"CHOICE, explicit alternative", &kChoice, "A0 03 0C 01 41", rc::RC_OK, 5},
    {"CHOICE, explicit alternative not constructed", &kChoice, "80 01 41", rc::RC_ASN1_MALFORMED, 0},
    {"CHOICE, no alternative", &kChoice, "04 01 41", rc::RC_ASN1_MALFORMED, 0},
    {"CHOICE, alternative fails", &kChoice, "02 02 00 01", rc::RC_ASN1_BAD_PRIMITIVE, 0},
    {"optional CHOICE, no alternative", &kOptChoice, "04 01 41", rc::RC_OK, 0},
    // ANY.
    {"ANY", &kAny, "05 00 FF", rc::RC_OK, 2},
    {"ANY, context class", &kAny, "A0 03 02 01 05", rc::RC_ASN1_MALFORMED, 0},
    {"ANY, indefinite", &kAny, "30 80 02 01 05 00 00 FF", rc::RC_OK, 7},
    {"ANY, nested indefinite", &kAny, "30 80 30 80 00 00 04 00 00 00", rc::RC_OK, 10},
    {"ANY, indefinite without its end", &kAny, "30 80 02 01 05", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    {"ANY, indefinite header only", &kAny, "30 80", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    {"ANY, inner element past the input", &kAny, "30 80 04 09 00 00", rc::RC_ASN1_BAD_END_OF_CONTENTS, 0},
    {"implicit ANY", &kImplicitAny, "83 01 00", rc::RC_OK, 3},
    {"implicit ANY, constructed", &kImplicitAny, "A3 00", rc::RC_OK, 2},
    {"implicit ANY, universal", &kImplicitAny, "03 01 00", rc::RC_ASN1_MALFORMED, 0},
    {"implicit ANY, other number", &kImplicitAny, "84 00", rc::RC_ASN1_MALFORMED, 0},
    {"explicit ANY takes any class", &kExplicitAny, "A1 04 A0 02 05 00", rc::RC_OK, 6},
};

TEST(Asn1Pars, EdgeTable) {
    HeapProbe heap;
    for (const Case& c : kCases) {
        const GuardedBuffer input(Hex(c.input));
        // value starts non-null and consumed at an odd number, so a failure that left value
        // untouched would show.
        void* value = reinterpret_cast<void*>(1);
        std::uint32_t consumed = 12345;
        const rc::ResultCode code = DecodeElement(input.data(), input.size(), c.descriptor, &value, &consumed);
        EXPECT_EQ(code, c.code) << c.what;
        if (code == rc::RC_OK) {
            EXPECT_EQ(consumed, c.consumed) << c.what;
        } else {
            EXPECT_EQ(value, nullptr) << c.what;
        }
        // Only successes are freed; the heap probe then checks that failures released what they
        // made.
        if (code == rc::RC_OK) FreeValue(c.descriptor, value);
        EXPECT_EQ(heap.LiveBlocks(), 0) << c.what;
    }
}

// Decodes hex with a descriptor; the value is released when the holder goes.
struct Decoded {
    // bytes is declared before value, so it is filled before the constructor body decodes it, and
    // it lives as long as the holder.
    Decoded(const Asn1Descriptor* d, const std::string& hex) : descriptor(d), bytes(Hex(hex)) {
        code = DecodeElement(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             static_cast<std::uint32_t>(bytes.size()), d, &value, &consumed);
    }
    ~Decoded() { FreeValue(descriptor, value); }
    const Asn1Descriptor* descriptor;
    std::string bytes;
    void* value = nullptr;
    std::uint32_t consumed = 0;
    rc::ResultCode code;
};

std::string ContentOf(const void* value) {
    const auto* v = static_cast<const Asn1Value*>(value);
    return ToHex(v->content, v->contentLength);
}

TEST(Asn1Pars, ValuesHoldTheirContent) {
    const Decoded segments(&kOctets, "24 80 04 01 41 04 02 42 43 00 00");
    ASSERT_EQ(segments.code, rc::RC_OK);
    EXPECT_EQ(ContentOf(segments.value), "414243");
    // 4 is the universal number of OCTET STRING.
    EXPECT_EQ(static_cast<Asn1Value*>(segments.value)->valueType, 4u);

    // Three unused bits clear the low three bits of the last octet: FF becomes F8.
    const Decoded bits(&kBits, "03 03 03 AA FF");
    ASSERT_EQ(bits.code, rc::RC_OK);
    const auto* b = static_cast<const Asn1BitString*>(bits.value);
    EXPECT_EQ(b->unusedBits, 3);
    EXPECT_EQ(ToHex(b->content, b->contentLength), "aaf8");

    const Decoded any(&kAny, "30 80 02 01 05 00 00");
    ASSERT_EQ(any.code, rc::RC_OK);
    const auto* a = static_cast<const Asn1Any*>(any.value);
    // 16 is the universal number of SEQUENCE; the encoding keeps the header and the
    // end-of-contents octets, seven in all.
    EXPECT_EQ(a->tagNumber, 16u);
    EXPECT_EQ(ToHex(a->encoding, a->encodingLength), "3080020105" "0000");

    const Decoded absent(&kOptInt, "01 01 FF");
    EXPECT_EQ(absent.value, nullptr);
    // The default comes back as a separate block holding kFive's content.
    const Decoded defaulted(&kDefaultInt, "01 01 FF");
    ASSERT_NE(defaulted.value, nullptr);
    EXPECT_NE(defaulted.value, &kFive);
    EXPECT_EQ(ContentOf(defaulted.value), "05");

    const Decoded choice(&kChoice, "A0 03 0C 01 41");
    ASSERT_EQ(choice.code, rc::RC_OK);
    const auto* ch = static_cast<const Asn1Choice*>(choice.value);
    EXPECT_EQ(ch->alternativeIndex, 2u);
    EXPECT_EQ(ContentOf(ch->alternativeValue), "41");

    const Decoded list(&kSeqOf, "30 06 02 01 01 02 01 02");
    ASSERT_EQ(list.code, rc::RC_OK);
    const auto* l = static_cast<const asn1List*>(list.value);
    ASSERT_EQ(l->elementCount, 2u);
    EXPECT_EQ(ContentOf(l->elements[1]), "02");

    const Decoded seq(&kSeq, "30 03 02 01 05");
    ASSERT_EQ(seq.code, rc::RC_OK);
    // A SEQUENCE value is an array of member pointers; the absent optional second member is null.
    const auto* const* members = static_cast<void* const*>(seq.value);
    EXPECT_EQ(ContentOf(members[0]), "05");
    EXPECT_EQ(members[1], nullptr);
}

// Nested indefinite lengths inside an ANY: 64 levels are measured, deeper
// ones are refused before the stack is at risk.
std::string NestedIndefinite(int levels) {
    // levels headers of 30 80, a NULL, then levels end-of-contents pairs: levels 2 gives 30 80 30
    // 80 05 00 00 00 00 00.
    std::string bytes;
    for (int i = 0; i < levels; ++i) bytes += "\x30\x80";
    bytes += std::string("\x05\x00", 2);
    for (int i = 0; i < levels; ++i) bytes += std::string("\x00\x00", 2);
    return bytes;
}

TEST(Asn1Pars, NestingDepthIsBounded) {
    struct Depth {
        int levels;
        rc::ResultCode code;
    };
    // Depth 64 passes and 66 is refused, and DecodeElement and MeasureElement must agree on each
    // depth.
    for (const Depth d : {Depth{2, rc::RC_OK}, Depth{64, rc::RC_OK}, Depth{66, rc::RC_ASN1_MALFORMED},
                          Depth{200000, rc::RC_ASN1_MALFORMED}}) {
        const std::string bytes = NestedIndefinite(d.levels);
        void* value = nullptr;
        std::uint32_t consumed = 0;
        EXPECT_EQ(DecodeElement(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                static_cast<std::uint32_t>(bytes.size()), &kAny, &value, &consumed),
                  d.code)
            << d.levels;
        // value starts null, so only a decoded value is checked for the full length and freed.
        if (value != nullptr) {
            EXPECT_EQ(consumed, bytes.size());
            FreeValue(&kAny, value);
        }
        std::uint32_t total = 0;
        EXPECT_EQ(MeasureElement(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<std::uint32_t>(bytes.size()), &total),
                  d.code)
            << d.levels;
    }
}

TEST(Asn1Pars, NullArgumentsAreRefused) {
    const std::string bytes = Hex("02 01 05");
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    void* value = nullptr;
    std::uint32_t consumed = 0;
    EXPECT_EQ(DecodeElement(nullptr, 3, &kInt, &value, &consumed), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(DecodeElement(in, 3, nullptr, &value, &consumed), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(DecodeElement(in, 3, &kInt, nullptr, &consumed), rc::RC_INVALID_ARGUMENT);
    // With a null argument, INTEGER is refused as invalid but REAL as unsupported, so the type is
    // judged first.
    EXPECT_EQ(CheckPrimitive(ASN1_INTEGER, nullptr), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(CheckPrimitive(ASN1_REAL, nullptr), rc::RC_ASN1_UNSUPPORTED_TYPE);
}

}  // namespace
