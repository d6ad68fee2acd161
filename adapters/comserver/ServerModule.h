#pragma once

// The class objects of the module: one cached IClassFactory per class of
// the server, made on first request and kept for the module's life.

#include <windows.h>

HRESULT serverClassObject(REFCLSID clsid, REFIID iid, void** out);
void releaseServerClassObjects();
