#pragma once
// An exploding chicken: an AI car whose wick burns from its initialisation.
// It beeps at the block's interval while the wick burns, then blows up
// (the prop's death with its explosion). It answers to the car's class: it
// has none of its own. A car block of another kind fails its initialisation.
#include <cstdint>

#include "game/bosses/cars/CGameOidAICar.h"
#include "game/state/CGameClockTimer.h"

class CParamBlockExplodingChicken;

class CExplodingChicken : public CGameOidAICar
{
public:
    CExplodingChicken();
    ~CExplodingChicken() override;

    void PreCollideUpdate(float dt) override;
    const CParamBlockExplodingChicken* GetChickenParams() const { return mpChickenParams; }
    uint32_t GetBeepCount() const { return muBeeps; }

protected:
    uint32_t _onInit() override;
    // The wick burns whether or not anything drives the chicken.
    bool _needsUpdate() const override { return true; }

private:
    const CParamBlockExplodingChicken* mpChickenParams = nullptr;
    CGameClockTimer mBeepTimer; // since the last beep, for the beep interval
    CGameClockTimer mWickTimer;
    uint32_t muBeeps = 0;
};
