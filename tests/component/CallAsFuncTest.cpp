// The frame of every function call: refusals, argument copies and checks,
// outputs, results, and the two functions of the component itself.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "component/BasicMethods.h"
#include "component/MessageBox.h"
#include "component/MethodCall.h"
#include "component/ProcessState.h"
#include "tests/component/ComponentFixture.h"
#include "tests/support/GuardedBuffer.h"

namespace {

using component::CountRule;
using component::GuardKind;
using component::MethodCall;
using component::MethodRow;
using testhost::FromUtf8;
using testhost::HostText;
using testhost::MakeConnectedObject;
using testhost::ParamList;
using testhost::TestHost;

// A vt value the component never writes, used so that finding it after a call shows the result was
// left alone.
constexpr TYPEVAR kUntouched = static_cast<TYPEVAR>(0x7777);

// lVal is set as well, so a call that changes only lVal is also caught.
tVariant UntouchedResult() {
    tVariant result{};
    result.vt = kUntouched;
    result.lVal = 0x5A5A;
    return result;
}

class CallAsFunc : public ::testing::Test {
protected:
    TestHost host;
    testhost::ObjectPtr object = MakeConnectedObject(host);
    tVariant result = UntouchedResult();

    // Passes the list's own size, so the count always matches the array.
    bool Call(long method, ParamList& params) {
        return object->CallAsFunc(method, &result, params.data(), params.size());
    }
};

// Numbers 5, 7 and 8 to 31 are functions. Every number listed here is refused with false, and the
// result stays exactly as it was.
TEST_F(CallAsFunc, RefusesNumbersThatAreNoFunction) {
    ParamList params;
    params.addPstr("x");
    for (long number : {-1L, 0L, 1L, 2L, 3L, 4L, 6L, 32L, 1000L}) {
        EXPECT_FALSE(object->CallAsFunc(number, &result, params.data(), params.size())) << number;
        EXPECT_EQ(result.vt, kUntouched);
        EXPECT_EQ(result.lVal, 0x5A5A);
    }
}

// The list holds count+1 entries, so both the short and the long count point at real entries, and
// only the count check can refuse. A null array with the right count is refused too.
TEST_F(CallAsFunc, RefusesAWrongCountOrNoArray) {
    for (long number = 8; number <= 31; ++number) {
        const long count = object->GetNParams(number);
        if (count == 0) continue;
        SCOPED_TRACE(number);
        ParamList params;
        params.addPstr("1").addEmpty(static_cast<std::size_t>(count));  // one too many
        EXPECT_FALSE(object->CallAsFunc(number, &result, params.data(), count - 1));
        EXPECT_FALSE(object->CallAsFunc(number, &result, params.data(), count + 1));
        EXPECT_FALSE(object->CallAsFunc(number, &result, nullptr, count));
        EXPECT_EQ(result.vt, kUntouched);
    }
    ParamList none;
    EXPECT_FALSE(Call(5, none));  // LoadPicture needs its path
}

// Each case puts one non-text type where a text is expected. The call returns false and no text
// result is written.
TEST_F(CallAsFunc, RefusesATextArgumentOfAnotherType) {
    struct Case {
        long method;
        std::size_t wrongAt;
    } const cases[] = {{8, 0}, {8, 1}, {12, 0}, {15, 1}, {17, 4}, {21, 2}, {23, 8}, {24, 2}};
    for (const Case& c : cases) {
        for (TYPEVAR type : {VTYPE_I4, VTYPE_BOOL, VTYPE_EMPTY, VTYPE_BLOB}) {
            SCOPED_TRACE(::testing::Message() << c.method << " at " << c.wrongAt << " vt " << type);
            ParamList params;
            for (long i = 0; i < object->GetNParams(c.method); ++i) params.addPstr("1");
            params[c.wrongAt].vt = type;
            result = UntouchedResult();
            EXPECT_FALSE(Call(c.method, params));
            EXPECT_NE(result.vt, VTYPE_PWSTR);
        }
    }
}

// An empty required text, narrow or wide, is not a refusal: the call returns true with
// RC_INVALID_ARGUMENT as an I4. No host memory is taken, so the check comes before any output is
// written.
TEST_F(CallAsFunc, EmptyRequiredArgumentGives32) {
    struct Case {
        long method;
        std::size_t emptyAt;
    } const cases[] = {{8, 0},  {8, 1},  {12, 0}, {13, 0}, {14, 0}, {15, 0}, {15, 1}, {16, 0},
                       {16, 1}, {17, 0}, {17, 1}, {21, 0}, {21, 1}, {21, 2}, {22, 0}, {22, 1},
                       {24, 0}, {24, 1}, {24, 2}};
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.method << " at " << c.emptyAt << " wide " << wide);
            ParamList params;
            for (long i = 0; i < object->GetNParams(c.method); ++i) {
                if (static_cast<std::size_t>(i) != c.emptyAt) {
                    params.addPstr("1");
                } else if (wide) {
                    params.addPwstr(L"");
                } else {
                    params.addPstr("");
                }
            }
            result = UntouchedResult();
            EXPECT_TRUE(Call(c.method, params));
            EXPECT_EQ(result.vt, VTYPE_I4);
            EXPECT_EQ(result.lVal, rc::RC_INVALID_ARGUMENT);
        }
    }
    EXPECT_EQ(host.allocations(), 0u);
}

