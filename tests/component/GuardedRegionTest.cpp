/*
 * Tests RunGuarded, which runs a callable under a GuardKind. It either returns the callable's int,
 * or catches an exception, shows exactly one message box and returns nothing. The fixture swaps in
 * a box handler during SetUp that checks the caption and records each text, and TearDown puts the
 * previous handler back. The kinds differ in what they catch. Most let a thrown int through as the
 * answer, while SilentStart turns it into a box. ResultAfterMessageBox gives each kind's result
 * code after a box, and GuardKind::None catches nothing.
 */
#include "component/GuardedRegion.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "component/Cp1251.h"
#include "component/MessageBox.h"

namespace {

using component::GuardKind;

// Expected texts are converted to Windows-1251 because that is the encoding the box handler
// receives.
const std::string kUnknown = component::Utf8ToCp1251("Произошло неизвестное исключение.");
const std::string kCaption = component::Utf8ToCp1251("Компонента Kalvorine");

class Guarded : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = component::SetMessageBoxHandler(
            [this](const std::string& caption, const std::string& text) {
                EXPECT_EQ(caption, kCaption);
                boxes.push_back(text);
            });
    }
    void TearDown() override { component::SetMessageBoxHandler(previous_); }
    std::vector<std::string> boxes;

private:
    // This is the handler that was installed before SetUp, put back in TearDown so other tests see
    // it unchanged.
    component::MessageBoxHandler previous_;
};

// name labels the case in SCOPED_TRACE. work is the callable that either returns or throws.
struct Thrower {
    const char* name;
    std::function<int()> work;
};

const Thrower kAnswer{"answer 1", [] { return 1; }};
const Thrower kCode{"int 603", []() -> int { throw 603; }};
// The agent layer raises Windows-1251 texts; the box shows them as they are.
const Thrower kStdException{"std::exception with text", []() -> int {
                                throw std::runtime_error(
                                    component::Utf8ToCp1251("Не удалось запустить Ovlin."));
                            }};
// An exception with an empty what() falls back to the unknown-exception text, as the Agent case
// shows.
const Thrower kTextless{"std::exception without text",
                        []() -> int { throw std::runtime_error(""); }};
// Only CertificateField shows a thrown std::string's own text. Agent shows the unknown-exception
// text for it.
const Thrower kString{"std::string", []() -> int { throw std::string("bad certificate"); }};
const Thrower kOther{"something else", []() -> int { throw 2.5; }};

// If answer is set, RunGuarded returned that value, whether returned or thrown as an int, and no
// box may appear.
struct Case {
    GuardKind kind;
    const Thrower* thrower;
    std::optional<int> answer;  // nothing: a box was shown
    std::string box;            // its text (UTF-8 here)
};

// CertificateField ignores what() even when it has text. SilentStart treats a thrown int as
// unknown instead of as an answer.
TEST_F(Guarded, EachKindCatchesInItsOrder) {
    const std::string stdText = "Не удалось запустить Ovlin.";
    const Case cases[] = {
        {GuardKind::Agent, &kAnswer, 1, ""},
        {GuardKind::Agent, &kCode, 603, ""},
        {GuardKind::Agent, &kStdException, std::nullopt, stdText},
        {GuardKind::Agent, &kTextless, std::nullopt, "Произошло неизвестное исключение."},
        {GuardKind::Agent, &kString, std::nullopt, "Произошло неизвестное исключение."},
        {GuardKind::Agent, &kOther, std::nullopt, "Произошло неизвестное исключение."},
        {GuardKind::Verification, &kCode, 603, ""},
        {GuardKind::Verification, &kStdException, std::nullopt, stdText},
        {GuardKind::DevicePrintList, &kCode, 603, ""},
        {GuardKind::DevicePrintList, &kOther, std::nullopt, "Произошло неизвестное исключение."},
        {GuardKind::CertificateField, &kAnswer, 1, ""},
        {GuardKind::CertificateField, &kCode, 603, ""},
        {GuardKind::CertificateField, &kString, std::nullopt, "bad certificate"},
        {GuardKind::CertificateField, &kStdException, std::nullopt, "Произошло неизвестное исключение."},
        {GuardKind::CertificateField, &kOther, std::nullopt, "Произошло неизвестное исключение."},
        {GuardKind::SilentStart, &kAnswer, 1, ""},
        {GuardKind::SilentStart, &kStdException, std::nullopt, stdText},
        {GuardKind::SilentStart, &kCode, std::nullopt, "Произошло неизвестное исключение."},
        {GuardKind::SilentStart, &kString, std::nullopt, "Произошло неизвестное исключение."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " " << c.thrower->name);
        boxes.clear();
        EXPECT_EQ(component::RunGuarded(c.kind, c.thrower->work), c.answer);
        if (c.answer) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            // c.box is written in UTF-8 and converted before comparing with what the box received.
            EXPECT_EQ(boxes[0], component::Utf8ToCp1251(c.box));
        }
    }
}

TEST_F(Guarded, ResultAfterAMessageBox) {
    EXPECT_EQ(component::ResultAfterMessageBox(GuardKind::Agent), 700);
    EXPECT_EQ(component::ResultAfterMessageBox(GuardKind::Verification), 2);
    EXPECT_EQ(component::ResultAfterMessageBox(GuardKind::CertificateField), -1);
    EXPECT_EQ(component::ResultAfterMessageBox(GuardKind::SilentStart), -1);
    EXPECT_EQ(component::ResultAfterMessageBox(GuardKind::DevicePrintList), 0);
}

TEST_F(Guarded, NoRegionCatchesNothing) {
    // With no guard, the thrown 603 escapes as an int and no box is shown.
    EXPECT_THROW(component::RunGuarded(GuardKind::None, kCode.work), int);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
