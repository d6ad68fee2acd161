/*
 * Table-driven tests check the component's small text and number helpers. They cover cutting an IP
 * out of address text, formatting six MAC bytes, truncating a zone offset to whole hours, reading
 * the runtime's local offset after changing TZ, filtering disk serial bytes and picking an
 * architecture name from CPUID values. Each table is walked in a loop that streams the input into
 * the failure message. The offset test changes the process-wide TZ and puts back UTC0 at its end,
 * because later tests in the same process read the zone too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "component/AddressText.h"
#include "component/DiskSerialText.h"
#include "component/ProcessorArchitecture.h"
#include "component/TimeZoneOffset.h"

namespace {

TEST(IpFromAddressText, CutsAtTheFirstColon) {
    const struct {
        const char* text;
        const char* ip;
    } cases[] = {
        {"192.168.1.5:53211", "192.168.1.5"},
        {"10.0.0.1", "10.0.0.1"},
        {"127.0.0.1:1", "127.0.0.1"},
        {":80", ""},
        {"", ""},
        {"1.2.3.4:5:6", "1.2.3.4"},
    };
    for (const auto& c : cases) EXPECT_EQ(device::IpFromAddressText(c.text), c.ip) << c.text;
}

// The lowercase input 0xab must come out as "AB", so the formatter upper-cases. A byte below 0x10
// keeps its leading zero, so 0x0F gives "0F".
TEST(FormatMacAddress, SixUpperCaseHexPairs) {
    const struct {
        unsigned char bytes[6];
        const char* text;
    } cases[] = {
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00-1A-2B-3C-4D-5E"},
        {{0, 0, 0, 0, 0, 0}, "00-00-00-00-00-00"},
        {{0xFF, 0xFE, 0x0F, 0xF0, 0xab, 0x01}, "FF-FE-0F-F0-AB-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(device::FormatMacAddress(c.bytes), c.text);
}

// The tests expect truncation toward zero, not flooring. -12600 s is -3.5 h and the expected
// answer is -3, not -4. Likewise -1800 s gives 0.
TEST(WholeHoursOfOffset, CutTowardZero) {
    const struct {
        long long seconds;
        int hours;
    } cases[] = {
        {0, 0},          {3 * 3600, 3},       {-5 * 3600, -5},     {-10 * 3600, -10},
        {19800, 5},      // +5:30
        {20700, 5},      // +5:45
        {-12600, -3},    // -3:30
        {-1800, 0},      // -0:30
        {14 * 3600, 14}, {-12 * 3600, -12},
    };
    for (const auto& c : cases) EXPECT_EQ(device::WholeHoursOfOffset(c.seconds), c.hours) << c.seconds;
}

// TZ is set for the whole process, then tzset makes the C runtime read it again. Without that
// call, local-time conversion keeps the old zone. Windows spells both calls with a leading
// underscore.
void SetZone(const char* tz) {
#ifdef _WIN32
    _putenv_s("TZ", tz);
    _tzset();
#else
    setenv("TZ", tz, 1);
    tzset();
#endif
}

// The runtime's own reading of POSIX-style zones, half-hour ones included.
TEST(LocalOffsetSeconds, FollowsTheRuntimeZone) {
    // POSIX TZ signs run opposite to offsets. "IST-5:30" is 5:30 east of UTC, so it expects +19800
    // s. "HST10" is 10 h west, so it expects -36000 s.
    const struct {
        const char* tz;
        long long seconds;
    } cases[] = {
        {"IST-5:30", 19800},
        {"HST10", -36000},
        {"NST3:30", -12600},
        {"UTC0", 0},
    };
    const std::time_t now = 1700000000;  // a winter date: no daylight saving in play
    for (const auto& c : cases) {
        SetZone(c.tz);
        EXPECT_EQ(device::LocalOffsetSeconds(now), c.seconds) << c.tz;
    }
    // TZ is process-wide, so a known zone is put back for any test that runs after this one.
    SetZone("UTC0");
}

// The kept bytes are tab, LF, CR and 0x20 through 0x7F. So 0x7F stays while 0x1F and 0x80 go. The
// NUL case is built with an explicit length of 3, because a plain literal would end at the NUL.
// The literal split before "CD" stops the hex escape from swallowing those letters.
TEST(FilterDiskSerial, KeepsTabNewlinesAndPrintableAscii) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"WD-WCC4N1234567", "WD-WCC4N1234567"},
        {"    ", "    "},
        {"AB\xC0\xFF" "CD", "ABCD"},
        {std::string("A\0B", 3), "AB"},
        {"\t\n\r\x1F\x7F\x80", "\t\n\r\x7F"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(device::FilterDiskSerial(c.in), c.out);
}

// The result is "x64" only when the highest extended leaf is at least 0x80000001 and edx has the
// long-mode bit. 0x80000000 and a basic-range value give "x86" even with the bit set.
TEST(ArchitectureName, LongModeBitOfTheExtendedLeaf) {
    const struct {
        std::uint32_t highest;
        std::uint32_t edx;
        const char* name;
    } cases[] = {
        {0x80000008u, device::kLongModeBit, "x64"},
        {0x80000001u, 0xFFFFFFFFu, "x64"},
        {0x80000008u, ~device::kLongModeBit, "x86"},
        // Without the extended feature leaf, its register means nothing.
        {0x80000000u, device::kLongModeBit, "x86"},
        {0x00000004u, device::kLongModeBit, "x86"},
    };
    for (const auto& c : cases) EXPECT_STREQ(device::ArchitectureName(c.highest, c.edx), c.name);
}

#if defined(__x86_64__)
// This test is only compiled for 64-bit x86 builds. A processor running such a build must support
// long mode, so the live reading has to say x64.
TEST(ProcessorArchitectureName, A64BitBuildRunsOnALongModeProcessor) {
    EXPECT_STREQ(device::ProcessorArchitectureName(), "x64");
}
#endif

}  // namespace
