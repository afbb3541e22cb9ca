/*
 * Answers run-time casts to the avatar class and hands other requests to CGameOid.
 */
#include "game/player/CGameOidAvatar.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAvatar)

void* CGameOidAvatar::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    return CGameOid::GetAs(classInfo);
}
