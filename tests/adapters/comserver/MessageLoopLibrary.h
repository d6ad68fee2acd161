#pragma once

// The message-loop library's file, class and ProgID.

#include <windows.h>

constexpr const wchar_t* MessageLoopFile = L"trebanix_message_loop.dll";
constexpr const wchar_t* MessageLoopProgId = L"PellucoreTest.MessageLoop";
// {2E9BDEB1-455E-4AA5-948B-2DEDEAE22790}
const CLSID CLSID_MessageLoop = {0x2E9BDEB1, 0x455E, 0x4AA5, {0x94, 0x8B, 0x2D, 0xED, 0xEA, 0xE2, 0x27, 0x90}};
