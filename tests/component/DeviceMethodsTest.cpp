// Methods 29 to 31 through CallAsFunc, with Wine's real answers: types and
// lengths of every output, and the host's allocations balanced.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "component/ActiveSetupVersions.h"
#include "component/ProcessorArchitecture.h"
#include "component/MessageBox.h"
#include "component/MethodCall.h"
#include "component/MemberNames.h"
#include "component/ProcessState.h"
#include "component/WinOwners.h"
#include "tests/component/ComponentFixture.h"
#include "tests/component/LoopbackListener.h"

namespace {

using testhost::FromUtf8;
using testhost::HostText;
using testhost::NarrowText;
using testhost::ParamList;
using testhost::TestHost;
using testhost::WideText;

// A marker type written into every parameter before a call; a parameter that still holds it
// afterwards was never written by the method.
constexpr TYPEVAR kUntouched = static_cast<TYPEVAR>(0x7777);

// Fixture that builds a connected object on a counting host, points the route probe at loopback
// and the reachability check at a listener that refuses, and captures message box texts instead of
// showing them. Members are built in declaration order, so sockets start before the listener and
// the object and are torn down after them.
class DeviceMethods : public ::testing::Test {
protected:
    // Runs after the members exist, so closed_ already has its URL here; a test may overwrite
    // either variable before it calls.
    void SetUp() override {
        ::SetEnvironmentVariableA("PELLUCORE_ROUTE_PROBE_ADDRESS", "127.0.0.1");
        ::SetEnvironmentVariableA("PELLUCORE_REACHABILITY_URL", closed_.url().c_str());
        // Keeps the previous handler so TearDown can restore it; the lambda captures this, so it
        // must not be left installed once the fixture is gone.
        previousBox_ = component::SetMessageBoxHandler(
            [this](const std::string&, const std::string& text) { boxes_.push_back(text); });
    }
    void TearDown() override {
        component::SetMessageBoxHandler(previousBox_);
        // Releases every output block and the result before checking the counters, so a block
        // still live afterwards was left by the method; both counters must be zero for the host's
        // allocations and frees to balance.
        for (long i = 0; i < params_.size(); ++i) host_.release(params_[i]);
        host_.release(result_);
        EXPECT_EQ(host_.liveBlocks(), 0u);
        EXPECT_EQ(host_.foreignFrees(), 0u);
    }

    // Calls `method` with `count` parameters, each marked untouched.
    bool Call(long method, int count) {
        // Replacing params_ drops the previous list without releasing it, so a test that calls
        // twice releases the old outputs first or TearDown sees them live.
        params_ = ParamList();
        params_.addEmpty(count);
        // Every parameter starts as the marker, so each check afterwards can tell a written output
        // from one the method left alone.
        for (int i = 0; i < count; ++i) params_[i].vt = kUntouched;
        // This is the frame's own answer: a method that fails inside still returns true and
        // reports its code in result_.lVal, as the IP failure test shows.
        return object_->CallAsFunc(method, &result_, params_.data(), params_.size());
    }
    // Checks that the output is a wide string before reading it, so a wrong type fails with the
    // output's index.
    HostText Wide(int i) {
        EXPECT_EQ(params_[i].vt, VTYPE_PWSTR) << "output " << i;
        return WideText(params_[i]);
    }
    // Narrows each wide unit by truncation, which keeps ASCII text intact; used only for outputs
    // expected to be ASCII.
    std::string Ascii(int i) {
        const HostText wide = Wide(i);
        return std::string(wide.begin(), wide.end());
    }

