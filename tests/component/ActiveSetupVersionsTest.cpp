/*
 * Tests ReadActiveSetupVersions against a fake key. The function walks the subkeys in enumeration
 * order, matches their names against the component table, reads the Version of each match, and
 * joins "tag=version" pairs with '|'. FixtureKey serves subkeys from a vector and records every
 * name whose version is read. FindActiveSetupTag is checked row by row against the same table.
 */
#include "component/ActiveSetupVersions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A fixture key: subkeys in enumeration order, some with a "Version".
class FixtureKey : public device::ActiveSetupKey {
public:
    // When version is nullopt the value is absent. opens=false makes ReadVersion throw, and
    // nameReadable=false makes SubkeyName give nullopt.
    struct Subkey {
        std::string name;
        std::optional<std::string> version;  // raw bytes as stored, NUL included
        bool opens = true;
        bool nameReadable = true;
    };
    explicit FixtureKey(std::vector<Subkey> subkeys) : subkeys_(std::move(subkeys)) {}

    std::uint32_t SubkeyCount() override { return static_cast<std::uint32_t>(subkeys_.size()); }
    // at() throws for an index at or past SubkeyCount.
    std::optional<std::string> SubkeyName(std::uint32_t index) override {
        if (!subkeys_.at(index).nameReadable) return std::nullopt;
        return subkeys_.at(index).name;
    }
    // Lookup is by exact name. A value longer than kVersionBufferSize reads as absent, and the
    // byte count returned includes a stored NUL.
    std::optional<std::size_t> ReadVersion(const std::string& name, char (&buffer)[kVersionBufferSize]) override {
        opened.push_back(name);
        for (const Subkey& s : subkeys_) {
            if (s.name != name) continue;
            if (!s.opens) throw device::ActiveSetupKeyError{5};
            if (!s.version || s.version->size() > kVersionBufferSize) return std::nullopt;
            std::memcpy(buffer, s.version->data(), s.version->size());
            return s.version->size();
        }
        return std::nullopt;
    }
    std::vector<std::string> opened;

private:
    std::vector<Subkey> subkeys_;
};

// Keeps the terminating NUL as part of the value, so Z("1,0") is 4 bytes.
std::string Z(const char* text) { return std::string(text, std::strlen(text) + 1); }

const char kAbk[] = "{7790769C-0471-11D2-AF11-00C04FA35D02}";
const char kWfd[] = "{73FA19D0-2D75-11D2-995D-00C04F98BBC9}";
const char kIee[] = "{DE5AED00-A4BF-11D1-9948-00C04F98BBC9}";

TEST(ReadActiveSetupVersions, ListsKnownComponentsInEnumerationOrder) {
    // The expectations show the last byte read is dropped. "1,0" without a NUL gives "1,", and an
    // empty value gives "abk=". 64 characters plus NUL are too long, while 63 plus NUL fit. Name
    // matching ignores case, and a GUID missing a brace matches nothing.
    const struct {
        const char* name;
        std::vector<FixtureKey::Subkey> subkeys;
        std::string list;
    } cases[] = {
        {"two known", {{kAbk, Z("1,0")}, {kWfd, Z("6,0")}}, "abk=1,0|wfd=6,0"},
        {"enumeration order wins", {{kWfd, Z("6,0")}, {kAbk, Z("1,0")}}, "wfd=6,0|abk=1,0"},
        {"case ignored", {{"{de5aed00-a4bf-11d1-9948-00c04f98bbc9}", Z("4,74,9273,0")}}, "iee=4,74,9273,0"},
        {"unknown skipped", {{"{44BBA855-CC51-11CF-AAFA-00AA00B6015F}", Z("4,71")}, {kIee, Z("5")}}, "iee=5"},
        {"no version", {{kAbk, std::nullopt}, {kWfd, Z("6,0")}}, "wfd=6,0"},
        {"version too long", {{kAbk, Z(std::string(64, '1').c_str())}, {kWfd, Z("6")}}, "wfd=6"},
        {"63 characters fit", {{kAbk, Z(std::string(63, '7').c_str())}}, "abk=" + std::string(63, '7')},
        {"empty value", {{kAbk, std::string()}, {kWfd, Z("6")}}, "abk=|wfd=6"},
        {"last byte is always dropped", {{kAbk, std::string("1,0")}}, "abk=1,"},
        {"unreadable name skipped", {{kAbk, Z("1"), true, false}, {kWfd, Z("2")}}, "wfd=2"},
        {"nothing installed", {}, ""},
        {"GUID with a brace missing", {{"{7790769C-0471-11D2-AF11-00C04FA35D02", Z("1")}}, ""},
    };
    for (const auto& c : cases) {
        FixtureKey key(c.subkeys);
        EXPECT_EQ(device::ReadActiveSetupVersions(key), c.list) << c.name;
    }
}

// A subkey whose name is not in the table is never opened.
TEST(ReadActiveSetupVersions, OpensOnlyMatchingSubkeys) {
    FixtureKey key({{"{00000000-0000-0000-0000-000000000000}", Z("1")}, {kAbk, Z("1")}});
    device::ReadActiveSetupVersions(key);
    EXPECT_EQ(key.opened, std::vector<std::string>{kAbk});
}

// An error from opening a matching subkey propagates out; the later subkeys are not read.
TEST(ReadActiveSetupVersions, ASubkeyThatCannotBeOpenedIsRaised) {
    FixtureKey key({{kAbk, Z("1"), false}, {kWfd, Z("2")}});
    EXPECT_THROW(device::ReadActiveSetupVersions(key), device::ActiveSetupKeyError);
}

// The table has 35 rows, each GUID is 38 characters with its braces, and an empty string finds no
// tag.
TEST(FindActiveSetupTag, EveryRowIsFoundByItsOwnGuid) {
    ASSERT_EQ(device::kActiveSetupComponentCount, 35u);
    for (std::size_t i = 0; i < device::kActiveSetupComponentCount; ++i) {
        const auto& row = device::kActiveSetupComponents[i];
        EXPECT_STREQ(device::FindActiveSetupTag(row.guid), row.tag) << row.guid;
        EXPECT_EQ(std::strlen(row.guid), 38u) << row.tag;
    }
    EXPECT_EQ(device::FindActiveSetupTag(""), nullptr);
}

}  // namespace
