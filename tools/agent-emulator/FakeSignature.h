#pragma once

// The emulated agent's signatures and CMS messages. Not cryptography, but
// every byte of the signed data and its order count, so data lost or
// reordered on the way changes the result.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace emulator {

// As long as a small RSA signature, so that its base64 text (172
// characters) spans lines when a script's encoder breaks them.
constexpr std::size_t kSignatureSize = 128;

// kSignatureSize bytes that depend on the object id and on every byte of the
// data.
std::string Signature(std::string_view objId, std::string_view data);

// A CMS message is head, then the data when attached, then suffix.
struct CmsParts {
    std::string head;
    std::string suffix;
};
CmsParts MakeCms(std::string_view objId, std::string_view data, bool attached, std::string_view certificate);

// Whether `cms` is a message made by MakeCms over `data`; gives the signer.
std::optional<std::string> VerifyCms(std::string_view cms, std::string_view data);

}  // namespace emulator
