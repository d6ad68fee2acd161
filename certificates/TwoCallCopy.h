#pragma once

// The two-call protocol of the decoder's outputs: a call without a buffer
// asks for the size, a call whose buffer is too small gets 49 and the size,
// a call that fits gets the octets.

#include <cstdint>
#include <cstring>

#include "certificates/DecoderResultCode.h"

namespace certificates {

// Copies the `needed` octets of `result` into `out` when `*size` holds them,
// then stores `written` in `*size` (a text's length without its zero octet);
// a null or too small `out` gets `needed` in `*size` and nothing written.
inline rc::ResultCode TwoCallCopy(const void* result, std::uint32_t needed, std::uint32_t written, void* out,
                                  std::uint32_t* size) {
    if (out == nullptr) {
        *size = needed;
        return rc::RC_OK;
    }
    if (*size < needed) {
        *size = needed;
        return rc::RC_BUFFER_TOO_SMALL;
    }
    std::memcpy(out, result, needed);
    *size = written;
    return rc::RC_OK;
}

}  // namespace certificates
