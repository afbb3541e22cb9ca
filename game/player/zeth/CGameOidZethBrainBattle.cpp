// The alien's side of the brain battle: each tick of a contest it hands the
// battle its view, the victim, the shoot action and the pointer's world point,
// and it reads the outcome. A battle is only won or abandoned, never lost.
#include "engine/core/math/Vector3.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"

namespace {

// The battle's plane faces a point this far above the victim's origin.
constexpr float kBrainBattleVictimRise = 1.0f;
// The pointer's world point is taken at this depth.
constexpr float kBrainBattlePointerDepth = 1.0f;

} // namespace

void CGameOidZeth::HandleBrainBattle(float dt)
{
    if (!mpBrainBattle)
        return;
    if (!mpPKTarget)
    {
        mpBrainBattle->Disengage();
        return;
    }
    const CLocalPlayer* player = GetLocalPlayer();
    CView* view = player ? player->GetView() : nullptr;
    Qorv::Vector3 victim;
    mpPKTarget->GetProvidedPos(victim);
    victim.y += kBrainBattleVictimRise;
    Qorv::Vector3 pointer = victim;
    const bool pointed = _getPointerWorldPosition(kBrainBattlePointerDepth, &pointer, false, 0.0f);
    // Without a world point for the pointer there is nothing to aim at.
    const bool shoot = pointed && _checkAction(ProtoControls::ACTION_BRAIN_BATTLE_SHOOT);
    mpBrainBattle->Update(dt, view, victim, shoot, pointer);
}

bool CGameOidZeth::_isInBrainBattle() const
{
    return mFlagsB.mbPKMode && mFlagsA.mbInBrainBattle;
}

bool CGameOidZeth::_brainBattleWon() const
{
    return mpBrainBattle && mpBrainBattle->IsBrainBattleWon();
}

bool CGameOidZeth::_brainBattleLost() const
{
    return false;
}

bool CGameOidZeth::_isTransmogrifyComplete() const
{
    return mpPKTarget && mpBrainBattle && mpBrainBattle->IsBrainBattleWon();
}
