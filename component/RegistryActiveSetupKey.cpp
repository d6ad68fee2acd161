/*
 * Answers the ActiveSetupKey questions through Win32 registry calls: how many subkeys there are,
 * the subkey name at an index, and a subkey's Version value copied into the caller's buffer. A
 * failure to count the subkeys or to open a subkey throws ActiveSetupKeyError carrying the status.
 * A missing name or Version value answers empty.
 */
#include "component/RegistryActiveSetupKey.h"

#include "component/WinOwners.h"

namespace device {

std::uint32_t RegistryActiveSetupKey::SubkeyCount() {
    DWORD count = 0;
    const LONG status = ::RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) throw ActiveSetupKeyError{status};
    return count;
}

std::optional<std::string> RegistryActiveSetupKey::SubkeyName(std::uint32_t index) {
    char name[256];
    // length goes in as the buffer size and comes back as the name's length without its NUL, so
    // the string takes exactly the name.
    DWORD length = sizeof name;
    if (::RegEnumKeyExA(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(name, length);
}

std::optional<std::size_t> RegistryActiveSetupKey::ReadVersion(const std::string& subkeyName,
                                                               char (&buffer)[kVersionBufferSize]) {
    win::UniqueRegKey subkey;
    const LONG status = ::RegOpenKeyExA(key_, subkeyName.c_str(), 0, KEY_READ, subkey.put());
    if (status != ERROR_SUCCESS) throw ActiveSetupKeyError{status};
    DWORD size = sizeof buffer;
    if (::RegQueryValueExA(subkey.get(), "Version", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // size now holds the number of bytes the value stored, which may include its terminating NUL.
    return size;
}

}  // namespace device
