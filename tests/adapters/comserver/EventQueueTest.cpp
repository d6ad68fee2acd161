/*
 * Tests EventQueue, a process-wide queue that takes site notifications from any thread and
 * delivers them later on the thread named when each one was pushed. push stores the target site,
 * the owner thread id and copies of any texts. drain, called on an owner thread, delivers that
 * thread's entries in push order, and a timer procedure can run drain from the thread's message
 * loop. RecordingSite records each delivered call as text, along with its thread. The fixture
 * drains before and after each test and compares comModuleLockCount, so no queued entry may leave
 * a site alive.
 */
#include "adapters/comserver/EventQueue.h"

#include <gtest/gtest.h>

#include <thread>

#include "adapters/common/ComModuleLock.h"
#include "tests/adapters/comserver/RecordingSite.h"
#include "tests/support/MessagePump.h"

namespace {

using Texts = std::vector<std::wstring>;

ComRef<RecordingSite> makeSite() { return RecordingSite::make(); }

// Returns the current reference count: AddRef raises it by one, and Release returns the count
// after the matching decrement.
ULONG refCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Leaves nothing queued for this thread by other tests.
struct EventQueueTest : ::testing::Test {
    void SetUp() override {
        EventQueue::instance().drain();
        // Read after draining, so that sites freed by leftover entries do not count against this
        // test.
        locksBefore = comModuleLockCount();
    }
    // Whatever is still queued is delivered; then no site is left alive.
    void TearDown() override {
        EventQueue::instance().drain();
        EXPECT_EQ(comModuleLockCount(), locksBefore) << "COM objects left alive";
    }
    long locksBefore = 0;
    EventQueue& queue = EventQueue::instance();
    DWORD self = GetCurrentThreadId();
};

TEST_F(EventQueueTest, NotificationsFromAWorkerArriveInPushOrderOnTheOwnerThread) {
    auto site = makeSite();
    std::thread worker([&] {
        // Texts the pusher frees at once must still arrive intact.
        std::wstring source = L"Pellucore", description = L"broken", status = L"busy";
        // Four push forms are used: an error with code, source, description and a trailing number;
        // a status line; an external event; and a reset. The worker changes its strings after
        // pushing, so only copies made by push can arrive intact.
        queue.push(site->siteEx(), self, 1004, source.c_str(), description.c_str(), 5);
        queue.push(site->siteEx(), self, status.c_str());
        queue.push(site->siteEx(), self, L"ComponentNative", L"Timer", L"12345");
        queue.push(site->siteEx(), self);
        source.assign(9, L'x');
        description.clear();
    });
    worker.join();
    EXPECT_TRUE(site->texts().empty());  // nothing is delivered by the push
    queue.drain();
    EXPECT_EQ(site->texts(), (Texts{L"addError 1004|Pellucore|broken|5", L"setStatusLine busy",
                                    L"externalEvent ComponentNative|Timer|12345",
                                    L"resetStatusLine"}));
    // Every delivery ran on the thread that drained, not on the worker that pushed.
    for (const auto& call : site->calls()) EXPECT_EQ(call.thread, self);
    // A second drain finds nothing left, so delivered entries are removed from the queue.
    queue.drain();
    EXPECT_EQ(site->texts().size(), 4u);
}

TEST_F(EventQueueTest, NullTextsStayNullAndANullTargetIsDroppedWithoutACall) {
    auto site = makeSite();
    // A null site is discarded without a call, while null texts are passed on as null, which
    // RecordingSite shows as (null).
    queue.push(nullptr, self, L"dropped");
    queue.push(site->siteEx(), self, nullptr, nullptr, nullptr);
    queue.drain();
    EXPECT_EQ(site->texts(), (Texts{L"externalEvent (null)|(null)|(null)"}));
}

TEST_F(EventQueueTest, EntriesOfAnotherThreadsSiteWaitForThatThread) {
    auto mine = makeSite();
    auto theirs = makeSite();
    DWORD other = 0;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread owner([&] {
        other = GetCurrentThreadId();
        SetEvent(ready);
        WaitForSingleObject(go, INFINITE);
        queue.drain();
    });
    WaitForSingleObject(ready, INFINITE);
    // An entry tagged with another thread's id is skipped by this thread's drain and stays queued
    // until its owner drains.
    queue.push(theirs->siteEx(), other, L"for the other thread");
    queue.push(mine->siteEx(), self, L"for this thread");
    queue.drain();
    EXPECT_EQ(mine->texts(), (Texts{L"setStatusLine for this thread"}));
    EXPECT_TRUE(theirs->texts().empty());
    SetEvent(go);
    owner.join();
    ASSERT_EQ(theirs->calls().size(), 1u);
    EXPECT_EQ(theirs->calls()[0].thread, other);
    CloseHandle(ready);
    CloseHandle(go);
}

TEST_F(EventQueueTest, ADrainInsideADeliveryDeliversNothingAndTheRestFollowInOrder) {
    auto site = makeSite();
    queue.push(site->siteEx(), self, L"s", L"first", L"d");
    queue.push(site->siteEx(), self, L"s", L"second", L"d");
    std::size_t seenInside = 0;
    // A drain started from inside a delivery must deliver nothing, so no entry arrives twice or
    // out of order; the outer drain then goes on to the second entry.
    site->onCall = [&] {
        // A page function with a modal dialog pumps messages: the timer
        // fires again on this thread.
        queue.drain();
        seenInside = site->texts().size();
    };
    queue.drain();
    EXPECT_EQ(seenInside, 1u);
    EXPECT_EQ(site->texts(), (Texts{L"externalEvent s|first|d", L"externalEvent s|second|d"}));
}

TEST_F(EventQueueTest, APushDuringADrainIsDeliveredByTheSameDrain) {
    auto site = makeSite();
    queue.push(site->siteEx(), self, L"one");
    // An entry pushed while a drain is running is picked up by that same drain.
    site->onCall = [&] { queue.push(site->siteEx(), self, L"two"); };
    queue.drain();
    EXPECT_EQ(site->texts(), (Texts{L"setStatusLine one", L"setStatusLine two"}));
}

TEST_F(EventQueueTest, AQueuedEntryKeepsItsSiteAliveUntilDelivery) {
    auto site = makeSite();
    const ULONG before = refCount(site->siteEx());
    queue.push(site->siteEx(), self);
    // Queuing takes one reference on the site, and that reference is released once the entry is
    // delivered.
    EXPECT_EQ(refCount(site->siteEx()), before + 1);
    queue.drain();
    EXPECT_EQ(refCount(site->siteEx()), before);
}

TEST_F(EventQueueTest, TheTimerProcedureDrainsWhileTheThreadPumpsMessages) {
    auto site = makeSite();
    // eventQueueTimerProc drains on each timer tick, so a thread that only pumps messages still
    // receives what workers push.
    UINT_PTR timer = SetTimer(nullptr, 0, EventQueueTimerInterval, eventQueueTimerProc);
    ASSERT_NE(timer, 0u);
    std::thread worker([&] { queue.push(site->siteEx(), self, L"from", L"worker", L"data"); });
    worker.join();
    // Dispatching the thread's messages lets the timer fire until the event has been recorded.
    testsupport::PumpUntil([&] { return !site->texts().empty(); });
    KillTimer(nullptr, timer);
    EXPECT_EQ(site->texts(), (Texts{L"externalEvent from|worker|data"}));
}

}  // namespace
