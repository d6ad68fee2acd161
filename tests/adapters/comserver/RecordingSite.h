/*
 * Stands in for a site in tests: each IInnerListener and ISiteEx method records one text line with
 * the calling thread and then returns the shared answer field. Methods that hand data back fill it
 * from fields the test sets beforehand (readAnswer, the read error fields, queryAnswer, userAgent
 * and version), and the two event-buffer depth methods share the depth field. A mutex guards only
 * the recorded list, so adapter threads may record while the test reads. onCall runs once, inside
 * the next recorded call, which lets a test act on the component in the middle of one of its
 * calls.
 */
#pragma once

// A stand-in for a site as adapters and the event queue see it: its
// IInnerListener (the adapters' callbacks) and its ISiteEx (the page
// listener calls). Every call is recorded as one line with its thread;
// answers, the page's texts and values are set by the test.

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ComServerInterfaces.h"
#include "adapters/common/ComObject.h"
#include "adapters/common/ComOwners.h"

class RecordingSite : public ComObject<RecordingSite, IInnerListener, ISiteEx> {
public:
    struct Call {
        std::wstring text;
        DWORD thread;
    };

    // The IInnerListener reference from create is detached and adopted as a RecordingSite
    // reference, giving the caller the concrete type with its fields and both interfaces.
    static ComRef<RecordingSite> make() {
        ComRef<IInnerListener> made;
        create(made);
        return ComRef<RecordingSite>::adopt(static_cast<RecordingSite*>(made.detach()));
    }

    void* findInterface(REFIID iid) {
        return comFindInterface(iid, {comEntry<IInnerListener>(this), comEntry<ISiteEx>(this)});
    }

    // Both return this as the interface pointer, with no QueryInterface and no added reference;
    // the caller's RecordingSite reference keeps the object alive.
    ISiteEx* siteEx() { return this; }
    IInnerListener* listener() { return this; }

    // Read under the lock, so the texts come out whole even while other threads record.
    std::vector<std::wstring> texts() const {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::wstring> out;
        for (const Call& call : calls_) out.push_back(call.text);
        return out;
    }
    // A copy taken under the lock, so the caller may walk it while other threads keep recording.
    std::vector<Call> calls() const {
        std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }
    // Clears only what was recorded, e.g. calls made while setting up, so a later comparison
    // starts empty; answers, depth and onCall stay as they are.
    void forget() {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.clear();
    }

    // Runs inside the next recorded call (for re-entrancy tests).
    std::function<void()> onCall;
    // Returned by every method after recording, including those that have already filled their
    // outputs.
    HRESULT answer = S_OK;
    // Starts at 1; SetEventBufferDepth stores what it is given and GetEventBufferDepth hands it
    // back, e.g. set 5 then get 5.
    LONG depth = 1;
    // What the page answers.
    Variant readAnswer;
    // Handed out by Read alone; readValue on ISiteEx passes back the value only.
    LONG readErrorCode = 0;
    std::wstring readErrorDescription;
    Variant queryAnswer;
    Variant userAgent;
    Variant version;

    // ---- IInnerListener
    HRESULT STDMETHODCALLTYPE SetEventBufferDepth(LONG value) override {
        depth = value;
        return record(L"SetEventBufferDepth " + std::to_wstring(value));
    }
    HRESULT STDMETHODCALLTYPE GetEventBufferDepth(LONG* value) override {
        *value = depth;
        return record(L"GetEventBufferDepth");
    }
    HRESULT STDMETHODCALLTYPE CleanEventBuffer() override { return record(L"CleanEventBuffer"); }
    HRESULT STDMETHODCALLTYPE ExternalEvent(BSTR source, BSTR message, BSTR data) override {
        return record(L"ExternalEvent " + text(source) + L"|" + text(message) + L"|" + text(data));
    }
    HRESULT STDMETHODCALLTYPE AddError(unsigned short code, BSTR source, BSTR description,
                                       LONG scode) override {
        return record(L"AddError " + std::to_wstring(code) + L"|" + text(source) + L"|" +
                      text(description) + L"|" + std::to_wstring(scode));
    }
    HRESULT STDMETHODCALLTYPE Read(BSTR name, VARIANT* value, LONG* errorCode,
                                   BSTR* errorDescription) override {
        // Read copies readAnswer even when it is empty, whereas readValue below skips an empty
        // answer and leaves the caller's VARIANT as it was.
        if (value != nullptr) VariantCopy(value, readAnswer.get());
        if (errorCode != nullptr) *errorCode = readErrorCode;
        // With no description set, the caller's BSTR is left untouched and nothing is allocated.
        if (errorDescription != nullptr && !readErrorDescription.empty()) {
            *errorDescription = SysAllocString(readErrorDescription.c_str());
        }
        return record(L"Read " + text(name));
    }
    HRESULT STDMETHODCALLTYPE Write(BSTR name, VARIANT* value) override {
        return record(L"Write " + text(name) + L"=" + show(value));
    }
    HRESULT STDMETHODCALLTYPE RegisterProfileAs(BSTR name) override {
        return record(L"RegisterProfileAs " + text(name));
    }
    HRESULT STDMETHODCALLTYPE SetStatusLine(BSTR value) override {
        return record(L"SetStatusLine " + text(value));
    }
    HRESULT STDMETHODCALLTYPE ResetStatusLine() override { return record(L"ResetStatusLine"); }

