// The object's members, properties, procedures, timer and life cycle.
// WinSock's header must come before windows.h.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>
#include <vector>

#include "component/ProcessState.h"
#include "component/Wait.h"
#include "tests/component/ComponentFixture.h"
#include "tests/support/MessagePump.h"

namespace {

using testhost::FromUtf8;
using testhost::HostText;
using testhost::MakeConnectedObject;
using testhost::MakeObject;
using testhost::ParamList;
using testhost::TestHost;

// One table row per member: its number, English and Russian names, parameter count, and whether it
// returns a value.
struct Member {
    long number;
    const char* english;
    const char* russian;
    long params;
    bool function;
};

// Numbers 0 to 31 in order, matching the 32 that GetNMethods reports; alias 0 is the English name
// and alias 1 the Russian.
const Member kMethodTable[] = {
    {0, "Enable", "Включить", 0, false},
    {1, "Disable", "Выключить", 0, false},
    {2, "ShowInStatusLine", "ПоказатьВСтрокеСтатуса", 1, false},
    {3, "StartTimer", "СтартТаймер", 0, false},
    {4, "StopTimer", "СтопТаймер", 0, false},
    {5, "LoadPicture", "ЗагрузитьКартинку", 1, true},
    {6, "ShowMessageBox", "ПоказатьСообщение", 0, false},
    {7, "Version", "Версия", 0, true},
    {8, "Login", "ПредъявитьПин", 2, true},
    {9, "LoginSC", "ПредъявитьПинЭкр", 0, true},
    {10, "Logout", "ЗавершитьСессию", 0, true},
    {11, "GetBusinessSystemsList", "ПолучитьСписокБизнесСистемKalvorine", 1, true},
    {12, "SetTlsChannelBsnSystem", "УстановитьTLSКаналСБизнесСистемой", 1, true},
    {13, "GetCertificateIdsListKalvorine", "ПолучитьСписокИдентСертификатовKalvorine", 2, true},
    {14, "GetCertificateKalvorine", "ПолучитьСертификатKalvorine", 2, true},
    {15, "SignBufferKalvorine", "ПодписатьДанныеЧерезKalvorine", 3, true},
    {16, "SignBufferKalvorineEx", "ПодписатьДанныеЧерезKalvorineАсинхр", 2, true},
    {17, "SignBufferKalvorineCMS", "ПодписатьДанныеЧерезKalvorineФорматPKCS7", 5, true},
    {18, "GetSignedDataKalvorine", "ПолучитьПодписанныеДанныеИзKalvorine", 2, true},
    {19, "GetSignedDataKalvorineEx", "ПолучитьДанныеПодписиИзKalvorine", 2, true},
    {20, "GetSignedDataKalvorineCMS", "ПолучитьДанныеПодписиИзKalvorinePKCS7", 2, true},
    {21, "CheckBufferKalvorine", "ПроверитьПодписьДанныхЧерезKalvorine", 3, true},
    {22, "CheckBufferKalvorineCMS", "ПроверитьПодписьДанныхЧерезKalvorineCMS", 4, true},
    {23, "FindCertificate", "НайтиСертификат", 10, true},
    {24, "GetCertificateFieldValueByOid", "ПолучитьЗначениеПоляСертификата", 4, true},
    {25, "SilentStart", "ТихийСтарт", 0, true},
    {26, "GetDeviceInfo", "ПолучитьИнформациюKalvorine", 2, true},
    {27, "GetFullDeviceInfo", "ПолучитьКонфигурационнуюСтроку", 1, true},
    {28, "GetDeviceParams", "ПолучитьПараметрыKalvorine", 2, true},
    {29, "GetCurrentIPnMAC", "ПолучитьIP_MAC", 2, true},
    {30, "GetPCParameters", "ПолучитьПараметрыПК", 4, true},
    {31, "GetDevicePrintParameters", "ПолучитьПараметрыDevicePrint", 14, true},
};

// The name a Get...Name call handed out: its units up to the NUL, after
// checking the block holds exactly those units and the NUL.
HostText TakeName(TestHost& host, const WCHAR_T* name) {
    // A null name becomes visible text, so a missing name fails the comparison instead of
    // crashing.
    if (name == nullptr) return HostText(L"<null>");
    HostText text(name);
    // Block size in bytes: "Version", 7 units, must come in a block of (7 + 1) * 2 = 16 bytes,
    // WCHAR_T being 2 bytes as the 20-byte block in RegisterExtensionAs shows.
    EXPECT_EQ(host.blockSize(name), (text.size() + 1) * sizeof(WCHAR_T));
    // Each name is released at once, so the live-block count at the end of the test returns to
    // zero.
    host.release(name);
    return text;
}

TEST(Members, EveryMethodByNameNumberAndAlias) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    EXPECT_EQ(object->GetNMethods(), 32);
    for (const Member& m : kMethodTable) {
        SCOPED_TRACE(m.english);
        // Lookup by either name must give the same number.
        EXPECT_EQ(object->FindMethod(FromUtf8(m.english).c_str()), m.number);
        EXPECT_EQ(object->FindMethod(FromUtf8(m.russian).c_str()), m.number);
        EXPECT_EQ(TakeName(host, object->GetMethodName(m.number, 0)), FromUtf8(m.english));
        EXPECT_EQ(TakeName(host, object->GetMethodName(m.number, 1)), FromUtf8(m.russian));
        EXPECT_EQ(object->GetNParams(m.number), m.params);
        EXPECT_EQ(object->HasRetVal(m.number), m.function);
        tVariant def{};
        // Preset to I4 so the test sees GetParamDefValue reset it to EMPTY while refusing: no
        // method has a default value.
        def.vt = VTYPE_I4;
        EXPECT_FALSE(object->GetParamDefValue(m.number, 0, &def));
        EXPECT_EQ(def.vt, VTYPE_EMPTY);
        if (m.function) {
            ParamList params;
            params.addEmpty(static_cast<std::size_t>(m.params));
            // A function called as a procedure is refused, even when given its full count of empty
            // parameters.
            EXPECT_FALSE(object->CallAsProc(m.number, params.data(), params.size()));
        }
    }
    EXPECT_EQ(host.liveBlocks(), 0u);
}

