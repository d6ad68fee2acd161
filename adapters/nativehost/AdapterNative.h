/*
 * Declares the adapter that is both a Native API component's host (the callback interfaces, memory
 * manager, message box and platform info) and the site's IAdapterContext. The destructor is
 * private, so the adapter ends only through Release, which unloads first. Copying is deleted
 * because each adapter owns one library handle and one object.
 */
#pragma once

// Hosts one object of a Native API component library in the platform's
// place: loads the library, makes and initialises the object, hands it the
// host interfaces, relays its callbacks to the site, and serves the site's
// member access.

#include <string>

#include "adapters/common/NativeLibrary.h"
#include "adapters/common/NativeMemberAccess.h"
#include "adapters/common/WideText.h"
#include "adapters/nativehost/IAdapterContext.h"
#include "component/NativeApiInterfaces.h"

class AdapterNative final : public IAddInDefBaseEx,
                            public IMemoryManager,
                            public IAdapterContext,
                            public IPlatformInfoN,
                            public IMsgBoxN {
public:
    AdapterNative();
    AdapterNative(const AdapterNative&) = delete;
    AdapterNative& operator=(const AdapterNative&) = delete;

    // IAddInDefBase / IAddInDefBaseEx / IMemoryManager: the component never
    // destroys its host through this slot.
    void* DeletingDestructor(unsigned int flags) override;
    bool ADDIN_API AddError(unsigned short code, const WCHAR_T* source, const WCHAR_T* description, long scode) override;
    bool ADDIN_API Read(WCHAR_T* propertyName, tVariant* value, long* errorCode, WCHAR_T** errorDescription) override;
    bool ADDIN_API Write(WCHAR_T* propertyName, tVariant* value) override;
    bool ADDIN_API RegisterProfileAs(WCHAR_T* profileName) override;
    bool ADDIN_API SetEventBufferDepth(long depth) override;
    long ADDIN_API GetEventBufferDepth() override;
    bool ADDIN_API ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) override;
    void ADDIN_API CleanEventBuffer() override;
    bool ADDIN_API SetStatusLine(WCHAR_T* text) override;
    void ADDIN_API ResetStatusLine() override;
    IInterface* ADDIN_API GetInterface(int kind) override;
    bool ADDIN_API AllocMemory(void** block, unsigned long size) override;
    void ADDIN_API FreeMemory(void** block) override;
    const AppInfo* ADDIN_API GetPlatformInfo() override;
    bool ADDIN_API Confirm(const WCHAR_T* question, tVariant* answer) override;
    bool ADDIN_API Alert(const WCHAR_T* text) override;

    // IAdapterContext
    void SetSite(AddInSite* site) override { site_ = site; }
    void Load(const WideString& name, const WideString& libraryPath) override;
    bool IsLoaded() override { return object_ != nullptr; }
    void SetLocale(const WideString& locale) override;
    long GetInfo() override;
    void GetName(WideString& name) override;
    void Unload() override;
    void Release() override;
    long GetNProps() override;
    void GetPropName(long num, long alias, WideString& name) override;
    bool IsPropReadable(long num) override;
    bool IsPropWritable(long num) override;
    long FindProp(const WCHAR_T* name) override;
    long GetNMethods() override;
    void GetMethodName(long num, long alias, WideString& name) override;
    long GetNParams(long method) override;
    bool GetParamDefValue(long method, long param, Json::Value& value) override;
    bool HasRetVal(long method) override;
    long FindMethod(const WCHAR_T* name) override;
    void GetPropVal(const WideString& name, Json::Value& value) override;
    void SetPropVal(const WideString& name, const Json::Value& value) override;
    void CallMethod(const WideString& name, Json::Value& params, Json::Value& retVal) override;

private:
    // Private, so that deletion runs only through Release and DeletingDestructor.
    ~AdapterNative();
    ILanguageExtenderBase& members();
    // Copies a text the component allocated for the host and releases it.
    bool takeComponentText(WCHAR_T* text, WideString& out);

    // Not owned; null until SetSite, and every callback checks it.
    AddInSite* site_ = nullptr;
    // Freed by Unload only when the library exports DestroyObject.
    NativeLibrary library_;
    // Kept across loads; only a non-empty name replaces it.
    WideString className_;
    // Null while nothing is loaded; IsLoaded tests exactly this.
    IComponentBase* object_ = nullptr;
    // Storage behind the text pointers in platformInfo_, refreshed on each GetPlatformInfo.
    WideString versionText_;
    WideString userAgentText_;
    AppInfo platformInfo_{};
    // Non-null only while CallMethod is invoking the component.
    NativeCallFrame* activeCall_ = nullptr;
    // Set when the object is left to the library; the destructor then detaches the library instead
    // of freeing it.
    bool objectLeftToLibrary_ = false;
};
