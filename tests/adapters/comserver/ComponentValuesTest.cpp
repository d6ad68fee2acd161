/*
 * Tests the conversions between COM VARIANTs and the component's tVariant values:
 * variantToTVariant for values coming in, tVariantToVariant for values going out, and
 * clearTVariant. Every test runs against a CountingMemory, which records each block it hands out,
 * so the fixture's TearDown can check that each conversion and clear released exactly what was
 * allocated and nothing else. Texts that start with Marker and continue with base64 are expected
 * to become blobs. Blobs going out are expected to become Marker plus base64 text.
 */
#include "adapters/comserver/ComponentValues.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "tests/adapters/common/VariantTestValues.h"

namespace {

// The host memory manager of an adapter, counting what is live.
class CountingMemory final : public IMemoryManager {
public:
    // Returns itself without deleting anything, because the manager is a fixture member that must
    // outlive every conversion.
    void* DeletingDestructor(unsigned int) override { return this; }
    // Allocates with malloc and asks for one byte when size is zero, so a zero-length request
    // still gets a distinct non-null block. failNext makes exactly one allocation fail and then
    // resets, and each block handed out is entered in live.
    bool AllocMemory(void** block, unsigned long size) override {
        if (block == nullptr) return false;
        *block = failNext ? nullptr : std::malloc(size == 0 ? 1 : size);
        failNext = false;
        if (*block != nullptr) live.insert(*block);
        return *block != nullptr;
    }
    void FreeMemory(void** block) override {
        if (block == nullptr || *block == nullptr) return;
        // A block that is not in live, such as a component's own buffer, fails the test here
        // instead of being passed to free.
        ASSERT_EQ(live.erase(*block), 1u) << "not ours";
        std::free(*block);
    }
    // A text the component made with this memory manager.
    WCHAR_T* text(const wchar_t* value) {
        void* block = nullptr;
        const std::size_t bytes = (std::wcslen(value) + 1) * sizeof(WCHAR_T);
        AllocMemory(&block, static_cast<unsigned long>(bytes));
        std::memcpy(block, value, bytes);
        return static_cast<WCHAR_T*>(block);
    }
    // Holds the blocks handed out and not yet freed; TearDown expects it to be empty.
    std::set<void*> live;
    bool failNext = false;
};

// A tVariant with every byte cleared, used as the starting point for conversions and hand-built
// values.
tVariant zeroed() {
    tVariant v;
    std::memset(&v, 0, sizeof v);
    return v;
}

struct ComponentValuesTest : ::testing::Test {
    void TearDown() override { EXPECT_TRUE(memory.live.empty()); }
    // Converts value into a freshly zeroed tVariant; any text or blob in the result comes from
    // memory and must be cleared by the test.
    tVariant in(const Variant& value) {
        tVariant out = zeroed();
        variantToTVariant(*value.get(), out, memory);
        return out;
    }
    CountingMemory memory;
};

const wchar_t* const Marker = L"6B765706-BAA6-4262-9A0D-985DB1774C92";

TEST_F(ComponentValuesTest, TextsAndBinaryValuesComingIn) {
    // Seven UTF-16 units come back as a wide text of length 7, and its buffer belongs to the
    // counting manager.
    tVariant text = in(textValue(L"Подпись"));
    EXPECT_EQ(text.vt, VTYPE_PWSTR);
    EXPECT_EQ(text.wstrLen, 7u);
    EXPECT_EQ(std::wstring(text.pwstrVal), L"Подпись");
    EXPECT_EQ(memory.live.count(text.pwstrVal), 1u);
    clearTVariant(text, memory);

    // Marker followed by base64 becomes a blob; the test expects QUJD to yield the three bytes
    // ABC.
    tVariant blob = in(textValue((std::wstring(Marker) + L"QUJD").c_str()));
    ASSERT_EQ(blob.vt, VTYPE_BLOB);
    ASSERT_EQ(blob.strLen, 3u);
    EXPECT_EQ(std::memcmp(blob.pstrVal, "ABC", 3), 0);
    EXPECT_EQ(memory.live.count(blob.pstrVal), 1u);
    clearTVariant(blob, memory);

    // Marker with nothing after it is an empty blob, not a text.
    tVariant empty = in(textValue(Marker));
    EXPECT_EQ(empty.vt, VTYPE_BLOB);
    EXPECT_EQ(empty.strLen, 0u);
    clearTVariant(empty, memory);

    // A zero unit inside the marker: the value is a text.
    std::wstring cut = Marker;
    // Index 10 lies inside the 36-unit marker, so the value no longer starts with the marker and
    // stays a text of all 36 units, embedded zero included.
    cut[10] = L'\0';
    Variant cutValue;
    V_VT(cutValue.get()) = VT_BSTR;
    // SysAllocStringLen takes the length explicitly, so the BSTR keeps the zero unit and its full
    // length of 36.
    V_BSTR(cutValue.get()) = SysAllocStringLen(cut.data(), static_cast<UINT>(cut.size()));
    tVariant stillText = in(cutValue);
    EXPECT_EQ(stillText.vt, VTYPE_PWSTR);
    EXPECT_EQ(stillText.wstrLen, 36u);
    clearTVariant(stillText, memory);

    // Damaged base64 is refused, not cut to a shorter blob.
    tVariant damaged = in(textValue((std::wstring(Marker) + L"QUJD!QUJD").c_str()));
    EXPECT_EQ(damaged.vt, VTYPE_EMPTY);
}

// V_I8 writes all 64 bits of the union, and each case reads them back as its own narrower type
// from the low bytes. So -2 read as VT_I2 is still -2, and 4294967295 read as VT_UI4 is the
// all-ones 32-bit value. Any result outside the signed 32-bit range must arrive as VTYPE_R8.
TEST_F(ComponentValuesTest, NumbersComingInKeepTheirValue) {
    struct Case {
        VARTYPE type;
        LONGLONG bits;
        TYPEVAR expectType;
        double expect;
    };
    const Case cases[] = {
        {VT_I2, -2, VTYPE_I4, -2},
        {VT_UI1, 200, VTYPE_I4, 200},
        {VT_I1, -100, VTYPE_I4, -100},
        {VT_UI2, 65535, VTYPE_I4, 65535},
        {VT_I4, -7, VTYPE_I4, -7},
        {VT_UI4, 2147483647, VTYPE_I4, 2147483647},
        // Values beyond 32 signed bits become reals instead of being cut.
        {VT_UI4, 4294967295LL, VTYPE_R8, 4294967295.0},
        {VT_I8, -5, VTYPE_I4, -5},
        {VT_I8, 1LL << 40, VTYPE_R8, 1099511627776.0},
        {VT_I8, -(1LL << 40), VTYPE_R8, -1099511627776.0},
        {VT_UI8, 3000000000LL, VTYPE_R8, 3000000000.0},
    };
    for (const Case& c : cases) {
        Variant value;
        V_VT(value.get()) = c.type;
        V_I8(value.get()) = c.bits;
        tVariant out = in(value);
        ASSERT_EQ(out.vt, c.expectType) << c.type << " " << c.bits;
        // Compares the integer field or the real field, depending on which type the case expects.
        EXPECT_EQ(c.expectType == VTYPE_I4 ? out.lVal : out.dblVal, c.expect) << c.type;
    }
    Variant half;
    V_VT(half.get()) = VT_R4;
    V_R4(half.get()) = 0.5f;
    // A VT_R4 widens to VTYPE_R8; 0.5 is exact in both types.
    EXPECT_EQ(in(half).vt, VTYPE_R8);
    EXPECT_EQ(in(half).dblVal, 0.5);
}

TEST_F(ComponentValuesTest, OtherTypesComingIn) {
    // The two kinds of nothing swap: a default VT_EMPTY Variant arrives as VTYPE_NULL, and VT_NULL
    // arrives as VTYPE_EMPTY. Currency has no counterpart and arrives as VTYPE_EMPTY.
    EXPECT_EQ(in(Variant()).vt, VTYPE_NULL);
    Variant null;
    V_VT(null.get()) = VT_NULL;
    EXPECT_EQ(in(null).vt, VTYPE_EMPTY);
    Variant truth;
    V_VT(truth.get()) = VT_BOOL;
    V_BOOL(truth.get()) = VARIANT_TRUE;
    EXPECT_EQ(in(truth).vt, VTYPE_BOOL);
    EXPECT_TRUE(in(truth).bVal);
    Variant money;
    V_VT(money.get()) = VT_CY;
    EXPECT_EQ(in(money).vt, VTYPE_EMPTY);
}

TEST_F(ComponentValuesTest, DatesBothWays) {
    SYSTEMTIME time = {2024, 2, 0, 29, 12, 30, 15, 0};
    Variant date;
    V_VT(date.get()) = VT_DATE;
    ASSERT_TRUE(SystemTimeToVariantTime(&time, &V_DATE(date.get())));
    // A target full of old bytes: every field is written, tm_isdst too.
    tVariant out;
    std::memset(&out, 0x5A, sizeof out);
    variantToTVariant(*date.get(), out, memory);
    ASSERT_EQ(out.vt, VTYPE_TM);
    // tm_year counts from 1900 and tm_mon from 0, so year 2024 and month 2 give 124 and 1. tm_yday
    // 59 is the 31 days of the first month plus the 28 days before the 29th, counted from 0.
    EXPECT_EQ(out.tmVal.tm_year, 124);
    EXPECT_EQ(out.tmVal.tm_mon, 1);
    EXPECT_EQ(out.tmVal.tm_mday, 29);
    EXPECT_EQ(out.tmVal.tm_hour, 12);
    EXPECT_EQ(out.tmVal.tm_min, 30);
    EXPECT_EQ(out.tmVal.tm_sec, 15);
    EXPECT_EQ(out.tmVal.tm_wday, 4);
    EXPECT_EQ(out.tmVal.tm_yday, 59);
    EXPECT_EQ(out.tmVal.tm_isdst, 0);

    Variant back;
    tVariantToVariant(out, *back.get(), memory);
    ASSERT_EQ(back.type(), VT_DATE);
    // The round trip reproduces the DATE value exactly, seconds included.
    EXPECT_EQ(V_DATE(back.get()), V_DATE(date.get()));

    out.tmVal.tm_mon = 12;  // a thirteenth month has no date
    tVariantToVariant(out, *back.get(), memory);
    EXPECT_EQ(back.type(), VT_EMPTY);
}

TEST_F(ComponentValuesTest, ComponentTextsGoingOutAreTakenOver) {
    tVariant text = zeroed();
    text.vt = VTYPE_PWSTR;
    // The text is allocated from memory so that the conversion can take it over and free it.
    text.pwstrVal = memory.text(L"answer");
    text.wstrLen = 6;
    Variant out = textValue(L"old");
    tVariantToVariant(text, *out.get(), memory);
    EXPECT_EQ(shown(out), L"answer");
    // The conversion empties its source, so converting the same value again yields VT_EMPTY rather
    // than reading a freed pointer.
    EXPECT_EQ(text.vt, VTYPE_EMPTY);
    // The component's buffer was freed through this same manager during the conversion.
    EXPECT_TRUE(memory.live.empty());
    tVariantToVariant(text, *out.get(), memory);
    EXPECT_EQ(out.type(), VT_EMPTY);

    // A narrow text ends at its zero byte, and never beyond its length.
    tVariant narrow = zeroed();
    void* block = nullptr;
    // Each narrow buffer and each blob comes from memory, and the conversion frees it; the final
    // live check confirms this.
    memory.AllocMemory(&block, 10);
    std::memcpy(block, "abcd\0fghij", 10);
    narrow.vt = VTYPE_PSTR;
    narrow.pstrVal = static_cast<char*>(block);
    narrow.strLen = 10;
    // strLen is 10 but there is a zero at byte 4, so only abcd is taken.
    tVariantToVariant(narrow, *out.get(), memory);
    EXPECT_EQ(shown(out), L"abcd");
    memory.AllocMemory(&block, 3);
    std::memcpy(block, "xyz", 3);  // no zero byte at all
    narrow.vt = VTYPE_PSTR;
    narrow.pstrVal = static_cast<char*>(block);
    narrow.strLen = 3;
    tVariantToVariant(narrow, *out.get(), memory);
    EXPECT_EQ(shown(out), L"xyz");

    tVariant blob = zeroed();
    memory.AllocMemory(&block, 3);
    std::memcpy(block, "ABC", 3);
    blob.vt = VTYPE_BLOB;
    blob.pstrVal = static_cast<char*>(block);
    blob.strLen = 3;
    tVariantToVariant(blob, *out.get(), memory);
    // A blob going out becomes the marker followed by its base64, the reverse of the incoming
    // case.
    EXPECT_EQ(shown(out), std::wstring(Marker) + L"QUJD");
    EXPECT_TRUE(memory.live.empty());
}

TEST_F(ComponentValuesTest, NumbersGoingOut) {
    struct Case {
        tVariant value;
        std::wstring shown;
    };
    tVariant v = zeroed();
    Variant out;
    v.vt = VTYPE_UI4;
    // The largest unsigned 32-bit value does not fit a signed VT_I4, so it goes out as VT_R8.
    v.ulVal = 4294967295u;
    tVariantToVariant(v, *out.get(), memory);
    EXPECT_EQ(out.type(), VT_R8);
    EXPECT_EQ(V_R8(out.get()), 4294967295.0);
    v.vt = VTYPE_I2;
    v.shortVal = -2;
    tVariantToVariant(v, *out.get(), memory);
    EXPECT_EQ(shown(out), L"-2");
    // Zeroed again so that no bits of the earlier short value remain in the union.
    v = zeroed();
    v.vt = VTYPE_BOOL;
    v.bVal = true;
    tVariantToVariant(v, *out.get(), memory);
    EXPECT_EQ(out.type(), VT_BOOL);
    EXPECT_EQ(V_BOOL(out.get()), VARIANT_TRUE);
    // These component types have no outgoing form and leave the Variant VT_EMPTY; VTYPE_NULL alone
    // becomes VT_NULL.
    for (TYPEVAR type : {VTYPE_EMPTY, VTYPE_I8, VTYPE_UI8, VTYPE_INT, VTYPE_UINT, VTYPE_ERROR}) {
        v = zeroed();
        v.vt = type;
        tVariantToVariant(v, *out.get(), memory);
        EXPECT_EQ(out.type(), VT_EMPTY) << type;
    }
    v.vt = VTYPE_NULL;
    tVariantToVariant(v, *out.get(), memory);
    EXPECT_EQ(out.type(), VT_NULL);
}

TEST_F(ComponentValuesTest, TheTargetsOldValueIsNotReleased) {
    // A Read answer overwrites the component's own value: its memory is
    // the component's and must not reach this memory manager.
    wchar_t componentsOwn[] = L"component";
    tVariant target = zeroed();
    target.vt = VTYPE_PWSTR;
    target.pwstrVal = componentsOwn;
    target.wstrLen = 9;
    // If the old text were released, CountingMemory would not find the stack array in live, and
    // its FreeMemory assertion would fail the test.
    variantToTVariant(*numberValue(5).get(), target, memory);
    EXPECT_EQ(target.vt, VTYPE_I4);
    EXPECT_EQ(target.lVal, 5);
}

TEST_F(ComponentValuesTest, MemoryThatCannotBeHadLeavesNothingHalfMade) {
    // The single failing allocation must leave an empty value with a null pointer, both for a text
    // and for a decoded blob.
    memory.failNext = true;
    tVariant text = in(textValue(L"text"));
    EXPECT_EQ(text.vt, VTYPE_EMPTY);
    EXPECT_EQ(text.pwstrVal, nullptr);
    memory.failNext = true;
    tVariant blob = in(textValue((std::wstring(Marker) + L"QUJD").c_str()));
    EXPECT_EQ(blob.vt, VTYPE_EMPTY);
}

TEST_F(ComponentValuesTest, ClearingFollowsReferencesAndIsHarmlessTwice) {
    tVariant inner = zeroed();
    inner.vt = VTYPE_PWSTR;
    inner.pwstrVal = memory.text(L"inner");
    inner.wstrLen = 5;
    tVariant outer = zeroed();
    outer.vt = VTYPE_VARIANT;
    outer.pvarVal = &inner;
    // Clearing a VTYPE_VARIANT follows pvarVal, frees the inner text through memory and leaves the
    // inner value empty.
    clearTVariant(outer, memory);
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(inner.vt, VTYPE_EMPTY);
    // Clearing values that are already empty must neither free anything twice nor call the
    // manager.
    clearTVariant(outer, memory);
    clearTVariant(inner, memory);

    tVariant loop = zeroed();
    loop.vt = VTYPE_VARIANT;
    // A value that refers to itself must not make clearing recurse without end.
    loop.pvarVal = &loop;
    clearTVariant(loop, memory);
}

}  // namespace
