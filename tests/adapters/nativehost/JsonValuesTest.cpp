// JSON of the page <-> tVariant of the component.

#include "adapters/nativehost/JsonValues.h"

#include <gtest/gtest.h>

#include <cstring>

#include "adapters/common/HostHeap.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/ParamAccess.h"

namespace {

// Texts that begin with this marker are treated as binary values: the text after it is read as
// base64, and blobs are written back as this marker followed by their encoded bytes.
const std::string kMarker = "6B765706-BAA6-4262-9A0D-985DB1774C92";

// If the text does not parse, the failure is recorded as a test failure, but the default value is
// still returned so the rest of the step runs.
Json::Value json(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(parseJson(text, value)) << text;
    return value;
}

// Owns a converted value for one test step.
struct Converted {
    // Zero-initialised, so a refused conversion leaves vt at VTYPE_EMPTY, which several tests
    // check.
    tVariant v{};
    bool ok = false;
    // The destructor clears the variant, so host-heap buffers from text and blob conversions are
    // freed when each block ends, including when an ASSERT leaves the test early.
    explicit Converted(const Json::Value& value) { ok = jsonToTVariant(value, v); }
    ~Converted() { clearTVariant(v); }
};

TEST(JsonToTVariant, ScalarsDatesAndObjects) {
    {
        Converted c(json("-5"));
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(VTYPE_I4, c.v.vt);
        EXPECT_EQ(-5, c.v.lVal);
    }
    {
        Converted c(json("2.5"));
        EXPECT_EQ(VTYPE_R8, c.v.vt);
        EXPECT_EQ(2.5, c.v.dblVal);
    }
    {
        Converted c(json("true"));
        EXPECT_EQ(VTYPE_BOOL, c.v.vt);
        EXPECT_TRUE(c.v.bVal);
    }
    {
        Converted c(json("null"));
        EXPECT_EQ(VTYPE_NULL, c.v.vt);
    }
    // A number beyond the I4 range and an array both give false with an empty variant rather than
    // an exception.
    for (const char* notConverted : {"3000000000", "[1]"}) {
        Converted c(json(notConverted));
        EXPECT_FALSE(c.ok) << notConverted;
        EXPECT_EQ(VTYPE_EMPTY, c.v.vt);
    }
    // An object with no "date" member converts successfully, but to an empty variant.
    for (const char* empty : {"{}", R"({"a":1})"}) {
        Converted c(json(empty));
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(VTYPE_EMPTY, c.v.vt);
    }
    {
        // Date members map to struct tm: tm_year is the year minus 1900 (124 here) and tm_mon is
        // the month minus one (1 here). The day is copied as it is, and the missing hour, minute,
        // second and weekday stay zero.
        Converted c(json(R"({"date":{"year":2024,"month":2,"day":29}})"));
        ASSERT_EQ(VTYPE_TM, c.v.vt);
        EXPECT_EQ(124, c.v.tmVal.tm_year);
        EXPECT_EQ(1, c.v.tmVal.tm_mon);
        EXPECT_EQ(29, c.v.tmVal.tm_mday);
        EXPECT_EQ(0, c.v.tmVal.tm_hour + c.v.tmVal.tm_min + c.v.tmVal.tm_sec + c.v.tmVal.tm_wday);
    }
}

// These cases throw invalid_args instead of returning false: a date that is not an object, a year
// given as text, a day beyond int range, and a number below the int range. The variant is still
// cleared afterwards.
TEST(JsonToTVariant, MistypedValuesAreInvalidArguments) {
    for (const char* bad : {R"({"date":5})", R"({"date":{"year":"2024"}})", R"({"date":{"day":1e20}})",
                            "-3000000000"}) {
        tVariant v{};
        EXPECT_THROW(jsonToTVariant(json(bad), v), invalid_args) << bad;
        clearTVariant(v);
    }
}

TEST(JsonToTVariant, TextsAndBinaryValues) {
    {
        // UTF-8 input becomes UTF-16: three Cyrillic letters give wstrLen 3 and a first code unit
        // of 0x41F, with a zero written after the last unit.
        Converted c(Json::Value("Пин"));
        ASSERT_EQ(VTYPE_PWSTR, c.v.vt);
        ASSERT_EQ(3u, c.v.wstrLen);
        EXPECT_EQ(0x41F, c.v.pwstrVal[0]);
        EXPECT_EQ(0, c.v.pwstrVal[3]);  // terminated
    }
    {
        // "QUJD" decodes to the three bytes "ABC", and strLen counts bytes, not characters.
        Converted c(Json::Value(kMarker + "QUJD"));
        ASSERT_EQ(VTYPE_BLOB, c.v.vt);
        ASSERT_EQ(3u, c.v.strLen);
        EXPECT_EQ(0, std::memcmp(c.v.pstrVal, "ABC", 3));
    }
    {
        // Braces are needed here: with parentheses, Json::Value(kMarker) would declare a parameter
        // named kMarker, and c would become a function declaration.
        Converted c{Json::Value(kMarker)};
        EXPECT_EQ(VTYPE_BLOB, c.v.vt);
        EXPECT_EQ(0u, c.v.strLen);
    }
    {
        // A text one character shorter than the marker stays ordinary text, so the whole marker
        // must be present before a text counts as binary.
        Converted c(Json::Value(kMarker.substr(0, 35)));
        EXPECT_EQ(VTYPE_PWSTR, c.v.vt);
        EXPECT_EQ(35u, c.v.wstrLen);
    }
    // An embedded space, a length that is not a multiple of four and padding in the middle all
    // throw, and the variant stays empty, so there is nothing to clear.
    for (const char* damaged : {"QUJD QUJD", "QUJ", "QQ=A"}) {
        tVariant v{};
        EXPECT_THROW(jsonToTVariant(Json::Value(kMarker + damaged), v), invalid_args) << damaged;
        EXPECT_EQ(VTYPE_EMPTY, v.vt);
    }
}

// Fills the blob with bytes 0, 1, 2, ... from the host heap so that clearTVariant can free it; the
// char cast wraps values above 255.
tVariant blobOf(std::size_t n) {
    tVariant v{};
    v.vt = VTYPE_BLOB;
    v.pstrVal = static_cast<char*>(hostAlloc(n));
    for (std::size_t i = 0; i < n; ++i) v.pstrVal[i] = static_cast<char>(i);
    v.strLen = static_cast<std::uint32_t>(n);
    return v;
}

TEST(TVariantToJson, Table) {
    struct Case {
        tVariant v;
        // Each case pairs a variant with the compact JSON it should produce.
        const char* json;  // compact form; null: not converted
    };
    // The generic lambda accepts each closure type; it sets vt first and then lets the setter fill
    // the matching union member.
    auto make = [](TYPEVAR vt, auto setter) {
        tVariant v{};
        v.vt = vt;
        setter(v);
        return v;
    };
    // VTYPE_EMPTY maps to {}, the reverse of object-to-empty. Unsigned values above the int32
    // range keep their full value. R8 0.1 prints with 17 significant digits. TM expands to a date
    // object with month plus one, year plus 1900 and zeros written out. I2, DATE, I8 and UI1 are
    // refused.
    const Case cases[] = {
        {make(VTYPE_EMPTY, [](tVariant&) {}), "{}"},
        {make(VTYPE_NULL, [](tVariant&) {}), "null"},
        {make(VTYPE_I4, [](tVariant& v) { v.lVal = -7; }), "-7"},
        {make(VTYPE_INT, [](tVariant& v) { v.intVal = 7; }), "7"},
        {make(VTYPE_UI4, [](tVariant& v) { v.ulVal = 4294967295u; }), "4294967295"},
        {make(VTYPE_UINT, [](tVariant& v) { v.uintVal = 3000000000u; }), "3000000000"},
        {make(VTYPE_R4, [](tVariant& v) { v.fltVal = 0.5f; }), "0.5"},
        {make(VTYPE_R8, [](tVariant& v) { v.dblVal = 0.1; }), "0.10000000000000001"},
        {make(VTYPE_BOOL, [](tVariant& v) { v.bVal = true; }), "true"},
        {make(VTYPE_TM, [](tVariant& v) { v.tmVal.tm_year = 124; v.tmVal.tm_mon = 11; v.tmVal.tm_mday = 31; v.tmVal.tm_hour = 23; }),
         R"({"date":{"day":31,"hour":23,"minute":0,"month":12,"second":0,"year":2024}})"},
        {make(VTYPE_I2, [](tVariant& v) { v.shortVal = 1; }), nullptr},
        {make(VTYPE_DATE, [](tVariant& v) { v.date = 1.0; }), nullptr},
        {make(VTYPE_I8, [](tVariant& v) { v.llVal = 1; }), nullptr},
        {make(VTYPE_UI1, [](tVariant& v) { v.ui8Val = 1; }), nullptr},
    };
    for (const Case& c : cases) {
        // The "untouched" text shows that a refused type leaves the output value as it was.
        Json::Value out("untouched");
        const bool ok = tVariantToJson(c.v, out);
        if (c.json == nullptr) {
            EXPECT_FALSE(ok) << c.v.vt;
            EXPECT_EQ("untouched", out.asString());
        } else {
            EXPECT_TRUE(ok) << c.v.vt;
            EXPECT_EQ(c.json, compactJson(out)) << c.v.vt;
        }
    }
    // cases[7] is the R8 case; the JSON value holds exactly 0.1, and the long digit string is only
    // how compactJson prints it.
    Json::Value r8;
    tVariantToJson(cases[7].v, r8);
    EXPECT_EQ(0.1, r8.asDouble());
}

TEST(TVariantToJson, TextsAndBlobs) {
    // A narrow text stops at the first zero within strLen, so these 10 bytes give "abcd".
    char narrow[10] = {'a', 'b', 'c', 'd', 0, 'x', 'x', 'x', 'x', 'x'};
    tVariant p{};
    p.vt = VTYPE_PSTR;
    p.pstrVal = narrow;
    p.strLen = 10;
    Json::Value out;
    ASSERT_TRUE(tVariantToJson(p, out));
    EXPECT_EQ("abcd", out.asString());
    p.strLen = 2;  // read within strLen even without a terminating zero
    ASSERT_TRUE(tVariantToJson(p, out));
    EXPECT_EQ("ab", out.asString());

    // Only wstrLen units are read and converted to UTF-8: 0x41F becomes the two bytes D0 9F, then
    // 'x' follows, and 'y' lies beyond wstrLen.
    WCHAR_T wide[] = {0x41F, 'x', 'y', 0};
    tVariant w{};
    w.vt = VTYPE_PWSTR;
    w.pwstrVal = wide;
    w.wstrLen = 2;
    ASSERT_TRUE(tVariantToJson(w, out));
    EXPECT_EQ("\xd0\x9fx", out.asString());

    struct BlobCase {
        std::size_t bytes;
        std::size_t textAfterMarker;
        std::size_t crlfAt;  // 0: none
    };
    // The cases are: byte count, expected encoded length after the marker, and first CRLF
    // position. 3 bytes give 4 characters and 48 give 64. 51 bytes give 68 characters with a CRLF
    // after the 64th, so 70 = 68 + 2.
    for (const BlobCase c : {BlobCase{0, 0, 0}, BlobCase{3, 4, 0}, BlobCase{48, 64, 0}, BlobCase{51, 70, 64}}) {
        tVariant b = blobOf(c.bytes);
        ASSERT_TRUE(tVariantToJson(b, out));
        const std::string text = out.asString();
        ASSERT_EQ(kMarker, text.substr(0, 36));
        EXPECT_EQ(c.textAfterMarker, text.size() - 36) << c.bytes;
        EXPECT_EQ(c.crlfAt == 0 ? std::string::npos : c.crlfAt + 36, text.find("\r\n")) << c.bytes;
        // And back: the same bytes.
        Converted back(out);
        ASSERT_EQ(VTYPE_BLOB, back.v.vt);
        ASSERT_EQ(c.bytes, back.v.strLen);
        // For zero bytes memcmp is skipped, since neither blob needs a buffer.
        EXPECT_EQ(0, c.bytes == 0 ? 0 : std::memcmp(b.pstrVal, back.v.pstrVal, c.bytes));
        clearTVariant(b);
    }
}

TEST(ClearTVariant, ReleasesOnceAndFollowsVariantPointers) {
    // Clearing frees the buffer, resets vt to empty and nulls the pointer, so a second call finds
    // nothing to free.
    tVariant b = blobOf(10);
    clearTVariant(b);
    EXPECT_EQ(VTYPE_EMPTY, b.vt);
    EXPECT_EQ(nullptr, b.pstrVal);
    clearTVariant(b);  // harmless (ASan would see a double free)

    // For VTYPE_VARIANT, clearing follows pvarVal and clears the variant it points to, freeing its
    // text buffer. A repeated call then finds that inner variant already empty.
    tVariant inner{};
    ASSERT_TRUE(jsonToTVariant(Json::Value("text"), inner));
    tVariant outer{};
    outer.vt = VTYPE_VARIANT;
    outer.pvarVal = &inner;
    clearTVariant(outer);
    EXPECT_EQ(VTYPE_EMPTY, inner.vt);
    clearTVariant(outer);
}

TEST(ArrayConversions, ShorterSideDecidesAndFailuresAreEmptyOrNull) {
    std::vector<tVariant> values(3, tVariant{});
    // Conversion covers only the shorter of the two sides: five JSON items fill three variants,
    // and the failed 3000000000 leaves its variant empty rather than aborting the rest.
    jsonArrayToTVariants(json(R"([1,3000000000,"x",true,5])"), values);
    EXPECT_EQ(VTYPE_I4, values[0].vt);
    EXPECT_EQ(VTYPE_EMPTY, values[1].vt);
    EXPECT_EQ(VTYPE_PWSTR, values[2].vt);
    // Set to an unconverted type with no buffer, so the reverse step writes null for it; the array
    // then holds three items.
    values[1].vt = VTYPE_I2;
    Json::Value array(Json::arrayValue);
    tVariantsToJsonArray(values, array);
    EXPECT_EQ(json(R"([1,null,"x"])"), array);
    for (auto& v : values) clearTVariant(v);
}

// ParamText treats null, an array, an object, an index past the end and non-array params as
// absent, but a number throws. A present text is given both as UTF-8 and as a wide string.
TEST(ParamAccess, PresenceAndTypes) {
    const Json::Value params = json(R"([null,"x",5,[],{}])");
    EXPECT_FALSE(ParamText(params, 0).present);
    const ParamText x(params, 1);
    EXPECT_TRUE(x.present);
    EXPECT_EQ("x", x.utf8);
    EXPECT_EQ(WideString(1, 'x'), x.wide);
    EXPECT_THROW(ParamText(params, 2), invalid_args);
    EXPECT_FALSE(ParamText(params, 3).present);
    EXPECT_FALSE(ParamText(params, 4).present);
    EXPECT_FALSE(ParamText(params, 9).present);
    EXPECT_FALSE(ParamText(json(R"({"a":"x"})"), 0).present);
    EXPECT_TRUE(ParamValue(params, 2).present);
    EXPECT_EQ(5, ParamValue(params, 2).value.asInt());

    // A missing list member is absent, while a null one throws. For MemberText a number throws and
    // null is absent. MemberValue treats an empty object as absent and 0 as present.
    EXPECT_THROW(MemberList(json(R"({"params":null})"), "params"), invalid_args);
    EXPECT_FALSE(MemberList(json("{}"), "params").present);
    EXPECT_EQ(json("[1,2]"), MemberList(json(R"({"params":[1,2]})"), "params").list);
    EXPECT_THROW(MemberText(json(R"({"m":1})"), "m"), invalid_args);
    EXPECT_FALSE(MemberText(json(R"({"m":null})"), "m").present);
    EXPECT_FALSE(MemberValue(json(R"({"m":{}})"), "m").present);
    EXPECT_TRUE(MemberValue(json(R"({"m":0})"), "m").present);
}

}  // namespace
