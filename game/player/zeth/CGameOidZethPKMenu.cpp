// The on-foot alien's psychokinesis menu: opening and closing it in select
// mode 5, its frame while the player chooses, and applying the choice. The
// ring never offers carry or extract; both are applied all the same, for a
// ring whose data writes them.
#include "game/player/zeth/CGameOidZeth.h"

#include "framework/sound/CSound.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/player/zeth/CZethPKMenuWii.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"

namespace {

// Looks the menu up by the player's index, with -1 when there is no player. The result may be
// null, and each caller tests it.
CZethPKMenuWii* zethPKMenuOf(const CLocalPlayer* player)
{
    return CZethPKMenuWii::GetInstance(player ? player->GetLocalPlayerIndex() : -1);
}

} // namespace

// Select mode is entered even without a menu object. _handleWiiPKMenu then reads the missing menu
// as a cancel, so the player is not stuck in it.
void CGameOidZeth::_beginPKMenu()
{
    CLocalPlayer* player = GetLocalPlayer();
    if (CZethPKMenuWii* menu = zethPKMenuOf(player))
        menu->SetActive(true);
    miSelectMode = kSelectPKMenu;
    if (player)
        player->BeginWeaponSelect();
}

// Also runs when no menu is open, because _pickUpTarget calls it on every pickup.
void CGameOidZeth::_endPKMenu()
{
    CLocalPlayer* player = GetLocalPlayer();
    if (CZethPKMenuWii* menu = zethPKMenuOf(player))
        menu->SetActive(false);
    if (player)
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
}

void CGameOidZeth::_pkMenuSelectUpdate()
{
    // The grab goes before the ring's own choice, and the return below skips that choice for this
    // tick whether or not the lift succeeded.
    if (_checkAction(ProtoControls::ACTION_PK_GRAB))
    {
        // A target that cannot be carried keeps the menu open.
        if (PropIsPKCarryable(mpPKTarget, true))
        {
            _pickUpTarget();
            _endPKMenu();
        }
        return;
    }
    const CZethPKMenuWii* menu = zethPKMenuOf(GetLocalPlayer());
    // A request from the menu ends the choosing even though the button is still held.
    const bool closeRequested = menu && menu->IsCloseRequested();
    if (_checkAction(ProtoControls::ACTION_PK_TARGET_HELD) && !closeRequested)
        return; // still choosing
    // Applied before closing, so the selection is read while the menu is still active.
    _handleWiiPKMenu();
    _endPKMenu();
}

// Only these four values have a rule. Carry falls to the default and yields false; its caller asks
// PropIsPKCarryable instead.
bool CGameOidZeth::_pkMenuRuleHolds(int value, CGameOidProp* target) const
{
    switch (value)
    {
        case CZethPKMenuWii::kValueBodySnatch:
            return _canBodySnatchTarget(target);
        case CZethPKMenuWii::kValueHypnotise:
            return _canHypnotiseTarget(target);
        case CZethPKMenuWii::kValueExtract:
            return _canPKExtractTarget(target);
        case CZethPKMenuWii::kValueTransmogrify:
            return _canPKTransmogrifyTarget(target);
        default:
            return false;
    }
}

void CGameOidZeth::_handleWiiPKMenu()
{
    CGameOidProp* target = mpPKTarget;
    const CZethPKMenuWii* menu = zethPKMenuOf(GetLocalPlayer());
    const int value = menu ? menu->GetSelectedValue() : CZethPKMenuWii::kValueCancel;
    // The target may have been lost while the menu was open; whatever was chosen, the mode then
    // ends.
    if (!target)
    {
        ClearPKMode(true);
        return;
    }
    // A choice whose rule does not hold leaves target mode on: the menu opens again next tick.
    switch (value)
    {
        case CZethPKMenuWii::kValueCancel:
        case CZethPKMenuWii::kValueCancelEntry:
            ClearPKMode(true);
            break;
        case CZethPKMenuWii::kValueCarry:
            // Makes a later swing throw at once instead of waiting for the player to let go.
            mFlagsA.mbPKCarryFromMenu = true;
            if (PropIsPKCarryable(target, false))
                _pickUpTarget();
            break;
        case CZethPKMenuWii::kValueBodySnatch:
            // An alien already inside a snatched body cannot begin another snatch.
            if (mFlagsB.mbInBodySnatch || !_pkMenuRuleHolds(value, target))
                break;
            miPKAbility = kPKAbilityBodySnatch;
            // Each snatch starts its transition from zero.
            mfBodySnatchTransitionTime = 0.0f;
            if (mpBrainBattle)
                mpBrainBattle->Engage(target, kPKAbilityBodySnatch);
            if (mpPKTargetSound)
                mpPKTargetSound->Stop();
            break;
        case CZethPKMenuWii::kValueHypnotise:
            if (!_pkMenuRuleHolds(value, target))
                break;
            // From the next update on, _handleCurrentPKMode runs the handler that belongs to this
            // ability.
            miPKAbility = kPKAbilityHypnotize;
            if (mpBrainBattle)
                mpBrainBattle->Engage(target, kPKAbilityHypnotize);
            break;
        case CZethPKMenuWii::kValueExtract:
            if (!_pkMenuRuleHolds(value, target))
                break;
            miPKAbility = kPKAbilityExtract;
            if (mpBrainBattle)
                mpBrainBattle->Engage(target, kPKAbilityExtract);
            break;
        case CZethPKMenuWii::kValueTransmogrify:
            if (!_pkMenuRuleHolds(value, target))
                break;
            miPKAbility = kPKAbilityTransmogrify;
            // Needs its counterpart DeinitPKTransmogrify later; _pickUpTarget and ClearPKMode both
            // call it while the ability is still transmogrify.
            target->InitPKTransmogrify();
            if (mpBrainBattle)
                mpBrainBattle->Engage(target, kPKAbilityTransmogrify);
            break;
        default: // no such choice
            break;
    }
}
