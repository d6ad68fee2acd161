#pragma once

// Windows-1251 text from UTF-8 source literals: the message box shows narrow
// text in that code page whatever the process's code page is. Characters the
// code page lacks, and malformed UTF-8, become '?'.

#include <string>
#include <string_view>

namespace component {

std::string Utf8ToCp1251(std::string_view utf8);

}  // namespace component
