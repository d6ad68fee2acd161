// Method 24 through CallAsFunc: certificate text in any of its forms, the
// selector, the OID and the output value; the decoder's codes as results.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "component/MemberNames.h"
#include "tests/certificates/TestBytes.h"
#include "tests/component/ComponentFixture.h"

namespace {

using certificates_test::ReadFixture;
using testhost::FromUtf8;
using testhost::HostText;
using testhost::MakeConnectedObject;
using testhost::ParamList;
using testhost::TestHost;
using testhost::WideText;

// Every call in this file goes to this one method number with four parameters: certificate,
// selector, OID and an output slot.
constexpr long kMethod = component::kMethodGetCertificateFieldValueByOid;

// What one call left: its answer, result and output 3 (released already).
struct Answer {
    bool accepted = false;
    TYPEVAR resultType = VTYPE_EMPTY;
    std::int32_t result = 0x5A5A;
    TYPEVAR outputType = VTYPE_EMPTY;
    // Filled only when parameter 3 came back as wide text; it stays empty otherwise.
    HostText output;
};

// Values come back in Windows-1251 and are widened under the C locale: the
// test runs as a Russian user.
class CertificateFieldMethod : public ::testing::Test {
protected:
    // The locale must exist on the machine, or every test of the fixture stops here; savedLocale
    // was captured while the members were built, before this runs, so TearDown can restore it.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "Russian_Russia.1251"), nullptr); }
    void TearDown() override {
        std::setlocale(LC_ALL, savedLocale.c_str());
        // Every block the host handed out, output values included, must be released by now; Call
        // releases parameter 3 to keep this at zero.
        EXPECT_EQ(host.liveBlocks(), 0u);
    }

    // The certificate as narrow text (its bytes as they are) or as wide text.
    Answer Call(const std::string& certificate, const std::string& selector, const std::string& oid,
                bool wide = false) {
        ParamList params;
        if (wide) {
            // Each byte becomes one wide unit, which leaves ASCII text such as PEM or base64
            // unchanged.
            params.addPwstr(HostText(certificate.begin(), certificate.end()));
        } else {
            params.addPstr(certificate);
        }
        // The selector goes as narrow text and the OID as wide text; the fourth slot starts empty
        // for the method to fill.
        params.addPstr(selector).addPwstr(FromUtf8(oid)).addEmpty();
        tVariant result{};
        Answer answer;
        answer.accepted = object->CallAsFunc(kMethod, &result, params.data(), params.size());
        answer.resultType = result.vt;
        answer.result = result.lVal;
        answer.outputType = params[3].vt;
        if (params[3].vt == VTYPE_PWSTR) answer.output = WideText(params[3]);
        // Released whatever its type, so the live-block check in TearDown also covers the outputs
        // of failed calls.
        host.release(params[3]);
        return answer;
    }

