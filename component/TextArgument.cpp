/*
 * Copies a narrow or wide text argument into a std::string, measuring the wide form before
 * converting it.
 */
#include "component/TextArgument.h"

#include <cstdlib>

namespace component {

TextArgumentStatus ReadTextArgument(const tVariant& value, std::string& text) {
    text.clear();
    if (value.vt == VTYPE_PSTR) {
        if (value.pstrVal != nullptr) text.assign(value.pstrVal, value.strLen);
        return TextArgumentStatus::Ok;
    }
    if (value.vt != VTYPE_PWSTR) return TextArgumentStatus::WrongType;
    if (value.pwstrVal == nullptr || value.wstrLen == 0) return TextArgumentStatus::Ok;
    const std::wstring wide(value.pwstrVal, value.wstrLen);
    // With a null destination wcstombs only measures; a result of -1 means some unit has no form
    // in the current C locale.
    const std::size_t bytes = std::wcstombs(nullptr, wide.c_str(), 0);
    if (bytes == static_cast<std::size_t>(-1)) return TextArgumentStatus::NotConvertible;
    text.assign(bytes, '\0');
    // Passing bytes + 1 lets wcstombs write its terminator into the string's own trailing NUL
    // slot.
    std::wcstombs(text.data(), wide.c_str(), bytes + 1);
    return TextArgumentStatus::Ok;
}

}  // namespace component
