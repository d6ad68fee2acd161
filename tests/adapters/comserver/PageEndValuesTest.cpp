// Values between page script and the component with their texts ending
// right before a page that may not be read: a page's BSTR (its length
// prefix, then exactly that many bytes, no terminating zero) and the
// component's texts and blobs, which are read by their stated lengths. A
// read one unit past the end faults under Wine.

#include "adapters/comserver/ComponentValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "adapters/common/BinaryValue.h"
#include "tests/support/GuardedBuffer.h"

namespace {

using testsupport::GuardedBuffer;

// Hands out malloc blocks; frees only its own (the inputs here are guarded
// buffers the conversions release through it).
class Memory final : public IMemoryManager {
public:
    void* DeletingDestructor(unsigned int) override { return this; }
    bool AllocMemory(void** block, unsigned long size) override {
        *block = std::malloc(size == 0 ? 1 : size);
        if (*block != nullptr) own.insert(*block);
        return *block != nullptr;
    }
    void FreeMemory(void** block) override {
        if (own.erase(*block) != 0) std::free(*block);
        *block = nullptr;
    }
    std::set<void*> own;
};

// A BSTR as the page's script engine hands it over, laid out in a guarded
// buffer: the byte length, then the units, and nothing after them.
class PageText {
public:
    explicit PageText(const std::wstring& units) : bytes_(Layout(units)), buffer_(bytes_) {}
    BSTR get() const { return reinterpret_cast<BSTR>(const_cast<std::uint8_t*>(buffer_.data()) + 4); }

private:
    static std::string Layout(const std::wstring& units) {
        const std::uint32_t length = static_cast<std::uint32_t>(units.size() * sizeof(wchar_t));
        std::string bytes(reinterpret_cast<const char*>(&length), 4);
        bytes.append(reinterpret_cast<const char*>(units.data()), length);
        return bytes;
    }
    std::string bytes_;
    GuardedBuffer buffer_;
};

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(PageEndValues, PageTextsComingIn) {
    const std::wstring marker = Wide(BinaryValueMarker);
    struct Case {
        std::wstring text;
        TYPEVAR vt;
        std::string bytes;  // what the value holds: the units' bytes or the blob
    };
    const Case cases[] = {
        {L"\x041F\x043E\x0434\x043F\x0438\x0441\x044C", VTYPE_PWSTR, ""},
        {L"", VTYPE_PWSTR, ""},
        {marker + L"QUJD", VTYPE_BLOB, "ABC"},
        {marker + L"QUJD\r\nRA==", VTYPE_BLOB, "ABCD"},
        {marker + L"QUJ", VTYPE_EMPTY, ""},
        {marker.substr(0, 30), VTYPE_PWSTR, ""},
        {marker, VTYPE_BLOB, ""},
    };
    Memory memory;
    for (const Case& c : cases) {
        const PageText page(c.text);
        ASSERT_EQ(SysStringLen(page.get()), c.text.size());
        VARIANT value;
        VariantInit(&value);
        V_VT(&value) = VT_BSTR;
        V_BSTR(&value) = page.get();
        tVariant target{};
        variantToTVariant(value, target, memory);
        EXPECT_EQ(target.vt, c.vt);
        if (target.vt == VTYPE_PWSTR) {
            ASSERT_EQ(target.wstrLen, c.text.size());
            EXPECT_EQ(std::memcmp(target.pwstrVal, c.text.data(), c.text.size() * sizeof(WCHAR_T)), 0);
        } else if (target.vt == VTYPE_BLOB) {
            EXPECT_EQ(std::string(target.pstrVal, target.strLen), c.bytes);
        }
        clearTVariant(target, memory);
    }
    EXPECT_TRUE(memory.own.empty());
}

TEST(PageEndValues, ComponentValuesGoingOut) {
    const std::string narrow = "text";
    const WCHAR_T wide[] = {0x041F, u'x', 0xD83D};
    const std::string blob("\x00\xFF\x10", 3);
    Memory memory;
    for (std::size_t n = 0; n <= 4; ++n) {
        const GuardedBuffer narrowBytes(narrow.data(), n);
        const GuardedBuffer blobBytes(blob.data(), std::min<std::size_t>(n, blob.size()));
        const GuardedBuffer wideUnits(wide, std::min<std::size_t>(n, 3) * sizeof(WCHAR_T));
        tVariant values[3] = {};
        values[0].vt = VTYPE_PSTR;
        values[0].pstrVal = const_cast<char*>(narrowBytes.chars());
        values[0].strLen = static_cast<std::uint32_t>(n);
        values[1].vt = VTYPE_BLOB;
        values[1].pstrVal = const_cast<char*>(blobBytes.chars());
        values[1].strLen = static_cast<std::uint32_t>(blobBytes.size());
        values[2].vt = VTYPE_PWSTR;
        values[2].pwstrVal = const_cast<WCHAR_T*>(wideUnits.as<WCHAR_T>());
        values[2].wstrLen = static_cast<std::uint32_t>(wideUnits.size() / sizeof(WCHAR_T));
        const std::size_t blobSize = blobBytes.size();
        const std::wstring expected[3] = {
            Wide(narrow.substr(0, n)),
            Wide(BinaryValueMarker + base64Encode(reinterpret_cast<const unsigned char*>(blob.data()), blobSize)),
            std::wstring(wide, wide + wideUnits.size() / sizeof(WCHAR_T)),
        };
        for (int i = 0; i < 3; ++i) {
            VARIANT out;
            VariantInit(&out);
            tVariantToVariant(values[i], out, memory);
            ASSERT_EQ(V_VT(&out), VT_BSTR);
            ASSERT_NE(V_BSTR(&out), nullptr);
            EXPECT_EQ(std::wstring(V_BSTR(&out), SysStringLen(V_BSTR(&out))), expected[i]) << i << " " << n;
            EXPECT_EQ(values[i].vt, VTYPE_EMPTY);
            VariantClear(&out);
        }
    }
    EXPECT_TRUE(memory.own.empty());
}

}  // namespace
