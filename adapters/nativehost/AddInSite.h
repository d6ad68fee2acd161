#pragma once

// One component object as the page sees it: the site owns the adapter that
// hosts the object, records its member tables, serves the page's property
// and method requests, and carries the component's callbacks to the page as
// host calls.

#include <cstdint>
#include <string>

#include "adapters/common/ComRef.h"
#include "adapters/common/ComponentDescription.h"
#include "adapters/common/WideText.h"
#include "adapters/nativehost/ScriptableClass.h"

class IAdapterContext;
struct IAdapterCOM;

class AddInSite : public ScriptableClass<AddInSite> {
public:
    AddInSite();
    ~AddInSite() override;

    void setLocale(const WideString& locale) { locale_ = locale; }
    // Makes the adapter for the kind, loads the component and records its
    // tables. A component that does not load leaves the site empty without
    // an error; the adapter's own failures pass through.
    void initialize(const WideString& className, bool getInfo, std::int32_t kind, const WideString& libraryPath);

    const WideString& extensionName() const { return extensionName_; }
    std::int32_t componentVersion() const { return componentVersion_; }
    const ComponentDescription& description() const { return description_; }
    Json::Value describe() override;

    // The component's callbacks (through the adapter).
    bool AddError(unsigned short code, const WCHAR_T* source, const WCHAR_T* description, std::int32_t scode);
    void ExternalEvent(const WCHAR_T* source, const WCHAR_T* message, const WCHAR_T* data);
    bool Read(const WCHAR_T* name, Json::Value& value);
    bool Write(const WCHAR_T* name, const Json::Value& value);
    bool RegisterProfileAs(const WCHAR_T* name);
    void SetStatusLine(const WCHAR_T* text);
    void ResetStatusLine();
    bool SetEventBufferDepth(std::int32_t depth);
    std::int32_t GetEventBufferDepth() const { return eventBufferDepth_; }
    void CleanEventBuffer() {}
    bool Alert(const WCHAR_T* text);
    bool Confirm(const WCHAR_T* text, Json::Value& answer);
    WideString appVersionText() const;
    WideString userAgentText() const;

protected:
    bool dispatchMethod(Operation op, const std::string& name, Json::Value* params, Json::Value* result) override;

private:
    void getPropertyValue(const Json::Value& params, Json::Value& result);
    void setPropertyValue(const Json::Value& params);
    void callExt(Json::Value& params, Json::Value& result);
    void done();
    void fillTables();

    IAdapterContext* adapter_ = nullptr;
    ComRef<IAdapterCOM> comAdapter_;  // a COM-kind adapter, held for the site's life
    WideString locale_;
    WideString extensionName_;
    std::int32_t componentVersion_ = -1;
    std::int32_t eventBufferDepth_ = 1;
    ComponentDescription description_;
};
