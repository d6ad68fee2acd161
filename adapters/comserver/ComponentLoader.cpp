// The loader of AddInServiceEx: the component library beside this one, its
// classes, one site per class, and the page told each full class name.

#include "adapters/comserver/AddInServiceEx.h"
#include "adapters/common/ClassList.h"
#include "adapters/common/NativeLibrary.h"

namespace {

// The component library in this library's own folder; never a bare name
// the search path would resolve.
bool componentLibraryPath(std::wstring& path) {
    std::wstring folder;
    if (!ownModuleFolder(folder)) return false;
    path = folder + ComponentFileName;
    return true;
}

}  // namespace

ComRef<IAddInSite> AddInServiceEx::createSite() {
    ComRef<IAddInSite> site;
    CLSID siteClass;
    if (FAILED(CLSIDFromProgID(L"Trebanix.AddInSite", &siteClass))) return site;
    if (FAILED(CoCreateInstance(siteClass, nullptr, CLSCTX_INPROC_SERVER, IID_IAddInSite,
                                site.putVoid()))) {
        return ComRef<IAddInSite>();
    }
    ComRef<ISiteEx> page;
    if (FAILED(site.query(page))) return ComRef<IAddInSite>();
    page->setListener(listener_.get());
    if (locale_) page->setLocale(locale_.get());
    return site;
}

bool AddInServiceEx::loadAddInLibrary(const std::wstring& name, const std::wstring&,
                                      ComponentKind kind) {
    // Only Native loads are built; the library path never comes from the page.
    if (kind != ComponentKind::Native) return false;
    std::wstring path;
    WideString classList;
    {
        NativeLibrary library;
        if (!componentLibraryPath(path) || !library.load(path)) return false;
        const auto getClassNames = library.exported<NativeLibrary::GetClassNamesFn>("GetClassNames");
        const WCHAR_T* names = getClassNames != nullptr ? getClassNames() : nullptr;
        // The list belongs to the library: copied before it goes.
        classList = names != nullptr ? WideString(names, wideLength(names))
                                     : WideString(path.begin(), path.end());
    }

    for (const WideString& className : splitClassList(classList, false)) {
        ComRef<IAddInSite> site = createSite();
        if (!site) return false;
        Bstr classText(className.c_str());
        Bstr pathText(path.c_str());
        if (FAILED(site->initialize(classText.get(), 1, static_cast<short>(kind), pathText.get()))) {
            return false;
        }
        Bstr extension;
        site->getName(extension.put());
        const std::wstring extensionName(extension.get() != nullptr ? extension.get() : L"",
                                         extension.length());
        const std::wstring fullName = name.empty() ? extensionName : name + L"." + extensionName;
        ComRef<ISiteEx> page;
        if (SUCCEEDED(site.query(page))) page->registerClassName(fullName.c_str());
        if (classRecords_.count(fullName) != 0) continue;  // the first record of a name stays

        LONG version = -1;
        site->getVersion(&version);
        LoadedClassRecord record;
        record.componentVersion = version;
        record.className.assign(className.begin(), className.end());
        record.libraryPath = path;
        record.componentKind = kind;
        site->QueryInterface(IID_IUnknown, record.loadSite.putVoid());
        classRecords_.emplace(fullName, std::move(record));
    }
    return true;
}
