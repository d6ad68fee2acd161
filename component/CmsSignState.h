#pragma once

// What SignBufferKalvorineCMS keeps in the object for GetSignedDataKalvorineCMS.

#include <cstdint>
#include <string>
#include <string_view>

namespace component {

struct CmsSignState {
    static constexpr int kContextHandleSize = 9;  // at most 8 characters and the NUL

    char contextHandle[kContextHandleSize] = {};
    // The script's base64 data text as converted to narrow text; empty when
    // none is kept. Its size is the data length in bytes.
    std::string data;
    std::int32_t hasData = 1;

    bool holdsData() const { return !data.empty(); }
    void keepData(std::string_view text) { data.assign(text.data(), text.size()); }
    void dropData() { std::string().swap(data); }
};

}  // namespace component