TEST(Members, PropertiesByNameNumberAndAlias) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    EXPECT_EQ(object->GetNProps(), 2);
    // The two properties are both readable; only the first is writable.
    const Member props[] = {{0, "IsEnabled", "Включен", 0, false},
                            {1, "IsTimerPresent", "ЕстьТаймер", 0, false}};
    for (const Member& p : props) {
        EXPECT_EQ(object->FindProp(FromUtf8(p.english).c_str()), p.number);
        EXPECT_EQ(object->FindProp(FromUtf8(p.russian).c_str()), p.number);
        EXPECT_EQ(TakeName(host, object->GetPropName(p.number, 0)), FromUtf8(p.english));
        EXPECT_EQ(TakeName(host, object->GetPropName(p.number, 1)), FromUtf8(p.russian));
        EXPECT_TRUE(object->IsPropReadable(p.number));
    }
    EXPECT_TRUE(object->IsPropWritable(0));
    EXPECT_FALSE(object->IsPropWritable(1));
    EXPECT_EQ(host.liveBlocks(), 0u);
}

// Names match case-sensitively; numbers outside the tables and aliases other than 0 and 1 give
// null names, zero counts and refusals.
TEST(Members, NamesOutOfRangeOrCaseGiveNothing) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    EXPECT_EQ(object->FindMethod(L"login"), -1);
    EXPECT_EQ(object->FindMethod(L"VERSION"), -1);
    EXPECT_EQ(object->FindMethod(L""), -1);
    EXPECT_EQ(object->FindProp(L"isenabled"), -1);
    EXPECT_EQ(object->FindProp(L""), -1);
    for (long number : {-1L, 32L, 100L}) {
        EXPECT_EQ(object->GetMethodName(number, 0), nullptr);
        EXPECT_EQ(object->GetNParams(number), 0);
        EXPECT_FALSE(object->HasRetVal(number));
        EXPECT_FALSE(object->CallAsProc(number, nullptr, 0));
    }
    EXPECT_EQ(object->GetMethodName(0, 2), nullptr);
    EXPECT_EQ(object->GetMethodName(0, -1), nullptr);
    for (long number : {-1L, 2L}) {
        EXPECT_EQ(object->GetPropName(number, 0), nullptr);
        EXPECT_FALSE(object->IsPropReadable(number));
        EXPECT_FALSE(object->IsPropWritable(number));
        tVariant value{};
        EXPECT_FALSE(object->GetPropVal(number, &value));
        EXPECT_EQ(value.vt, VTYPE_EMPTY);
    }
    EXPECT_EQ(object->GetPropName(0, 2), nullptr);
    // None of these refusals may allocate from the host.
    EXPECT_EQ(host.allocations(), 0u);
}

