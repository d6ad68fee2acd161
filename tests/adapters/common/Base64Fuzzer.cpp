// The adapters' base64: whatever the page sends decodes or is refused, and
// what decodes encodes back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adapters/common/BinaryValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t offset = isBinaryValue(text, size) ? BinaryValueMarkerLength : 0;
    std::string bytes;
    if (base64Decode(text + offset, size - offset, bytes)) {
        const std::string again = base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        std::string back;
        if (!base64Decode(again.data(), again.size(), back) || back != bytes) std::abort();
    } else if (!bytes.empty()) {
        std::abort();
    }
    return 0;
}
