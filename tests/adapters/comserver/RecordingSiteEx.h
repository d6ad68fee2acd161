/*
 * Records each ISiteEx call as a text line with the calling thread and returns the shared answer.
 * Unlike RecordingSite it offers no IInnerListener and fills no output, apart from nulling the
 * getVersion result, so the page appears to answer nothing. Tests read the lines back under the
 * same lock that recording takes, and onCall runs once inside the next recorded call.
 */
#pragma once

// An ISiteEx that records each call as one line, with the thread it came
// on, so tests can compare what reached "the page" and where.

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ComServerInterfaces.h"
#include "adapters/common/ComObject.h"

class RecordingSiteEx : public ComObject<RecordingSiteEx, ISiteEx> {
public:
    struct Call {
        std::wstring text;
        DWORD thread;
    };

    // Offers ISiteEx alone; anything asking this object for IInnerListener gets nothing from the
    // list.
    void* findInterface(REFIID iid) { return comFindInterface(iid, {comEntry<ISiteEx>(this)}); }

    // Only the texts, in call order, read under the lock.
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
    // Runs inside the next recorded call (for re-entrancy tests).
    std::function<void()> onCall;
    // Returned by every method after recording.
    HRESULT answer = S_OK;

    HRESULT STDMETHODCALLTYPE setListener(IDispatch*) override { return record(L"setListener"); }
    HRESULT STDMETHODCALLTYPE setLocale(LPCOLESTR locale) override {
        return record(L"setLocale " + text(locale));
    }
    HRESULT STDMETHODCALLTYPE addError(unsigned short code, LPCOLESTR source,
                                       LPCOLESTR description, LONG scode) override {
        return record(L"addError " + std::to_wstring(code) + L"|" + text(source) + L"|" +
                      text(description) + L"|" + std::to_wstring(scode));
    }
    HRESULT STDMETHODCALLTYPE readValue(LPCOLESTR name, VARIANT*) override {
        return record(L"readValue " + text(name));
    }
    // Only the name is recorded; the written value never appears in the line.
    HRESULT STDMETHODCALLTYPE writeValue(LPCOLESTR name, VARIANT*) override {
        return record(L"writeValue " + text(name));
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
    HRESULT STDMETHODCALLTYPE queryBox(LPCOLESTR value, VARIANT*) override {
        return record(L"queryBox " + text(value));
    }
    // The caller's VARIANT is left as it was.
    HRESULT STDMETHODCALLTYPE getUserAgent(VARIANT*) override { return record(L"getUserAgent"); }
    HRESULT STDMETHODCALLTYPE createObject(LPCOLESTR name, VARIANT*) override {
        return record(L"createObject " + text(name));
    }
    HRESULT STDMETHODCALLTYPE getVersion(BSTR* version) override {
        // A null out-pointer is tolerated here; otherwise the result is set to null, so the caller
        // gets no version text.
        if (version != nullptr) *version = nullptr;
        return record(L"getVersion");
    }

private:
    // Null strings show as (null), so a missing argument stays visible in the line.
    static std::wstring text(LPCOLESTR value) { return value == nullptr ? L"(null)" : value; }
    // Stores the line under the lock, then runs and clears onCall outside it, so a hook that
    // records again does not block on the lock and does not run itself a second time.
    HRESULT record(std::wstring line) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            calls_.push_back({std::move(line), GetCurrentThreadId()});
        }
        if (onCall) {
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
