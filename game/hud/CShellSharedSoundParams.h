#pragma once
// The interface sounds every menu plays, by index. A least body until the
// placed sound block comes: a request goes to the call trace and plays
// nothing.
#include "engine/core/system/CallTrace.h"

class CShellSharedSoundParams
{
public:
    enum EShellSound : int
    {
        kWeaponMenuEnter = 0,
        kWeaponMenuExit = 1,
        kWeaponMenuCursorOver = 2,
        kPKMenuEnter = 3,
        kPKMenuExit = 4,
        kPKMenuCursorOver = 5,
        kEntryMenuEnter = 6,
        kEntryMenuExit = 7,
        kEntryMenuCursorOver = 8,
        kArrowMenuExpand = 9,
        kArrowMenuCollapse = 10,
        kArrowMenuScrollUpDown = 11,
        kScrollPage = 12,
        kScrollUpDown = 13,
        kAcceptOK = 14,
        kBack = 15,
        kError = 16,
        kNumShellSounds = 17,
    };

    static void PlayShellSound(EShellSound sound)
    {
        Qorv::CallTrace::Record("CShellSharedSoundParams::PlayShellSound", sound);
    }
};
