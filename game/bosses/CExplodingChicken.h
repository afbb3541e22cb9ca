#pragma once
// An exploding chicken: an AI car with a burning wick. A least body: it drives
// as a car; the wick, the beeps and the blast come with the special units.
// It answers to the car's class: it has none of its own.
#include "game/bosses/CGameOidAICar.h"

class CExplodingChicken : public CGameOidAICar
{
public:
    CExplodingChicken();
    ~CExplodingChicken() override;
};
