/*
 * Answers messages by kind alone and keeps an unordered list of the ids that are switched off.
 */
#include "engine/collision/hkQorvError.h"

int hkQorvError::message(int kind, uint32_t id, const char*, const char*, int)
{
    (void)isEnabled(id); // asked as the sink contract has it; nothing is printed either way
    return (kind == 2 || kind == 3) ? 1 : 0;
}

void hkQorvError::setEnabled(uint32_t id, bool enabled)
{
    const int index = _find(id);
    if (enabled)
    {
        // The last id fills the gap, which keeps the used entries contiguous for _find.
        if (index >= 0)
            mauDisabled[index] = mauDisabled[--miDisabledCount];
        return;
    }
    // An id already listed is not added again, so enabling it once is enough.
    if (index < 0 && miDisabledCount < kMaxDisabled)
        mauDisabled[miDisabledCount++] = id;
}

bool hkQorvError::isEnabled(uint32_t id) const
{
    return _find(id) < 0;
}

int hkQorvError::_find(uint32_t id) const
{
    for (int i = 0; i < miDisabledCount; ++i)
        if (mauDisabled[i] == id)
            return i;
    return -1;
}
