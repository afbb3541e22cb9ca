#include "game/ai/CGameOidAIMech.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIMech)

void* CGameOidAIMech::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    return CGameOidAI::GetAs(classInfo);
}

void CGameOidAIMech::_request(const char* what, int subState, float yaw)
{
    Qorv::Log::Debug("AI", "%s: asked to %s (%d, %.3f)", GetName(), what, subState, static_cast<double>(yaw));
    mpLastRequest = what;
    miLastRequestSubState = subState;
    mfLastRequestYaw = yaw;
}

void CGameOidAIMech::SetTauntDelays(float minimum, float maximum)
{
    Qorv::Log::Debug("AI", "%s: taunt delays %g to %g s", GetName(), static_cast<double>(minimum),
                     static_cast<double>(maximum));
    mfMinTauntDelay = minimum;
    mfMaxTauntDelay = maximum;
}
