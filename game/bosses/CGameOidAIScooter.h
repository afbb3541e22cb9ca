#pragma once
// A scooter: an AI car whose rider leans into its turns (the lean overlays
// weighted by the heading error), plays "idle" and taunts every 10 to 25
// seconds, and throws once on a script's word, telling the script
// ("GBL_OnScooterDoneThrowing") when the throw is over. Its wheels are a
// texture animation that runs with the forward speed. A block of another
// kind leaves it without the car's set-up.
#include <cstdint>

#include "game/bosses/cars/CGameOidAICar.h"
#include "game/state/CGameClockTimer.h"

class CParamBlockAIScooter;

class CGameOidAIScooter : public CGameOidAICar
{
public:
    static constexpr float kLeanPerRadian = 0.7f;
    static constexpr float kLeanMinSpeed = 0.1f;
    static constexpr float kBlendSeconds = 0.2f;

    CGameOidAIScooter();
    QORV_RUNTIME_CLASS(CGameOidAIScooter)
    ~CGameOidAIScooter() override;

    // The car's set-up, only for a scooter block.
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockAIScooter* GetScooterParams() const { return mpScooterParams; }
    void PreCollideUpdate(float dt) override;

    // The rider's "throw", once; the script hears when it is over.
    void PlayThrowAnimation();
    bool IsThrowing() const { return mbThrowing; }
    uint32_t GetTauntDelayMs() const { return mTauntTimer.GetDuration(); }
    // -1 (full left) to 1 (full right): what the overlays were last given.
    float GetLean() const { return mfLean; }

protected:
    void _updateWheels(float dt, float forwardSpeed) override;

private:
    void _updateLean();
    void _updateRider();

    CGameClockTimer mTauntTimer; // since the last taunt, for the taunt delay
    const CParamBlockAIScooter* mpScooterParams = nullptr;
    bool mbThrowing = false;
    float mfLean = 0.0f;
};
