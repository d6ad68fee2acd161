#pragma once

// GetPCParameters' reading: hardware identifiers of the computer through
// WMI (ROOT\CIMV2, WQL).

#include <winsock2.h>  // before windows.h, which would bring the old sockets header
#include <windows.h>
#include <wbemidl.h>

#include <optional>
#include <string>

namespace device {

// The text WMI gives for a property without a value.
constexpr wchar_t kMissingValueText[] = L"None";
constexpr wchar_t kSystemDiskTag[] = L"\\\\.\\PHYSICALDRIVE0";

struct PcParametersReading {
    HRESULT result = S_OK;                  // S_OK, or the HRESULT of the failed step
    std::optional<std::wstring> uuid;         // Win32_ComputerSystemProduct.UUID
    std::optional<std::wstring> processorId;  // Win32_Processor.ProcessorId
    std::optional<std::wstring> biosSerial;   // Win32_BIOS.SerialNumber
    std::optional<std::string> diskSerial;    // the system disk's serial, filtered ANSI text
};

// Initialises COM on the calling thread for the call and leaves it as found.
PcParametersReading ReadPcParameters();

// Takes the enumerator's objects one by one and keeps the text of `property`
// of the last one (only of objects whose "Tag" is `tag`, when one is given).
// `value` keeps what it held when no object qualifies. Every object is
// released, whatever happens.
HRESULT ReadLastPropertyText(IEnumWbemClassObject* objects, const wchar_t* property, const wchar_t* tag,
                             std::optional<std::wstring>& value);

}  // namespace device