TEST(Members, NamesNeedTheHostsMemory) {
    TestHost host;
    auto object = MakeObject();
    object->Init(host.connection());
    EXPECT_EQ(object->GetMethodName(7, 0), nullptr);  // no memory manager yet
    object->setMemManager(host.memoryManager());
    // With allocation refused, names that need a host block come back null.
    host.refuseAllocations();
    EXPECT_EQ(object->GetMethodName(7, 0), nullptr);
    EXPECT_EQ(object->GetPropName(0, 1), nullptr);
}

// IsEnabled starts false, follows Enable and Disable, and takes only a bool from SetPropVal; an I4
// is refused and changes nothing.
TEST(Properties, EnabledFollowsProceduresAndBoolValues) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    tVariant value{};
    ASSERT_TRUE(object->GetPropVal(0, &value));
    EXPECT_EQ(value.vt, VTYPE_BOOL);
    EXPECT_FALSE(value.bVal);  // before the first Enable, Disable or SetPropVal

    EXPECT_TRUE(object->CallAsProc(0, nullptr, 0));
    ASSERT_TRUE(object->GetPropVal(0, &value));
    EXPECT_TRUE(value.bVal);

    tVariant integer{};
    integer.vt = VTYPE_I4;
    integer.lVal = 0;
    EXPECT_FALSE(object->SetPropVal(0, &integer));
    EXPECT_TRUE(object->enabled());

    tVariant no{};
    no.vt = VTYPE_BOOL;
    no.bVal = false;
    EXPECT_TRUE(object->SetPropVal(0, &no));
    EXPECT_FALSE(object->enabled());
    // Neither the read-only property nor a number past the table can be set.
    EXPECT_FALSE(object->SetPropVal(1, &no));
    EXPECT_FALSE(object->SetPropVal(2, &no));

    // Enable then Disable leaves it off: the last call wins.
    EXPECT_TRUE(object->CallAsProc(0, nullptr, 0));
    EXPECT_TRUE(object->CallAsProc(1, nullptr, 0));
    EXPECT_FALSE(object->enabled());

    // IsTimerPresent reads as a true bool here, with no timer started in this test.
    ASSERT_TRUE(object->GetPropVal(1, &value));
    EXPECT_EQ(value.vt, VTYPE_BOOL);
    EXPECT_TRUE(value.bVal);
}

TEST(LifeCycle, InitAndMemoryManagerAnswerWhetherGiven) {
    TestHost host;
    auto object = MakeObject();
    // GetInfo answers 2000 before any Init; Init and setMemManager return whether they were given
    // a non-null interface.
    EXPECT_EQ(object->GetInfo(), 2000);
    EXPECT_FALSE(object->Init(nullptr));
    EXPECT_FALSE(object->setMemManager(nullptr));
    EXPECT_TRUE(object->Init(host.connection()));
    EXPECT_TRUE(object->setMemManager(host.memoryManager()));
    object->Done();
    object->Done();  // a second Done must not stop WinSock again
}

