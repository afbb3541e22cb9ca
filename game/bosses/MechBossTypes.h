#pragma once
// What the boss mech, its behaviours and its script table name in common. The
// values of the first three are the indices of the script names ("mechboss").
#include <cstdint>

#include "game/bosses/CParamBlockAIMech.h"

// The attacks the battle behaviour may choose; -1 none.
enum EMechAction : int32_t
{
    kMechActionNone = -1,
    kMechActionRamAttack = 0,
    kMechActionRockThrow = 1,
    kMechActionEMPSlam = 2,
    kMechActionMeleeStandard = 3,
    kMechActionMeleeKick = 4,
    kMechActionMeleeStomp = 5,
    kMechActionHeal = 6,
    kMechActionTaunt = 7,
    kMechActionEyeBeam = 8,
    kMechActionCount = 9,
};

// What a script asks of the battle behaviour.
enum EMechDesignerBehavior : int32_t
{
    kMechDesignerNone = 0,
    kMechDesignerChangeArea = 1,
    kMechDesignerKillLandingZone = 2,
    kMechDesignerTaunt = 3,
};

enum EMechMovementBehavior : int32_t
{
    kMechMovementDefault = 0,
    kMechMovementStandStill = 1,
    kMechMovementOther = 2, // any other name a script gives
};

// What the mech keeps its distance from: 0 the player's mech, 1 the alien,
// any other value other.
using EMechTarget = CParamBlockAIMech::EMechTarget;

// A distance window, both ends squared.
struct SMechMovementParams
{
    float mfMinDistance = 0.0f;
    float mfMaxDistance = 0.0f;
};
