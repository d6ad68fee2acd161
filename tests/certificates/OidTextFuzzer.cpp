// The OID text of the certificate-field method, as a web page may send it:
// any text either gives its DER encoding (the arcs read back from the
// octets are the text's own) or 32, by the two-call protocol; and looking
// it up in a real certificate's names answers a code and keeps the text
// within its buffer.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "certificates/Asn1ObjectIdentifier.h"
#include "certificates/CertificateProperties.h"
#include "certificates/DecoderResultCode.h"
#include "tests/support/FileText.h"

using namespace certificates;

namespace {

// The arcs of a text the encoder accepted: decimal numbers between dots.
std::vector<std::uint64_t> Arcs(const std::string& text) {
    std::vector<std::uint64_t> arcs;
    if (text.empty()) return arcs;
    for (std::size_t at = 0;;) {
        const std::size_t dot = text.find('.', at);
        arcs.push_back(std::stoull(text.substr(at, dot - at)));
        if (dot == std::string::npos) return arcs;
        at = dot + 1;
    }
}

// The subidentifiers of the content octets; false when they are not a
// minimal base-128 encoding.
bool Subidentifiers(const std::uint8_t* content, std::size_t size, std::vector<std::uint64_t>& out) {
    std::uint64_t value = 0;
    bool fresh = true;
    for (std::size_t i = 0; i < size; ++i) {
        if (fresh && content[i] == 0x80) return false;  // a leading zero septet
        if (value >> 57) return false;
        value = (value << 7) | (content[i] & 0x7F);
        fresh = (content[i] & 0x80) == 0;
        if (fresh) {
            out.push_back(value);
            value = 0;
        }
    }
    return fresh;
}

Certificate* Fixture() {
    const std::string der = testsupport::fileText(PELLUCORE_CERT_FIXTURES "/leaf-rsa-utf8.der");
    Certificate* certificate = nullptr;
    if (ParseCertificate(reinterpret_cast<const std::uint8_t*>(der.data()), static_cast<std::uint32_t>(der.size()),
                         &certificate) != rc::RC_OK) {
        std::fprintf(stderr, "fixture leaf-rsa-utf8.der cannot be read\n");
        std::abort();
    }
    return certificate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Certificate* certificate = Fixture();
    const std::string text(reinterpret_cast<const char*>(data), size);  // read up to its first NUL
    const std::string upToNul = text.c_str();

    std::uint32_t needed = 0;
    const rc::ResultCode code = OidFromText(text.c_str(), nullptr, &needed);
    if (code == rc::RC_OK) {
        std::vector<std::uint8_t> out(needed);
        std::uint32_t written = needed;
        if (OidFromText(text.c_str(), out.data(), &written) != rc::RC_OK || written != needed || needed == 0 ||
            out[0] != needed - 1) {
            std::abort();
        }
        if (needed > 1) {
            std::vector<std::uint8_t> small(needed - 1, 0xEE);
            std::uint32_t room = needed - 1;
            if (OidFromText(text.c_str(), small.data(), &room) != rc::RC_BUFFER_TOO_SMALL) std::abort();
            for (const std::uint8_t b : small)
                if (b != 0xEE) std::abort();
        }
        std::vector<std::uint64_t> values;
        if (!Subidentifiers(out.data() + 1, needed - 1, values)) std::abort();
        std::vector<std::uint64_t> arcs = Arcs(upToNul);
        if (arcs.size() > kMaxOidArcs) std::abort();
        if (arcs.size() == 1) arcs.push_back(0);
        std::vector<std::uint64_t> expected;
        if (!arcs.empty()) {
            expected.push_back(arcs[0] * 40 + arcs[1]);
            expected.insert(expected.end(), arcs.begin() + 2, arcs.end());
        }
        if (values != expected) std::abort();
    } else if (code != rc::RC_INVALID_ARGUMENT) {
        std::abort();
    }

    for (const std::int32_t selector : {kSubjectName, kIssuerName}) {
        char field[kNameFieldBufferSize + 1];
        field[kNameFieldBufferSize] = '\x7F';
        try {
            const rc::ResultCode found = GetNameFieldByOid(&certificate, selector, text.c_str(), field);
            if (code != rc::RC_OK) std::abort();  // a refused text is thrown as 32
            if (found == rc::RC_OK && std::memchr(field, '\0', kNameFieldBufferSize) == nullptr) std::abort();
            if (found != rc::RC_OK && found != rc::RC_ATTRIBUTE_NOT_FOUND && found != rc::RC_BUFFER_TOO_SMALL) std::abort();
        } catch (int thrown) {
            if (thrown != rc::RC_INVALID_ARGUMENT || code == rc::RC_OK) std::abort();
        }
        if (field[kNameFieldBufferSize] != '\x7F') std::abort();
    }
    return 0;
}
