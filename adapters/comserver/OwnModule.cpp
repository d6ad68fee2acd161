/*
 * Finds the module that holds this code by asking the loader which module contains ownModule's own
 * address, then reads that module's file path.
 */
#include "adapters/comserver/OwnModule.h"

HMODULE ownModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ownModule), &module);
    return module;
}

bool ownModulePath(std::wstring& path) {
    HMODULE module = ownModule();
    if (module == nullptr) return false;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return false;
        // Only a length below the buffer size is a whole path, because an equal length means the
        // name was cut short; the buffer then doubles from MAX_PATH until it reaches 32768
        // characters.
        if (length < buffer.size()) {
            buffer.resize(length);
            path = std::move(buffer);
            return true;
        }
        if (buffer.size() >= 32768) return false;
        buffer.resize(buffer.size() * 2);
    }
}
