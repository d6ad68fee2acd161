/*
 * Declares the interface through which a site reaches one component: loading from a library path,
 * setting the locale, looking up properties and methods by number or name, and exchanging values
 * as JSON.
 */
#pragma once

// What a site drives: one component object behind an adapter. Values are
// the page's JSON; failures are thrown as lib_exception or invalid_args.

#include <cstdint>
#include <string>

#include <json/json.h>

#include "adapters/common/WideText.h"

class AddInSite;

class IAdapterContext {
public:
    virtual void SetSite(AddInSite* site) = 0;
    virtual void Load(const WideString& name, const WideString& libraryPath) = 0;
    virtual bool IsLoaded() = 0;
    virtual void SetLocale(const WideString& locale) = 0;
    virtual long GetInfo() = 0;
    virtual void GetName(WideString& name) = 0;
    virtual void Unload() = 0;
    virtual void Release() = 0;
    virtual long GetNProps() = 0;
    virtual void GetPropName(long num, long alias, WideString& name) = 0;
    virtual bool IsPropReadable(long num) = 0;
    virtual bool IsPropWritable(long num) = 0;
    virtual long FindProp(const WCHAR_T* name) = 0;
    virtual long GetNMethods() = 0;
    virtual void GetMethodName(long num, long alias, WideString& name) = 0;
    virtual long GetNParams(long method) = 0;
    // The two reserved slots have default bodies returning true and false, so an implementation
    // need not override them.
    virtual bool Reserved1(std::int32_t, std::int32_t) { return true; }
    virtual bool Reserved2(std::int32_t, std::int32_t) { return false; }
    virtual bool GetParamDefValue(long method, long param, Json::Value& value) = 0;
    virtual bool HasRetVal(long method) = 0;
    virtual long FindMethod(const WCHAR_T* name) = 0;
    virtual void GetPropVal(const WideString& name, Json::Value& value) = 0;
    virtual void SetPropVal(const WideString& name, const Json::Value& value) = 0;
    // params is non-const, so an implementation can write values back into it alongside retVal.
    virtual void CallMethod(const WideString& name, Json::Value& params, Json::Value& retVal) = 0;

protected:
    // A protected non-virtual destructor keeps callers from deleting an object through this
    // interface.
    ~IAdapterContext() = default;
};
