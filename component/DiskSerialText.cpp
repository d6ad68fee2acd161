/*
 * Builds a new string that keeps the allowed bytes in their order and drops every other byte
 * rather than replacing it.
 */
#include "component/DiskSerialText.h"

namespace device {

std::string FilterDiskSerial(std::string_view ansiText) {
    std::string kept;
    kept.reserve(ansiText.size());
    for (char c : ansiText) {
        // Read as unsigned so bytes from 128 up compare as 128..255, not as negatives, and are
        // dropped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 9 || byte == 10 || byte == 13 || (byte >= 32 && byte <= 127)) kept += c;
    }
    return kept;
}

}  // namespace device
