// The frame every function call goes through (see MethodCall.h).
#include <new>

#include "component/CPellucore.h"
#include "component/MethodCall.h"
#include "component/ProcessState.h"
#include "component/TextArgument.h"

using namespace component;

namespace {

// Opens a key under HKEY_LOCAL_MACHINE for reading and closes it when the scope ends; a failed
// open leaves get() null instead of throwing.
class RegKeyHolder {
public:
    explicit RegKeyHolder(const char* path) {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~RegKeyHolder() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    RegKeyHolder(const RegKeyHolder&) = delete;
    RegKeyHolder& operator=(const RegKeyHolder&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// None accepts any count, even with null params; AtLeast lets extra parameters through; Exact
// needs the count to match. With paramCount 4, a count of 5 passes AtLeast and fails Exact.
bool CountAccepted(const MethodRow& row, const tVariant* params, long count) {
    switch (row.countRule) {
        case CountRule::None:
            return true;
        case CountRule::AtLeast:
            return params != nullptr && count >= row.paramCount;
        case CountRule::Exact:
            break;
    }
    return params != nullptr && count == row.paramCount;
}

enum class ArgumentsOutcome { Ok, Refused, Invalid };

// Bit i of textArguments marks parameter i as text, so a mask of 0b101 reads parameters 0 and 2. A
// wrong variant type refuses the call at once. An unconvertible text is still stored, and the loop
// goes on so every text is set before Invalid is reported.
ArgumentsOutcome ReadArguments(MethodCall& call, tVariant* params) {
    const MethodRow& row = call.row();
    bool convertible = true;
    for (int i = 0; i < row.paramCount; ++i) {
        if ((row.textArguments & (1u << i)) == 0) continue;
        std::string text;
        const TextArgumentStatus status = ReadTextArgument(params[i], text);
        if (status == TextArgumentStatus::WrongType) return ArgumentsOutcome::Refused;
        if (status == TextArgumentStatus::NotConvertible) convertible = false;
        call.setText(i, std::move(text));
        // The hook runs right after parameter 0 is stored and before any later parameter is read.
        if (i == 0 && row.afterFirstArgument != nullptr) row.afterFirstArgument(call);
    }
    if (!convertible) return ArgumentsOutcome::Invalid;
    // Required texts are checked only when every text converted; an empty required text makes the
    // arguments invalid.
    for (int i = 0; i < row.paramCount; ++i)
        if ((row.requiredTexts & (1u << i)) != 0 && call.text(i).empty())
            return ArgumentsOutcome::Invalid;
    return ArgumentsOutcome::Ok;
}

bool RunMethod(MethodCall& call, tVariant* params) {
    switch (ReadArguments(call, params)) {
        case ArgumentsOutcome::Refused:
            return false;
        case ArgumentsOutcome::Invalid:
            // Only the code-returning methods have a result to say it in.
            if (!call.row().resultIsCode) return false;
            return call.finish(rc::RC_INVALID_ARGUMENT);
        case ArgumentsOutcome::Ok:
            break;
    }
    return call.row().body(call);
}

}  // namespace

namespace component {

// The key is opened and the desktop window is taken before any check, so every call opens the key
// whether or not its row needs it.
bool RunMethodFrame(CPellucore& object, const MethodRow* row, tVariant* result, tVariant* params,
                    long count) {
    // The key serves GetDevicePrintParameters only; the other methods run
    // without it.
    const RegKeyHolder activeSetupKey(process::activeSetupKeyPath);
    const HWND desktop = GetDesktopWindow();

    if (row == nullptr || result == nullptr) return false;
    // A row that needs the Active Setup key fails outright, answering false to the host, when the
    // key could not be opened.
    if (row->needsActiveSetupKey && activeSetupKey.get() == nullptr) return false;
    if (!CountAccepted(*row, params, count)) return false;
    // The integer type is set before the body runs, so code-returning methods answer an integer
    // even when they stop early.
    if (row->resultIsCode) result->vt = VTYPE_I4;

    try {
        MethodCall call(object, *row, result, params, count, activeSetupKey.get(), desktop);
        bool answer = false;
        try {
            answer = RunMethod(call, params);
        } catch (const std::bad_alloc&) {
            call.setResult(rc::RC_NO_MEMORY);
            answer = row->resultIsCode;
        } catch (...) {
            call.setResult(rc::RC_FAILED);
            answer = row->resultIsCode;
        }
        if (answer && row->resultIsCode) {
            rc::ResultCode code = call.result();
            // An RC_OK result gives way to a failure recorded while writing outputs: a body that
            // ends with RC_OK but fails to write a parameter returns the output failure.
            if (code == rc::RC_OK && call.outputFailure() != rc::RC_OK) code = call.outputFailure();
            result->lVal = code;
        }
        return answer;
    } catch (...) {
        // Only making the call's own record can get here (out of memory).
        if (!row->resultIsCode) return false;
        result->lVal = rc::RC_NO_MEMORY;
        return true;
    }
}

}  // namespace component

bool CPellucore::CallAsFunc(const long method, tVariant* result, tVariant* params,
                            const long count) {
    // An unknown method number gives a null row, which RunMethodFrame refuses.
    return RunMethodFrame(*this, FindMethodRow(method), result, params, count);
}
