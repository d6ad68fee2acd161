#pragma once

// Text arguments as the methods read them: narrow text, NUL-terminated,
// copied by the record's own length (the host's text need not end in a NUL).

#include <string>

#include "component/NativeApiTypes.h"

namespace component {

enum class TextArgumentStatus { Ok, WrongType, NotConvertible };

// VTYPE_PSTR: strLen bytes as they are. VTYPE_PWSTR: wstrLen units converted
// under the current C locale. A null text pointer counts as empty.
TextArgumentStatus ReadTextArgument(const tVariant& value, std::string& text);

}  // namespace component
