#pragma once

// How a function method (5, 7 and 8..31) runs inside CallAsFunc.
//
// Every function has a row in MethodTable.cpp: its number, parameter count,
// which parameters are text arguments, which of those must not be empty, the
// kind of its guarded region and its body. The frame (CallAsFunc.cpp) does,
// in order, for every call:
//   1. opens the Active Setup key (HKLM, read) and takes the desktop window;
//   2. refuses (answers false) an unknown number, a wrong parameter count or
//      a null parameter array;
//   3. for methods 8..31 sets the result's type to VTYPE_I4;
//   4. copies each text argument (VTYPE_PSTR by strLen, VTYPE_PWSTR by
//      wstrLen, converted under the current C locale) into a NUL-terminated
//      narrow text; any other type refuses the call (false, nothing written).
//      A wide text the locale cannot convert gives result 32;
//   5. gives result 32 when a required text argument is empty;
//   6. runs the body, which checks ranges, does the work (inside
//      call.guarded), writes outputs and sets the result;
//   7. writes the result code into the result's lVal (methods 8..31) and
//      answers what the body answered. No exception leaves the frame: out of
//      memory gives result 1, anything else 700.
//
// A body is `bool Body(MethodCall& call)`. It answers true for methods 8..31
// (false is the refusal only 5 and 7 use). A typical agent method:
//
//   bool LoginMethod(MethodCall& call) {
//       const int user = std::atoi(call.text(0).c_str());
//       if (user < 1 || user > 5) return call.finish(rc::RC_INVALID_ARGUMENT);
//       auto answer = call.guarded([&] {
//           return agent::AgentLogin(call.agentSession(), user, call.text(1));
//       });
//       return call.finish(answer ? rc::MapAgentResult(*answer) : call.resultAfterMessageBox());
//   }
//
// Outputs: writeText (narrow text -> VTYPE_PWSTR without NUL), writeWideText,
// writeNarrowText (VTYPE_PSTR, a NUL kept beyond strLen), writeInt. The
// writers allocate with the host's AllocMemory; a refused allocation leaves
// the output unwritten, answers false and turns a result of 0 into 1 when
// the frame writes the result (a text the locale cannot convert: into 700).
// The body may also act on the false itself.
//
// State: the object (agent session, CMS state, connection, memory manager),
// the per-call Active Setup key and desktop window, and the screen DC, taken
// on first use and released when the call ends.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/CPellucore.h"
#include "component/GuardedRegion.h"
#include "component/NativeApiTypes.h"
#include "component/ResultCode.h"

namespace component {

class MethodCall;

enum class CountRule {
    Exact,    // the count must equal paramCount
    AtLeast,  // at least paramCount (LoadPicture reads the first, ignores the rest)
    None,     // not checked (the methods without parameters)
};

struct MethodRow {
    std::int32_t number;
    std::int32_t paramCount;
    CountRule countRule;
    std::uint32_t textArguments;  // bit i: parameter i is a text argument
    std::uint32_t requiredTexts;  // bit i: text argument i must not be empty (else 32)
    GuardKind guard;
    bool resultIsCode;         // VTYPE_I4 result set before the work (methods 8..31)
    bool needsActiveSetupKey;  // refused (false) when the key could not be opened
    // Runs as soon as text argument 0 is converted, before the other
    // arguments are checked (SignBufferKalvorineCMS keeps its data there).
    void (*afterFirstArgument)(MethodCall& call);
    bool (*body)(MethodCall& call);
};

// The row of a function method, or null for any other number.
const MethodRow* FindMethodRow(std::int32_t number);

// The frame around one call of `row` (null: refused). CallAsFunc is this with
// the row of its number; tests run their own rows through it.
bool RunMethodFrame(CPellucore& object, const MethodRow* row, tVariant* result, tVariant* params,
                    long count);

class MethodCall {
public:
    MethodCall(CPellucore& object, const MethodRow& row, tVariant* result, tVariant* params,
               long count, HKEY activeSetupKey, HWND desktopWindow);
    ~MethodCall();
    MethodCall(const MethodCall&) = delete;
    MethodCall& operator=(const MethodCall&) = delete;

    // ---- arguments
    const MethodRow& row() const { return row_; }
    long count() const { return count_; }
    // The narrow copy of text argument `index`: NUL-terminated, size() is
    // its length in bytes. Empty for a parameter that is not a text argument.
    const std::string& text(int index) const;
    // The raw parameter record (outputs are written through the writers).
    tVariant& param(int index) { return params_[index]; }

    // ---- result
    // The result record itself (LoadPicture and Version write it directly).
    tVariant& resultRecord() { return *resultRecord_; }
    void setResult(rc::ResultCode code) { result_ = code; }
    rc::ResultCode result() const { return result_; }
    // Sets the result and answers true: `return call.finish(code);`
    bool finish(rc::ResultCode code) {
        result_ = code;
        return true;
    }

    // ---- outputs
    // `narrow` converted to UTF-16 under the current C locale; VTYPE_PWSTR,
    // wstrLen units, no NUL. False when refused or not convertible.
    bool writeText(int index, std::string_view narrow);
    // UTF-16 units as they are; VTYPE_PWSTR, no NUL.
    bool writeWideText(int index, const WCHAR_T* units, std::size_t count);
    // Bytes as they are; VTYPE_PSTR with strLen = size, a NUL after them
    // (not counted) so a host that reads to the NUL stays in bounds.
    bool writeNarrowText(int index, std::string_view bytes);
    void writeInt(int index, std::int32_t value);

    // ---- state
    CPellucore& object() { return object_; }
    agent::AgentSession& agentSession() { return object_.agentSession(); }
    CmsSignState& cmsSignState() { return object_.cmsSignState(); }
    IAddInDefBaseEx* connection() { return object_.connection(); }
    IMemoryManager* memoryManager() { return object_.memoryManager(); }
    // Null when the key could not be opened (only rows that need it are
    // refused then).
    HKEY activeSetupKey() const { return activeSetupKey_; }
    HWND desktopWindow() const { return desktopWindow_; }
    // The whole screen's DC for this call; null when it cannot be had.
    HDC screenDC();

    // ---- guarded region of this row's kind (GuardedRegion.h)
    std::optional<int> guarded(const std::function<int()>& work) {
        return RunGuarded(row_.guard, work);
    }
    rc::ResultCode resultAfterMessageBox() const { return ResultAfterMessageBox(row_.guard); }

    // ---- used by the frame
    void setText(int index, std::string text);
    // 0, or what a failed output makes of a result of 0: 1 when memory was
    // refused, 700 when a text could not be converted.
    rc::ResultCode outputFailure() const { return outputFailure_; }

private:
    bool refuse(rc::ResultCode code);

    CPellucore& object_;
    const MethodRow& row_;
    tVariant* resultRecord_;
    tVariant* params_;
    long count_;
    HKEY activeSetupKey_;
    HWND desktopWindow_;
    HDC screenDC_ = nullptr;
    std::vector<std::string> texts_;
    rc::ResultCode result_ = rc::RC_FAILED;
    rc::ResultCode outputFailure_ = rc::RC_OK;
};

}  // namespace component
