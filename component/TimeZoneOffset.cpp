#include "component/TimeZoneOffset.h"

namespace device {

int WholeHoursOfOffset(long long secondsEastOfUtc) {
    return static_cast<int>(secondsEastOfUtc / 3600);  // C++ division truncates toward zero
}

long long LocalOffsetSeconds(std::time_t now) {
    std::tm utc = *std::gmtime(&now);  // copied at once: the runtime reuses its buffer
    const std::time_t utcReadAsLocal = std::mktime(&utc);
    return static_cast<long long>(now) - static_cast<long long>(utcReadAsLocal);
}

}  // namespace device
