#include "game/bosses/CGameOidAIRavekTank.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIRavekTank)
QORV_DEFINE_GETAS(CGameOidAIRavekTank, CGameOidAITank)

CGameOidAIRavekTank::CGameOidAIRavekTank()
{
    _setAIFlag(kAIFlagBoss, true);
}

CGameOidAIRavekTank::~CGameOidAIRavekTank() = default;
