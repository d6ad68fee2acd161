#pragma once

// The process-wide queue of page notifications that a component raises on
// a thread other than its site's. A site's own thread delivers them from
// its 10 ms timer: an entry is handed to its site's ISiteEx only on the
// thread that owns the site, because the page listener behind it is a
// script object of that thread.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "adapters/common/ComOwners.h"
#include "adapters/common/ComRef.h"
#include "ComServerInterfaces.h"

enum class EventKind : std::int32_t {
    ExternalEvent = 0,
    SetStatusLine = 1,
    ResetStatusLine = 2,
    AddError = 3,
};

struct EventQueueEntry {
    ComRef<ISiteEx> target;  // keeps the site alive until delivery
    DWORD ownerThread = 0;   // the only thread that may deliver the entry
    EventKind kind = EventKind::ExternalEvent;
    Bstr text1;  // message, description or status-line text
    Bstr text2;  // source
    Bstr text3;  // data
    std::uint16_t wcode = 0;
    std::int32_t scode = 0;
};

constexpr UINT EventQueueTimerInterval = 10;  // ms

class EventQueue {
public:
    // The one queue of the process, made on first use, never destroyed.
    static EventQueue& instance();
    // The queue when it exists already, else null.
    static EventQueue* existing();

    // Each push copies the texts and takes its own reference to the target
    // (which may be null); the caller keeps what it passed.
    void push(ISiteEx* target, DWORD ownerThread, const wchar_t* source, const wchar_t* message,
              const wchar_t* data);
    void push(ISiteEx* target, DWORD ownerThread, const wchar_t* text);
    void push(ISiteEx* target, DWORD ownerThread);
    void push(ISiteEx* target, DWORD ownerThread, std::uint16_t wcode, const wchar_t* source,
              const wchar_t* description, std::int32_t scode);

    // Delivers, in push order, the entries whose site this thread owns.
    // A drain that is already running on this thread (a page function
    // pumping messages in a dialog) makes a nested call return at once.
    void drain();

    std::size_t size() const;

private:
    EventQueue() = default;
    void append(EventQueueEntry entry);
    bool takeNext(DWORD thread, EventQueueEntry& out);

    mutable std::mutex lock_;
    std::deque<EventQueueEntry> entries_;
    std::vector<DWORD> drainingThreads_;
};

// The procedure of the service objects' thread timers.
void CALLBACK eventQueueTimerProc(HWND window, UINT message, UINT_PTR timer, DWORD time);