// The call is refused because the third argument is an integer, yet the first argument is already
// stored. In the second call the empty second argument gives RC_INVALID_ARGUMENT, and the wide
// first argument is still stored as the narrow "REVG".
TEST_F(CallAsFunc, SignBufferCmsKeepsItsDataEvenWhenRefused) {
    ParamList refused;
    refused.addPstr("QUJD").addPstr("obj").addInt(1).addPstr("1").addPstr("0");
    EXPECT_FALSE(Call(17, refused));
    EXPECT_EQ(object->cmsSignState().data, "QUJD");

    ParamList empty;
    empty.addPwstr(L"REVG").addPstr("").addPstr("0").addPstr("1").addPstr("0");
    EXPECT_TRUE(Call(17, empty));
    EXPECT_EQ(result.lVal, rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(object->cmsSignState().data, "REVG");
}

// Function 7 ignores its arguments, with or without an array. The text is 11 units in a 22-byte
// host block, 2 bytes per unit. When host memory is refused, it returns false and leaves the
// result as it was.
TEST_F(CallAsFunc, VersionText) {
    ParamList three;
    three.addInt(1).addInt(2).addInt(3);  // parameters are not looked at
    for (ParamList* params : {static_cast<ParamList*>(nullptr), &three}) {
        result = tVariant{};
        ASSERT_TRUE(object->CallAsFunc(7, &result, params ? params->data() : nullptr,
                                       params ? params->size() : 0));
        ASSERT_EQ(result.vt, VTYPE_PWSTR);
        EXPECT_EQ(result.wstrLen, 11u);
        EXPECT_EQ(host.blockSize(result.pwstrVal), 22u);  // no room for, and no, NUL
#ifdef _WIN64
        EXPECT_EQ(testhost::WideText(result), L"1.3.2.3 x64");
#else
        EXPECT_EQ(testhost::WideText(result), L"1.3.2.3 x86");
#endif
        host.release(result);
    }
    host.refuseAllocations();
    result = UntouchedResult();
    EXPECT_FALSE(object->CallAsFunc(7, &result, nullptr, 0));
    EXPECT_EQ(result.vt, kUntouched);
}

// An object that has only had Init called refuses function 7 and leaves the result untouched.
TEST(CallAsFuncVersion, NeedsAMemoryManager) {
    TestHost host;
    auto object = testhost::MakeObject();
    object->Init(host.connection());
    tVariant result = UntouchedResult();
    EXPECT_FALSE(object->CallAsFunc(7, &result, nullptr, 0));
    EXPECT_EQ(result.vt, kUntouched);
}

// Each process uses its own temp folder. TearDown removes the two files the tests write, then the
// folder.
class LoadPicture : public CallAsFunc {
protected:
    std::string folder;
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        folder = std::string(temp) + "pellucore-loadpicture-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override {
        for (const char* name : {"\\three.bin", "\\empty.bin"}) DeleteFileA((folder + name).c_str());
        RemoveDirectoryA(folder.c_str());
    }
    // Binary mode keeps NUL and 0xFF bytes as written.
    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = folder + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }
};

// The file bytes, including NUL and 0xFF, come back unchanged as a 3-byte blob. A wide path works
// the same, and releasing both results leaves no live host blocks.
TEST_F(LoadPicture, ReadsTheFileAsABlob) {
    const std::string path = Write("\\three.bin", std::string("\x01\x00\xFF", 3));
    ParamList params;
    params.addPstr(path).addInt(99);  // a second parameter is ignored
    ASSERT_TRUE(Call(5, params));
    ASSERT_EQ(result.vt, VTYPE_BLOB);
    EXPECT_EQ(testhost::NarrowText(result), std::string("\x01\x00\xFF", 3));
    host.release(result);
    EXPECT_TRUE(host.errors.empty());

    ParamList wide;
    wide.addPwstr(HostText(path.begin(), path.end()));
    ASSERT_TRUE(Call(5, wide));
    EXPECT_EQ(result.strLen, 3u);
    host.release(result);
    EXPECT_EQ(host.liveBlocks(), 0u);
}

