#pragma once
// The boss tank with its rider. A least body: it drives as a tank; the rider,
// its damage colours and its script hooks come with the boss.
#include "game/bosses/CGameOidAITank.h"

class CGameOidAIRavekTank : public CGameOidAITank
{
public:
    CGameOidAIRavekTank();
    QORV_RUNTIME_CLASS(CGameOidAIRavekTank)
    ~CGameOidAIRavekTank() override;
};
