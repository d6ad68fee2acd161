#pragma once

// The real component DLL, loaded the way a host loads it, with its four
// exports. Unloaded when the object goes.
//
//   ComponentLibrary library;                 // Pellucore64.dll beside the test
//   IComponentBase* object = library.create();
//   ...
//   library.destroy(object);

#include <windows.h>

#include <cstdint>

#include "component/NativeApiInterfaces.h"

namespace testhost {

class ComponentLibrary {
public:
    using GetClassNamesFn = const WCHAR_T* (*)();
    using GetClassObjectFn = std::int32_t (*)(const WCHAR_T*, IComponentBase**);
    using DestroyObjectFn = std::int32_t (*)(IComponentBase**);
    using SetPlatformCapabilitiesFn = std::int32_t (*)(std::int32_t);

    // Loads the library of this build (Pellucore64.dll in the 64-bit build).
    ComponentLibrary();
    explicit ComponentLibrary(const wchar_t* path);
    ~ComponentLibrary();
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    bool loaded() const { return module_ != nullptr; }
    HMODULE module() const { return module_; }
    // Unloads now (false when it was not loaded or FreeLibrary failed).
    bool unload();

    GetClassNamesFn GetClassNames = nullptr;
    GetClassObjectFn GetClassObject = nullptr;
    DestroyObjectFn DestroyObject = nullptr;
    SetPlatformCapabilitiesFn SetPlatformCapabilities = nullptr;

    // GetClassObject("CPellucore") into a fresh pointer; null on failure.
    IComponentBase* create();
    // DestroyObject; answers its result.
    std::int32_t destroy(IComponentBase*& object);

    static const wchar_t* defaultName();

private:
    HMODULE module_ = nullptr;
};

// The second and third interface parts of an object, one and two pointers on.
inline ILanguageExtenderBase* LanguageExtender(IComponentBase* object) {
    return static_cast<ILanguageExtenderBase*>(object);
}
inline LocaleBase* Locale(IComponentBase* object) { return static_cast<LocaleBase*>(object); }
inline IInitDoneBase* InitDone(IComponentBase* object) {
    return static_cast<IInitDoneBase*>(object);
}

}  // namespace testhost
