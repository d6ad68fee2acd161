#pragma once

// The member-access algorithms a host runs against a Native API component
// object: property reads and writes, and method calls whose arguments travel
// as a vector of tVariant values, one per declared parameter, with the
// component's defaults for those the caller did not pass. Both hosts share
// them; each converts its own values in and out and turns the status into
// its own kind of error.

#include <cstddef>
#include <vector>

#include "component/NativeApiInterfaces.h"

enum class MemberStatus {
    Ok,
    MethodNotFound,
    PropertyNotFound,
    PropertyError,  // not readable / writable, or the component refused
    CallFailed,     // the call answered false
};

// Releases what a value holds (the host's conversion rule).
using ClearValue = void (*)(tVariant&);

// The values of one call; every element and the result are released through
// `clear` when the frame goes.
class NativeCallFrame {
public:
    explicit NativeCallFrame(ClearValue clear) : clear_(clear) {}
    ~NativeCallFrame();
    NativeCallFrame(const NativeCallFrame&) = delete;
    NativeCallFrame& operator=(const NativeCallFrame&) = delete;

    long method = -1;
    bool hasRetVal = false;
    std::vector<tVariant> args;  // one per declared parameter, zeroed
    tVariant result{};

    // A block the component released itself during the call (through the
    // host's FreeMemory) is no longer the frame's to release.
    void forget(const void* block);

private:
    friend MemberStatus invokeNativeCall(ILanguageExtenderBase&, NativeCallFrame&, std::size_t);
    // The texts and blobs the arguments hold just before the call. One the
    // component replaced by its own (a by-reference result) is released
    // after the call, as nothing else refers to it then.
    void recordInputs();
    void releaseReplacedInputs();

    ClearValue clear_;
    std::vector<void*> inputs_;
};

// Finds the method, asks whether it returns a value and how many parameters
// it declares, and sizes the arguments. MethodNotFound when the component
// does not know the name.
MemberStatus prepareNativeCall(ILanguageExtenderBase& component, const WCHAR_T* name, NativeCallFrame& frame);

// Fills parameters from `passed` on with the component's defaults and calls
// the method (as a function when it returns a value). CallFailed when the
// component answered false; the frame then still holds what it left.
MemberStatus invokeNativeCall(ILanguageExtenderBase& component, NativeCallFrame& frame, std::size_t passed);

// FindProp, IsPropReadable, GetPropVal into `value` (zeroed by the caller).
MemberStatus readNativeProperty(ILanguageExtenderBase& component, const WCHAR_T* name, tVariant& value);
// FindProp, IsPropWritable, SetPropVal with `value`.
MemberStatus writeNativeProperty(ILanguageExtenderBase& component, const WCHAR_T* name, tVariant& value);
