#include "game/state/CPlayer.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "game/actors/CGameOidLocalAvatar.h"

CRuntimeTypeInfo CPlayer::s_ClassInfo("CPlayer");

const CRuntimeTypeInfo* CPlayer::GetClassID() const
{
    return &s_ClassInfo;
}

void* CPlayer::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}

Qorv::Vector3 CPlayer::GetCharacterPos() const
{
    Qorv::Vector3 pos(0.0f, 0.0f, 0.0f);
    if (mpCurrentAvatar)
        mpCurrentAvatar->GetProvidedPos(pos);
    return pos;
}
