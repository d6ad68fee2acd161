#pragma once

// What the headers that widl makes from this system's IDL include in place
// of OleBase.idl: the platform's own OLE declarations.

#include <windows.h>
#include <ole2.h>
#include <oaidl.h>
#include <ocidl.h>
