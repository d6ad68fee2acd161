#pragma once

// The first object a page creates: it loads components under names of the
// page's choosing, hands out sites for their classes, releases objects and
// keeps the locale for new sites.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "adapters/common/WideText.h"
#include "adapters/nativehost/ScriptableClass.h"

class AddInSite;

enum class ComponentKind : std::int32_t { Com = 1, Native = 2, Java = 3 };
// Every load of this host is of this kind, whatever the page asks.
constexpr ComponentKind BuildComponentKind = ComponentKind::Native;

struct LoadedClassRecord {
    std::int32_t componentVersion = -1;
    WideString className;
    WideString libraryPath;
    ComponentKind componentKind = BuildComponentKind;
    std::optional<std::uint32_t> loadSite;  // the load-time site until handed out
};

class AddInServiceEx : public ScriptableClass<AddInServiceEx> {
public:
    AddInServiceEx();
    ~AddInServiceEx() override;

    // The component loader: one site per class the library names, each told
    // to the page as its full class name.
    bool loadAddInLibrary(const WideString& name, const WideString& source, ComponentKind kind);
    AddInSite* createSite();

protected:
    bool dispatchMethod(Operation op, const std::string& name, Json::Value* params,
                        Json::Value* result) override;

private:
    void init();
    bool loadAddIn(const Json::Value& params);
    Json::Value createInstance(const Json::Value& params);
    void releaseObject(const Json::Value& params);
    void setLocale(const Json::Value& params);
    // A new site initialised for the record's class; one whose
    // initialisation raised goes again.
    AddInSite* initializedSite(const LoadedClassRecord& record, bool getInfo);

    std::map<WideString, LoadedClassRecord> classRecords_;
    std::set<WideString> loadedNames_;
    WideString locale_;
};
