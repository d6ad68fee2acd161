/*
 * Gives tests a scriptable listener object: GetIDsOfNames maps a function's name to its place in
 * functions plus one, and Invoke turns that id back into the name, renders the arguments in call
 * order, records the call with its thread and nesting depth, runs that name's hook and then copies
 * that name's answer into the result. Tests fill functions, answers and hooks before handing the
 * object out, and read calls, texts, depth and deepest back afterwards. These members are plain
 * state with no lock.
 */
#pragma once

// A page listener as page script offers it: an IDispatch whose functions
// are known by name. Every call is recorded as "name(arg, arg)" with the
// thread it came on and how deeply calls were nested; answers and hooks
// are set per function by the test.

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adapters/common/ComObject.h"
#include "tests/adapters/common/VariantTestValues.h"

class RecordingListener : public ComObject<RecordingListener, IDispatch> {
public:
    struct Call {
        std::wstring text;
        DWORD thread;
        int depth;
    };

    // The IDispatch reference from create is detached and adopted as a RecordingListener
    // reference, so the caller holds the concrete type and can reach answers, hooks and calls
    // directly.
    static ComRef<RecordingListener> make() {
        ComRef<IDispatch> made;
        create(made);
        return ComRef<RecordingListener>::adopt(static_cast<RecordingListener*>(made.detach()));
    }

    void* findInterface(REFIID iid) {
        return comFindInterface(iid, {comEntry<IDispatch>(this)});
    }

    // Only the recorded texts, in call order, without thread or depth.
    std::vector<std::wstring> texts() const {
        std::vector<std::wstring> out;
        for (const Call& call : calls) out.push_back(call.text);
        return out;
    }

    // Functions the page offers; a name outside it is unknown.
    std::vector<std::wstring> functions = {
        L"addError",     L"readValue",         L"writeValue",  L"registerProfileAs",
        L"setStatusLine", L"resetStatusLine",  L"externalEvent", L"registerClassName",
        L"messageBox",   L"queryBox",          L"getUserAgent", L"getVersion",
        L"getObject",    L"createObject"};
    // Keyed by function name; Invoke copies an entry only when the caller asked for a result, and
    // a name with no entry leaves the result as the caller passed it.
    std::map<std::wstring, Variant> answers;
    // A hook runs inside the call, after it is recorded and while depth still counts it, so a call
    // the hook makes back into this listener is recorded one level deeper.
    std::map<std::wstring, std::function<void()>> hooks;
    std::vector<Call> calls;
    // The number of calls under way at once on this listener; deepest keeps the highest seen, e.g.
    // 2 when a setStatusLine hook leads to another listener call.
    int depth = 0;
    int deepest = 0;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        // Every id starts as unknown and only the first name, the function itself, can be
        // resolved, so ids for named arguments stay DISPID_UNKNOWN.
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        for (std::size_t f = 0; f < functions.size(); ++f) {
            if (count > 0 && functions[f] == names[0]) {
                // Ids are positions plus one, so 0 is never handed out: setStatusLine, the fifth
                // function, gets 5.
                ids[0] = static_cast<DISPID>(f + 1);
                return S_OK;
            }
        }
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        // Only ids from 1 to functions.size(), the ones GetIDsOfNames gives, reach a function.
        if (id < 1 || static_cast<std::size_t>(id) > functions.size()) return DISP_E_MEMBERNOTFOUND;
        // Property gets and puts are refused and left unrecorded; only method calls count.
        if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
        const std::wstring& name = functions[static_cast<std::size_t>(id - 1)];
        std::wstring text = name + L"(";
        for (UINT i = 0; i < params->cArgs; ++i) {
            // rgvarg holds the arguments last first, so index cArgs - 1 - i walks them in call
            // order: for f(a, b), rgvarg[1] is a.
            const VARIANT& arg = params->rgvarg[params->cArgs - 1 - i];
            if (i > 0) text += L", ";
            text += shown(&arg);
            // The tag tells 16-bit unsigned and 32-bit integer arguments apart where the shown
            // text alone would not, e.g. a 3 passed as ui2 reads 3:ui2.
            if (V_VT(&arg) == VT_UI2) text += L":ui2";
            if (V_VT(&arg) == VT_I4) text += L":i4";
        }
        text += L")";
        ++depth;
        deepest = depth > deepest ? depth : deepest;
        calls.push_back({text, GetCurrentThreadId(), depth});
        auto hook = hooks.find(name);
        if (hook != hooks.end()) hook->second();
        --depth;
        auto answer = answers.find(name);
        // The copy happens after the hook has run, so a hook may still change answers for the call
        // that triggered it.
        if (answer != answers.end() && result != nullptr) VariantCopy(result, answer->second.get());
        return S_OK;
    }
};
