/*
 * Keeps a local avatar's dead mark and health in step: Die sets the mark and empties health,
 * ResetAvatar undoes both.
 */
#include "game/player/CGameOidLocalAvatar.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidLocalAvatar)
QORV_DEFINE_GETAS(CGameOidLocalAvatar, CGameOidAvatar)

void CGameOidLocalAvatar::Die(EInflictorType inflictor)
{
    CGameOidAvatar::Die(inflictor);
    muStateFlags |= kStateFlagDead;
    mfHealth = 0.0f;
}

void CGameOidLocalAvatar::ResetAvatar()
{
    muStateFlags &= ~kStateFlagDead;
    mfHealth = mfMaxHealth;
}
