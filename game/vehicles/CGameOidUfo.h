#pragma once
// The player's flying saucer. A least body: it keeps the highest altitude
// the main game mode gives it.
#include "engine/core/system/CallTrace.h"
#include "game/world/CEngineSoundOwner.h"

#include <cmath>

class CGameOidUfo
    : public CEngineSoundOwner
{
public:
    // The engine sound hears the length of the velocity at the saucer's position.
    float GetEngineSoundRPM() const override
    {
        return std::sqrt(mEngineVelocity.x * mEngineVelocity.x + mEngineVelocity.y * mEngineVelocity.y +
                         mEngineVelocity.z * mEngineVelocity.z);
    }
    const Qorv::Vector3& GetEngineSoundPos() const override { return mEnginePosition; }
    void SetEngineSoundState(const Qorv::Vector3& position, const Qorv::Vector3& velocity)
    {
        mEnginePosition = position;
        mEngineVelocity = velocity;
    }

    void SetMaxAltitude(float altitude)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SetMaxAltitude", static_cast<int>(altitude));
        mfMaxAltitude = altitude;
    }
    float GetMaxAltitude() const { return mfMaxAltitude; }

private:
    float mfMaxAltitude = 0.0f;
    Qorv::Vector3 mEnginePosition{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mEngineVelocity{0.0f, 0.0f, 0.0f};
};
