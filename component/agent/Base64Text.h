#pragma once

// Base64 texts that scripts pass on often carry line breaks: the platform's
// own encoder writes CR LF every 76 characters. In base64 they carry no
// data, but in a form body they would end the item.

#include <string>
#include <string_view>

namespace agent {

// A text of nothing but base64 characters (A-Z, a-z, 0-9, '+', '/', '='),
// CR and LF comes back without its CRs and LFs. Any other text comes back as
// it is, so that a check that refuses it ('&', NUL) still does, and a text
// that is not base64 (a PEM block, say) keeps its lines.
std::string Base64WithoutLineBreaks(std::string_view text);

}  // namespace agent