    win::SocketsScope sockets_;  // Init's own start is the object's; the loopback ports need one here
    testing_support::LoopbackListener closed_{false};
    TestHost host_;
    testhost::ObjectPtr object_ = testhost::MakeConnectedObject(host_);
    ParamList params_;
    tVariant result_{};
    std::vector<std::string> boxes_;

private:
    component::MessageBoxHandler previousBox_;
};

TEST_F(DeviceMethods, CurrentIpAndMacOfTheLoopbackRoute) {
    ASSERT_TRUE(Call(component::kMethodGetCurrentIPnMAC, 2));
    EXPECT_EQ(result_.vt, VTYPE_I4);
    EXPECT_EQ(result_.lVal, 0);
    EXPECT_EQ(Wide(0), FromUtf8("127.0.0.1"));
    // Wine answers no ARP request: the zeroed bytes.
    EXPECT_EQ(Wide(1), FromUtf8("00-00-00-00-00-00"));
    // One host allocation per written output: the IP text and the MAC text.
    EXPECT_EQ(host_.allocations(), 2u);
}

// The broadcast probe makes the connect step fail before any output is built.
TEST_F(DeviceMethods, CurrentIpAndMacFailureWritesNoOutput) {
    ::SetEnvironmentVariableA("PELLUCORE_ROUTE_PROBE_ADDRESS", "255.255.255.255");
    ASSERT_TRUE(Call(component::kMethodGetCurrentIPnMAC, 2));
    EXPECT_EQ(result_.vt, VTYPE_I4);
    // The exact code depends on the network stack, so any of the three is accepted.
    EXPECT_TRUE(result_.lVal == WSAEACCES || result_.lVal == WSAENETUNREACH || result_.lVal == WSAEHOSTUNREACH)
        << result_.lVal;
    EXPECT_EQ(params_[0].vt, kUntouched);
    EXPECT_EQ(params_[1].vt, kUntouched);
    // No allocation means no output was built and then dropped.
    EXPECT_EQ(host_.allocations(), 0u);
}

TEST_F(DeviceMethods, PcParametersThroughWmi) {
    ASSERT_TRUE(Call(component::kMethodGetPCParameters, 4));
    EXPECT_EQ(result_.vt, VTYPE_I4);
    EXPECT_EQ(result_.lVal, 0);
    // 36 is 32 hex digits plus 4 hyphens.
    EXPECT_EQ(Wide(0).size(), 36u);  // a UUID
    EXPECT_EQ(Wide(1).size(), 16u);  // processor signature and features, in hex
    EXPECT_FALSE(Wide(2).empty());
    // The disk serial is narrow, NUL-terminated beyond its length.
    ASSERT_EQ(params_[3].vt, VTYPE_PSTR);
    const std::uint32_t length = params_[3].strLen;
    EXPECT_GT(length, 0u);
    // The block holds length + 1 bytes while strLen counts only the text, so the NUL sits just
    // past it; strlen then confirms no NUL inside the text.
    EXPECT_EQ(host_.blockSize(params_[3].pstrVal), length + 1);
    EXPECT_EQ(params_[3].pstrVal[length], '\0');
    EXPECT_EQ(std::strlen(params_[3].pstrVal), length);
    // One allocation per output, whatever the number of objects WMI returned.
    EXPECT_EQ(host_.allocations(), 4u);
}

TEST_F(DeviceMethods, PcParametersWithoutMemoryGiveOutOfMemory) {
    // With every allocation refused the method gives result 1 and leaves all four outputs
    // untouched.
    host_.refuseAllocations();
    ASSERT_TRUE(Call(component::kMethodGetPCParameters, 4));
    EXPECT_EQ(result_.lVal, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(params_[i].vt, kUntouched) << i;
}

// Accepts digits and minus signs in any order, enough to tell a numeric reading from words.
bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
}

// Runs the print twice, with an accepting listener and with the refusing one, and checks that
// output 10 follows the site.
TEST_F(DeviceMethods, DevicePrintGivesFourteenTexts) {
    testing_support::LoopbackListener site;
    const struct {
        std::string url;
        const char* reachable;
    } cases[] = {{site.url(), "TRUE"}, {closed_.url(), "FALSE"}};
    for (const auto& c : cases) {
        ::SetEnvironmentVariableA("PELLUCORE_REACHABILITY_URL", c.url.c_str());
        // Counts per round, since the host's total keeps growing across rounds.
        const std::size_t before = host_.allocations();
        ASSERT_TRUE(Call(component::kMethodGetDevicePrintParameters, 14));
        EXPECT_EQ(result_.vt, VTYPE_I4);
        EXPECT_EQ(result_.lVal, 0);
        // 64-bit Windows, whichever build asks: a 32-bit one learns it
        // from WOW64.
        EXPECT_EQ(Ascii(0), "Win64");
#ifdef _WIN64
        EXPECT_EQ(Ascii(1), "x64");
#else
        // A 32-bit process may run on a processor without long mode (the
        // emulated one here has none); the method names what it finds.
        EXPECT_EQ(Ascii(1), device::ProcessorArchitectureName());
#endif
        for (int i = 2; i <= 8; ++i) EXPECT_TRUE(IsNumber(Ascii(i))) << i << ": " << Ascii(i);
        // Wine's own Active Setup components, each a known tag and a version.
        const std::string list = Ascii(9);
        EXPECT_FALSE(list.empty());
        // Splits on '|': for "wfd=6,0|abk=1,0" (15 chars) the first find gives 7, item "wfd=6,0",
        // start 8; the second gives npos, min makes end 15, item "abk=1,0", and start 16 ends the
        // loop.
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find('|', start), list.size());
            const std::string item = list.substr(start, end - start);
            const std::size_t eq = item.find('=');
            ASSERT_NE(eq, std::string::npos) << item;
            bool known = false;
            for (std::size_t r = 0; r < device::kActiveSetupComponentCount; ++r)
                known = known || item.substr(0, eq) == device::kActiveSetupComponents[r].tag;
            EXPECT_TRUE(known) << item;
            start = end + 1;
        }
        EXPECT_EQ(Ascii(10), c.reachable);
        EXPECT_TRUE(Ascii(11) == "TRUE" || Ascii(11) == "FALSE");
        EXPECT_GE(Ascii(12).size(), 2u);
        EXPECT_GE(Ascii(13).size(), 2u);
        EXPECT_EQ(host_.allocations() - before, 14u);
        // Releasing here keeps the next round's Call from dropping live blocks, which TearDown
        // would report.
        for (int i = 0; i < 14; ++i) host_.release(params_[i]);
    }
}

