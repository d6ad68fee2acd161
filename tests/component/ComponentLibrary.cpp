/*
 * Loads the component DLL with LoadLibraryW and looks up its four exports once, in the
 * constructor. create and destroy call through them. unload, also run by the destructor, frees the
 * module and nulls every pointer, so later calls find null rather than addresses into a freed
 * module.
 */
#include "tests/component/ComponentLibrary.h"

namespace testhost {

namespace {

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    // A failed load gives null without calling GetProcAddress; the cast goes through void* to turn
    // the returned FARPROC into the typed pointer.
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

const wchar_t* ComponentLibrary::defaultName() {
#ifdef _WIN64
    return L"Pellucore64.dll";
#else
    return L"Pellucore.dll";
#endif
}

ComponentLibrary::ComponentLibrary() : ComponentLibrary(defaultName()) {}

ComponentLibrary::ComponentLibrary(const wchar_t* path) : module_(LoadLibraryW(path)) {
    GetClassNames = Export<GetClassNamesFn>(module_, "GetClassNames");
    GetClassObject = Export<GetClassObjectFn>(module_, "GetClassObject");
    DestroyObject = Export<DestroyObjectFn>(module_, "DestroyObject");
    SetPlatformCapabilities = Export<SetPlatformCapabilitiesFn>(module_, "SetPlatformCapabilities");
}

ComponentLibrary::~ComponentLibrary() { unload(); }

bool ComponentLibrary::unload() {
    if (module_ == nullptr) return false;
    const bool freed = FreeLibrary(module_) != FALSE;
    module_ = nullptr;
    GetClassNames = nullptr;
    GetClassObject = nullptr;
    DestroyObject = nullptr;
    SetPlatformCapabilities = nullptr;
    return freed;
}

IComponentBase* ComponentLibrary::create() {
    if (GetClassObject == nullptr) return nullptr;
    IComponentBase* object = nullptr;
    // The export answers zero on failure, and the caller then gets null rather than whatever the
    // out parameter holds.
    if (GetClassObject(L"CPellucore", &object) == 0) return nullptr;
    return object;
}

std::int32_t ComponentLibrary::destroy(IComponentBase*& object) {
    // Gives -1 when the export was never found, so the caller can tell that apart from the
    // export's own answer.
    return DestroyObject == nullptr ? -1 : DestroyObject(&object);
}

}  // namespace testhost
