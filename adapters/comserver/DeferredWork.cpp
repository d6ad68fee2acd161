/*
 * Runs work later on the thread that queued it. Each deferral starts a zero-interval thread timer
 * and records the work, keyed by thread id and timer id, in one process-wide list under one mutex.
 * When the timer fires, the callback kills it, takes the matching entry out under the lock, and
 * runs the work after the lock is released.
 */
#include "adapters/comserver/DeferredWork.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

struct Deferred {
    DWORD thread;
    UINT_PTR timer;
    std::function<void()> work;
};

std::mutex& lock() {
    static std::mutex theLock;
    return theLock;
}

std::vector<Deferred>& pending() {
    static std::vector<Deferred> entries;
    return entries;
}

void CALLBACK runDeferred(HWND, UINT, UINT_PTR timer, DWORD) {
    // Killing the timer first makes it fire only once. The work then runs outside the lock, so it
    // can defer more work.
    KillTimer(nullptr, timer);
    const DWORD thread = GetCurrentThreadId();
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> guard(lock());
        auto& entries = pending();
        auto found = std::find_if(entries.begin(), entries.end(), [&](const Deferred& entry) {
            return entry.thread == thread && entry.timer == timer;
        });
        if (found == entries.end()) return;
        work = std::move(found->work);
        entries.erase(found);
    }
    work();
}

}  // namespace

bool deferToNextMessage(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(lock());
    try {
        // Room is reserved first, so the push after SetTimer cannot throw and leave a started
        // timer with no entry.
        pending().reserve(pending().size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The timer cannot fire before this returns: it is dispatched on this
    // thread only.
    const UINT_PTR timer = SetTimer(nullptr, 0, 0, runDeferred);
    if (timer == 0) return false;
    pending().push_back({GetCurrentThreadId(), timer, std::move(work)});
    return true;
}
