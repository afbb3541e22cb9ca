/*
 * Implements CPlayer's runtime type queries, which match on the address of one static descriptor.
 */
#include "game/state/CPlayer.h"

#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CPlayer::s_ClassInfo("CPlayer");

const CRuntimeTypeInfo* CPlayer::GetClassID() const
{
    return &s_ClassInfo;
}

void* CPlayer::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}
