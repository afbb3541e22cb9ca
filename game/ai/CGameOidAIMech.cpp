#include "game/ai/CGameOidAIMech.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIMech)

void* CGameOidAIMech::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    return CGameOidAI::GetAs(classInfo);
}
