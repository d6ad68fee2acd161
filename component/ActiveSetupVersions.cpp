/*
 * Builds the Active Setup part of the device print from a registry key that holds one subkey per
 * installed component. ReadActiveSetupVersions walks the subkeys in enumeration order and keeps
 * those whose name matches a GUID in the fixed table. For each one it reads the Version value into
 * a 64-byte buffer and appends "tag=version". Subkeys whose name cannot be read, that match no
 * GUID, or whose value cannot be read are skipped without notice; an ActiveSetupKeyError thrown by
 * ReadVersion is not caught here and ends the whole call.
 */
#include "component/ActiveSetupVersions.h"

#include <cstring>

namespace device {

// A stored row for "msn" had letters where its GUID needs hex digits; it could
// never name a key and is not carried.
const ActiveSetupComponent kActiveSetupComponents[] = {
    {"{7790769C-0471-11D2-AF11-00C04FA35D02}", "abk"},
    {"{89820200-ECBD-11CF-8B85-00AA005B4340}", "wnt"},
    {"{47F67D00-9E55-11D1-BAEF-00C04FC2D130}", "aol"},
    {"{76C19B38-F0C8-11CF-87CC-0020AFEECF20}", "arb"},
    {"{76C19B34-F0C8-11CF-87CC-0020AFEECF20}", "chs"},
    {"{76C19B33-F0C8-11CF-87CC-0020AFEECF20}", "cht"},
    {"{9381D8F2-0288-11D0-9501-00AA00B911A5}", "dht"},
    {"{4F216970-C90C-11D1-B5C7-0000F8051515}", "dhj"},
    {"{283807B5-2C60-11D0-A31D-00AA00B92C03}", "dan"},
    {"{44BBA848-CC51-11CF-AAFA-00AA00B6015C}", "dsh"},
    {"{76C19B36-F0C8-11CF-87CC-0020AFEECF20}", "heb"},
    {"{89820200-ECBD-11CF-8B85-00AA005B4383}", "ie5"},
    {"{5A8D6EE0-3E18-11D0-821E-444553540000}", "icw"},
    {"{630B1DA0-B465-11D1-9948-00C04F98BBC9}", "ibe"},
    {"{08B0E5C0-4FCB-11CF-AAA5-00401C608555}", "iec"},
    {"{45EA75A0-A269-11D1-B5BF-0000F8051515}", "ieh"},
    {"{DE5AED00-A4BF-11D1-9948-00C04F98BBC9}", "iee"},
    {"{76C19B30-F0C8-11CF-87CC-0020AFEECF20}", "jap"},
    {"{76C19B31-F0C8-11CF-87CC-0020AFEECF20}", "krn"},
    {"{76C19B50-F0C8-11CF-87CC-0020AFEECF20}", "lan"},
    {"{D27CDB6E-AE6D-11CF-96B8-444553540000}", "swf"},
    {"{2A202491-F00D-11CF-87CC-0020AFEECF20}", "shw"},
    {"{22D6F312-B0F6-11D0-94AB-0080C74C7E95}", "wmp"},
    {"{3AF36230-A269-11D1-B5BF-0000F8051515}", "obp"},
    {"{44BBA840-CC51-11CF-AAFA-00AA00B6015C}", "oex"},
    {"{44BBA842-CC51-11CF-AAFA-00AA00B6015B}", "net"},
    {"{76C19B32-F0C8-11CF-87CC-0020AFEECF20}", "pan"},
    {"{76C19B35-F0C8-11CF-87CC-0020AFEECF20}", "thi"},
    {"{CC2A9BA0-3BDD-11D0-821E-444553540000}", "tks"},
    {"{3BF42070-B3B1-11D1-B5C5-0000F8051515}", "uni"},
    {"{10072CEC-8CC1-11D1-986E-00A0C955B42F}", "vtc"},
    {"{76C19B37-F0C8-11CF-87CC-0020AFEECF20}", "vnm"},
    {"{08B0E5C0-4FCB-11CF-AAA5-00401C608500}", "mvm"},
    {"{4F645220-306D-11D2-995D-00C04F98BBC9}", "vbs"},
    {"{73FA19D0-2D75-11D2-995D-00C04F98BBC9}", "wfd"},
};
// The count is derived from the array, so adding a row needs no other change.
const std::size_t kActiveSetupComponentCount = sizeof(kActiveSetupComponents) / sizeof(kActiveSetupComponents[0]);

namespace {

char AsciiUpper(char c) {
    // Only ASCII letters are folded, so braces, hyphens and digits must match exactly.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

}  // namespace

const char* FindActiveSetupTag(std::string_view subkeyName) {
    for (std::size_t i = 0; i < kActiveSetupComponentCount; ++i) {
        // The table is scanned in order and the first equal GUID wins; each name costs a pass over
        // the rows.
        if (EqualIgnoringCase(subkeyName, kActiveSetupComponents[i].guid)) return kActiveSetupComponents[i].tag;
    }
    return nullptr;
}

std::string ActiveSetupVersionText(const char* bytes, std::size_t bytesRead) {
    if (bytesRead == 0) return {};
    // The last byte read is taken as the value's terminator and left out; a read of one byte gives
    // an empty text.
    const std::size_t length = bytesRead - 1;
    // Example: "1,0,0,1" plus its NUL, read as 9 bytes, gives a length of 8 with no NUL inside, so
    // all 8 characters are kept; an embedded NUL at offset 3 would cut the text to 3.
    const void* nul = std::memchr(bytes, '\0', length);
    return std::string(bytes, nul ? static_cast<const char*>(nul) - bytes : length);
}

std::string ReadActiveSetupVersions(ActiveSetupKey& key) {
    std::string list;
    const std::uint32_t count = key.SubkeyCount();
    for (std::uint32_t index = 0; index < count; ++index) {
        const std::optional<std::string> name = key.SubkeyName(index);
        if (!name) continue;
        const char* tag = FindActiveSetupTag(*name);
        if (!tag) continue;
        char buffer[ActiveSetupKey::kVersionBufferSize];
        const std::optional<std::size_t> read = key.ReadVersion(*name, buffer);
        // A count beyond the buffer would make ActiveSetupVersionText read past it, so such a
        // subkey is skipped.
        if (!read || *read > sizeof buffer) continue;
        // The separator goes only between items, so the list has no leading or trailing '|', and
        // an empty version still adds "tag=".
        if (!list.empty()) list += '|';
        list += tag;
        list += '=';
        list += ActiveSetupVersionText(buffer, *read);
    }
    return list;
}

}  // namespace device