// A missing file returns false, leaves the result untouched and reports exactly one error to the
// host with the code, source and scode checked here.
TEST_F(LoadPicture, MissingFileIsReportedToTheHost) {
    ParamList params;
    params.addPstr(folder + "\\missing.bin");
    EXPECT_FALSE(Call(5, params));
    EXPECT_EQ(result.vt, kUntouched);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].code, 1004);
    EXPECT_EQ(host.errors[0].source, L"Pellucore");
    EXPECT_EQ(static_cast<unsigned long>(host.errors[0].scode), 0x80070002ul);
    EXPECT_FALSE(host.errors[0].description.empty());
}

// An empty file and refused memory both return false without reporting anything to the host.
TEST_F(LoadPicture, EmptyFileOrRefusedMemoryGiveNothing) {
    ParamList empty;
    empty.addPstr(Write("\\empty.bin", ""));
    EXPECT_FALSE(Call(5, empty));
    ParamList three;
    three.addPstr(Write("\\three.bin", "abc"));
    host.refuseAllocations();
    EXPECT_FALSE(Call(5, three));
    EXPECT_EQ(result.vt, kUntouched);
    EXPECT_TRUE(host.errors.empty());
}

// With the key path pointed at a missing key, function 7 and login still answer and only function
// 31 is refused. The path is restored at the end because it is process-wide.
TEST_F(CallAsFunc, MissingActiveSetupKeyRefusesOnlyTheDevicePrint) {
    const char* saved = component::process::activeSetupKeyPath;
    component::process::activeSetupKeyPath = "SOFTWARE\\Pellucore\\No Such Key";
    ParamList none;
    EXPECT_TRUE(object->CallAsFunc(7, &result, nullptr, 0));
    host.release(result);
    ParamList login;
    login.addPstr("").addPstr("");
    EXPECT_TRUE(Call(8, login));
    EXPECT_EQ(result.lVal, rc::RC_INVALID_ARGUMENT);
    ParamList fourteen;
    fourteen.addEmpty(14);
    result = UntouchedResult();
    EXPECT_FALSE(Call(31, fourteen));
    EXPECT_EQ(result.vt, kUntouched);
    component::process::activeSetupKeyPath = saved;
}

// ---- the frame with rows of the test's own

struct Probe {
    // Lets each test supply the body that a row with the plain function pointer ProbeBody calls.
    std::function<bool(MethodCall&)> body;
};
// Set in Frame::SetUp and cleared in TearDown. ProbeBody dereferences it, so rows from TestRow
// only run inside a Frame test.
Probe* probe = nullptr;

bool ProbeBody(MethodCall& call) { return probe->body(call); }

// A zero count gives CountRule::None, and any other count must match exactly. texts and required
// are masks with one bit per parameter, bit 0 for the first, so 0b111 marks three text parameters.
MethodRow TestRow(std::int32_t count, std::uint32_t texts, std::uint32_t required,
                  GuardKind guard = GuardKind::Agent) {
    return MethodRow{99, count, count == 0 ? CountRule::None : CountRule::Exact, texts, required,
                     guard, true, false, nullptr, ProbeBody};
}

class Frame : public ::testing::Test {
protected:
    TestHost host;
    testhost::ObjectPtr object = MakeConnectedObject(host);
    tVariant result = UntouchedResult();
    Probe own;
    // The locale is saved because some tests switch to 1251, and TearDown puts it back for the
    // tests that follow.
    std::string oldLocale = std::setlocale(LC_ALL, nullptr);

    void SetUp() override { probe = &own; }
    void TearDown() override {
        probe = nullptr;
        std::setlocale(LC_ALL, oldLocale.c_str());
    }
    bool Run(const MethodRow& row, ParamList& params) {
        return component::RunMethodFrame(*object, &row, &result, params.data(), params.size());
    }
};

