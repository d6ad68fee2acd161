#pragma once

// Calls into page script: a function of the page listener called by name
// through IDispatch, and the length of a script array. Only on the page's
// own thread: the listener is a script object of that thread.

#include <windows.h>
#include <ole2.h>

#include <initializer_list>

#include "adapters/common/ComOwners.h"

// Calls the listener's function `name` with no argument (null or VT_EMPTY),
// the elements of a one-dimensional VARIANT array in array order, or one
// other value. When the call succeeds with an answer that is not empty,
// `result` (when given) receives a copy. E_NOINTERFACE without a listener;
// else the lookup's or the call's HRESULT.
HRESULT invokeListener(IDispatch* listener, const wchar_t* name, const VARIANT* argument,
                       VARIANT* result);

// A page text: a string VARIANT, empty for a null text.
Variant listenerText(const wchar_t* text);
// Several page arguments as one VT_ARRAY|VT_VARIANT value of copies; an
// empty value when the array cannot be made.
Variant listenerArguments(std::initializer_list<const VARIANT*> arguments);

// For a script object (VT_DISPATCH or a reference to one): its "length"
// read as a 4-byte integer into `length` (0 when it cannot be read), and
// the object's IDispatch without a new reference. Null for anything else,
// with `length` left alone.
IDispatch* getScriptArrayLength(const VARIANT* value, LONG& length);
