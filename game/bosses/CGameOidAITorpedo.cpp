#include "game/bosses/CGameOidAITorpedo.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAITorpedo)
QORV_DEFINE_GETAS(CGameOidAITorpedo, CGameOidAICar)

CGameOidAITorpedo::CGameOidAITorpedo()
{
    // A special unit counts as a boss: the mech's throw targeting passes it by.
    _setAIFlag(kAIFlagBoss, true);
}

CGameOidAITorpedo::~CGameOidAITorpedo() = default;
