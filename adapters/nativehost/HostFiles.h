#pragma once

// File names the host is built with: its own, and the component library it
// loads from its own folder (the 64-bit build of the host, made for tests,
// loads the 64-bit library).

#ifndef ORVASHOST_COMPONENT_FILE
#define ORVASHOST_COMPONENT_FILE "Pellucore.dll"
#endif

constexpr char OwnModuleFileName[] = "Orvashost.exe";
constexpr char ComponentFileName[] = ORVASHOST_COMPONENT_FILE;
