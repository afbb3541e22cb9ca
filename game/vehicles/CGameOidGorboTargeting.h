#pragma once
// The mech's targeting: the avatar targeting with its own category weights,
// one table for choosing what to grab and one for what to throw at. Lower
// ranks first; the position weight (below 2) only orders objects within one
// category weight. The mech fills the two fields each tick.
#include "game/weapons/CGameOidAvatarTargeting.h"

class CGameOidProp;

class CGameOidGorboTargeting : public CGameOidAvatarTargeting
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    explicit CGameOidGorboTargeting(CGameOidAvatar* owner) : CGameOidAvatarTargeting(owner) {}

    // Props whose thrown damage exceeds it rank higher as carry targets.
    float mfCarryDamageThreshold = 0.0f;
    // Choosing something to grab (true) or something to throw at (false).
    bool mbCarryMode = false;

protected:
    float _getTargetCategoryWeight(CGameOid* object) override;

private:
    float _getGorboCarryTargetingWeight(const CGameOidProp* prop) const;
    float _getGorboThrowTargetingWeight(CGameOidProp* prop) const;
};
