/*
 * A Native API host for component tests. TestHost answers the connection, memory-manager,
 * message-box and platform-information calls, stores what the component reports in public vectors,
 * and tracks each block it hands out in live_ by address and size. AllocMemory and FreeMemory keep
 * counters that the destructor compares while expectBalance is set, and release() returns values
 * the component wrote through that same FreeMemory path. ParamList builds a tVariant array whose
 * text pointers point into its own deques. WideText, NarrowText and FromUtf8 turn values and
 * literals into strings that tests compare.
 */
#include "tests/component/TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace testhost {

TestHost::TestHost() {
    // Each ASCII char is widened one to one into a WCHAR_T unit.
    for (char c : std::string("8.3.24.1342")) appVersion.push_back(static_cast<WCHAR_T>(c));
    for (char c : std::string("TestHost/1.0")) userAgent.push_back(static_cast<WCHAR_T>(c));
}

TestHost::~TestHost() {
    if (expectBalance) {
        // Whatever the component allocated through this host went back to it.
        EXPECT_EQ(live_.size(), 0u) << "blocks allocated through the host and never freed";
        EXPECT_EQ(allocations_, frees_) << "AllocMemory and FreeMemory calls";
        EXPECT_EQ(foreignFrees_, 0u) << "FreeMemory of blocks the host never handed out";
    }
    // Runs after the checks so leftover blocks are still freed even when the test fails.
    for (auto& block : live_) std::free(block.first);
}

std::size_t TestHost::blockSize(const void* block) const {
    // A block allocated with size 0 also reports 0, the same as an unknown or freed block.
    auto it = live_.find(const_cast<void*>(block));
    return it == live_.end() ? 0 : it->second;
}

void TestHost::release(tVariant& value) {
    void* block = nullptr;
    // Only text and blob values carry a host block; a blob uses the same pstrVal pointer as a
    // narrow text.
    if (value.vt == VTYPE_PWSTR) block = value.pwstrVal;
    if (value.vt == VTYPE_PSTR || value.vt == VTYPE_BLOB) block = value.pstrVal;
    if (block != nullptr) FreeMemory(&block);
    // Zeroing the record makes a second release of the same value free nothing.
    value = tVariant{};
}

void TestHost::release(const WCHAR_T* text) {
    void* block = const_cast<WCHAR_T*>(text);
    // A pointer the host never handed out is counted by FreeMemory as a foreign free, not freed.
    if (block != nullptr) FreeMemory(&block);
}

void* TestHost::DeletingDestructor(unsigned int) {
    // The component never destroys its host.
    ++destructorCalls;
    return this;
}

bool TestHost::AddError(unsigned short code, const WCHAR_T* source, const WCHAR_T* description,
                        long scode) {
    // Null texts are stored as empty strings, so tests compare without null checks; the same holds
    // for the other recording calls.
    errors.push_back({code, source ? source : HostText(), description ? description : HostText(),
                      scode});
    return true;
}

// Every property read succeeds with a null value and error code 0; nothing is stored anywhere.
bool TestHost::Read(WCHAR_T*, tVariant* value, long* errorCode, WCHAR_T**) {
    if (errorCode != nullptr) *errorCode = 0;
    if (value != nullptr) value->vt = VTYPE_NULL;
    return true;
}

bool TestHost::Write(WCHAR_T*, tVariant*) { return true; }

bool TestHost::RegisterProfileAs(WCHAR_T*) { return true; }

bool TestHost::SetEventBufferDepth(long depth) {
    // Kept only to be answered by GetEventBufferDepth; events are never buffered or dropped.
    eventBufferDepth_ = depth;
    return true;
}

long TestHost::GetEventBufferDepth() { return eventBufferDepth_; }

bool TestHost::ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) {
    events.push_back({source ? source : HostText(), message ? message : HostText(),
                      data ? data : HostText()});
    return true;
}

void TestHost::CleanEventBuffer() {}

bool TestHost::SetStatusLine(WCHAR_T* text) {
    statusLines.push_back(text ? text : HostText());
    return true;
}

void TestHost::ResetStatusLine() {}

IInterface* TestHost::GetInterface(int kind) {
    // With offerMessageBox or offerPlatformInfo cleared, that kind answers nullptr like an unknown
    // one.
    if (kind == eIMsgBox && offerMessageBox) return IMsgBoxN::AsInterface();
    if (kind == eIPlatformInfo && offerPlatformInfo) return IPlatformInfoN::AsInterface();
    return nullptr;
}

