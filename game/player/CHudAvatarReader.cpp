/*
 * Copies the state of one avatar into a flat readout for the HUD. ReadAvatar picks a reader by
 * avatar mode; the alien is found through the local player list, the saucer and the mech through
 * the shared avatar manager. A reader returns false before writing anything when its avatar is
 * absent. Fields that a reader does not set keep the values the caller passed in, so the caller
 * should start from a readout with sensible defaults.
 */
#include "game/player/CHudAvatarReader.h"

#include "framework/object/CLocatable.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/weapons/CWeapon.h"

CHudAvatarReader CHudAvatarReader::sInstance;

namespace {

float readerFraction(float value, float maximum)
{
    // 30 of 120 gives 0.25. A maximum of zero or less gives 0 instead of a division by zero; the
    // result is not clamped, so 150 of 100 gives 1.5.
    return maximum > 0.0f ? value / maximum : 0.0f;
}

// Ammunition for a weapon that uses it, else its charge.
void readerWeapon(CWeapon* weapon, SHudAvatarReadout& out)
{
    // Both fields are reset first, so an ammunition of -1 tells the HUD to look at the charge
    // value, and a null weapon reads as -1 and 0.
    out.miAmmo = -1;
    out.mfWeaponValue = 0.0f;
    if (!weapon)
        return;
    if (weapon->IsAmmoUsingWeapon())
        out.miAmmo = static_cast<int>(weapon->GetAmmoCount());
    else
        out.mfWeaponValue = weapon->GetChargePercentage();
}

bool readerZeth(int player, SHudAvatarReadout& out)
{
    // The index is checked against the list's bounds before use; a bad index ends up as a null
    // alien and a false result.
    const CLocalPlayer* local = player >= 0 && player < CPlayerManager::kMaxLocalPlayers
                                    ? CPlayerManager::smapLocalPlayerList[player]
                                    : nullptr;
    const CGameOidZeth* zeth = local ? local->GetZeth() : nullptr;
    if (!zeth)
        return false;
    out.mfHealthFraction = readerFraction(zeth->GetHealth(), zeth->GetMaxHealth());
    out.mfHealthHiddenRatio = zeth->GetHealthHiddenRatio();
    out.mfHealthWarningRatio = zeth->GetHealthWarningRatio();
    out.miWeapon = zeth->GetCurrentWeaponIndex();
    readerWeapon(zeth->GetCurrentWeapon(), out);
    out.mpWeaponTag = zeth->GetCurrentWeaponTagName();
    out.miZethMode = zeth->GetZethMode();
    out.mpZethModeTag = zeth->GetZethModeTagName();
    out.mbShowReticule = zeth->ShowTargetingReticule();
    const bool pkTarget = zeth->HasAnyPKTarget();
    // A PK target outranks an ordinary one, and -1 stands for no target, which keeps it apart from
    // a target at zero health.
    out.mfTargetHealth =
        pkTarget ? zeth->GetPKTargetHealthPerc() : (zeth->HasAnyTarget() ? zeth->GetTargetHealthPerc() : -1.0f);
    // The brain value needs a human PK target, or the deep probe in hand with a mind probe target
    // and no PK target. A PK target that is not human therefore gives -1 even with the probe.
    if (zeth->HasHumanPKTarget())
        out.mfTargetBrain = zeth->GetPKTargetBrainHealthPerc();
    else if (!pkTarget && out.miWeapon == CGameOidZeth::kWeaponDeepProbe && zeth->HasMindProbeAnyTarget())
        out.mfTargetBrain = zeth->GetTargetBrainHealthPerc();
    else
        out.mfTargetBrain = -1.0f;
    return true;
}

bool readerUfo(SHudAvatarReadout& out)
{
    CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo();
    if (!ufo)
        return false;
    out.mfHealthFraction = readerFraction(ufo->GetHealth(), ufo->GetMaxHealth());
    out.mfHealthHiddenRatio = ufo->GetHealthHiddenRatio();
    out.mfHealthWarningRatio = ufo->GetHealthWarningRatio();
    // The one type read here serves both the index and the weapon lookup, so the two describe the
    // same weapon.
    const CGameOidUfo::EWeaponType type = ufo->GetCurrentWeaponTypeForHUD();
    out.miWeapon = type;
    readerWeapon(ufo->GetWeaponUfoByType(type), out);
    out.mpWeaponTag = ufo->GetCurrentWeaponTagName();
    out.mbCloaked = ufo->IsCloaked();
    out.mfCloakFraction = ufo->GetCloakTimerAsPercent();
    return true;
}

bool readerGorbo(SHudAvatarReadout& out)
{
    CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo();
    if (!gorbo)
        return false;
    // The mech's meter is its battery, draining while it is driven.
    out.mfHealthFraction = gorbo->GetBatteryAsPercent();
    out.mfHealthHiddenRatio = gorbo->GetHealthHiddenRatio();
    out.mfHealthWarningRatio = gorbo->GetHealthWarningRatio();
    // The attack mode the ring chose names the weapon; no attack fills its meter.
    out.miWeapon = gorbo->GetGorboAttackMode();
    out.mfWeaponValue = gorbo->GetSpecialAttackAmmoAsPercent();
    out.mpWeaponTag = gorbo->GetGorboAttackModeTagName();
    out.mbShowReticule = gorbo->ShowTargetingReticule();
    return true;
}

} // namespace

bool CHudAvatarReader::ReadAvatar(int player, CPlayer::EAvatarMode mode, SHudAvatarReadout& out)
{
    switch (mode)
    {
        case CPlayer::kAvatarModeZeth:
            return readerZeth(player, out);
        case CPlayer::kAvatarModeUfo:
            return readerUfo(out);
        case CPlayer::kAvatarModeGorbo:
            return readerGorbo(out);
        default:
            return false;
    }
}

int CHudAvatarReader::GetHeatLevel()
{
    const CHeatManager* heat = CHeatManager::Instance();
    return heat ? heat->GetHeatLevel() : 0;
}

void CHudAvatarReader::SetHumanAlwaysShow(CLocatable* obj, bool on)
{
    // The class check comes before the cast, so a null object or one that is not a human is
    // ignored.
    if (auto* human = obj ? static_cast<CGameOidAIHuman*>(obj->GetAs(&CGameOidAIHuman::s_ClassInfo)) : nullptr)
        human->SetMinimapAlwaysShow(on);
}
