/*
 * Runs an AI car with two game-clock timers, one for a repeating beep and one for the wick.
 * _onInit finds the parameter block and starts both; PreCollideUpdate polls them after the car's
 * own update.
 */
#include "game/bosses/CExplodingChicken.h"

#include "framework/sound/SoundManager.h"
#include "game/bosses/CParamBlockExplodingChicken.h"
#include "platform/Log.h"

CExplodingChicken::CExplodingChicken() = default;

CExplodingChicken::~CExplodingChicken() = default;

uint32_t CExplodingChicken::_onInit()
{
    const uint32_t result = CGameOidAICar::_onInit();
    if (result != 0)
        return result;
    const CParamBlockAICar* car = GetCarParameterBlock();
    mpChickenParams = car ? static_cast<const CParamBlockExplodingChicken*>(
                                const_cast<CParamBlockAICar*>(car)->GetAs(&CParamBlockExplodingChicken::s_ClassInfo))
                          : nullptr;
    if (!mpChickenParams)
    {
        Qorv::Log::Warning("AI", "%s: an exploding chicken needs an exploding chicken's car block", GetName());
        return static_cast<uint32_t>(-1);
    }
    // mfBeepFrequency is used as the seconds between beeps, not as a rate: 0.5 means two beeps a
    // second.
    mBeepTimer.SetDurationSeconds(mpChickenParams->mfBeepFrequency);
    mWickTimer.SetDurationSeconds(mpChickenParams->mfWickDuration);
    mBeepTimer.Start();
    mWickTimer.Start();
    return 0;
}

void CExplodingChicken::PreCollideUpdate(float dt)
{
    CGameOidAICar::PreCollideUpdate(dt);
    if (!mpChickenParams || IsDead())
        return;
    // Tested before the beep, so an update that finds the wick expired plays none.
    if (mWickTimer.HasExpired())
    {
        Kill();
        return;
    }
    if (mBeepTimer.IsRunning())
        return;
    if (CSoundArchetype* beep = mpChickenParams->GetBeepSound())
        SoundManager::PlayFireAndForget(beep, mPosition, 1.0f);
    // Restarted even when the block has no sound, so beeps are still counted.
    mBeepTimer.Start();
    ++muBeeps;
}
