#pragma once
// The interface sounds every menu plays, by slot. Placed in the streams that
// hold menus (the front end's and the HUD's); the first one constructed is
// the one played from, and destroying any of them leaves none.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CSoundArchetype;

class CShellSharedSoundParams : public CNamedObject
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

    CShellSharedSoundParams();
    ~CShellSharedSoundParams() override;

    QORV_PLACEABLE_CLASS(CShellSharedSoundParams)
    QORV_CLASS_PROPERTY_LIST(CShellSharedSoundParams)

    static CShellSharedSoundParams* GetInstance() { return spInstance; }
    // The slot's sound, fire-and-forget and without a position; nothing without
    // the sound block or with the slot empty.
    static void PlayShellSound(EShellSound sound);
    // Null when the slot is empty, outside 0-16, or names no sound archetype.
    CSoundArchetype* GetSound(int slot) const;

private:
    void* mapSounds[kNumShellSounds] = {}; // the instance properties

    static CShellSharedSoundParams* spInstance;
};
