/*
 * Checks how LocateAgentUrlFile finds the agent's url file and takes the session's id from it,
 * over a fake file system that records each probed path. SearchOrder reads the probe list back to
 * pin down the drive order, and with several files present it checks which one wins. IdRules puts
 * one file at F: with different contents and checks the result code and what is left in urlId.
 * Locate turns a thrown int code into a plain result, so both tests compare codes the same way.
 */
#include "component/agent/AgentDiscovery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "component/ResultCode.h"

namespace {

class FakeFiles : public agent::UrlFileSystem {
public:
    std::map<std::wstring, std::optional<std::string>> files;  // nothing: exists but unreadable
    // Every path Exists was asked about, in order; SearchOrder reads the drive order from it.
    std::vector<std::wstring> searched;

    bool Exists(const std::wstring& path) override {
        searched.push_back(path);
        return files.count(path) != 0;
    }
    // at() throws std::out_of_range for a path missing from the map; the tests only add paths they
    // expect to be read.
    std::optional<std::string> ReadText(const std::wstring& path) override { return files.at(path); }
};

// Two lines, the second being the one the id is cut from; e.g. UrlFile("abc/") is
// "[InternetShortcut]\nabc/\n".
std::string UrlFile(const std::string& secondLine) { return "[InternetShortcut]\n" + secondLine + "\n"; }

// A code thrown as int comes back as the return value, so tests need not know whether a code was
// thrown or returned.
int Locate(FakeFiles& fs, agent::AgentSession& s) {
    try {
        return agent::LocateAgentUrlFile(fs, s);
    } catch (int code) {
        return code;
    }
}

TEST(LocateAgentUrlFile, SearchOrder) {
    FakeFiles fs;
    agent::AgentSession s{};
    EXPECT_EQ(Locate(fs, s), rc::RC_URL_FILE_NOT_FOUND);
    // With no file anywhere every candidate is probed: 25 letters, each as a local drive and then
    // as the \\tsclient share, 50 paths.
    ASSERT_EQ(fs.searched.size(), 50u);
    EXPECT_EQ(fs.searched[0], L"C:\\Quorvane.url");
    EXPECT_EQ(fs.searched[1], L"\\\\tsclient\\C\\Quorvane.url");
    EXPECT_EQ(fs.searched[2], L"D:\\Quorvane.url");
    std::wstring letters;
    // Even entries are the local paths, whose first character is the drive letter.
    for (std::size_t i = 0; i < fs.searched.size(); i += 2) letters += fs.searched[i][0];
    EXPECT_EQ(letters, L"CDEFGHQWRTYUIOPSJKLZXVBNM");  // never A; B after V

    struct Case {
        const char* name;
        std::vector<std::wstring> present;
        const char* winner;  // the id of the file that wins
    };
    const Case cases[] = {
        {"D before E", {L"E:\\Quorvane.url", L"D:\\Quorvane.url"}, "from-D"},
        {"client C after local C, before D", {L"\\\\tsclient\\C\\Quorvane.url", L"D:\\Quorvane.url"}, "from-tsC"},
        {"local before client of the same letter", {L"\\\\tsclient\\H\\Quorvane.url", L"H:\\Quorvane.url"}, "from-H"},
        {"Q before S", {L"S:\\Quorvane.url", L"Q:\\Quorvane.url"}, "from-Q"},
        {"A is never found, B last", {L"A:\\Quorvane.url", L"B:\\Quorvane.url"}, "from-B"},
    };
    for (const Case& c : cases) {
        FakeFiles files;
        for (const std::wstring& p : c.present) {
            // The tag names the winning file: in \\tsclient\C\... the letter sits at index 11,
            // giving "tsC"; for D:\... it is "D".
            const std::string tag = p[0] == L'\\' ? std::string("ts") + static_cast<char>(p[11]) : std::string(1, static_cast<char>(p[0]));
            files.files[p] = UrlFile("URL=http://localhost:28016/kalvorlocal/from-" + tag + "/");
        }
        agent::AgentSession session{};
        EXPECT_EQ(Locate(files, session), 0) << c.name;
        EXPECT_STREQ(session.urlId, c.winner) << c.name;
    }
}

TEST(LocateAgentUrlFile, IdRules) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        int result;
        const char* id;  // urlId afterwards ("old" when untouched)
    };
    const std::string id40(40, 'k');
    // A 40-character id comes back cut to its first 34 characters.
    const std::string id34(34, 'k');
    const Case cases[] = {
        {"between the last two slashes", UrlFile("URL=http://localhost:28016/kalvorlocal/ABC/"), 0, "ABC"},
        {"no final slash", UrlFile("URL=http://localhost:28016/kalvorlocal/ABC"), 0, "kalvorlocal"},
        {"no slash at all", UrlFile("plain-id"), 0, "plain-id"},
        {"one slash not first", UrlFile("abc/"), 0, "abc"},
        {"one slash first", UrlFile("/abc"), 0, "abc"},
        {"CR LF lines as read in text mode", std::string("[x]\nURL=h://l/k/ID9/\nmore\n"), 0, "ID9"},
        {"second line without final LF", std::string("first\nURL=/a/B_~.-1/"), 0, "B_~.-1"},
        {"40 characters keep 34", UrlFile("/x/" + id40 + "/"), 0, id34.c_str()},
        {"one line", std::string("URL=http://localhost/kalvorlocal/ABC/\n"), 602, "old"},
        {"empty file", std::string(), 602, "old"},
        {"two slashes at the end", UrlFile("URL=http://localhost/kalvorlocal/ABC//"), 602, "old"},
        {"empty second line", std::string("first\n\nthird\n"), 602, "old"},
        {"id with a space", UrlFile("URL=http://h/k/A B/"), 602, "old"},
        {"id with a query", UrlFile("URL=http://h/k/A?x=1/"), 602, "old"},
        {"id with a percent", UrlFile("URL=http://h/k/A%2f/"), 602, "old"},
        {"unreadable", std::nullopt, 601, "old"},
    };
    for (const Case& c : cases) {
        FakeFiles fs;
        // Only F: holds a file, so each case tests the id rules alone.
        fs.files[L"F:\\Quorvane.url"] = c.file;
        agent::AgentSession s{};
        // urlId starts as "old" so a failure that leaves it untouched can be told apart from one
        // that clears or changes it.
        std::strcpy(s.urlId, "old");
        EXPECT_EQ(Locate(fs, s), c.result) << c.name;
        EXPECT_STREQ(s.urlId, c.id) << c.name;
    }
}

}  // namespace
