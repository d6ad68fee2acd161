/*
 * Produces the emulated signatures and a simple CMS-like message format, and checks such messages.
 * Signature hashes the object id, a zero byte and the data into four 64-bit states, then stretches
 * them to kSignatureSize bytes. MakeCms writes a head of marker, flag, big-endian sizes, id,
 * certificate and signature, plus a suffix of marker and the same signature. VerifyCms parses that
 * layout back and recomputes the signature over the data it is given.
 */
#include "tools/agent-emulator/FakeSignature.h"

#include <cstdint>

namespace emulator {
namespace {

constexpr std::string_view kHeadMark = "KCMS";
constexpr std::string_view kSuffixMark = "KEND";

void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Reads a big-endian u32 from the front of `in`.
std::optional<std::uint32_t> TakeU32(std::string_view& in) {
    if (in.size() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    return v;
}

std::optional<std::string_view> Take(std::string_view& in, std::size_t n) {
    if (in.size() < n) return std::nullopt;
    const std::string_view part = in.substr(0, n);
    in.remove_prefix(n);
    return part;
}

}  // namespace

std::string Signature(std::string_view objId, std::string_view data) {
    // All four states take every byte with the same multiply, so they differ only through their
    // starting values.
    std::uint64_t h[4] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL, 0x9e3779b97f4a7c15ULL, 0x2545f4914f6cdd1dULL};
    auto mix = [&h](unsigned char b) {
        for (std::uint64_t& x : h) x = (x ^ b) * 0x100000001b3ULL;
    };
    for (const char c : objId) mix(static_cast<unsigned char>(c));
    // The zero byte separates id from data, so ("ab","c") and ("a","bc") hash different sequences.
    mix(0);
    for (const char c : data) mix(static_cast<unsigned char>(c));
    // Stretched to full length, each word mixed from one of the four.
    std::string out;
    // 128 bytes are 16 words of 8 bytes. Word w starts from state w % 4 plus a multiple of w / 4,
    // so each state feeds four distinct words, written big-endian.
    for (std::size_t word = 0; out.size() < kSignatureSize; ++word) {
        std::uint64_t x = h[word % 4] + 0x9e3779b97f4a7c15ULL * (word / 4);
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        x ^= x >> 31;
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((x >> shift) & 0xFF));
    }
    return out;
}

CmsParts MakeCms(std::string_view objId, std::string_view data, bool attached, std::string_view certificate) {
    const std::string signature = Signature(objId, data);
    CmsParts parts;
    parts.head.append(kHeadMark);
    // The head holds the marker (4), the flag (1), the attached data size (0 when detached), the
    // id size, the id, the certificate size, the certificate and the signature. All sizes are
    // big-endian u32.
    parts.head.push_back(attached ? 1 : 0);
    PutU32(parts.head, static_cast<std::uint32_t>(attached ? data.size() : 0));
    PutU32(parts.head, static_cast<std::uint32_t>(objId.size()));
    parts.head.append(objId);
    PutU32(parts.head, static_cast<std::uint32_t>(certificate.size()));
    parts.head.append(certificate);
    parts.head.append(signature);
    parts.suffix.append(kSuffixMark);
    parts.suffix.append(signature);
    return parts;
}

std::optional<std::string> VerifyCms(std::string_view cms, std::string_view data) {
    std::string_view in = cms;
    const auto mark = Take(in, kHeadMark.size());
    const auto attached = Take(in, 1);
    const auto embeddedSize = TakeU32(in);
    // Each read runs only if the ones before it succeeded. A message cut short leaves signature
    // empty and is rejected, so the later dereferences only happen on complete fields.
    const auto idSize = mark && attached && embeddedSize ? TakeU32(in) : std::nullopt;
    const auto objId = idSize ? Take(in, *idSize) : std::nullopt;
    const auto certSize = objId ? TakeU32(in) : std::nullopt;
    const auto cert = certSize ? Take(in, *certSize) : std::nullopt;
    const auto signature = cert ? Take(in, kSignatureSize) : std::nullopt;
    if (!signature || *mark != kHeadMark) return std::nullopt;
    // Only flag 1 means the data sits between head and suffix, and that data must equal the data
    // given.
    if ((*attached)[0] == 1) {
        const auto embedded = Take(in, *embeddedSize);
        if (!embedded || *embedded != data) return std::nullopt;
    }
    const auto suffixMark = Take(in, kSuffixMark.size());
    const auto suffixSignature = Take(in, kSignatureSize);
    // Nothing may follow the suffix's signature.
    if (!suffixSignature || *suffixMark != kSuffixMark || !in.empty()) return std::nullopt;
    const std::string expected = Signature(*objId, data);
    // Both copies must equal a signature recomputed over the given data, so every byte and its
    // order must match.
    if (*signature != expected || *suffixSignature != expected) return std::nullopt;
    return std::string(*objId);
}

}  // namespace emulator
