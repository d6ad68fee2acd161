/*
 * Holds the name tables and the lookups over them: Find scans a table by name and answers the row
 * index, and NameOf goes from index and alias back to a name. Both tables are indexed by the
 * numbers in MemberNames.h, so each row must stay at the position of its enumerator. Inserting or
 * moving a row shifts every later number and breaks that match.
 */
#include "component/MemberNames.h"

namespace component {

// IsEnabled is writable; IsTimerPresent is read-only.
const PropertyInfo kProperties[kPropertyCount] = {
    {u"IsEnabled", u"Включен", true},
    {u"IsTimerPresent", u"ЕстьТаймер", false},
};

// Methods 0..4 and 6 are procedures (isFunction false); every other method returns a value.
const MethodInfo kMethods[kMethodCount] = {
    {u"Enable", u"Включить", 0, false},
    {u"Disable", u"Выключить", 0, false},
    {u"ShowInStatusLine", u"ПоказатьВСтрокеСтатуса", 1, false},
    {u"StartTimer", u"СтартТаймер", 0, false},
    {u"StopTimer", u"СтопТаймер", 0, false},
    {u"LoadPicture", u"ЗагрузитьКартинку", 1, true},
    {u"ShowMessageBox", u"ПоказатьСообщение", 0, false},
    {u"Version", u"Версия", 0, true},
    {u"Login", u"ПредъявитьПин", 2, true},
    {u"LoginSC", u"ПредъявитьПинЭкр", 0, true},
    {u"Logout", u"ЗавершитьСессию", 0, true},
    {u"GetBusinessSystemsList", u"ПолучитьСписокБизнесСистемKalvorine", 1, true},
    {u"SetTlsChannelBsnSystem", u"УстановитьTLSКаналСБизнесСистемой", 1, true},
    {u"GetCertificateIdsListKalvorine", u"ПолучитьСписокИдентСертификатовKalvorine", 2, true},
    {u"GetCertificateKalvorine", u"ПолучитьСертификатKalvorine", 2, true},
    {u"SignBufferKalvorine", u"ПодписатьДанныеЧерезKalvorine", 3, true},
    {u"SignBufferKalvorineEx", u"ПодписатьДанныеЧерезKalvorineАсинхр", 2, true},
    {u"SignBufferKalvorineCMS", u"ПодписатьДанныеЧерезKalvorineФорматPKCS7", 5, true},
    {u"GetSignedDataKalvorine", u"ПолучитьПодписанныеДанныеИзKalvorine", 2, true},
    {u"GetSignedDataKalvorineEx", u"ПолучитьДанныеПодписиИзKalvorine", 2, true},
    {u"GetSignedDataKalvorineCMS", u"ПолучитьДанныеПодписиИзKalvorinePKCS7", 2, true},
    {u"CheckBufferKalvorine", u"ПроверитьПодписьДанныхЧерезKalvorine", 3, true},
    {u"CheckBufferKalvorineCMS", u"ПроверитьПодписьДанныхЧерезKalvorineCMS", 4, true},
    {u"FindCertificate", u"НайтиСертификат", 10, true},
    {u"GetCertificateFieldValueByOid", u"ПолучитьЗначениеПоляСертификата", 4, true},
    {u"SilentStart", u"ТихийСтарт", 0, true},
    {u"GetDeviceInfo", u"ПолучитьИнформациюKalvorine", 2, true},
    {u"GetFullDeviceInfo", u"ПолучитьКонфигурационнуюСтроку", 1, true},
    {u"GetDeviceParams", u"ПолучитьПараметрыKalvorine", 2, true},
    {u"GetCurrentIPnMAC", u"ПолучитьIP_MAC", 2, true},
    {u"GetPCParameters", u"ПолучитьПараметрыПК", 4, true},
    {u"GetDevicePrintParameters", u"ПолучитьПараметрыDevicePrint", 14, true},
};

namespace {

// Compares unit by unit and succeeds only when both texts end at the same position. For "Enabl"
// against "Enable" the given NUL meets 'e' and the match fails; a longer given text fails when the
// name's NUL meets its extra unit.
bool SameName(const WCHAR_T* given, const char16_t* name) {
    for (;; ++given, ++name) {
        if (static_cast<char16_t>(*given) != *name) return false;
        if (*name == u'\0') return true;
    }
}

template <typename Info, std::int32_t N>
std::int32_t Find(const Info (&table)[N], const WCHAR_T* name) {
    // A null name is answered as not found before SameName would read through it.
    if (name == nullptr) return -1;
    for (std::int32_t i = 0; i < N; ++i)
        if (SameName(name, table[i].english)) return i;
    // The Russian pass runs only after no English name matched, so an English name wins if the
    // same text appeared in both columns.
    for (std::int32_t i = 0; i < N; ++i)
        if (SameName(name, table[i].russian)) return i;
    return -1;
}

template <typename Info, std::int32_t N>
const char16_t* NameOf(const Info (&table)[N], std::int32_t number, std::int32_t alias) {
    // Out-of-range numbers and any alias other than 0 or 1 give null, which callers must check
    // before copying the name.
    if (number < 0 || number >= N) return nullptr;
    if (alias == 0) return table[number].english;
    if (alias == 1) return table[number].russian;
    return nullptr;
}

}  // namespace

std::int32_t FindProperty(const WCHAR_T* name) { return Find(kProperties, name); }
std::int32_t FindMethodNumber(const WCHAR_T* name) { return Find(kMethods, name); }

const char16_t* PropertyName(std::int32_t number, std::int32_t alias) {
    return NameOf(kProperties, number, alias);
}

const char16_t* MethodName(std::int32_t number, std::int32_t alias) {
    return NameOf(kMethods, number, alias);
}

// There is no null check: name must point at a NUL-terminated text.
std::size_t NameLength(const char16_t* name) {
    std::size_t n = 0;
    while (name[n] != u'\0') ++n;
    return n;
}

}  // namespace component