    // ---- ISiteEx
    HRESULT STDMETHODCALLTYPE setListener(IDispatch*) override { return record(L"setListener"); }
    HRESULT STDMETHODCALLTYPE setLocale(LPCOLESTR locale) override {
        return record(L"setLocale " + text(locale));
    }
    HRESULT STDMETHODCALLTYPE addError(unsigned short code, LPCOLESTR source,
                                       LPCOLESTR description, LONG scode) override {
        return record(L"addError " + std::to_wstring(code) + L"|" + text(source) + L"|" +
                      text(description) + L"|" + std::to_wstring(scode));
    }
    HRESULT STDMETHODCALLTYPE readValue(LPCOLESTR name, VARIANT* value) override {
        // Only an answer the test has set is copied; otherwise the page appears to give nothing
        // back.
        if (value != nullptr && readAnswer.type() != VT_EMPTY) VariantCopy(value, readAnswer.get());
        return record(L"readValue " + text(name));
    }
    HRESULT STDMETHODCALLTYPE writeValue(LPCOLESTR name, VARIANT* value) override {
        return record(L"writeValue " + text(name) + L"=" + show(value));
    }
    HRESULT STDMETHODCALLTYPE registerProfileAs(LPCOLESTR name) override {
        return record(L"registerProfileAs " + text(name));
    }
    HRESULT STDMETHODCALLTYPE setStatusLine(LPCOLESTR value) override {
        return record(L"setStatusLine " + text(value));
    }
    HRESULT STDMETHODCALLTYPE resetStatusLine() override { return record(L"resetStatusLine"); }
    HRESULT STDMETHODCALLTYPE externalEvent(LPCOLESTR source, LPCOLESTR message,
                                            LPCOLESTR data) override {
        return record(L"externalEvent " + text(source) + L"|" + text(message) + L"|" + text(data));
    }
    HRESULT STDMETHODCALLTYPE getObject(LPCOLESTR name) override {
        return record(L"getObject " + text(name));
    }
    HRESULT STDMETHODCALLTYPE registerClassName(LPCOLESTR name) override {
        return record(L"registerClassName " + text(name));
    }
    HRESULT STDMETHODCALLTYPE messageBox(LPCOLESTR value) override {
        return record(L"messageBox " + text(value));
    }
    HRESULT STDMETHODCALLTYPE queryBox(LPCOLESTR value, VARIANT* answerOut) override {
        // As with readValue, an empty queryAnswer leaves the caller's VARIANT as it was.
        if (answerOut != nullptr && queryAnswer.type() != VT_EMPTY) {
            VariantCopy(answerOut, queryAnswer.get());
        }
        return record(L"queryBox " + text(value));
    }
    HRESULT STDMETHODCALLTYPE getUserAgent(VARIANT* out) override {
        VariantCopy(out, userAgent.get());
        return record(L"getUserAgent");
    }
    HRESULT STDMETHODCALLTYPE createObject(LPCOLESTR name, VARIANT*) override {
        return record(L"createObject " + text(name));
    }
    // version may be of any type the test sets; it is converted to text, e.g. the number 2000
    // gives the string 2000, and a value that does not convert leaves *out null.
    HRESULT STDMETHODCALLTYPE getVersion(BSTR* out) override {
        *out = nullptr;
        Variant converted;
        if (SUCCEEDED(VariantChangeType(converted.get(), version.get(), 0, VT_BSTR))) {
            *out = Bstr::copyOf(V_BSTR(converted.get())).detach();
        }
        return record(L"getVersion");
    }

    // Renders a written value as text: (none) for a null pointer, (empty) for VT_EMPTY, the BSTR
    // form when VariantChangeType can make one, and otherwise the VARTYPE number as (vt N).
    static std::wstring show(const VARIANT* value) {
        if (value == nullptr) return L"(none)";
        Variant converted;
        if (V_VT(value) == VT_EMPTY) return L"(empty)";
        if (FAILED(VariantChangeType(converted.get(), const_cast<VARIANT*>(value), 0, VT_BSTR))) {
            return L"(vt " + std::to_wstring(V_VT(value)) + L")";
        }
        return text(V_BSTR(converted.get()));
    }

private:
    // Null strings show as (null), so a missing argument stays visible in the recorded line.
    static std::wstring text(const wchar_t* value) { return value == nullptr ? L"(null)" : value; }
    // The line is stored before onCall runs, so any call made from inside the hook is recorded
    // after the call that triggered it.
    HRESULT record(std::wstring line) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            calls_.push_back({std::move(line), GetCurrentThreadId()});
        }
        if (onCall) {
            // onCall is moved out and cleared before it runs, so it fires once; a new onCall that
            // the hook sets is kept for the next call.
            auto hook = std::move(onCall);
            onCall = nullptr;
            hook();
        }
        return answer;
    }

    // Mutable so the const readers can take it.
    mutable std::mutex lock_;
    std::vector<Call> calls_;
};
