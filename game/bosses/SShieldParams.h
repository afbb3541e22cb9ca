#pragma once
// The boss mech's shield tuning, kept whole in the mech's block and handed to
// its shield: the shield mesh, the bone tags of its stones (the last listed
// breaks first) and of the stones that carry a streak, the health the stones
// share, the cup, the effects and sounds, and the hit flash. The reference
// fields are level objects, null when the block names none.
#include <cstdint>

#include "game/bosses/CDamageColorCalculator.h"

struct SShieldParams
{
    static constexpr unsigned int kMaxStones = 20;
    static constexpr unsigned int kMaxStreaks = 6;

    void* mpShieldAnimArchetype = nullptr; // a CAnimObjectArchetype
    int32_t maiStoneTags[kMaxStones] = {};
    int32_t maiStreakTags[kMaxStreaks] = {};
    uint32_t muStoneCount = 0;  // the tags before the first -1
    uint32_t muStreakCount = 0; // likewise
    float mfMaxHealth = 0.0f;
    float mfHealthPerStone = 0.0f; // max / (stones + 1)
    int32_t miCupBoneTag = 0;      // -1: the cup sits at the mech's position
    void* mpRockSpawnEffect = nullptr;
    void* mpHealEffect = nullptr;
    void* mpHitEffect = nullptr;
    void* mpHitSound = nullptr;
    void* mpAmbientSound = nullptr;
    void* mpCupArchetype = nullptr; // a CAnimObjectArchetype
    void* mpStreakEffect = nullptr;
    SDamageColorParams mDamageColor;
};
