#include "game/bosses/CGameOidAIScooter.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIScooter)
QORV_DEFINE_GETAS(CGameOidAIScooter, CGameOidAICar)

void CGameOidAIScooter::PlayThrowAnimation()
{
    Qorv::Log::Debug("AI", "scooter %s: the rider throws", GetName());
    mbThrowing = true;
}
