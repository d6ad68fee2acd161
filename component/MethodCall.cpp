/*
 * Holds one function call's state: the converted text arguments, the screen DC taken on first use,
 * the result code and the first output failure. The writers fill parameter records with
 * host-allocated blocks. When a block is refused they report it through refuse, and the frame
 * reads it back with outputFailure.
 */
#include "component/MethodCall.h"

#include <cstdlib>
#include <cstring>

#include "component/HostMemory.h"

namespace component {

MethodCall::MethodCall(CPellucore& object, const MethodRow& row, tVariant* result,
                       tVariant* params, long count, HKEY activeSetupKey, HWND desktopWindow)
    : object_(object),
      row_(row),
      resultRecord_(result),
      params_(params),
      count_(count),
      activeSetupKey_(activeSetupKey),
      desktopWindow_(desktopWindow),
      texts_(count > 0 ? static_cast<std::size_t>(count) : 0) {}

MethodCall::~MethodCall() {
    // Releases the DC only if screenDC() took one during this call.
    if (screenDC_ != nullptr) ReleaseDC(nullptr, screenDC_);
}

const std::string& MethodCall::text(int index) const {
    static const std::string empty;
    // An index outside the argument slots answers a shared empty text instead of failing.
    return index >= 0 && static_cast<std::size_t>(index) < texts_.size() ? texts_[index] : empty;
}

// at() throws std::out_of_range for an index at or beyond the slot count.
void MethodCall::setText(int index, std::string text) { texts_.at(index) = std::move(text); }

HDC MethodCall::screenDC() {
    // A failed GetDC leaves the member null, so the next call tries again.
    if (screenDC_ == nullptr) screenDC_ = GetDC(nullptr);
    return screenDC_;
}

bool MethodCall::refuse(rc::ResultCode code) {
    // Only the first failure is kept; later refusals in the same call do not overwrite it.
    if (outputFailure_ == rc::RC_OK) outputFailure_ = code;
    return false;
}

bool MethodCall::writeText(int index, std::string_view narrow) {
    const std::string terminated(narrow);
    // With a null destination mbstowcs only counts the wide units; -1 means the current C locale
    // cannot convert the bytes.
    const std::size_t units = std::mbstowcs(nullptr, terminated.c_str(), 0);
    if (units == static_cast<std::size_t>(-1)) return refuse(rc::RC_FAILED);
    std::wstring wide(units, L'\0');
    // Room for units + 1 lets the converter add its terminator, which writeWideText then leaves
    // out of the block.
    std::mbstowcs(wide.data(), terminated.c_str(), units + 1);
    return writeWideText(index, wide.data(), units);
}

bool MethodCall::writeWideText(int index, const WCHAR_T* units, std::size_t count) {
    // Keeps the block's byte size within 32 bits.
    if (count > UINT32_MAX / sizeof(WCHAR_T)) return refuse(rc::RC_NO_MEMORY);
    // A zero-length block is still a valid value: ask for one unit.
    auto* block = static_cast<WCHAR_T*>(
        AllocateForHost(memoryManager(), (count == 0 ? 1 : count) * sizeof(WCHAR_T)));
    if (block == nullptr) return refuse(rc::RC_NO_MEMORY);
    // Skipped for zero so the input pointer is never read when there is nothing to copy.
    if (count != 0) std::memcpy(block, units, count * sizeof(WCHAR_T));
    // There is no bounds check: index must be below the call's parameter count.
    tVariant& out = params_[index];
    out.pwstrVal = block;
    out.wstrLen = static_cast<std::uint32_t>(count);
    out.vt = VTYPE_PWSTR;
    return true;
}

bool MethodCall::writeNarrowText(int index, std::string_view bytes) {
    // Sizes of UINT32_MAX or more are refused, so strLen holds the size and the extra NUL byte
    // still fits.
    if (bytes.size() >= UINT32_MAX) return refuse(rc::RC_NO_MEMORY);
    auto* block = static_cast<char*>(AllocateForHost(memoryManager(), bytes.size() + 1));
    if (block == nullptr) return refuse(rc::RC_NO_MEMORY);
    std::memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = '\0';
    tVariant& out = params_[index];
    out.pstrVal = block;
    out.strLen = static_cast<std::uint32_t>(bytes.size());
    out.vt = VTYPE_PSTR;
    return true;
}

// Needs no allocation, cannot fail, and so never touches outputFailure.
void MethodCall::writeInt(int index, std::int32_t value) {
    tVariant& out = params_[index];
    out.lVal = value;
    out.vt = VTYPE_I4;
}

}  // namespace component
