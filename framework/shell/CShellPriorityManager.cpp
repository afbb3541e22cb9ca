/*
 * Counts, for each controller, the requests held at each priority level, so that a menu can tell
 * whether something above it has the input. A level is held while its count is above zero, and the
 * highest held level is the one reported.
 */
#include "framework/shell/CShellPriorityManager.h"

CShellPriorityManager::PriorityBlock CShellPriorityManager::saBlocks[kControllers];

void CShellPriorityManager::_change(unsigned level, int controller, bool universal, bool up)
{
    // Level 0 means no priority and is never counted, so level 1 uses slot 0.
    if (level == 0 || level > kMaxLevel)
        return;
    for (int i = 0; i < kControllers; ++i)
    {
        if (!universal && i != controller)
            continue;
        uint32_t& count = saBlocks[i].mauCounts[level - 1];
        if (up)
            ++count;
        else if (count > 0)
            --count; // an unmatched release must not wrap to a held level
    }
}

void CShellPriorityManager::RegisterPriorityRequest(unsigned level, int controller, bool universal)
{
    _change(level, controller, universal, true);
}

void CShellPriorityManager::UnregisterPriorityRequest(unsigned level, int controller, bool universal)
{
    _change(level, controller, universal, false);
}

unsigned CShellPriorityManager::GetPriorityLevel(int controller)
{
    if (controller < 0 || controller >= kControllers)
        return 0;
    // Searched from the top: with levels 1 and 2 held the answer is 2, and it falls back to 1 when
    // the last level 2 request is released.
    for (unsigned level = kMaxLevel; level > 0; --level)
        if (saBlocks[controller].mauCounts[level - 1] > 0)
            return level;
    return 0;
}

void CShellPriorityManager::Reset()
{
    for (PriorityBlock& block : saBlocks)
        block = PriorityBlock();
}
