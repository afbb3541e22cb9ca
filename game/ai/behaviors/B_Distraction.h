#pragma once
// The hypnotised humans. A least body: a count that tests set.
#include "engine/core/system/CallTrace.h"

class B_Distraction
{
public:
    static int GetDistractionCount() { return siCount; }
    static void SetDistractionCount(int count) { siCount = count; }

private:
    static inline int siCount = 0;
};