// Reading up to a NUL would run off the page, so passing shows the texts are copied by strLen. The
// copies are NUL-terminated, and a null narrow pointer reads as "".
TEST_F(Frame, TextArgumentsAreCopiedByTheirLength) {
    // Texts at the very end of a readable page, with no NUL after them.
    const testsupport::GuardedBuffer narrow("PIN4", 4);
    const wchar_t wideUnits[] = {L'u', L's', L'e', L'r'};
    const testsupport::GuardedBuffer wide(wideUnits, sizeof(wideUnits));
    ParamList params;
    params.addEmpty(3);
    params[0].vt = VTYPE_PSTR;
    params[0].pstrVal = const_cast<char*>(narrow.chars());
    params[0].strLen = 4;
    params[1].vt = VTYPE_PWSTR;
    params[1].pwstrVal = const_cast<WCHAR_T*>(wide.as<WCHAR_T>());
    params[1].wstrLen = 4;
    params[2].vt = VTYPE_PSTR;  // a null text counts as empty
    std::string seen[3];
    own.body = [&](MethodCall& call) {
        for (int i = 0; i < 3; ++i) {
            seen[i] = call.text(i);
            EXPECT_EQ(call.text(i).c_str()[call.text(i).size()], '\0');
        }
        return call.finish(rc::RC_OK);
    };
    ASSERT_TRUE(Run(TestRow(3, 0b111, 0), params));
    EXPECT_EQ(seen[0], "PIN4");
    EXPECT_EQ(seen[1], "user");
    EXPECT_EQ(seen[2], "");
    EXPECT_EQ(result.vt, VTYPE_I4);
    EXPECT_EQ(result.lVal, 0);
}

// Under the 1251 locale, the wide text is converted to the same bytes the narrow argument already
// holds.
TEST_F(Frame, WideAndNarrowArgumentsGiveTheSameTextUnder1251) {
    ASSERT_NE(std::setlocale(LC_ALL, "Russian_Russia.1251"), nullptr);
    ParamList params;
    params.addPwstr(FromUtf8("Привет")).addPstr("\xCF\xF0\xE8\xE2\xE5\xF2");
    std::string seen[2];
    own.body = [&](MethodCall& call) {
        seen[0] = call.text(0);
        seen[1] = call.text(1);
        return call.finish(rc::RC_OK);
    };
    ASSERT_TRUE(Run(TestRow(2, 0b11, 0b11), params));
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], "\xCF\xF0\xE8\xE2\xE5\xF2");
}

// Characters with no 1251 form stop the call before the body runs. The frame still returns true,
// with RC_INVALID_ARGUMENT.
TEST_F(Frame, UnconvertibleWideTextGives32) {
    ASSERT_NE(std::setlocale(LC_ALL, "Russian_Russia.1251"), nullptr);
    ParamList params;
    params.addPwstr(FromUtf8("日本"));
    bool ran = false;
    own.body = [&](MethodCall& call) { return ran = true, call.finish(rc::RC_OK); };
    EXPECT_TRUE(Run(TestRow(1, 1, 0), params));
    EXPECT_FALSE(ran);
    EXPECT_EQ(result.lVal, rc::RC_INVALID_ARGUMENT);
}

// writeText converts from 1251 to a wide block of exactly 7 units with no NUL. writeNarrowText
// keeps the embedded NUL and adds one past strLen. An empty writeText still gives a wide text of
// length zero.
TEST_F(Frame, OutputsAreWrittenThroughTheHost) {
    ASSERT_NE(std::setlocale(LC_ALL, "Russian_Russia.1251"), nullptr);
    ParamList params;
    params.addEmpty(4);
    own.body = [&](MethodCall& call) {
        EXPECT_TRUE(call.writeText(0, "\xC4\xE0 NONE"));
        EXPECT_TRUE(call.writeNarrowText(1, std::string("ab\0c", 4)));
        call.writeInt(2, -3);
        EXPECT_TRUE(call.writeText(3, ""));
        return call.finish(rc::RC_OK);
    };
    ASSERT_TRUE(Run(TestRow(4, 0, 0), params));
    EXPECT_EQ(testhost::WideText(params[0]), FromUtf8("Да NONE"));
    EXPECT_EQ(host.blockSize(params[0].pwstrVal), 7 * sizeof(WCHAR_T));  // no NUL
    EXPECT_EQ(testhost::NarrowText(params[1]), std::string("ab\0c", 4));
    EXPECT_EQ(params[1].pstrVal[4], '\0');  // beyond strLen, for hosts that read to it
    EXPECT_EQ(params[2].vt, VTYPE_I4);
    EXPECT_EQ(params[2].lVal, -3);
    EXPECT_EQ(testhost::WideText(params[3]), L"");
    for (int i : {0, 1, 3}) host.release(params[i]);
    EXPECT_EQ(host.liveBlocks(), 0u);
}

