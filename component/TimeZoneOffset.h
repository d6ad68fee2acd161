#pragma once

// The local time zone as whole hours, the way the device print reports it.

#include <ctime>

namespace device {

// Seconds east of UTC as whole hours, cut toward zero: +5:30 gives 5,
// -3:30 gives -3.
int WholeHoursOfOffset(long long secondsEastOfUtc);

// The offset at `now`: `now` minus the local-time reading of its UTC
// broken-down form (standard time, since that form carries no DST flag).
long long LocalOffsetSeconds(std::time_t now);

}  // namespace device
