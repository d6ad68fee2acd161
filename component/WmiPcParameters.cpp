/*
 * Reads machine identifiers over WMI: the product UUID, the processor id, the BIOS serial, and the
 * serial of the physical medium tagged as the system disk. The disk serial is converted to narrow
 * text and filtered. ReadPcParameters first sets up, in order, the COM apartment, process
 * security, the locator, the ROOT\CIMV2 connection and the proxy blanket. It then runs one WQL
 * query per value. The first failing HRESULT is stored in the reading and ends the work, keeping
 * whatever values were read before it. Helpers read a property as text, with a fixed text when
 * there is no value, and check an object's Tag.
 */
#include "component/WmiPcParameters.h"

#include <cwchar>

#include "component/ComOwners.h"
#include "component/DiskSerialText.h"

namespace device {

namespace {

// A step that "succeeded" without giving its object still fails.
HRESULT Failure(HRESULT hr) {
    // A creation or connection step can succeed and still leave its out pointer null; mapping that
    // case to E_POINTER keeps reading.result a failure code.
    return FAILED(hr) ? hr : E_POINTER;
}

// The property as text: "None" without a value, other types converted.
HRESULT PropertyText(IWbemClassObject* object, const wchar_t* property, std::wstring& text) {
    com::Variant value;
    HRESULT hr = object->Get(property, 0, value.put(), nullptr, nullptr);
    if (FAILED(hr)) return hr;
    // EMPTY and NULL both read as kMissingValueText rather than as an error.
    if ((*value).vt == VT_EMPTY || (*value).vt == VT_NULL) {
        text = kMissingValueText;
        return S_OK;
    }
    if ((*value).vt != VT_BSTR) {
        // The value is converted in place; a property that cannot become a string fails the whole
        // reading through every caller up the chain.
        hr = ::VariantChangeType(value.get(), value.get(), 0, VT_BSTR);
        if (FAILED(hr)) return hr;
    }
    const BSTR b = (*value).bstrVal;
    // Copying by SysStringLen keeps embedded NULs, and a null BSTR reads as empty.
    text.assign(b ? b : L"", b ? ::SysStringLen(b) : 0);
    return S_OK;
}

HRESULT HasTag(IWbemClassObject* object, const wchar_t* tag, bool& matches) {
    com::Variant value;
    const HRESULT hr = object->Get(L"Tag", 0, value.put(), nullptr, nullptr);
    if (FAILED(hr)) return hr;
    const BSTR b = (*value).bstrVal;
    // Both length and content must match. A Tag with a NUL inside would pass wcscmp on its prefix
    // alone, but the length check rejects it.
    matches = (*value).vt == VT_BSTR && b && ::SysStringLen(b) == std::wcslen(tag) && std::wcscmp(b, tag) == 0;
    return S_OK;
}

HRESULT Query(IWbemServices* services, const wchar_t* wql, const wchar_t* property, const wchar_t* tag,
              std::optional<std::wstring>& value) {
    com::Bstr language(L"WQL");
    com::Bstr text(wql);
    if (!language || !text) return E_OUTOFMEMORY;
    com::Ptr<IEnumWbemClassObject> objects;
    const HRESULT hr = services->ExecQuery(language.get(), text.get(),
                                           WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                           objects.put());
    if (FAILED(hr)) return hr;
    if (!objects) return E_POINTER;
    return ReadLastPropertyText(objects.get(), property, tag, value);
}

// The first call measures the bytes needed in the ANSI code page; if it answers 0 or less, the
// result is an empty string.
std::string ToAnsi(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string ansi(n > 0 ? n : 0, '\0');
    if (n > 0) {
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), n, nullptr, nullptr);
    }
    return ansi;
}

}  // namespace

HRESULT ReadLastPropertyText(IEnumWbemClassObject* objects, const wchar_t* property, const wchar_t* tag,
                             std::optional<std::wstring>& value) {
    for (;;) {
        com::Ptr<IWbemClassObject> object;
        ULONG returned = 0;
        const HRESULT hr = objects->Next(WBEM_INFINITE, 1, object.put(), &returned);
        if (FAILED(hr)) return hr;
        // Next returning no object ends the loop with S_OK. value then holds the last matching
        // object's text, or stays unset when nothing matched.
        if (returned == 0 || !object) return S_OK;
        if (tag) {
            bool matches = false;
            const HRESULT tagged = HasTag(object.get(), tag, matches);
            if (FAILED(tagged)) return tagged;
            if (!matches) continue;
        }
        std::wstring text;
        const HRESULT read = PropertyText(object.get(), property, text);
        if (FAILED(read)) return read;
        // Each match overwrites the previous one, so when several objects match the last one wins.
        value = std::move(text);
    }
}

PcParametersReading ReadPcParameters() {
    PcParametersReading reading;
    // Declared first, so every COM reference below is released before it.
    com::Apartment apartment(COINIT_MULTITHREADED);
    // RPC_E_CHANGED_MODE means the thread already has an apartment of another model. COM is still
    // usable in that case, so the reading goes on.
    if (FAILED(apartment.result()) && apartment.result() != RPC_E_CHANGED_MODE) {
        reading.result = apartment.result();
        return reading;
    }

    HRESULT hr = ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    // RPC_E_TOO_LATE means process security was already initialised; that earlier setting stays
    // and the reading goes on.
    if (FAILED(hr) && hr != RPC_E_TOO_LATE) {
        reading.result = hr;
        return reading;
    }

    com::Ptr<IWbemLocator> locator;
    hr = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.put_void());
    if (FAILED(hr) || !locator) {
        reading.result = Failure(hr);
        return reading;
    }
    com::Ptr<IWbemServices> services;
    {
        com::Bstr space(L"ROOT\\CIMV2");
        hr = space ? locator->ConnectServer(space.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put())
                   : E_OUTOFMEMORY;
    }
    if (FAILED(hr) || !services) {
        reading.result = Failure(hr);
        return reading;
    }
    // Applies call-level authentication and impersonation to the services proxy that every query
    // below goes through.
    hr = ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (FAILED(hr)) {
        reading.result = hr;
        return reading;
    }

    const struct {
        const wchar_t* wql;
        const wchar_t* property;
        std::optional<std::wstring>* value;
    } queries[] = {
        {L"SELECT * FROM Win32_ComputerSystemProduct", L"UUID", &reading.uuid},
        {L"SELECT * FROM Win32_Processor", L"ProcessorId", &reading.processorId},
        {L"SELECT * FROM Win32_BIOS", L"SerialNumber", &reading.biosSerial},
    };
    // A failed query ends the reading; values filled by the queries before it stay in reading.
    for (const auto& q : queries) {
        hr = Query(services.get(), q.wql, q.property, nullptr, *q.value);
        if (FAILED(hr)) {
            reading.result = hr;
            return reading;
        }
    }

    std::optional<std::wstring> disk;
    // Only Win32_PhysicalMedia objects whose Tag equals kSystemDiskTag count.
    hr = Query(services.get(), L"SELECT * FROM Win32_PhysicalMedia", L"SerialNumber", kSystemDiskTag, disk);
    if (FAILED(hr)) {
        reading.result = hr;
        return reading;
    }
    // When no disk matched, kMissingValueText is used. It is converted to the ANSI code page
    // before filtering, like a real serial.
    reading.diskSerial = FilterDiskSerial(ToAnsi(disk.value_or(kMissingValueText)));
    return reading;
}

}  // namespace device
