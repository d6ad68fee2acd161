// The loader of AddInServiceEx: which library, which classes, one site per
// class, and the page told each full class name.

#include "adapters/common/ClassList.h"
#include "adapters/common/NativeLibrary.h"
#include "adapters/nativehost/AddInServiceEx.h"
#include "adapters/nativehost/AddInSite.h"
#include "adapters/nativehost/HostFiles.h"
#include "adapters/nativehost/MsgWriter.h"
#include "adapters/nativehost/ObjectRegistry.h"

namespace {

// The component library beside the host's own file; never a bare name the
// search path would resolve.
bool componentLibraryPath(WideString& path) {
    std::wstring folder;
    if (!ownModuleFolder(folder)) return false;
    path.assign(folder.begin(), folder.end());
    path += utf8ToWide(std::string(ComponentFileName));
    return true;
}

}  // namespace

bool AddInServiceEx::loadAddInLibrary(const WideString& name, const WideString& /*source*/, ComponentKind kind) {
    WideString path;
    WideString classList;
    {
        NativeLibrary library;
        if (!componentLibraryPath(path) || !library.load(path)) {
            MsgWriter::logLine("Failed load addin");
            return false;
        }
        const auto getClassNames = library.exported<NativeLibrary::GetClassNamesFn>("GetClassNames");
        const WCHAR_T* names = getClassNames != nullptr ? getClassNames() : nullptr;
        // The list belongs to the library: copied before it goes.
        classList = names != nullptr ? WideString(names, wideLength(names)) : path;
    }

    for (const WideString& className : splitClassList(classList, true)) {
        LoadedClassRecord record;
        record.className = className;
        record.libraryPath = path;
        record.componentKind = kind;
        AddInSite* site = initializedSite(record, true);
        const std::uint32_t id = site->clsId();
        const WideString fullName =
            name.empty() ? site->extensionName() : name + static_cast<WCHAR_T>('.') + site->extensionName();
        const std::string fullNameUtf8 = wideToUtf8(fullName);
        addPendingClassName(fullNameUtf8);
        Json::Value args(Json::arrayValue);
        args.append(fullNameUtf8);
        sendHostCall("registerClassName", args);

        if (classRecords_.count(fullName) != 0) {
            ObjectRegistry::instance().erase(id);  // the first record of a name stays
            continue;
        }
        record.componentVersion = site->componentVersion();
        record.loadSite = id;
        classRecords_.emplace(fullName, std::move(record));
    }
    return true;
}
