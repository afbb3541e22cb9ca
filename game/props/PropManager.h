#pragma once
// The enabled props of a level and their per-tick phase updates. Each prop
// holds one of 500 slots (the lowest free one) from its enable to its disable;
// nine update lists over the slots say which phases run for which prop. A
// resting prop has every bit clear and costs only the bit tests.
#include <cstdint>

#include "framework/update/CUpdateList.h"

class CGameOidProp;

class PropManager
{
public:
    enum EUpdatePhase : uint32_t
    {
        kPhaseAlpha = 0,
        kPhaseHealthRegen = 1,
        kPhaseShrinking = 2,
        kPhaseTransmogDespawn = 3,
        kPhaseDynamics = 4,
        kPhaseMovement = 5,
        kPhaseGroundState = 6,
        kPhaseCollision = 7,
        kPhaseShadow = 8,
        kPhaseCount = 9,
    };
    static constexpr uint32_t kMaxProps = 500;
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    static constexpr uint32_t kMaskWords = (kMaxProps + 31) / 32;

    static void Init();
    static void Shutdown();
    static bool IsInitialised() { return sbInitialised; }
    // The lowest free slot with every phase off; kNoSlot when all are taken or
    // the manager is not running (the prop is then left out of the phases).
    static uint32_t AddObject(CGameOidProp* prop);
    static void RemoveObject(uint32_t slot);
    static void EnablePhase(EUpdatePhase phase, uint32_t slot);
    static void DisablePhase(EUpdatePhase phase, uint32_t slot);
    static bool IsPhaseEnabled(EUpdatePhase phase, uint32_t slot);
    static CGameOidProp* GetObject(uint32_t slot);
    static uint32_t GetCount() { return suCount; }
    // Every list's function for its enabled slots, in the phase order the props rely on.
    static void Update(float dt);

    static const EUpdatePhase kRunOrder[kPhaseCount];

private:
    static void* sapPropList[kMaxProps];
    static uint32_t sExistMask[kMaskWords];
    static CUpdateList sapLists[kPhaseCount];
    static uint32_t suCount;
    static bool sbInitialised;
};
