#pragma once
// An AI-driven car. A least body: the engine-sound owner part, which reads
// the car's speed (the length of its velocity) and its position.
#include "game/world/CEngineSoundOwner.h"

#include <cmath>

class CGameOidAICar : public CEngineSoundOwner
{
public:
    float GetEngineSoundRPM() const override
    {
        return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z);
    }
    const Qorv::Vector3& GetEngineSoundPos() const override { return mPosition; }

    void SetPosition(const Qorv::Vector3& position) { mPosition = position; }
    void SetVelocity(const Qorv::Vector3& velocity) { mVelocity = velocity; }

private:
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
};
