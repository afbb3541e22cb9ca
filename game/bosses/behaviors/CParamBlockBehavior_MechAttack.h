#pragma once
// The boss mech's battle tuning ("CParamBlockBehavior_MechAttack"): per
// attack a distance window, a cooldown and a probability of a full score;
// the desired distances to keep from each kind of target; the navigation
// mesh its episodes walk on and up to four battle areas. Makes a B_MechAttack.
//
// After loading the distances are squared and each attack record knows its
// index. A block without a navigation mesh fails to link.
#include <cstdint>

#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "game/bosses/CMechFighter.h"

class CMechBattleArea;
class CNavigationMesh;

// One attack's tuning. Only the distances, the cooldown and the probability
// are read; the rest comes with the record's action.
struct SBossActionParams
{
    SBossActionParams() = default;
    explicit SBossActionParams(EMechAction action);

    // Which kinds of target an attack is used against.
    enum : uint32_t
    {
        kTargetBigGorbo = 0x1,
        kTargetZeth = 0x2,
        kTargetOther = 0x4,
        kTargetAny = kTargetBigGorbo | kTargetZeth | kTargetOther,
    };

    int32_t miAction = kMechActionCount; // none until loaded
    float mfMinDistance = 0.0f;          // squared after loading
    float mfMaxDistance = 100.0f;        // squared after loading
    float mfCooldown = 1.0f;             // seconds
    float mfProbability = 1.0f;          // of the full score
    bool mbAllowedVsStunnedTarget = true;
    uint32_t muTargetMask = kTargetBigGorbo;
};

class CParamBlockBehavior_MechAttack : public CParamBlockBehavior
{
public:
    static constexpr unsigned int kBattleAreas = 4;
    static constexpr unsigned int kMovementKinds = CParamBlockAIMech::kMechTargetCount;

    CParamBlockBehavior_MechAttack();
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_MechAttack)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_MechAttack)
    ~CParamBlockBehavior_MechAttack() override;

    B_Base* MakeBehavior() const override; // a B_MechAttack; null when memory ran out

    const SBossActionParams& GetActionParams(EMechAction action) const { return maActions[action]; }
    SBossActionParams& GetActionParams(EMechAction action) { return maActions[action]; }

    SBossActionParams maActions[kMechActionCount];
    CNavigationMesh* mpNavigationMesh = nullptr;
    CMechBattleArea* mapBattleAreas[kBattleAreas] = {};
    // By target kind: the player's mech, the alien on foot, anything else; squared after loading.
    SMechMovementParams maMovement[kMovementKinds];

protected:
    uint32_t _onPostStuff() override;
    // Fails without a navigation mesh; references of the wrong class count as unset.
    uint32_t _onLink() override;
};
