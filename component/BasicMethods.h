#pragma once

// The two functions that need nothing beyond the component itself.

namespace component {

class MethodCall;

// 5: the bytes of the file named by text argument 0, as a VTYPE_BLOB result.
bool LoadPictureMethod(MethodCall& call);

// 7: the component's version text as a VTYPE_PWSTR result.
bool VersionMethod(MethodCall& call);

// The version text, without NUL: "1.3.2.3 x64" in the 64-bit build.
extern const wchar_t kVersionText[];

}  // namespace component
