// Temporary bodies of the alien's ground motion and jump/jetpack until their
// own source files land; each is removed as its real body arrives.
#include "game/player/CGameOidZeth.h"

// ---- jump and jetpack ----

void CGameOidZeth::_jumpCheck() {}

void CGameOidZeth::_jetpackManage(float) {}

void CGameOidZeth::_manageJump(float) {}

bool CGameOidZeth::_jetpackInitialize()
{
    mfJetpackPutAwayDelay = 0.0f;
    return true;
}

void CGameOidZeth::_jetpackDestroy() {}

void CGameOidZeth::SetControlledJetpack(bool on)
{
    mFlagsA.mbControlledJetpack = on;
    mFlagsB.mbJetpackThrusting = on;
}
