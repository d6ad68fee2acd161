#pragma once

// Counts the blocks of the COM task allocator that are live, through an
// IMallocSpy. OLE Automation takes BSTRs from that allocator; with its
// cache of freed strings switched off (SetOaNoCache) every BSTR shows here,
// so a scenario that leaks one leaves the count above where it started.

#include <windows.h>
#include <objbase.h>

#include <set>

#include "adapters/common/ComObject.h"

extern "C" void WINAPI SetOaNoCache(void);

class TaskMemoryCounter : public ComObject<TaskMemoryCounter, IMallocSpy> {
public:
    void* findInterface(REFIID iid) { return comFindInterface(iid, {comEntry<IMallocSpy>(this)}); }

    long live() const { return static_cast<long>(blocks_.size()); }

    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
    void* STDMETHODCALLTYPE PostAlloc(void* block) override {
        if (block != nullptr) blocks_.insert(block);
        return block;
    }
    void* STDMETHODCALLTYPE PreFree(void* block, BOOL spyed) override {
        if (spyed) blocks_.erase(block);
        return block;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** out, BOOL spyed) override {
        if (spyed) blocks_.erase(block);
        *out = block;
        return size;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override {
        if (block != nullptr) blocks_.insert(block);
        return block;
    }
    void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}

private:
    std::set<void*> blocks_;
};

// Registers a counter for its own lifetime.
class CountedTaskMemory {
public:
    CountedTaskMemory() {
        SetOaNoCache();
        TaskMemoryCounter::create(spy_);
        registered_ = SUCCEEDED(CoRegisterMallocSpy(spy_.get()));
    }
    ~CountedTaskMemory() {
        if (registered_) CoRevokeMallocSpy();
    }
    bool registered() const { return registered_; }
    long live() const { return static_cast<TaskMemoryCounter*>(spy_.get())->live(); }

private:
    ComRef<IMallocSpy> spy_;
    bool registered_ = false;
};
