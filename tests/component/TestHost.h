#pragma once

// A Native API host for tests, behaving as the platform does: the connection
// (IAddInDefBaseEx), the memory manager (malloc/free, counted, so a test can
// require every block the component handed out to be freed), the message box
// and platform information parts. It records AddError, ExternalEvent and
// SetStatusLine calls, Confirm questions and Alert texts.
//
//   TestHost host;
//   object->Init(host.connection());
//   object->setMemManager(host.memoryManager());
//   ParamList params;
//   params.addPwstr(L"1").addPstr("1234");
//   tVariant result{};
//   object->CallAsFunc(8, &result, params.data(), params.size());
//   host.release(result);              // frees what the component allocated
//   // ~TestHost fails the test if a block is left

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "component/NativeApiInterfaces.h"

namespace testhost {

using HostText = std::basic_string<WCHAR_T>;

struct ErrorReport {
    unsigned short code;
    HostText source;
    HostText description;
    long scode;
};

struct ExternalEventRecord {
    HostText source;
    HostText message;
    HostText data;
};

class TestHost final : public IAddInDefBaseEx,
                       public IMemoryManager,
                       public IMsgBoxN,
                       public IPlatformInfoN {
public:
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // What Init and setMemManager are given.
    void* connection() { return static_cast<IAddInDefBase*>(this); }
    void* memoryManager() { return static_cast<IMemoryManager*>(this); }

    // ---- memory
    // Refuse every AllocMemory from now on (false, pointer set to null); or
    // grant `count` more and refuse the rest.
    void refuseAllocations(bool refuse = true) { grantsLeft_ = refuse ? 0 : -1; }
    void grantAllocations(int count) { grantsLeft_ = count; }
    std::size_t allocations() const { return allocations_; }
    std::size_t frees() const { return frees_; }
    std::size_t liveBlocks() const { return live_.size(); }
    std::size_t blockSize(const void* block) const;
    bool owns(const void* block) const { return live_.count(const_cast<void*>(block)) != 0; }
    // FreeMemory calls for blocks this host never handed out.
    std::size_t foreignFrees() const { return foreignFrees_; }
    // The host's destruction fails the running test unless every block
    // handed out was freed, through FreeMemory or release(), and nothing
    // else was. A test that keeps blocks on purpose clears this.
    bool expectBalance = true;

    // Frees a value the component wrote (text or blob) the way the platform
    // does, and empties the record. Other types are only emptied.
    void release(tVariant& value);
    void release(const WCHAR_T* text);

    // ---- what the component reported
    std::vector<ErrorReport> errors;
    std::vector<ExternalEventRecord> events;
    std::vector<HostText> statusLines;
    std::vector<HostText> questions;  // Confirm
    std::vector<HostText> alerts;     // Alert
    std::size_t destructorCalls = 0;

    // ---- how the host answers
    bool offerMessageBox = true;      // GetInterface(0)
    bool offerPlatformInfo = true;    // GetInterface(1)
    bool havePlatformInfo = true;     // GetPlatformInfo non-null
    bool confirmSucceeds = true;      // Confirm's answer
    bool confirmAnswer = true;        // the bVal it stores
    HostText appVersion;              // AppInfo::AppVersion
    HostText userAgent;

    // IAddInDefBase
    void* DeletingDestructor(unsigned int flags) override;
    bool ADDIN_API AddError(unsigned short code, const WCHAR_T* source, const WCHAR_T* description,
                            long scode) override;
    bool ADDIN_API Read(WCHAR_T* propertyName, tVariant* value, long* errorCode,
                        WCHAR_T** errorDescription) override;
    bool ADDIN_API Write(WCHAR_T* propertyName, tVariant* value) override;
    bool ADDIN_API RegisterProfileAs(WCHAR_T* profileName) override;
    bool ADDIN_API SetEventBufferDepth(long depth) override;
    long ADDIN_API GetEventBufferDepth() override;
    bool ADDIN_API ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) override;
    void ADDIN_API CleanEventBuffer() override;
    bool ADDIN_API SetStatusLine(WCHAR_T* text) override;
    void ADDIN_API ResetStatusLine() override;
    IInterface* ADDIN_API GetInterface(int kind) override;

    // IMemoryManager
    bool ADDIN_API AllocMemory(void** block, unsigned long size) override;
    void ADDIN_API FreeMemory(void** block) override;

    // IMsgBoxN
    bool ADDIN_API Confirm(const WCHAR_T* question, tVariant* answer) override;
    bool ADDIN_API Alert(const WCHAR_T* text) override;

    // IPlatformInfoN
    const AppInfo* ADDIN_API GetPlatformInfo() override;

private:
    std::map<void*, std::size_t> live_;
    std::size_t allocations_ = 0;
    std::size_t frees_ = 0;
    std::size_t foreignFrees_ = 0;
    int grantsLeft_ = -1;  // -1: unlimited
    long eventBufferDepth_ = 0;
    AppInfo appInfo_{};
};

// A parameter array whose texts the list owns (the host's values).
class ParamList {
public:
    ParamList& addPstr(const std::string& text);
    ParamList& addPwstr(const HostText& text);
    // A text whose record says `length` units while the buffer holds more.
    ParamList& addPwstrWithLength(const HostText& text, std::uint32_t length);
    ParamList& addInt(std::int32_t value);
    ParamList& addBool(bool value);
    ParamList& addEmpty(std::size_t count = 1);

    tVariant* data() { return values_.empty() ? nullptr : values_.data(); }
    long size() const { return static_cast<long>(values_.size()); }
    tVariant& operator[](std::size_t i) { return values_.at(i); }

private:
    std::vector<tVariant> values_;
    // Deques: the texts stay where they are while more are added.
    std::deque<std::string> narrow_;
    std::deque<HostText> wide_;
};

// The text of a VTYPE_PWSTR value: exactly wstrLen units.
HostText WideText(const tVariant& value);
// The bytes of a VTYPE_PSTR or VTYPE_BLOB value: exactly strLen bytes.
std::string NarrowText(const tVariant& value);
// A host text from an ASCII or UTF-8 literal, for comparisons.
HostText FromUtf8(const std::string& utf8);

}  // namespace testhost
