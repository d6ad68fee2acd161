#pragma once

// A Native API component library held by a host: loaded only by an absolute
// path, its exports looked up only while it is loaded, freed once.

#include <windows.h>

#include <cstdint>
#include <string>

#include "component/NativeApiInterfaces.h"

class NativeLibrary {
public:
    using GetClassNamesFn = const WCHAR_T* (*)();
    using GetClassObjectFn = std::int32_t (*)(const WCHAR_T*, IComponentBase**);
    using DestroyObjectFn = std::int32_t (*)(IComponentBase**);
    using SetPlatformCapabilitiesFn = std::int32_t (*)(std::int32_t);

    NativeLibrary() = default;
    ~NativeLibrary() { free(); }
    NativeLibrary(const NativeLibrary&) = delete;
    NativeLibrary& operator=(const NativeLibrary&) = delete;

    // False for a relative path (which the search path would resolve) and
    // for a library that does not load.
    bool load(const std::wstring& absolutePath);
    void free();
    // Lets go of the library without freeing it: objects made by it may
    // still be alive.
    void detach() { module_ = nullptr; }
    bool loaded() const { return module_ != nullptr; }

    // Null when the library is not loaded or lacks the export.
    template <typename Fn>
    Fn exported(const char* name) const {
        return module_ == nullptr ? nullptr : reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
    }

private:
    HMODULE module_ = nullptr;
};

bool isAbsolutePath(const std::wstring& path);

// The folder (with its trailing separator) of the module that holds this
// code: the host's own file, not the process's program. False when it cannot
// be read whole.
bool ownModuleFolder(std::wstring& folder);
