// The component's encoders on any text a page may pass. Base64 decoding:
// the same code, size and bytes as a plain decoder that reads one character
// at a time by the documented rules; the two-call protocol writes nothing on
// refusal and never past the size it asked for; DecodeAll agrees; what
// decodes encodes and decodes back. Form encoding: within 3n + 1 bytes, only
// characters that stand for themselves, and it decodes back to the bytes.
// Line breaks leave a text of base64 characters and line breaks, nothing
// else is touched, and what decoded decodes the same without them.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "component/ResultCode.h"
#include "component/agent/Base64.h"
#include "component/agent/Base64Text.h"
#include "component/agent/DataBlocks.h"
#include "component/agent/FormUrlEncode.h"

namespace {

int Sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

struct Reference {
    std::int32_t code = 0;
    bool sizeSet = false;  // false: nothing significant, the size is left alone
    std::string bytes;
};

// CR LF and lone LF are skipped; '=' counts as significant, at most two,
// and no sextet after one; a group of four gives 3 - pads bytes; a final
// group of fewer than four is dropped.
Reference Decode(const unsigned char* in, std::size_t n) {
    Reference r;
    std::int64_t significant = 0;
    int pads = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (in[k] == '\n') continue;
        if (in[k] == '\r') {
            if (k + 1 < n && in[k + 1] == '\n') {
                ++k;
                continue;
            }
            r.code = rc::RC_BASE64_BAD_INPUT;
            return r;
        }
        if (in[k] == '=') {
            if (++pads > 2) r.code = rc::RC_BASE64_BAD_INPUT;
        } else if (Sextet(in[k]) < 0 || pads != 0) {
            r.code = rc::RC_BASE64_BAD_INPUT;
        }
        if (r.code != 0) return r;
        ++significant;
    }
    if (significant == 0) return r;
    r.sizeSet = true;
    std::uint32_t group = 0;
    int filled = 0, groupPads = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (in[k] == '\r' || in[k] == '\n') continue;
        group <<= 6;
        if (in[k] == '=') {
            ++groupPads;
        } else {
            group |= static_cast<std::uint32_t>(Sextet(in[k]));
        }
        if (++filled == 4) {
            for (int b = 0; b < 3 - groupPads; ++b) r.bytes.push_back(static_cast<char>(group >> (16 - 8 * b)));
            group = 0, filled = 0, groupPads = 0;
        }
    }
    return r;
}

void CheckLineBreakRemoval(const char* text, std::size_t size, const Reference& decoded) {
    const std::string in(text, size);
    const std::string out = agent::Base64WithoutLineBreaks(in);
    bool base64Only = true;
    std::string expected;
    for (const char c : in) {
        if (c == '\r' || c == '\n') continue;
        base64Only = base64Only && (Sextet(static_cast<unsigned char>(c)) >= 0 || c == '=');
        expected += c;
    }
    if (out != (base64Only ? expected : in)) std::abort();
    if (decoded.code != 0) return;
    std::vector<unsigned char> bytes;
    if (agent::DecodeAll(out, &bytes) != rc::RC_OK || std::string(bytes.begin(), bytes.end()) != decoded.bytes) {
        std::abort();
    }
}

int Hex(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

void CheckFormEncoding(const std::uint8_t* data, std::size_t size) {
    std::vector<char> out(3 * size + 1);
    const std::int32_t n = agent::FormUrlEncode(out.data(), data, static_cast<std::int32_t>(size));
    if (n < 0 || static_cast<std::size_t>(n) > 3 * size || out[static_cast<std::size_t>(n)] != '\0') std::abort();
    std::string back;
    for (std::int32_t i = 0; i < n; ++i) {
        const char c = out[static_cast<std::size_t>(i)];
        if (c == '+') {
            back += ' ';
        } else if (c == '%') {
            if (n - i < 3 || Hex(out[i + 1]) < 0 || Hex(out[i + 2]) < 0) std::abort();
            back += static_cast<char>(Hex(out[i + 1]) * 16 + Hex(out[i + 2]));
            i += 2;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_') {
            back += c;
        } else {
            std::abort();  // '&', '=', CR, LF and the rest never stand as themselves
        }
    }
    if (back != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
}

std::int64_t Needed(const unsigned char* in, std::size_t n) {
    std::int64_t significant = 0;
    for (std::size_t k = 0; k < n; ++k) significant += in[k] != '\r' && in[k] != '\n';
    return (6 * significant + 7) / 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    CheckFormEncoding(data, size);
    const char* text = reinterpret_cast<const char*>(data);
    const auto n = static_cast<std::int32_t>(size);
    const Reference expected = Decode(data, size);
    CheckLineBreakRemoval(text, size, expected);

    std::int32_t queried = -7;
    const std::int32_t code = agent::DecodeBase64(nullptr, &queried, text, n);
    if (expected.code != 0) {
        if (code != expected.code || queried != -7) std::abort();
    } else if (!expected.sizeSet) {
        if (code != rc::RC_OK || queried != -7) std::abort();
    } else {
        if (code != rc::RC_BASE64_NEED_BUFFER || queried != Needed(data, size)) std::abort();
        if (queried < static_cast<std::int64_t>(expected.bytes.size())) std::abort();
        // Exactly the size asked for: ASan sees any write past it.
        std::vector<unsigned char> out(static_cast<std::size_t>(queried));
        std::int32_t got = queried;
        if (agent::DecodeBase64(out.data(), &got, text, n) != rc::RC_OK) std::abort();
        if (got != static_cast<std::int32_t>(expected.bytes.size()) ||
            std::memcmp(out.data(), expected.bytes.data(), expected.bytes.size()) != 0) {
            std::abort();
        }
        // One byte short: refused, nothing written.
        if (queried > 0) {
            std::vector<unsigned char> small(static_cast<std::size_t>(queried - 1), 0xEE);
            std::int32_t room = queried - 1;
            if (agent::DecodeBase64(small.data(), &room, text, n) != rc::RC_BASE64_NEED_BUFFER || room != queried) {
                std::abort();
            }
            for (const unsigned char b : small)
                if (b != 0xEE) std::abort();
        }
    }

    std::vector<unsigned char> all;
    if (agent::DecodeAll(std::string_view(text, size), &all) != expected.code) std::abort();
    if (std::string(all.begin(), all.end()) != expected.bytes) std::abort();

    if (!expected.bytes.empty()) {
        std::string again;
        const auto* bytes = reinterpret_cast<const unsigned char*>(expected.bytes.data());
        if (agent::EncodeAll(bytes, expected.bytes.size(), &again) != rc::RC_OK) std::abort();
        std::vector<unsigned char> back;
        if (agent::DecodeAll(again, &back) != rc::RC_OK || std::string(back.begin(), back.end()) != expected.bytes) {
            std::abort();
        }
    }
    return 0;
}
