#pragma once

// The arguments of a call made with a params VARIANT, as both COM adapters
// take them from script.

#include <windows.h>
#include <oleauto.h>

// The array that `params` carries, or null when it is absent (null or
// VT_EMPTY); also through one VT_BYREF level, so a caller's own array can be
// written back. False for a shape that is neither absent nor a
// one-dimensional VARIANT array.
bool paramsArray(VARIANT* params, SAFEARRAY**& array);