TEST(LifeCycle, RegisterExtensionAs) {
    TestHost host;
    auto object = MakeObject();
    WCHAR_T* name = nullptr;
    // The name is allocated from the host, so registration fails without a memory manager.
    EXPECT_FALSE(object->RegisterExtensionAs(&name));  // no memory manager
    object->setMemManager(host.memoryManager());
    ASSERT_TRUE(object->RegisterExtensionAs(&name));
    ASSERT_NE(name, nullptr);
    // Exactly 20 bytes: the name fills the whole block, with no spare units after its NUL.
    EXPECT_EQ(host.blockSize(name), 20u);
    EXPECT_EQ(HostText(name, 10), HostText(L"Kalvorine", 10));  // 9 units and the NUL
    host.release(name);

    // Refused memory is a failed registration, not a success with no name.
    host.refuseAllocations();
    name = nullptr;
    EXPECT_FALSE(object->RegisterExtensionAs(&name));
    EXPECT_EQ(name, nullptr);
}

TEST(LifeCycle, DoneBalancesOnlyItsOwnWinsockStart) {
    // Another object's start keeps WinSock up; a second Done of the first
    // must not take it away.
    TestHost host;
    // keeper holds its own WinSock start for the whole test.
    auto keeper = MakeConnectedObject(host);
    {
        auto object = MakeConnectedObject(host);
        object->Done();
        object->Done();
    }
    // socket fails when WinSock is not started in the process, so a valid socket shows that
    // keeper's start outlived the other object's two Done calls and its destruction.
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET) << WSAGetLastError();
    if (s != INVALID_SOCKET) closesocket(s);
    keeper->Done();
}

TEST(LifeCycle, SetLocaleSetsTheProcessLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    auto object = MakeObject();
    // SetLocale changes the process-wide C locale, so the test saves it first and restores it at
    // the end.
    object->SetLocale(L"Russian_Russia.1251");
    const std::string russian = std::setlocale(LC_ALL, nullptr);
    EXPECT_NE(russian.find("1251"), std::string::npos) << russian;
    object->SetLocale(L"No_Such_Locale.99999");  // unknown: left as it was
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), russian);
    // A null name is ignored in the same way.
    object->SetLocale(nullptr);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), russian);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(LifeCycle, DestroyingAnObjectThatNeverRanInit) {
    TestHost host;
    auto object = MakeObject();
    object.reset();
    // Destroying an object that was never initialised must not allocate from the host.
    EXPECT_EQ(host.allocations(), 0u);
}

// Routes the component's waits to a recorder, so the pause after a status line is logged instead
// of slept; TearDown puts the earlier handler back for later tests.
class StatusLine : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = component::SetWaitHandler([this](unsigned ms) { waits_.push_back(ms); });
    }
    void TearDown() override { component::SetWaitHandler(previous_); }
    std::vector<unsigned> waits_;

private:
    component::WaitHandler previous_;
};

TEST_F(StatusLine, ShowsTheTextThenWaitsFiveSeconds) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    ParamList params;
    // The host's text need not end in a NUL: only wstrLen units count.
    params.addPwstrWithLength(L"Подпись!!garbage", 8);
    // "Подпись!" is exactly 8 units, so the status line must stop before "!garbage".
    EXPECT_TRUE(object->CallAsProc(2, params.data(), params.size()));
    ASSERT_EQ(host.statusLines.size(), 1u);
    EXPECT_EQ(host.statusLines[0], FromUtf8("Подпись!"));
    // One wait of exactly 5000 ms for each line shown.
    EXPECT_EQ(waits_, std::vector<unsigned>{5000});
}

