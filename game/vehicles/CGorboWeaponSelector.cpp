/*
 * Ties the attack menu to the mech and to the shell's sounds. Activation copies the mech's attack
 * mode into miCurrentIndex, the setter moves it while the menu is open, and deactivation only logs
 * the result: nothing here writes the mode back to the mech.
 */
#include "game/vehicles/CGorboWeaponSelector.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CGorboWeaponSelector, CFlashMenu)

CGorboWeaponSelector* CGorboWeaponSelector::spInstance = nullptr;

CGorboWeaponSelector::CGorboWeaponSelector()
{
    spInstance = this;
}

CGorboWeaponSelector::~CGorboWeaponSelector()
{
    // An older selector destroyed after a newer one was made must not clear the newer one's
    // pointer.
    if (spInstance == this)
        spInstance = nullptr;
}

void CGorboWeaponSelector::OnCurrentIndexChanged()
{
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuCursorOver);
}

void CGorboWeaponSelector::_onEnable()
{
    CFlashMenu::_onEnable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuEnter);
}

void CGorboWeaponSelector::_onDisable()
{
    CFlashMenu::_onDisable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuExit);
}

void CGorboWeaponSelector::_onActivate()
{
    CSharedAvatarManager* avatars = CSharedAvatarManager::Instance();
    // Without a manager or a mech the index keeps its last value.
    if (const CGameOidGorbo* mech = avatars ? avatars->GetGorbo() : nullptr)
        miCurrentIndex = mech->GetGorboAttackMode();
}

void CGorboWeaponSelector::_onDeactivate()
{
    // The setter takes any int, so the range is checked before the cast to the enum.
    const bool valid = miCurrentIndex >= 0 && miCurrentIndex < CGameOidGorbo::kAttackModeCount;
    Qorv::Log::Debug(
        "GorboWeaponSelector", "player %d chose %s", GetController(),
        valid ? CGameOidGorbo::GetGorboAttackModeTagName(static_cast<CGameOidGorbo::EGorboAttackMode>(miCurrentIndex))
              : "nothing");
}
