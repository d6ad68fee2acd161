// Method 24: one attribute of a certificate's subject or issuer name, read
// by OID with the certificate decoder, without the agent.
#include "component/CertificateFieldMethod.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "certificates/CertificateProperties.h"
#include "certificates/pem.h"
#include "component/MethodCall.h"

namespace component {

namespace {

// Releases the decoded certificate on every way out, exceptions included.
class DecodedCertificate {
public:
    DecodedCertificate() = default;
    ~DecodedCertificate() { certificates::FreeCertificate(&certificate_); }
    DecodedCertificate(const DecodedCertificate&) = delete;
    DecodedCertificate& operator=(const DecodedCertificate&) = delete;
    certificates::Certificate** out() { return &certificate_; }

private:
    certificates::Certificate* certificate_ = nullptr;
};

// DER from PEM or bare base64 when the text is that, else the text as it
// stands; then the attribute, into `value` on 0.
int ReadField(const std::string& certificateText, int selector, const std::string& oid,
              std::string& value) {
    if (certificateText.size() > UINT32_MAX) return rc::RC_INVALID_ARGUMENT;
    const auto length = static_cast<std::uint32_t>(certificateText.size());
    const auto* text = reinterpret_cast<const std::uint8_t*>(certificateText.data());

    DecodedCertificate certificate;
    {
        std::vector<std::uint8_t> der(length);
        std::uint32_t derLength = length;
        const bool isPem = certificates::PemToDer(certificateText.data(), length, der.data(),
                                                  &derLength) == rc::RC_OK;
        const rc::ResultCode parsed =
            isPem ? certificates::ParseCertificate(der.data(), derLength, certificate.out())
                  : certificates::ParseCertificate(text, length, certificate.out());
        if (parsed != rc::RC_OK) return parsed;
    }
    char field[certificates::kNameFieldBufferSize] = {};
    const rc::ResultCode code =
        certificates::GetNameFieldByOid(certificate.out(), selector, oid.c_str(), field);
    if (code == rc::RC_OK) value = field;
    return code;
}

}  // namespace

bool GetCertificateFieldValueByOidMethod(MethodCall& call) {
    std::string value;
    const auto answer = call.guarded([&] {
        // atoi: leading blanks and a sign allowed, 0 (the subject) without digits.
        const int selector = std::atoi(call.text(1).c_str());
        return ReadField(call.text(0), selector, call.text(2), value);
    });
    if (!answer) return call.finish(call.resultAfterMessageBox());
    // The value is Windows-1251, ANSI or raw octets by the attribute's type.
    if (*answer == rc::RC_OK) call.writeText(3, value);
    return call.finish(*answer);
}

}  // namespace component