TEST_F(StatusLine, NothingWithoutParametersOrConnection) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    // With no parameters, or from an object never connected to a host, the procedure still
    // succeeds but shows nothing and does not wait.
    EXPECT_TRUE(object->CallAsProc(2, nullptr, 0));
    auto unconnected = MakeObject();
    ParamList params;
    params.addPwstr(L"x");
    EXPECT_TRUE(unconnected->CallAsProc(2, params.data(), params.size()));
    EXPECT_TRUE(host.statusLines.empty());
    EXPECT_TRUE(waits_.empty());
}

TEST_F(StatusLine, RefusesAnythingButWideText) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    ParamList params;
    params.addPstr("narrow").addInt(5);
    // Only one parameter is passed each time, first the narrow text and then the integer from the
    // second slot; both are refused before anything is shown.
    EXPECT_FALSE(object->CallAsProc(2, params.data(), 1));
    EXPECT_FALSE(object->CallAsProc(2, &params[1], 1));
    EXPECT_TRUE(host.statusLines.empty());
    EXPECT_TRUE(waits_.empty());
}

using testsupport::Pump;
using testsupport::PumpUntil;

TEST(Timer, RaisesTickCountEventsUntilStopped) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    // The tick each event carries must fall between before and after, both read with GetTickCount.
    const DWORD before = GetTickCount();
    EXPECT_TRUE(object->CallAsProc(3, nullptr, 0));
    EXPECT_NE(object->timerId(), 0u);
    // Keeps the timer running until at least two events have been recorded.
    PumpUntil([&] { return host.events.size() >= 2; });
    const DWORD after = GetTickCount();
    EXPECT_TRUE(object->CallAsProc(4, nullptr, 0));
    EXPECT_EQ(object->timerId(), 0u);
    ASSERT_GE(host.events.size(), 2u);
    for (const auto& event : host.events) {
        EXPECT_EQ(event.source, L"ComponentNative");
        EXPECT_EQ(event.message, L"Timer");
        ASSERT_FALSE(event.data.empty());
        // Decimal digits only, at most 10, since the largest DWORD, 4294967295, has 10 digits.
        EXPECT_LE(event.data.size(), 10u);
        for (WCHAR_T c : event.data) EXPECT_TRUE(std::iswdigit(c)) << event.data;
        const unsigned long tick = std::stoul(event.data);
        EXPECT_GE(tick, before);
        EXPECT_LE(tick, after);
    }
    const std::size_t seen = host.events.size();
    // After StopTimer, 250 ms of pumping must add no event.
    Pump(250);
    EXPECT_EQ(host.events.size(), seen);
}

TEST(Timer, SecondStartReplacesTheFirst) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    object->CallAsProc(3, nullptr, 0);
    const UINT_PTR first = object->timerId();
    // Starting again must kill the first timer and store a new id.
    object->CallAsProc(3, nullptr, 0);
    EXPECT_NE(object->timerId(), first);
    // Killing the first again fails: it was already stopped.
    EXPECT_FALSE(KillTimer(nullptr, first));
    object->CallAsProc(4, nullptr, 0);
    // After StopTimer, no event from either timer may arrive.
    Pump(250);
    EXPECT_TRUE(host.events.empty());
}

TEST(Timer, DoneStopsTheTimer) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    object->CallAsProc(3, nullptr, 0);
    // Done alone stops the timer and clears its id.
    object->Done();
    EXPECT_EQ(object->timerId(), 0u);
    Pump(250);
    EXPECT_TRUE(host.events.empty());
}

TEST(Timer, NoEventReachesTheHostOfADestroyedObject) {
    auto host = std::make_unique<TestHost>();
    auto object = MakeConnectedObject(*host);
    object->CallAsProc(3, nullptr, 0);
    const UINT_PTR id = object->timerId();
    // Destruction must kill the timer itself, so no event reaches the host, which stays alive
    // here.
    object.reset();  // without Done
    EXPECT_FALSE(KillTimer(nullptr, id));
    Pump(250);
    EXPECT_TRUE(host->events.empty());
}

