#include "adapters/comserver/EventQueue.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/adapters/comserver/RecordingSiteEx.h"

namespace {

using Texts = std::vector<std::wstring>;

ComRef<RecordingSiteEx> makeSite() {
    ComRef<ISiteEx> site;
    EXPECT_EQ(RecordingSiteEx::create(site), S_OK);
    return ComRef<RecordingSiteEx>::adopt(static_cast<RecordingSiteEx*>(site.detach()));
}

ULONG refCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Leaves nothing queued for this thread by other tests.
struct EventQueueTest : ::testing::Test {
    void SetUp() override { EventQueue::instance().drain(); }
    EventQueue& queue = EventQueue::instance();
    DWORD self = GetCurrentThreadId();
};

TEST_F(EventQueueTest, NotificationsFromAWorkerArriveInPushOrderOnTheOwnerThread) {
    auto site = makeSite();
    std::thread worker([&] {
        // Texts the pusher frees at once must still arrive intact.
        std::wstring source = L"Pellucore", description = L"broken", status = L"busy";
        queue.push(site.get(), self, 1004, source.c_str(), description.c_str(), 5);
        queue.push(site.get(), self, status.c_str());
        queue.push(site.get(), self, L"ComponentNative", L"Timer", L"12345");
        queue.push(site.get(), self);
        source.assign(9, L'x');
        description.clear();
    });
    worker.join();
    EXPECT_TRUE(site->texts().empty());  // nothing is delivered by the push
    queue.drain();
    EXPECT_EQ(site->texts(), (Texts{L"addError 1004|Pellucore|broken|5", L"setStatusLine busy",
                                    L"externalEvent ComponentNative|Timer|12345",
                                    L"resetStatusLine"}));
    for (const auto& call : site->calls()) EXPECT_EQ(call.thread, self);
    queue.drain();
    EXPECT_EQ(site->texts().size(), 4u);
}

TEST_F(EventQueueTest, NullTextsStayNullAndANullTargetIsDroppedWithoutACall) {
    auto site = makeSite();
    queue.push(nullptr, self, L"dropped");
    queue.push(site.get(), self, nullptr, nullptr, nullptr);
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
    queue.push(theirs.get(), other, L"for the other thread");
    queue.push(mine.get(), self, L"for this thread");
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
    queue.push(site.get(), self, L"s", L"first", L"d");
    queue.push(site.get(), self, L"s", L"second", L"d");
    std::size_t seenInside = 0;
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
    queue.push(site.get(), self, L"one");
    site->onCall = [&] { queue.push(site.get(), self, L"two"); };
    queue.drain();
    EXPECT_EQ(site->texts(), (Texts{L"setStatusLine one", L"setStatusLine two"}));
}

TEST_F(EventQueueTest, AQueuedEntryKeepsItsSiteAliveUntilDelivery) {
    auto site = makeSite();
    const ULONG before = refCount(site.get());
    queue.push(site.get(), self);
    EXPECT_EQ(refCount(site.get()), before + 1);
    queue.drain();
    EXPECT_EQ(refCount(site.get()), before);
}

TEST_F(EventQueueTest, TheTimerProcedureDrainsWhileTheThreadPumpsMessages) {
    auto site = makeSite();
    UINT_PTR timer = SetTimer(nullptr, 0, EventQueueTimerInterval, eventQueueTimerProc);
    ASSERT_NE(timer, 0u);
    std::thread worker([&] { queue.push(site.get(), self, L"from", L"worker", L"data"); });
    worker.join();
    const DWORD start = GetTickCount();
    while (site->texts().empty() && GetTickCount() - start < 5000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    KillTimer(nullptr, timer);
    EXPECT_EQ(site->texts(), (Texts{L"externalEvent from|worker|data"}));
}

}  // namespace
