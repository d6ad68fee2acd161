#pragma once

// The canary library's file, class and ProgID, and its mark.

#include <windows.h>

#include <string>

constexpr const wchar_t* CanaryFile = L"trebanix_canary.dll";
constexpr const wchar_t* CanaryProgId = L"PellucoreTest.Canary";
// {9C1B2E44-6A3D-4F0B-8E21-5D7A4C3B2F10}
const CLSID CLSID_Canary = {0x9C1B2E44, 0x6A3D, 0x4F0B, {0x8E, 0x21, 0x5D, 0x7A, 0x4C, 0x3B, 0x2F, 0x10}};

// "loaded", "created", or empty when the canary was never touched.
inline std::wstring canaryMark() {
    wchar_t mark[32] = {};
    GetEnvironmentVariableW(L"TREBANIX_CANARY", mark, 32);
    return mark;
}