// A components key of the test's own in place of the system's.
class FixtureComponentsKey {
public:
    // The process id in the path keeps concurrent test runs on different keys.
    FixtureComponentsKey() : path_("SOFTWARE\\PellucoreTest\\Components" + std::to_string(::GetCurrentProcessId())) {
        // Swaps the process-wide path the component reads and restores it in the destructor; path_
        // is a member, so the pointer stays valid while the swap lasts.
        saved_ = component::process::activeSetupKeyPath;
        component::process::activeSetupKeyPath = path_.c_str();
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                          nullptr);
    }
    // Restores the path first, then closes the handle before deleting the tree.
    ~FixtureComponentsKey() {
        component::process::activeSetupKeyPath = saved_;
        key_.reset();
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, path_.c_str());
    }
    // Writes Version as REG_SZ with its terminating NUL counted, hence strlen + 1.
    void Add(const char* guid, const char* version) {
        win::UniqueRegKey sub;
        ::RegCreateKeyExA(key_.get(), guid, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, sub.put(), nullptr);
        ::RegSetValueExA(sub.get(), "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                         static_cast<DWORD>(std::strlen(version) + 1));
    }

private:
    std::string path_;
    const char* saved_;
    win::UniqueRegKey key_;
};

// Of three subkeys only the two in the component table appear, in the order the registry gives
// them.
TEST_F(DeviceMethods, DevicePrintListsTheInstalledComponents) {
    FixtureComponentsKey components;
    components.Add("{7790769C-0471-11D2-AF11-00C04FA35D02}", "1,0");  // abk
    components.Add("{73FA19D0-2D75-11D2-995D-00C04F98BBC9}", "6,0");  // wfd
    components.Add("{44BBA855-CC51-11CF-AAFA-00AA00B6015F}", "4,71");  // not one of ours
    ASSERT_TRUE(Call(component::kMethodGetDevicePrintParameters, 14));
    EXPECT_EQ(result_.lVal, 0);
    EXPECT_EQ(Ascii(9), "wfd=6,0|abk=1,0");  // in the registry's order
    // No message box means the list was read without failure.
    EXPECT_TRUE(boxes_.empty());
}

// With the row requiring the key and the key missing, CallAsFunc returns false and every output
// stays untouched.
TEST_F(DeviceMethods, DevicePrintWithoutTheComponentsKeyIsRefused) {
    FixtureComponentsKey components;
    component::process::activeSetupKeyPath = "SOFTWARE\\PellucoreTest\\NoSuchKey";
    EXPECT_FALSE(Call(component::kMethodGetDevicePrintParameters, 14));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(params_[i].vt, kUntouched) << i;
}

// A list that fails is shown in the component's box; the print goes on.
TEST_F(DeviceMethods, DevicePrintGoesOnAfterTheListFails) {
    FixtureComponentsKey components;
    component::process::activeSetupKeyPath = "SOFTWARE\\PellucoreTest\\NoSuchKey";
    // Copies the row so the shared table stays as it is; clearing the flag skips the key check and
    // lets the body meet the missing key.
    component::MethodRow row = *component::FindMethodRow(component::kMethodGetDevicePrintParameters);
    row.needsActiveSetupKey = false;  // the body meets the missing key itself
    params_ = ParamList();
    params_.addEmpty(14);
    for (int i = 0; i < 14; ++i) params_[i].vt = kUntouched;
    // Calls the frame directly with the edited row, since CallAsFunc would look up the unchanged
    // one.
    ASSERT_TRUE(component::RunMethodFrame(*object_, &row, &result_, params_.data(), params_.size()));
    EXPECT_EQ(result_.lVal, 0);
    EXPECT_EQ(boxes_, std::vector<std::string>{component::UnknownExceptionText()});
    // Output 9, the list, stays unwritten while every output after it is still filled.
    EXPECT_EQ(params_[9].vt, kUntouched);
    for (int i = 10; i < 14; ++i) EXPECT_EQ(params_[i].vt, VTYPE_PWSTR) << i;
}

}  // namespace
