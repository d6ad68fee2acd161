/*
 * Holds the table that both registration and class-object lookup walk. A row's index is also its
 * slot in the server module's factory cache, and serverClassCount comes from the array size, so a
 * new row needs no other count changed.
 */
#include "adapters/comserver/ServerClasses.h"

#include "TrebanixLib.h"
#include "adapters/comserver/AdapterCom.h"
#include "adapters/comserver/AdapterNative.h"
#include "adapters/comserver/AddInServiceEx.h"
#include "adapters/comserver/AddInSite.h"

const GUID LIBID_Trebanix = {
    0xF1FBF2C5, 0x1ED8, 0x4627, {0x89, 0x81, 0x03, 0x04, 0xE2, 0x24, 0x63, 0xDF}};

const ServerClass serverClasses[] = {
    {&CLSID_AddInSite, L"Trebanix.AddInSite", L"AddInSite Class", true, &AddInSite::create},
    {&CLSID_AddInServiceEx, L"Trebanix.AddInServiceEx_1323", L"AddInServiceEx Class", true,
     &AddInServiceEx::create},
    {&CLSID_AdapterCOM, L"Trebanix.AdapterCOM", L"AdapterCOM Class", false, &AdapterCom::create},
    {&CLSID_AdapterNative, L"Trebanix.AdapterNative", L"AdapterNative Class", false,
     &AdapterNative::create},
};

const std::size_t serverClassCount = sizeof serverClasses / sizeof serverClasses[0];
