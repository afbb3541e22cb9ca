// An actor the vehicle tests place where the cars look for one.
#pragma once

#include "engine/core/math/Vector3.h"
#include "game/actors/CGameOid.h"

#include <cstdint>

namespace QorvTest {

// An enabled actor of the tag (the on-foot alien by default), standing still,
// listed among the actors while it lives.
class CarAlien : public CGameOid
{
public:
    explicit CarAlien(const Qorv::Vector3& at, uint32_t tag = kTagZeth)
    {
        SetGameOidType(tag);
        mPosition = at;
        Enable();
        AddGameOid(this);
    }
    ~CarAlien() override { RemoveGameOid(this); }
    void GetProvidedPos(Qorv::Vector3& out) const override { out = mPosition; }
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

} // namespace QorvTest
