#pragma once

// The system disk's serial number as GetPCParameters hands it out: narrow
// text in the ANSI code page, keeping only tab, line feed, carriage return
// and the bytes 32 to 127.

#include <string>
#include <string_view>

namespace device {

std::string FilterDiskSerial(std::string_view ansiText);

}  // namespace device
