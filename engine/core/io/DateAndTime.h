#pragma once
// A calendar date and time, filled by the file services; all zero when made.
#include <cstdint>

namespace Qorv {

struct DateAndTime
{
    uint32_t muYear = 0;
    uint32_t muMonth = 0;
    uint32_t muDay = 0;
    uint32_t muHour = 0;
    uint32_t muMinute = 0;
    uint32_t muSecond = 0;
    uint32_t muMilliSecond = 0;
};

} // namespace Qorv