// A failed output write turns RC_OK into RC_NO_MEMORY but leaves other results, including -1,
// unchanged. The parameter stays EMPTY.
TEST_F(Frame, RefusedOutputMemoryTurnsSuccessIntoOutOfMemory) {
    struct Case {
        rc::ResultCode bodyResult;
        rc::ResultCode expected;
    } const cases[] = {{rc::RC_OK, rc::RC_NO_MEMORY}, {rc::RC_FAILED, rc::RC_FAILED}, {-1, -1}};
    for (const Case& c : cases) {
        ParamList params;
        params.addEmpty(1);
        host.refuseAllocations();
        own.body = [&](MethodCall& call) {
            EXPECT_FALSE(call.writeText(0, "signature"));
            return call.finish(c.bodyResult);
        };
        EXPECT_TRUE(Run(TestRow(1, 0, 0), params));
        EXPECT_EQ(result.lVal, c.expected);
        EXPECT_EQ(params[0].vt, VTYPE_EMPTY);
    }
}

// bad_alloc becomes RC_NO_MEMORY and any other exception becomes RC_FAILED. Both still return
// true.
TEST_F(Frame, NoExceptionLeavesTheFrame) {
    ParamList params;
    own.body = [](MethodCall&) -> bool { throw std::bad_alloc(); };
    EXPECT_TRUE(Run(TestRow(0, 0, 0), params));
    EXPECT_EQ(result.lVal, rc::RC_NO_MEMORY);
    own.body = [](MethodCall&) -> bool { throw 42; };
    EXPECT_TRUE(Run(TestRow(0, 0, 0), params));
    EXPECT_EQ(result.lVal, rc::RC_FAILED);
}

// Any result passes through unchanged, including the extremes of the 32-bit range and positive
// values.
TEST_F(Frame, NegativeResultsPassUnchanged) {
    ParamList params;
    for (rc::ResultCode code : {-1, -2147483647 - 1, 2147483647, 39321}) {
        own.body = [&](MethodCall& call) { return call.finish(code); };
        EXPECT_TRUE(Run(TestRow(0, 0, 0), params));
        EXPECT_EQ(result.lVal, code);
    }
}

// Another object is created and finished on a second host both before and during the call. The DC
// must still answer GetDeviceCaps afterwards.
TEST_F(Frame, ScreenDCIsTheCallsOwn) {
    // Another object's life cycle must not take the DC away.
    TestHost other;
    {
        auto before = MakeConnectedObject(other);
        before->Done();
    }
    ParamList params;
    int bits = 0;
    own.body = [&](MethodCall& call) {
        HDC dc = call.screenDC();
        EXPECT_NE(dc, nullptr);
        auto during = MakeConnectedObject(other);
        during->Done();
        bits = GetDeviceCaps(call.screenDC(), BITSPIXEL);
        return call.finish(rc::RC_OK);
    };
    EXPECT_TRUE(Run(TestRow(0, 0, 0), params));
    EXPECT_GT(bits, 0);
}

// guarded catches the runtime_error, shows one box through the handler with what() as its text,
// and returns an empty answer. For GuardKind::Verification, resultAfterMessageBox gives
// RC_NOT_VERIFIED. The previous handler is put back before the checks.
TEST_F(Frame, GuardedRegionShowsTheBoxAndGivesItsResult) {
    std::vector<std::pair<std::string, std::string>> boxes;
    auto previous = component::SetMessageBoxHandler(
        [&](const std::string& caption, const std::string& text) { boxes.emplace_back(caption, text); });
    ParamList params;
    params.addEmpty(1);
    own.body = [&](MethodCall& call) {
        auto answer = call.guarded([]() -> int { throw std::runtime_error("agent gone"); });
        if (!answer) {
            call.writeText(0, "NONE");  // some methods still write after a box
            return call.finish(call.resultAfterMessageBox());
        }
        return call.finish(*answer);
    };
    EXPECT_TRUE(Run(TestRow(1, 0, 0, GuardKind::Verification), params));
    component::SetMessageBoxHandler(previous);
    EXPECT_EQ(result.lVal, rc::RC_NOT_VERIFIED);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "\xCA\xEE\xEC\xEF\xEE\xED\xE5\xED\xF2\xE0 Kalvorine");
    EXPECT_EQ(boxes[0].second, "agent gone");
    host.release(params[0]);
}

}  // namespace
