#pragma once

// Per-user registration of Trebanix: the application identifier, each
// class with its ProgIDs and categories, and the type library, all below
// HKEY_CURRENT_USER\Software\Classes. Both run with the thread's locale
// set to the system default and restore it.

#include <windows.h>

HRESULT registerServer();
HRESULT unregisterServer();
