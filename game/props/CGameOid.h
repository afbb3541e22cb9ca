#pragma once
// Least game actor: a placed locatable with a tracking point. The actors of the
// game world replace it.
#include "framework/motion/CTrackingTarget.h"
#include "framework/object/CPlacedLocatable.h"

namespace Qorv {
struct Vector3;
}

class CGameOid : public CPlacedLocatable, public CTrackingTarget
{
public:
    // Where the actor is aimed at; its position unless an actor says otherwise.
    void GetTrackingPos(Qorv::Vector3& out) const override;

    // Damage to every actor: off while a cutscene plays.
    static void AllowDamage(bool allow) { sbDamageAllowed = allow; }
    static bool IsDamageAllowed() { return sbDamageAllowed; }

private:
    static inline bool sbDamageAllowed = true;
};
