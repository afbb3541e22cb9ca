#pragma once
// An AI-driven car. A least body: an actor that avatars can ride (their
// listeners hear of its destruction) and the engine-sound owner part, which
// reads the car's speed (the length of its velocity) and its position.
#include "game/props/CGameOid.h"
#include "game/world/CEngineSoundOwner.h"

#include <cmath>

class CGameOidAICar : public CGameOid, public CEngineSoundOwner
{
public:
    CGameOidAICar() { SetGameOidType(kTagCar); }

    float GetEngineSoundRPM() const override
    {
        return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z);
    }
    const Qorv::Vector3& GetEngineSoundPos() const override { return mPosition; }

    void SetPosition(const Qorv::Vector3& position) { mPosition = position; }
    void SetVelocity(const Qorv::Vector3& velocity) { mVelocity = velocity; }

    // Neutral actor answers until cars drive: no health, no damage taken.
    void GetVelocity(Qorv::Vector3& out) const override { out = mVelocity; }
    float GetHealth() const override { return 0.0f; }
    float GetMaxHealth() const override { return 0.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}

private:
    Qorv::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
};