bool TestHost::AllocMemory(void** block, unsigned long size) {
    if (block == nullptr) return false;
    *block = nullptr;
    // *block is already null when refused. grantAllocations(2): two calls succeed and leave 0, the
    // third returns false; -1 never counts down.
    if (grantsLeft_ == 0) return false;
    // A zero-size request still gets a distinct 1-byte block so it can be tracked and freed, while
    // its recorded size stays 0.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) return false;
    if (grantsLeft_ > 0) --grantsLeft_;
    *block = p;
    live_[p] = size;
    ++allocations_;
    return true;
}

void TestHost::FreeMemory(void** block) {
    // A null pointer is a no-op and is not counted as a free.
    if (block == nullptr || *block == nullptr) return;
    auto it = live_.find(*block);
    if (it == live_.end()) {
        ++foreignFrees_;  // not ours: never free it
        return;
    }
    // The caller's pointer is left as it was; only the host's record of the block is removed.
    std::free(it->first);
    live_.erase(it);
    ++frees_;
}

bool TestHost::Confirm(const WCHAR_T* question, tVariant* answer) {
    questions.push_back(question ? question : HostText());
    // When confirmSucceeds is false the question is still recorded, but answer is left untouched.
    if (!confirmSucceeds) return false;
    if (answer != nullptr) {
        answer->bVal = confirmAnswer;
        answer->vt = VTYPE_BOOL;
    }
    return true;
}

bool TestHost::Alert(const WCHAR_T* text) {
    alerts.push_back(text ? text : HostText());
    return true;
}

const AppInfo* TestHost::GetPlatformInfo() {
    if (!havePlatformInfo) return nullptr;
    // The pointers are refreshed on each call, so later changes to appVersion or userAgent are
    // seen; they stay valid only while those strings are unchanged.
    appInfo_.AppVersion = appVersion.c_str();
    appInfo_.UserAgentInformation = userAgent.c_str();
    appInfo_.Application = 2;
    return &appInfo_;
}

ParamList& ParamList::addPstr(const std::string& text) {
    // The deque keeps earlier texts where they are, so pointers already stored in values_ stay
    // valid as more are added.
    narrow_.push_back(text);
    tVariant value{};
    value.pstrVal = narrow_.back().data();
    value.strLen = static_cast<std::uint32_t>(text.size());
    value.vt = VTYPE_PSTR;
    values_.push_back(value);
    return *this;
}

ParamList& ParamList::addPwstr(const HostText& text) {
    // The length is the whole text: L"12" gives wstrLen 2, with no terminator counted.
    return addPwstrWithLength(text, static_cast<std::uint32_t>(text.size()));
}

ParamList& ParamList::addPwstrWithLength(const HostText& text, std::uint32_t length) {
    wide_.push_back(text);
    tVariant value{};
    value.pwstrVal = wide_.back().data();
    // length may be shorter than the buffer: "1234" with length 2 makes a record that says "12".
    value.wstrLen = length;
    value.vt = VTYPE_PWSTR;
    values_.push_back(value);
    return *this;
}

ParamList& ParamList::addInt(std::int32_t number) {
    tVariant value{};
    value.lVal = number;
    value.vt = VTYPE_I4;
    values_.push_back(value);
    return *this;
}

ParamList& ParamList::addBool(bool flag) {
    tVariant value{};
    value.bVal = flag;
    value.vt = VTYPE_BOOL;
    values_.push_back(value);
    return *this;
}

ParamList& ParamList::addEmpty(std::size_t count) {
    // Each added value is an all-zero record.
    for (std::size_t i = 0; i < count; ++i) values_.push_back(tVariant{});
    return *this;
}

HostText WideText(const tVariant& value) {
    if (value.vt != VTYPE_PWSTR) throw std::logic_error("not a VTYPE_PWSTR value");
    // A null pointer gives an empty text even if wstrLen is nonzero; otherwise exactly wstrLen
    // units are taken, embedded zeros included.
    return value.pwstrVal == nullptr ? HostText() : HostText(value.pwstrVal, value.wstrLen);
}

std::string NarrowText(const tVariant& value) {
    if (value.vt != VTYPE_PSTR && value.vt != VTYPE_BLOB)
        throw std::logic_error("not a VTYPE_PSTR or VTYPE_BLOB value");
    // As in WideText: a null pointer gives "", otherwise exactly strLen bytes.
    return value.pstrVal == nullptr ? std::string() : std::string(value.pstrVal, value.strLen);
}

HostText FromUtf8(const std::string& utf8) {
    HostText out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = lead;
        std::size_t extra = 0;
        // The lead byte sets how many continuation bytes follow and which of its low bits carry
        // value; bytes below 0xC0 pass through as they are.
        if (lead >= 0xF0) {
            cp = lead & 0x07;
            extra = 3;
        } else if (lead >= 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        }
        // Each continuation byte adds 6 bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        for (std::size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600,
        // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<WCHAR_T>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<WCHAR_T>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<WCHAR_T>(cp));
        }
    }
    return out;
}

}  // namespace testhost
