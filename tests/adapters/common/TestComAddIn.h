#pragma once

// The test 1C COM add-in (pellucore_test_com_addin.dll): its class
// identifiers and ProgIDs, and how a test registers it for activation.
//
// Members, English and Russian names:
//   properties  0 Value/Значение (read, write), 1 Version/Версия (read,
//               write: what GetInfo puts into element 0), 2 Locale/Локаль
//               (read: the last SetLocale), 3 FailDone/ОшибкаDone (read,
//               write: Done fails when true), 4 Connection/Связь (read: the
//               host object that Init received), 5 Hidden/Скрытое (neither)
//   methods     0 Echo/Эхо(x) -> x
//               1 Swap/Обмен(a, b): a and b exchanged in place
//               2 Fill/Заполнить(a, b = "d1", c = 2) -> "a|b|c"; a becomes "changed"
//               3 Callbacks/Вызовы() -> text: calls every host interface once
//               4 Fail/Ошибка() -> E_FAIL
//               5 RaiseFromThread/СобытиеИзПотока(n): n external events from
//                 a new thread, then waits for it
//               6 NoName/"" (an empty Russian name)

#include <windows.h>

// {3F1C9A52-7B5E-4D0A-9C61-2E8B4F7D1A90}
const CLSID CLSID_TestComAddIn = {
    0x3F1C9A52, 0x7B5E, 0x4D0A, {0x9C, 0x61, 0x2E, 0x8B, 0x4F, 0x7D, 0x1A, 0x90}};
// The same add-in without ILocale. {3F1C9A52-7B5E-4D0A-9C61-2E8B4F7D1A91}
const CLSID CLSID_TestComAddInPlain = {
    0x3F1C9A52, 0x7B5E, 0x4D0A, {0x9C, 0x61, 0x2E, 0x8B, 0x4F, 0x7D, 0x1A, 0x91}};

constexpr const wchar_t* TestComAddInProgId = L"PellucoreTest.ComAddIn";
constexpr const wchar_t* TestComAddInPlainProgId = L"PellucoreTest.ComAddInPlain";
constexpr const wchar_t* TestComAddInFile = L"pellucore_test_com_addin.dll";
