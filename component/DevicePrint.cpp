/*
 * Fills the device print outputs 0..13 in a fixed order from system queries. The first step that
 * fails ends the print with its last-error code, leaving earlier outputs filled and later ones
 * unset. The Active Setup list and the reachability check never end the print: the list's code is
 * recorded, and an unreachable server only writes FALSE.
 */
#include "component/DevicePrint.h"

#include <wininet.h>

#include <ctime>

#include "component/ProcessorArchitecture.h"
#include "component/ResultCode.h"
#include "component/TimeZoneOffset.h"

namespace device {

namespace {

// A failed step whose last-error is 0 still fails.
int LastErrorResult() {
    const DWORD code = ::GetLastError();
    return code != 0 ? static_cast<int>(code) : rc::RC_FAILED;
}

// Whether this is 64-bit Windows; false when the WOW64 test itself fails.
bool ReadWindowsBits(std::string& name) {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    const auto isWow64 =
        kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")))
               : nullptr;
    BOOL wow64 = FALSE;
    // When IsWow64Process is not found, wow64 stays FALSE and a 32-bit build is named Win32.
    if (isWow64 && !isWow64(::GetCurrentProcess(), &wow64)) return false;
    // A 64-bit build can only run on 64-bit Windows; a 32-bit build counts as 64-bit when it runs
    // under WOW64.
    name = (sizeof(void*) == 8 || wow64) ? "Win64" : "Win32";
    return true;
}

bool ReadUiLanguage(LANGID language, std::string& name) {
    char text[50] = {};
    // The ISO 639 language name of the language, for example "en".
    if (::GetLocaleInfoA(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME, text, sizeof text) == 0) {
        return false;
    }
    name = text;
    return true;
}

}  // namespace

DevicePrintReading ReadDevicePrint(const DevicePrintInputs& inputs) {
    DevicePrintReading reading;
    auto& out = reading.outputs;
    auto fail = [&reading] {
        reading.result = LastErrorResult();
        return reading;
    };

    std::string windowsBits;
    if (!ReadWindowsBits(windowsBits)) return fail();
    out[0] = windowsBits;
    out[1] = ProcessorArchitectureName();

    if (!inputs.screen) return fail();
    const int capabilities[] = {BITSPIXEL, HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY};
    // Outputs 2..6 are the colour depth in bits per pixel, the horizontal and vertical resolution,
    // and the horizontal and vertical logical DPI.
    for (int i = 0; i < 5; ++i) out[2 + i] = std::to_string(::GetDeviceCaps(inputs.screen, capabilities[i]));

    RECT desktop{};
    if (!::GetWindowRect(inputs.desktop, &desktop)) return fail();
    // Only the desktop rectangle's right edge is kept.
    out[7] = std::to_string(desktop.right);

    // The local offset from UTC in seconds, reduced to whole hours by WholeHoursOfOffset.
    out[8] = std::to_string(WholeHoursOfOffset(LocalOffsetSeconds(std::time(nullptr))));

    // A failure of the list does not end the print.
    const ActiveSetupListReading list = inputs.readActiveSetupList();
    out[kActiveSetupOutput] = list.list;
    // The list's code stands as the result unless a later step fails and fail() overwrites it.
    reading.result = list.code;

    const BOOL reachable =
        ::InternetCheckConnectionA(inputs.reachabilityUrl.c_str(), FLAG_ICC_FORCE_CONNECTION, 0);
    out[10] = reachable ? "TRUE" : "FALSE";

    BOOL smoothing = FALSE;
    if (!::SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0)) return fail();
    out[11] = smoothing ? "TRUE" : "FALSE";

    std::string language;
    if (!ReadUiLanguage(::GetSystemDefaultUILanguage(), language)) return fail();
    out[12] = language;
    if (!ReadUiLanguage(::GetUserDefaultUILanguage(), language)) return fail();
    out[13] = language;
    return reading;
}

}  // namespace device