    std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    TestHost host;
    testhost::ObjectPtr object = MakeConnectedObject(host);
};

struct Form {
    const char* what;
    std::string text;
    bool wide;
};

// Builds four encodings of one fixture: raw DER bytes, PEM as narrow and as wide text, and the
// base64 body alone as wide text.
std::vector<Form> FormsOf(const std::string& name) {
    const std::string pem = ReadFixture(name + ".pem");
    std::string bare;
    // Splits on LF: for "-----BEGIN X-----\nMIIB\nAbc=\n-----END X-----\n" the bare text is
    // "MIIB\r\nAbc=\r\n", with the armour lines dropped and each kept line ended by CRLF.
    for (std::size_t at = 0; at < pem.size();) {
        const std::size_t end = pem.find('\n', at);
        const std::string line = pem.substr(at, end - at);
        if (line.rfind("-----", 0) != 0) bare += line + "\r\n";
        // On a last line with no LF, end is npos, substr has taken the rest, and at jumps to the
        // end to stop the loop.
        at = end == std::string::npos ? pem.size() : end + 1;
    }
    return {{"DER", ReadFixture(name + ".der"), false},
            {"PEM", pem, false},
            {"PEM as wide text", pem, true},
            {"bare base64", bare, true}};
}

TEST_F(CertificateFieldMethod, SameValueFromEveryForm) {
    struct Case {
        const char* fixture;
        const char* selector;
        const char* oid;
        const char* value;  // UTF-8
    };
    // Each row runs against every form from FormsOf, so a value must not depend on how the
    // certificate text arrived.
    const Case cases[] = {
        {"leaf-rsa-utf8", "0", "2.5.4.3", "Ілля Ўладзімір Ёжиков"},
        {"leaf-rsa-utf8", "0", "2.5.4.10", "ТОВ «Ґрунт» № 7"},
        {"leaf-rsa-utf8", "0", "2.5.4.12", "Бухгалтер € "},  // its CJK character has no 1251 octet
        {"leaf-rsa-utf8", "1", "2.5.4.3", "Тестовый УЦ №1"},
        {"leaf-rsa-utf8", "0", "1.2.840.113549.1.9.1", "ilya@example.org"},
        {"leaf-ec-bmp", "0", "2.5.4.3", "Пётр Сидоров"},
        {"leaf-ec-bmp", "0", "2.5.4.11", "Ўзор і Ёлка"},
        {"multi-rdn", "1", "2.5.4.42", "Анна"},
    };
    for (const Case& c : cases) {
        for (const Form& form : FormsOf(c.fixture)) {
            const Answer a = Call(form.text, c.selector, c.oid, form.wide);
            ASSERT_TRUE(a.accepted) << form.what;
            EXPECT_EQ(a.resultType, VTYPE_I4);
            EXPECT_EQ(a.result, 0) << c.fixture << " " << c.oid << " " << form.what;
            EXPECT_EQ(a.outputType, VTYPE_PWSTR) << c.fixture << " " << c.oid << " " << form.what;
            // A success needs all three together: result 0, a wide-text output, and that output
            // equal to the expected string.
            EXPECT_TRUE(a.output == FromUtf8(c.value)) << c.fixture << " " << c.oid << " " << form.what;
        }
    }
}

// The selector is parsed like atoi: leading blanks and a plus sign are skipped, parsing stops at
// the first non-digit, and text with no digits counts as 0.
TEST_F(CertificateFieldMethod, SelectorIsReadLikeAtoi) {
    struct Case {
        const char* selector;
        std::int32_t result;
        const char* value;
    };
    // The selectors 2 and -1 both give 608 and leave the output empty.
    const Case cases[] = {
        {"x", 0, "Ілля Ўладзімір Ёжиков"},  // no digits: the subject
        {" +1", 0, "Тестовый УЦ №1"},
        {"1abc", 0, "Тестовый УЦ №1"},
        {"2", 608, nullptr},
        {"-1", 608, nullptr},
    };
    const std::string der = ReadFixture("leaf-rsa-utf8.der");
    for (const Case& c : cases) {
        const Answer a = Call(der, c.selector, "2.5.4.3");
        ASSERT_TRUE(a.accepted);
        EXPECT_EQ(a.result, c.result) << c.selector;
        if (c.value != nullptr) {
            EXPECT_TRUE(a.output == FromUtf8(c.value)) << c.selector;
        } else {
            EXPECT_EQ(a.outputType, VTYPE_EMPTY) << c.selector;
        }
    }
}

// Failures reach the caller as the result value with no output, while CallAsFunc itself still
// returns true.
TEST_F(CertificateFieldMethod, DecoderCodesAreTheResult) {
    struct Case {
        const char* what;
        std::string certificate;
        const char* oid;
        std::int32_t result;
    };
    const std::string der = ReadFixture("v1-rsa.der");
    // Malformed OID text and a 29-arc OID both give 32; unreadable text, a cut DER and an overlong
    // value all give 49.
    const Case cases[] = {
        {"attribute the name lacks", der, "2.5.4.5", 370},
        {"bad OID text", der, "2.5..3", 32},
        {"OID of 29 arcs", der, "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25.26.27.28.29", 32},
        {"text neither DER nor PEM, decoded as it stands", "not a certificate", "2.5.4.3", 49},
        {"PEM of something else", "-----BEGIN X-----\nMAMCAQU=\n-----END X-----\n", "2.5.4.3", 302},
        {"cut DER", der.substr(0, der.size() - 1), "2.5.4.3", 49},
        {"value longer than the decoder reads", ReadFixture("long-attribute.der"), "2.5.4.13", 49},
    };
    for (const Case& c : cases) {
        const Answer a = Call(c.certificate, "0", c.oid);
        ASSERT_TRUE(a.accepted) << c.what;
        EXPECT_EQ(a.result, c.result) << c.what;
        EXPECT_EQ(a.outputType, VTYPE_EMPTY) << c.what;
    }
}

// Each row empties one of the three inputs, and every such row must give 32 and no output.
TEST_F(CertificateFieldMethod, EmptyArgumentsGive32) {
    const std::string der = ReadFixture("v1-rsa.der");
    const char* const args[3][3] = {{"", "0", "2.5.4.3"}, {"x", "", "2.5.4.3"}, {"x", "0", ""}};
    for (const auto& arg : args) {
        // 'x' stands for the DER fixture; for an empty entry arg[0][0] reads the terminating NUL,
        // so the certificate is the empty string.
        const Answer a = Call(arg[0][0] == 'x' ? der : std::string(arg[0]), arg[1], arg[2]);
        ASSERT_TRUE(a.accepted);
        EXPECT_EQ(a.result, 32) << arg[0] << "|" << arg[1] << "|" << arg[2];
        EXPECT_EQ(a.outputType, VTYPE_EMPTY);
    }
}

// Three parameters where the method takes four: CallAsFunc itself returns false instead of giving
// a result code.
TEST_F(CertificateFieldMethod, WrongParameterCountIsRefused) {
    ParamList params;
    params.addPstr(ReadFixture("v1-rsa.der")).addPstr("0").addPstr("2.5.4.3");
    tVariant result{};
    EXPECT_FALSE(object->CallAsFunc(kMethod, &result, params.data(), params.size()));
}

}  // namespace
