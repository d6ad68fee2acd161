/*
 * Checks the component's member-name tables and its Windows-1251 conversion. Methods and
 * properties each have two aliases, index 0 and 1. Lookup by name is exact and case-sensitive, and
 * it returns -1 for unknown, empty or null names. MethodName and PropertyName return null outside
 * their number or alias range. A round-trip test requires every alias to map back to its own
 * number.
 */
#include "component/MemberNames.h"

#include <gtest/gtest.h>

#include <string>

#include "component/Cp1251.h"

namespace {

using Text = std::basic_string<WCHAR_T>;

// Copies a char16_t literal one unit at a time up to its NUL, widening each unit to WCHAR_T.
Text W(const char16_t* name) {
    Text out;
    for (; *name != u'\0'; ++name) out.push_back(static_cast<WCHAR_T>(*name));
    return out;
}

// Both aliases of a method share its number, for example both Login names give 8. A prefix, a
// trailing space or a change of case gives -1.
TEST(MemberNames, LookupIsExactAndCaseSensitive) {
    struct Case {
        const char16_t* name;
        std::int32_t method;
    } const cases[] = {
        {u"Login", 8},
        {u"ПредъявитьПин", 8},
        {u"login", -1},
        {u"LOGIN", -1},
        {u"Login ", -1},
        {u"Logi", -1},
        {u"ПредъявитьПинЭкр", 9},
        {u"предъявитьпин", -1},
        {u"Version", 7},
        {u"Версия", 7},
        {u"GetDevicePrintParameters", 31},
        {u"ПолучитьIP_MAC", 29},
        {u"", -1},
    };
    for (const Case& c : cases) {
        const Text name = W(c.name);
        EXPECT_EQ(component::FindMethodNumber(name.c_str()), c.method) << name.size();
    }
    EXPECT_EQ(component::FindMethodNumber(nullptr), -1);
}

TEST(MemberNames, PropertyLookup) {
    EXPECT_EQ(component::FindProperty(W(u"IsEnabled").c_str()), 0);
    EXPECT_EQ(component::FindProperty(W(u"Включен").c_str()), 0);
    EXPECT_EQ(component::FindProperty(W(u"ЕстьТаймер").c_str()), 1);
    EXPECT_EQ(component::FindProperty(W(u"istimerpresent").c_str()), -1);
    EXPECT_EQ(component::FindProperty(W(u"").c_str()), -1);
    EXPECT_EQ(component::FindProperty(nullptr), -1);
    // A method name is not a property name.
    EXPECT_EQ(component::FindProperty(W(u"Enable").c_str()), -1);
}

// The alias index is only 0 or 1, and number 31 is valid while 32 is not.
TEST(MemberNames, NamesByNumberAndAlias) {
    EXPECT_EQ(W(component::MethodName(31, 1)), W(u"ПолучитьПараметрыDevicePrint"));
    EXPECT_EQ(W(component::MethodName(0, 0)), W(u"Enable"));
    EXPECT_EQ(component::MethodName(32, 0), nullptr);
    EXPECT_EQ(component::MethodName(-1, 0), nullptr);
    EXPECT_EQ(component::MethodName(0, 2), nullptr);
    EXPECT_EQ(component::MethodName(0, -1), nullptr);
    EXPECT_EQ(W(component::PropertyName(1, 0)), W(u"IsTimerPresent"));
    EXPECT_EQ(component::PropertyName(2, 0), nullptr);
}

TEST(MemberNames, EveryNameFindsItsOwnNumber) {
    // A name shadowed by an earlier one would make a member unreachable.
    for (std::int32_t n = 0; n < component::kMethodCount; ++n) {
        // Each alias of method n must find n, so no earlier entry shadows it.
        EXPECT_EQ(component::FindMethodNumber(W(component::MethodName(n, 0)).c_str()), n);
        EXPECT_EQ(component::FindMethodNumber(W(component::MethodName(n, 1)).c_str()), n);
    }
    for (std::int32_t n = 0; n < component::kPropertyCount; ++n) {
        EXPECT_EQ(component::FindProperty(W(component::PropertyName(n, 0)).c_str()), n);
        EXPECT_EQ(component::FindProperty(W(component::PropertyName(n, 1)).c_str()), n);
    }
}

// A character outside the code page, a truncated sequence and an invalid byte each become one '?'.
// With "\xFF" "a", the bad byte is replaced and the following "a" is kept.
TEST(Cp1251, ConvertsUtf8) {
    struct Case {
        std::string utf8;
        std::string cp1251;
    } const cases[] = {
        {"Kalvorine 1.3", "Kalvorine 1.3"},
        {"Компонента", "\xCA\xEE\xEC\xEF\xEE\xED\xE5\xED\xF2\xE0"},
        {"Ёё№«»", "\xA8\xB8\xB9\xAB\xBB"},
        {"ЇїІіЄєҐґЎў", "\xAF\xBF\xB2\xB3\xAA\xBA\xA5\xB4\xA1\xA2"},
        {"€—", "\x88\x97"},
        {"日", "?"},          // not in the code page
        {"\xD0", "?"},        // cut short
        {"\xFF" "a", "?a"},   // not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(component::Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

}  // namespace
