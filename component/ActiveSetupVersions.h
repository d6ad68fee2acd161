#pragma once

// The versions of installed Active Setup components, as the device print
// lists them: "tag=version" items joined by '|', in the order in which the
// registry enumerates the component keys.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace device {

struct ActiveSetupComponent {
    const char* guid;
    const char* tag;
};

// The components the print knows, in the order they are matched.
extern const ActiveSetupComponent kActiveSetupComponents[];
extern const std::size_t kActiveSetupComponentCount;

// The tag of the first component whose GUID text equals `subkeyName`,
// ignoring case; null when none does.
const char* FindActiveSetupTag(std::string_view subkeyName);

// The text of a "Version" value read into a buffer: the bytes read with the
// last one (the value's NUL) dropped, up to the first NUL.
std::string ActiveSetupVersionText(const char* bytes, std::size_t bytesRead);

// A registry failure inside the list; it carries the system's error code.
struct ActiveSetupKeyError {
    long code;
};

// The open key that holds one subkey per installed component.
class ActiveSetupKey {
public:
    static constexpr std::size_t kVersionBufferSize = 64;

    virtual ~ActiveSetupKey() = default;
    virtual std::uint32_t SubkeyCount() = 0;
    // The name of the subkey at `index`; nothing when it cannot be read.
    virtual std::optional<std::string> SubkeyName(std::uint32_t index) = 0;
    // Reads the subkey's "Version" value into `buffer` and answers the number
    // of bytes read; nothing when the value is missing or does not fit.
    // Throws ActiveSetupKeyError when the subkey cannot be opened.
    virtual std::optional<std::size_t> ReadVersion(const std::string& subkeyName,
                                                   char (&buffer)[kVersionBufferSize]) = 0;
};

std::string ReadActiveSetupVersions(ActiveSetupKey& key);

}  // namespace device
