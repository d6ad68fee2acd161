#pragma once

// The Native API interfaces, component side and host side, laid out as the
// platform's compiler (Microsoft's) lays them out:
// - a destructor entry is ONE vtable slot (GCC would make two for a virtual
//   destructor), so it is declared as an ordinary virtual function taking
//   the hidden flags argument (bit 0: free the memory). Nobody deletes
//   through these interfaces; a host calls that slot.
// - in the 32-bit build the operations are __stdcall, the destructor slot is
//   thiscall (the compiler's convention for destructors; the callee pops the
//   flags argument).
// - IMsgBoxN and IPlatformInfoN are a table pointer followed by their empty
//   IInterface base, so the IInterface address is one pointer past the part.

#include "component/NativeApiTypes.h"

#if defined(_WIN32) && !defined(_WIN64)
#define ADDIN_API __stdcall
#else
#define ADDIN_API
#endif

// The one-slot destructor entry. It answers the object's address as the
// platform compiler's deleting destructor does.
#define NATIVE_API_DESTRUCTOR_SLOT(Name) virtual void* Name(unsigned int flags)

// ---- component side ---------------------------------------------------------

class IInitDoneBase {
public:
    NATIVE_API_DESTRUCTOR_SLOT(DeletingDestructor) = 0;
    virtual bool ADDIN_API Init(void* connection) = 0;
    virtual bool ADDIN_API setMemManager(void* memoryManager) = 0;
    virtual long ADDIN_API GetInfo() = 0;
    virtual void ADDIN_API Done() = 0;

protected:
    ~IInitDoneBase() = default;
};

class ILanguageExtenderBase {
public:
    NATIVE_API_DESTRUCTOR_SLOT(DeletingDestructor) = 0;
    virtual bool ADDIN_API RegisterExtensionAs(WCHAR_T** extensionName) = 0;
    virtual long ADDIN_API GetNProps() = 0;
    virtual long ADDIN_API FindProp(const WCHAR_T* name) = 0;
    virtual const WCHAR_T* ADDIN_API GetPropName(long number, long alias) = 0;
    virtual bool ADDIN_API GetPropVal(const long number, tVariant* value) = 0;
    virtual bool ADDIN_API SetPropVal(const long number, tVariant* value) = 0;
    virtual bool ADDIN_API IsPropReadable(const long number) = 0;
    virtual bool ADDIN_API IsPropWritable(const long number) = 0;
    virtual long ADDIN_API GetNMethods() = 0;
    virtual long ADDIN_API FindMethod(const WCHAR_T* name) = 0;
    virtual const WCHAR_T* ADDIN_API GetMethodName(const long number, const long alias) = 0;
    virtual long ADDIN_API GetNParams(const long method) = 0;
    virtual bool ADDIN_API GetParamDefValue(const long method, const long param,
                                            tVariant* value) = 0;
    virtual bool ADDIN_API HasRetVal(const long method) = 0;
    virtual bool ADDIN_API CallAsProc(const long method, tVariant* params, const long count) = 0;
    virtual bool ADDIN_API CallAsFunc(const long method, tVariant* result, tVariant* params,
                                      const long count) = 0;

protected:
    ~ILanguageExtenderBase() = default;
};

class LocaleBase {
public:
    NATIVE_API_DESTRUCTOR_SLOT(DeletingDestructor) = 0;
    virtual void ADDIN_API SetLocale(const WCHAR_T* locale) = 0;

protected:
    ~LocaleBase() = default;
};

// The three parts, one pointer apart, in this order.
class IComponentBase : public IInitDoneBase, public ILanguageExtenderBase, public LocaleBase {
protected:
    ~IComponentBase() = default;
};

// ---- host side ---------------------------------------------------------------

struct IInterface {};

class IMemoryManager {
public:
    NATIVE_API_DESTRUCTOR_SLOT(DeletingDestructor) = 0;
    virtual bool ADDIN_API AllocMemory(void** block, unsigned long size) = 0;
    virtual void ADDIN_API FreeMemory(void** block) = 0;

protected:
    ~IMemoryManager() = default;
};

class IAddInDefBase {
public:
    NATIVE_API_DESTRUCTOR_SLOT(DeletingDestructor) = 0;
    virtual bool ADDIN_API AddError(unsigned short code, const WCHAR_T* source,
                                    const WCHAR_T* description, long scode) = 0;
    virtual bool ADDIN_API Read(WCHAR_T* propertyName, tVariant* value, long* errorCode,
                                WCHAR_T** errorDescription) = 0;
    virtual bool ADDIN_API Write(WCHAR_T* propertyName, tVariant* value) = 0;
    virtual bool ADDIN_API RegisterProfileAs(WCHAR_T* profileName) = 0;
    virtual bool ADDIN_API SetEventBufferDepth(long depth) = 0;
    virtual long ADDIN_API GetEventBufferDepth() = 0;
    virtual bool ADDIN_API ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) = 0;
    virtual void ADDIN_API CleanEventBuffer() = 0;
    virtual bool ADDIN_API SetStatusLine(WCHAR_T* text) = 0;
    virtual void ADDIN_API ResetStatusLine() = 0;

protected:
    ~IAddInDefBase() = default;
};

enum HostInterfaceKind { eIMsgBox = 0, eIPlatformInfo = 1 };

class IAddInDefBaseEx : public IAddInDefBase {
public:
    virtual IInterface* ADDIN_API GetInterface(int kind) = 0;

protected:
    ~IAddInDefBaseEx() = default;
};

class IMsgBoxN {
public:
    virtual bool ADDIN_API Confirm(const WCHAR_T* question, tVariant* answer) = 0;
    virtual bool ADDIN_API Alert(const WCHAR_T* text) = 0;

    // What GetInterface hands out, and the way back from it.
    IInterface* AsInterface() { return &interfaceBase_; }
    static IMsgBoxN* FromInterface(IInterface* base) {
        return base == nullptr ? nullptr
                               : reinterpret_cast<IMsgBoxN*>(reinterpret_cast<char*>(base) -
                                                             sizeof(void*));
    }

protected:
    ~IMsgBoxN() = default;

private:
    IInterface interfaceBase_;
};

struct AppInfo {
    const WCHAR_T* AppVersion;
    const WCHAR_T* UserAgentInformation;
    std::int32_t Application;  // 2: the web client
};

class IPlatformInfoN {
public:
    virtual const AppInfo* ADDIN_API GetPlatformInfo() = 0;

    IInterface* AsInterface() { return &interfaceBase_; }
    static IPlatformInfoN* FromInterface(IInterface* base) {
        return base == nullptr ? nullptr
                               : reinterpret_cast<IPlatformInfoN*>(
                                     reinterpret_cast<char*>(base) - sizeof(void*));
    }

protected:
    ~IPlatformInfoN() = default;

private:
    IInterface interfaceBase_;
};
