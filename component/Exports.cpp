// The four Native API entry points of the library.
#include <cstdint>

#include "component/CPellucore.h"
#include "component/ProcessState.h"

extern "C" {

const WCHAR_T* GetClassNames() {
    // The library's own for its whole life; never freed.
    static const WCHAR_T classNames[] = L"CPellucore";
    return classNames;
}

std::int32_t GetClassObject(const WCHAR_T* /*className*/, IComponentBase** component) {
    if (component == nullptr || *component != nullptr) return 0;
    try {
        *component = new CPellucore();
        return 1;
    } catch (...) {
        // The Internet session could not be opened (605), or no memory.
        return 0;
    }
}

std::int32_t DestroyObject(IComponentBase** component) {
    if (component == nullptr || *component == nullptr) return -1;
    static_cast<IInitDoneBase*>(*component)->DeletingDestructor(1);
    *component = nullptr;
    return 0;
}

std::int32_t SetPlatformCapabilities(std::int32_t capabilities) {
    component::process::platformCapabilities = capabilities;
    return 1;
}

}  // extern "C"
