#include "game/bosses/CGameOidAIRockstar.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIRockstar)

void* CGameOidAIRockstar::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (classInfo == &CGameOidAI::s_ClassInfo)
        return static_cast<CGameOidAI*>(this);
    return CGameOidProp::GetAs(classInfo);
}
