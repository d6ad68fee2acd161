// Value records: creation, DEFAULT copies, release, list growth, and what
// happens to the old block when memory runs out.

#include <gtest/gtest.h>

#include "certificates/Asn1Any.h"
#include "certificates/Asn1BitString.h"
#include "certificates/Asn1Choice.h"
#include "certificates/Asn1Object.h"
#include "certificates/Asn1ObjectIdentifier.h"
#include "certificates/Asn1Value.h"
#include "certificates/DecoderResultCode.h"
#include "certificates/asn1List.h"
#include "tests/certificates/HeapProbe.h"

using namespace certificates;
using certificates_test::HeapProbe;

namespace {

// Four fixed octets; the last is 0xFF so that clearing unused bits shows up as a changed byte, and
// tests take slices of it by offset (kOctets + 2 for the last two).
const std::uint8_t kOctets[] = {0x41, 0x42, 0x43, 0xFF};

// Minimal descriptors that tell FreeValue and CopyDefault what kind of record a pointer holds:
// each gives the kind, the record size and, for composite kinds, a member table with its count.
const Asn1Descriptor kInteger = {0, 0, 0, ASN1_INTEGER, -1, sizeof(Asn1Value), nullptr, 0, nullptr};
const Asn1Descriptor kNull = {0, 0, 0, ASN1_NULL, -1, sizeof(Asn1Value), nullptr, 0, nullptr};
const Asn1Descriptor kBits = {0, 0, 0, ASN1_BIT_STRING, -1, sizeof(Asn1BitString), nullptr, 0, nullptr};
const Asn1Descriptor kOid = {0, 0, 0, ASN1_OBJECT_IDENTIFIER, -1, sizeof(Asn1Value), nullptr, 0, nullptr};
const Asn1Descriptor* const kPairMembers[] = {&kInteger, &kBits};
// The record for this SEQUENCE is an array of two pointers, one per entry of kPairMembers in table
// order, hence the size of 2 * sizeof(void*).
const Asn1Descriptor kPair = {0, 0x20, 0, ASN1_SEQUENCE, -1, 2 * sizeof(void*), kPairMembers, 2, nullptr};
const Asn1Descriptor* const kIntegerElement[] = {&kInteger};
// A SEQUENCE OF whose record is an asn1List; the single table entry describes every element.
const Asn1Descriptor kIntegers = {0, 0x20, 0, ASN1_SEQUENCE_OF, -1, sizeof(asn1List), kIntegerElement, 1, nullptr};
const Asn1Descriptor* const kAlternatives[] = {&kInteger, &kOid};
// Alternatives sit at index 0 (integer) and 1 (OID); index 2 lies outside this table and is used
// below as the unknown case.
const Asn1Descriptor kChoice = {0, 0x20, 0, ASN1_CHOICE, -1, sizeof(Asn1Choice), kAlternatives, 2, nullptr};

// With null content and length 0, NewValue allocates only the record, so exactly one block is live
// until FreeValue.
TEST(Asn1Records, ValueWithoutContentHoldsNoBlock) {
    HeapProbe heap;
    Asn1Value* value = NewValue(ASN1_UTF8_STRING, nullptr, 0);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->content, nullptr);
    EXPECT_EQ(value->contentLength, 0u);
    EXPECT_EQ(heap.LiveBlocks(), 1);
    FreeValue(&kInteger, value);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

// Three unused bits clear the low three bits of the last octet, so 0xFF becomes 0xF8, while the
// earlier octets are copied unchanged.
TEST(Asn1Records, BitStringClearsItsUnusedBits) {
    Asn1BitString* bits = NewBitString(kOctets, 4, 3);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->content[3], 0xF8);
    EXPECT_EQ(bits->content[0], 0x41);
    // An unused-bit count of 8 is rejected, as is a null source with length 4 and a null record.
    EXPECT_EQ(SetBitString(bits, kOctets, 4, 8), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(SetBitString(bits, nullptr, 4, 0), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(SetBitString(nullptr, kOctets, 4, 0), rc::RC_INVALID_ARGUMENT);
    FreeBitString(bits);
}

// Capacity starts at 0 with no array; the first push grows it to 10, the 11th to 215 and the 216th
// to 522, and it stays put between those points.
TEST(Asn1Records, ListGrowsBy10Then215Then522) {
    HeapProbe heap;
    asn1List* list = NewList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 0);
    EXPECT_EQ(list->elements, nullptr);
    // After `pushes` pushes in total, the list must have `capacity` slots.
    struct Step {
        int pushes;
        int capacity;
    };
    int pushed = 0;
    // Steps are cumulative because `pushed` carries over: Step{11, 215} pushes one value onto the
    // ten already there.
    for (const Step step : {Step{1, 10}, Step{10, 10}, Step{11, 215}, Step{215, 215}, Step{216, 522}}) {
        while (pushed < step.pushes) {
            ASSERT_EQ(ListPush(list, NewValue(ASN1_INTEGER, kOctets, 1)), rc::RC_OK);
            ++pushed;
        }
        EXPECT_EQ(list->capacity, step.capacity) << step.pushes;
        EXPECT_EQ(list->elementCount, static_cast<std::uint32_t>(step.pushes));
    }
    // Clearing releases each element through the descriptor and resets the count, but leaves the
    // element array allocated.
    ListClear(list, &kInteger);
    EXPECT_EQ(list->elementCount, 0u);
    EXPECT_NE(list->elements, nullptr);
    EXPECT_EQ(heap.LiveBlocks(), 2);  // the list and its array
    // Releases the remaining elements, the array and the list record itself.
    FreeList(list, &kInteger);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

TEST(Asn1Records, FailedListGrowthKeepsTheOldArray) {
    HeapProbe heap;
    asn1List* list = NewList();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ListPush(list, NewValue(ASN1_INTEGER, kOctets, 1)), rc::RC_OK);
    void** before = list->elements;
    // With FailAt(1), NewValue gets no record and returns null; FailAt(0) then turns the injected
    // failure off.
    heap.FailAt(1);
    EXPECT_EQ(NewValue(ASN1_INTEGER, kOctets, 1), nullptr);
    heap.FailAt(0);
    void* eleventh = NewValue(ASN1_INTEGER, kOctets, 1);
    ASSERT_NE(eleventh, nullptr);
    heap.FailAt(1);  // the resize
    // Ten elements fill capacity 10, so this push must grow the array; when that fails, the array
    // pointer, count and capacity are all left as they were.
    EXPECT_EQ(ListPush(list, eleventh), rc::RC_NO_MEMORY);
    EXPECT_TRUE(heap.Failed());
    EXPECT_EQ(list->elements, before);
    EXPECT_EQ(list->elementCount, 10u);
    EXPECT_EQ(list->capacity, 10);
    // The failed push did not take eleventh, so it is released here; without this, LiveBlocks
    // would not reach 0.
    FreeValue(&kInteger, eleventh);
    FreeList(list, &kInteger);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

TEST(Asn1Records, FailedAppendKeepsTheOldContent) {
    HeapProbe heap;
    Asn1Value* value = NewValue(ASN1_OCTET_STRING, kOctets, 2);
    // The append must enlarge the two-octet content; when that allocation fails, the length and
    // bytes stay as they were.
    heap.FailAt(1);
    EXPECT_EQ(AppendValueBytes(value, kOctets + 2, 2), rc::RC_NO_MEMORY);
    ASSERT_EQ(value->contentLength, 2u);
    EXPECT_EQ(value->content[1], 0x42);
    heap.FailAt(0);
    // The retry appends kOctets[2] and kOctets[3], so the content grows from 2 to 4 octets and
    // ends with 0xFF.
    EXPECT_EQ(AppendValueBytes(value, kOctets + 2, 2), rc::RC_OK);
    ASSERT_EQ(value->contentLength, 4u);
    EXPECT_EQ(value->content[3], 0xFF);
    EXPECT_EQ(AppendValueBytes(nullptr, kOctets, 1), rc::RC_INVALID_ARGUMENT);
    FreeValue(&kInteger, value);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

// FreeValue returns RC_OK for a null descriptor and for a null record; the record is released by
// the third call.
TEST(Asn1Records, FreeValueIgnoresNulls) {
    Asn1Value* value = NewValue(ASN1_INTEGER, kOctets, 1);
    EXPECT_EQ(FreeValue(nullptr, value), rc::RC_OK);
    EXPECT_EQ(FreeValue(&kInteger, nullptr), rc::RC_OK);
    FreeValue(&kInteger, value);
}

// Index 2 is outside kChoice's two alternatives, so FreeValue releases only the choice record and
// the alternative must be freed by the caller.
TEST(Asn1Records, ChoiceWithUnknownIndexReleasesOnlyItsRecord) {
    HeapProbe heap;
    Asn1Value* stray = NewValue(ASN1_INTEGER, kOctets, 1);
    // Counts stray's own blocks, so any extra block left after freeing the choice would show up as
    // a difference.
    const long strayBlocks = heap.LiveBlocks();
    Asn1Choice* choice = NewChoice(2, stray);
    FreeValue(&kChoice, choice);
    EXPECT_EQ(heap.LiveBlocks(), strayBlocks);  // the alternative was not released
    FreeValue(&kInteger, stray);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

// Static DEFAULT records of each kind, as a descriptor table holds them.
struct Defaults {
    // One-octet content for the integer default.
    std::uint8_t zero[1] = {0x00};
    std::uint8_t tail[1] = {0xFF};
    Asn1Value integer = {ASN1_INTEGER, 1, zero};
    // Three unused bits over the single 0xFF octet; the copy later reads 0xF8, so copying clears
    // those bits.
    Asn1BitString bits = {3, 1, tail};
    // Member pointers in kPairMembers order: the integer, then the bit string.
    void* pair[2] = {&integer, &bits};  // for kPair
    void* items[2] = {&integer, &integer};
    asn1List list = {2, items, 2};  // for kIntegers
    // Index 0 selects the integer alternative of kChoice.
    Asn1Choice choice = {0, &integer};  // for kChoice
};

// Each copy must be a new set of blocks: members point away from the defaults, and freeing every
// copy brings LiveBlocks back to 0.
TEST(Asn1Records, DefaultsAreFreshCopies) {
    const Defaults defaults;
    const Asn1Value& integer = defaults.integer;
    HeapProbe heap;
    void* copy = nullptr;
    ASSERT_EQ(CopyDefault(&kPair, defaults.pair, &copy), rc::RC_OK);
    auto** members = static_cast<void**>(copy);
    ASSERT_NE(members[0], &integer);
    EXPECT_EQ(static_cast<Asn1Value*>(members[0])->content[0], 0x00);
    EXPECT_EQ(static_cast<Asn1BitString*>(members[1])->content[0], 0xF8);
    FreeValue(&kPair, copy);

    ASSERT_EQ(CopyDefault(&kIntegers, &defaults.list, &copy), rc::RC_OK);
    EXPECT_EQ(static_cast<asn1List*>(copy)->elementCount, 2u);
    FreeValue(&kIntegers, copy);

    ASSERT_EQ(CopyDefault(&kChoice, &defaults.choice, &copy), rc::RC_OK);
    EXPECT_EQ(static_cast<Asn1Choice*>(copy)->alternativeIndex, 0u);
    EXPECT_NE(static_cast<Asn1Choice*>(copy)->alternativeValue, &integer);
    FreeValue(&kChoice, copy);
    EXPECT_EQ(heap.LiveBlocks(), 0);

    // Index 2 names no alternative, NULL is a kind CopyDefault does not copy, and a null default
    // is rejected.
    const Asn1Choice badChoice = {2, nullptr};
    EXPECT_EQ(CopyDefault(&kChoice, &badChoice, &copy), rc::RC_INVALID_ARGUMENT);
    const Asn1Value null = {ASN1_NULL, 0, nullptr};
    EXPECT_EQ(CopyDefault(&kNull, &null, &copy), rc::RC_ASN1_UNSUPPORTED_TYPE);
    // copy still held the freed choice copy before these calls, so a failing CopyDefault has set
    // the output to null.
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(CopyDefault(&kInteger, nullptr, &copy), rc::RC_INVALID_ARGUMENT);
}

// For n = 1, 2, ... the nth allocation fails; the loop ends at the first n where nothing failed,
// meaning n is past every allocation both copies need. Each earlier run must report RC_NO_MEMORY,
// null the failed output and leak nothing.
TEST(Asn1Records, EveryFailedAllocationInADefaultCopyLeavesNothing) {
    const Defaults defaults;
    HeapProbe heap;
    for (long n = 1;; ++n) {
        heap.FailAt(n);
        void* pair = nullptr;
        void* integers = nullptr;
        const rc::ResultCode a = CopyDefault(&kPair, defaults.pair, &pair);
        const rc::ResultCode b = CopyDefault(&kIntegers, &defaults.list, &integers);
        if (!heap.Failed()) {
            FreeValue(&kPair, pair);
            FreeValue(&kIntegers, integers);
            break;
        }
        EXPECT_TRUE(a == rc::RC_NO_MEMORY || b == rc::RC_NO_MEMORY) << n;
        // The copy that reported no memory must have left its output null.
        EXPECT_TRUE(a == rc::RC_NO_MEMORY ? pair == nullptr : integers == nullptr) << n;
        // Releases whichever copy did succeed; null outputs are accepted by FreeValue.
        FreeValue(&kPair, pair);
        FreeValue(&kIntegers, integers);
        EXPECT_EQ(heap.LiveBlocks(), 0) << n;
    }
}

// The whole encoding is kept with its tag number and length, and the bytes are copied as they are.
TEST(Asn1Records, AnyKeepsTheWholeEncoding) {
    Asn1Any* any = NewAny(5, kOctets, 4);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->tagNumber, 5u);
    EXPECT_EQ(any->encodingLength, 4u);
    EXPECT_EQ(any->encoding[3], 0xFF);
    FreeAny(any);
    // Unlike NewValue, NewObjectIdentifier gives no record for null content of length 0.
    EXPECT_EQ(NewObjectIdentifier(nullptr, 0), nullptr);
}

}  // namespace
