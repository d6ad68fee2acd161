/*
 * Holds one process-wide queue of page notifications. Any thread may push entries, each copying
 * its texts and holding a reference to its target site, tagged with the thread that owns that
 * site. drain runs on an owner thread, usually from the timer procedure. It takes that thread's
 * entries out one at a time under the lock and calls the matching ISiteEx method with the lock
 * released. drainingThreads_ marks threads already draining, so nested drains return at once.
 * takeNext clears that mark in the same locked step that finds nothing left.
 */
#include "adapters/comserver/EventQueue.h"

#include <algorithm>
#include <atomic>

namespace {
// Lets existing(), and through it the timer procedure, reach the queue without creating it.
std::atomic<EventQueue*> theQueue{nullptr};
}

EventQueue& EventQueue::instance() {
    // A function-local static is made once even when threads race for it.
    static EventQueue* const queue = [] {
        // Never deleted, so entries still queued when the process ends are never released here.
        auto* made = new EventQueue();
        theQueue.store(made);
        return made;
    }();
    return *queue;
}

EventQueue* EventQueue::existing() { return theQueue.load(); }

void EventQueue::append(EventQueueEntry entry) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(entry));
}

void EventQueue::push(ISiteEx* target, DWORD ownerThread, const wchar_t* source,
                      const wchar_t* message, const wchar_t* data) {
    EventQueueEntry entry;
    entry.target = ComRef<ISiteEx>::share(target);
    entry.ownerThread = ownerThread;
    entry.kind = EventKind::ExternalEvent;
    // Fields are stored as text1 message, text2 source, text3 data. drain passes them back in the
    // listener's source, message, data order.
    entry.text1 = Bstr(message);
    entry.text2 = Bstr(source);
    entry.text3 = Bstr(data);
    append(std::move(entry));
}

void EventQueue::push(ISiteEx* target, DWORD ownerThread, const wchar_t* text) {
    EventQueueEntry entry;
    entry.target = ComRef<ISiteEx>::share(target);
    entry.ownerThread = ownerThread;
    entry.kind = EventKind::SetStatusLine;
    entry.text1 = Bstr(text);
    append(std::move(entry));
}

void EventQueue::push(ISiteEx* target, DWORD ownerThread) {
    EventQueueEntry entry;
    entry.target = ComRef<ISiteEx>::share(target);
    entry.ownerThread = ownerThread;
    entry.kind = EventKind::ResetStatusLine;
    append(std::move(entry));
}

void EventQueue::push(ISiteEx* target, DWORD ownerThread, std::uint16_t wcode,
                      const wchar_t* source, const wchar_t* description, std::int32_t scode) {
    EventQueueEntry entry;
    entry.target = ComRef<ISiteEx>::share(target);
    entry.ownerThread = ownerThread;
    entry.kind = EventKind::AddError;
    entry.text1 = Bstr(description);
    entry.text2 = Bstr(source);
    entry.wcode = wcode;
    entry.scode = scode;
    append(std::move(entry));
}

std::size_t EventQueue::size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}

// Takes the oldest entry this thread may deliver out of the queue; when
// there is none, ends the thread's drain.
bool EventQueue::takeNext(DWORD thread, EventQueueEntry& out) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [thread](const EventQueueEntry& e) { return e.ownerThread == thread; });
    if (found == entries_.end()) {
        // The mark is cleared under the same lock that saw the queue empty. A push that arrives
        // after that is therefore picked up by a later timer drain, not lost between the check and
        // the clear.
        drainingThreads_.erase(
            std::remove(drainingThreads_.begin(), drainingThreads_.end(), thread),
            drainingThreads_.end());
        return false;
    }
    out = std::move(*found);
    entries_.erase(found);
    return true;
}

void EventQueue::drain() {
    const DWORD thread = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (std::find(drainingThreads_.begin(), drainingThreads_.end(), thread) !=
            drainingThreads_.end()) {
            return;
        }
        bool any = std::any_of(entries_.begin(), entries_.end(),
                               [thread](const EventQueueEntry& e) { return e.ownerThread == thread; });
        // With nothing for this thread, no mark is set and the lock is released at once.
        if (!any) return;
        drainingThreads_.push_back(thread);
    }
    // The lock is never held across a page call: a page function may pump
    // messages or cause further pushes.
    EventQueueEntry entry;
    while (takeNext(thread, entry)) {
        // An entry pushed with a null target is dropped without any call.
        if (ISiteEx* site = entry.target.get()) {
            switch (entry.kind) {
            case EventKind::ExternalEvent:
                site->externalEvent(entry.text2.get(), entry.text1.get(), entry.text3.get());
                break;
            case EventKind::SetStatusLine:
                site->setStatusLine(entry.text1.get());
                break;
            case EventKind::ResetStatusLine:
                site->resetStatusLine();
                break;
            case EventKind::AddError:
                site->addError(entry.wcode, entry.text2.get(), entry.text1.get(), entry.scode);
                break;
            }
        }
        // Resetting the entry releases its site reference and texts right after delivery, rather
        // than keeping them until the next entry is taken.
        entry = EventQueueEntry();
    }
}

void CALLBACK eventQueueTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    // Before anything has called instance(), a timer tick does nothing and does not create the
    // queue.
    if (EventQueue* queue = EventQueue::existing()) queue->drain();
}