// One object's Done must not touch another object's timer: events keep going to the second host
// and none reach the first.
TEST(Timer, DoneOfAnotherObjectLeavesTheEventTarget) {
    TestHost first;
    TestHost second;
    auto a = MakeConnectedObject(first);
    auto b = MakeConnectedObject(second);
    b->CallAsProc(3, nullptr, 0);
    a->Done();
    PumpUntil([&] { return !second.events.empty(); });
    b->CallAsProc(4, nullptr, 0);
    EXPECT_TRUE(first.events.empty());
    EXPECT_FALSE(second.events.empty());
}

class ShowMessageBox : public ::testing::Test {
protected:
    // platformCapabilities is process-wide, so each test sets 1 and TearDown returns it to -1 for
    // the tests that follow.
    void SetUp() override { component::process::platformCapabilities = 1; }
    void TearDown() override { component::process::platformCapabilities = -1; }
};

TEST_F(ShowMessageBox, AsksWithThePlatformVersionAndAlertsTheAnswer) {
    for (bool answer : {true, false}) {
        TestHost host;
        host.confirmAnswer = answer;
        auto object = MakeConnectedObject(host);
        EXPECT_TRUE(object->CallAsProc(6, nullptr, 0));
        ASSERT_EQ(host.questions.size(), 1u);
        // The question text is exactly this version string, and the alert is OK or Cancel
        // according to the host's answer.
        EXPECT_EQ(host.questions[0], L"8.3.24.1342");
        ASSERT_EQ(host.alerts.size(), 1u);
        EXPECT_EQ(host.alerts[0], answer ? L"OK" : L"Cancel");
    }
}

TEST_F(ShowMessageBox, ShowsNothingWhenAStepIsMissing) {
    // Each row takes one condition away; the procedure still returns true but alerts nothing, and
    // only a failing Confirm gets as far as asking.
    struct Case {
        const char* name;
        int capabilities;
        bool connected, messageBox, platformInfo, info, confirms;
        std::size_t questions;
    } const cases[] = {
        {"capabilities -1", -1, true, true, true, true, true, 0},
        {"capabilities 0", 0, true, true, true, true, true, 0},
        {"no connection", 1, false, true, true, true, true, 0},
        {"no message box", 1, true, false, true, true, true, 0},
        {"no platform information part", 1, true, true, false, true, true, 0},
        {"no platform information", 1, true, true, true, false, true, 0},
        {"Confirm fails", 1, true, true, true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set per row, because the fixture sets it only once, in SetUp.
        component::process::platformCapabilities = c.capabilities;
        TestHost host;
        host.offerMessageBox = c.messageBox;
        host.offerPlatformInfo = c.platformInfo;
        host.havePlatformInfo = c.info;
        host.confirmSucceeds = c.confirms;
        auto object = c.connected ? MakeConnectedObject(host) : MakeObject();
        EXPECT_TRUE(object->CallAsProc(6, nullptr, 0));
        EXPECT_EQ(host.questions.size(), c.questions);
        EXPECT_TRUE(host.alerts.empty());
    }
}

TEST(AddErrorToHost, ReportsWithCode1004AndSourcePellucore) {
    TestHost host;
    auto object = MakeConnectedObject(host);
    // The description and scode must reach the host unchanged; 0x80070002 shows that no high bits
    // of the scode are lost.
    object->AddErrorToHost(L"disk on fire", 0x80070002);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].code, 1004);
    EXPECT_EQ(host.errors[0].source, L"Pellucore");
    EXPECT_EQ(host.errors[0].description, L"disk on fire");
    EXPECT_EQ(static_cast<unsigned long>(host.errors[0].scode), 0x80070002ul);
    auto unconnected = MakeObject();
    unconnected->AddErrorToHost(L"x", 1);  // nothing to report to, no crash
}

}  // namespace
