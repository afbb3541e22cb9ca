#pragma once
// Counts that level data feeds into a loop or an allocation (passes, rows,
// arcs, slots) each have a cap from their meaning: a damaged or hostile disc
// then costs one warning instead of a stall or an allocation of gigabytes.
#include <cstdint>

class CGameObject;

// Logs, on the object's class channel, that `property` of `object` holds
// `value`, more than `cap`, and that `cap` are used.
void WarnCountOverCap(CGameObject& object, const char* property, long long value, long long cap);

// Cuts `value` to `cap` with the warning above; true when it was cut.
template <typename T>
bool CapCount(CGameObject& object, const char* property, T& value, T cap)
{
    if (!(value > cap))
        return false;
    WarnCountOverCap(object, property, static_cast<long long>(value), static_cast<long long>(cap));
    value = cap;
    return true;
}
