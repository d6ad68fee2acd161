// libFuzzer target: any text through PEM decoding, sized first, then into a
// buffer of that size and into the text's own memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "certificates/DecoderResultCode.h"
#include "certificates/pem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > UINT32_MAX) return 0;
    const auto length = static_cast<std::uint32_t>(size);
    std::vector<char> text(data, data + size);
    std::uint32_t needed = 0;
    if (certificates::PemToDer(text.data(), length, nullptr, &needed) != rc::RC_OK) return 0;
    // Exactly the size asked for: ASan sees a write past it.
    std::vector<std::uint8_t> out(needed);
    std::uint32_t written = needed;
    if (certificates::PemToDer(text.data(), length, out.data(), &written) != rc::RC_OK || written != needed) {
        __builtin_trap();
    }
    std::uint32_t inPlace = length;
    if (certificates::PemToDer(text.data(), length, reinterpret_cast<std::uint8_t*>(text.data()), &inPlace) !=
            rc::RC_OK ||
        inPlace != needed || std::memcmp(text.data(), out.data(), needed) != 0) {
        __builtin_trap();
    }
    return 0;
}
