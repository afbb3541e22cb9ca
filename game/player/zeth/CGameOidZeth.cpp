/*
 * Runs the on-foot alien of a local player. _onInit picks the tuning and builds weapons, figure,
 * targeting and sounds; activation and deactivation bring the physics body, weapon and camera in
 * and out of play; PreCollideUpdate drives the tick. A living alien goes through _aliveUpdate, a
 * dead one through _onDeath, and both share the tail for animation, sounds and costume. The
 * methods meet in mpParams, the two flag groups and the pair mpVisual and mpAnimOb. _onInit has to
 * come first, because much of the tick reads mpParams unchecked.
 */
#include "game/player/zeth/CGameOidZeth.h"

#include <cstdio>
#include <initializer_list>
#include <new>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectSubHelper.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/media/CCutscene.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CLocator.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CTextureSelector.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/visual/CVisualObject.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/pickups/CAmmoManager.h"
#include "game/state/CGameModeMain.h"
#include "game/state/QexIni.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/CCameraTransition.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/player/zeth/CZethMotionFlightController.h"
#include "game/player/zeth/CZethWeaponSelector.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/CParamBlockWeapon.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidZeth)

EventDefinition CGameOidZeth::sEnterBodySnatch("Enter_BodySnatch", CGameOidZeth::s_ClassInfo);
EventDefinition CGameOidZeth::sLeaveBodySnatch("Leave_BodySnatch", CGameOidZeth::s_ClassInfo);
EventDefinition CGameOidZeth::sRespawnEvent("PlayerRespawn", CGameOidZeth::s_ClassInfo);
EventDefinition CGameOidZeth::sKnockedDownEvent("KnockedDown", CGameOidZeth::s_ClassInfo);
EventDefinition CGameOidZeth::sPKThrowEvent("Throw", CGameOidZeth::s_ClassInfo);

// Live aliens: raised in the constructor, lowered in the destructor, and read by _onInit to space
// out the start points.
uint32_t CGameOidZeth::suZethDebugCount = 0;
CGameOidZeth::BeaconBlipHook CGameOidZeth::spBeaconBlipHook = nullptr;

// The ammunition drops weigh the alien's weapons by slot.
static_assert(CAmmoManager::kNumWeapons == static_cast<int>(CGameOidZeth::kNumWeapons) &&
                  CAmmoManager::kSlotDisintegrator == CGameOidZeth::kWeaponDisintegrator &&
                  CAmmoManager::kSlotIonMine == CGameOidZeth::kWeaponIonMine &&
                  CAmmoManager::kSlotShrinkRay == CGameOidZeth::kWeaponShrinkRay &&
                  CAmmoManager::kSlotZombieGun == CGameOidZeth::kWeaponZombieGun,
              "the ammunition manager's weapon slots must be the alien's");

namespace {

constexpr uint32_t kZethShadowRasterSize = 256;
constexpr uint32_t kZethShadowReceivers = 120;
// Holds an animation name across a costume change, terminator included, so a name longer than 63
// characters is cut.
constexpr unsigned int kCostumeNameSize = 64;

// Indexed by EWeaponType, both for the script name table and in GetWeaponScriptName, so the order
// has to follow the weapon slots.
const char* const kZethWeaponNames[CGameOidZeth::kNumWeapons] = {
    "zapper", "disintegrator", "deepprobe", "ionmine", "shrinkray", "zombiegun", "balllightning",
};

// Indexed directly with the result of GetZethMode and without a range check: a new mode needs its
// entry here at the same position.
const char* const kZethModeTagNames[] = {
    "HUD_MODE_INVALID_NAME", "HUD_MODE_PK",        "HUD_MODE_PKTARGET",       "HUD_MODE_PKCARRY",
    "HUD_MODE_PKHYPNO",      "HUD_MODE_PKEXTRACT", "HUD_MODE_PKTRANSMOGRIFY", "HUD_MODE_PKBODYSNATCH",
};

// Animations that play once, and the ones held on the frame that is set.
const char* const kZethOneShotAnims[] = {
    "death",
    "death_fall_start",
    "death_fall_land",
    "death_water",
    "Jump",
    "land",
    "fly",
    "fly_horizontal",
    "knockdown",
    "knockdownforward",
    "getup",
    "getupforward",
    "pk_push_partial",
    "weaponup_partial",
    "weapondown_partial",
    "aimup_partial",
    "aimdown_partial",
    "aimleft_partial",
    "aimright_partial",
};
const char* const kZethLoopedAnims[] = {"turn_left_cycle", "turn_right_cycle"};
// The aim partials stand in the one-shot list as well. Looping and pause are separate settings,
// and _initVisual applies both.
const char* const kZethPausedAnims[] = {
    "aimup_partial", "aimdown_partial", "aimleft_partial", "aimright_partial", "turn_left_start", "turn_right_start",
};

// _onInit registers callbacks from this list and the destructor removes them from the same list,
// which keeps the two in step.
const CInventoryManager::EUpgradeable kZethUpgradeables[] = {
    CInventoryManager::kUpgradeableZethShield, CInventoryManager::kUpgradeablePKCarry,
    CInventoryManager::kUpgradeablePKHypno,    CInventoryManager::kUpgradeablePKBodySnatch,
    CInventoryManager::kUpgradeablePKTransmog, CInventoryManager::kUpgradeablePKBrainBattle,
};

// The callers here take a null result as "not assigned" and either leave the feature out or fall
// back on defaults.
template <class T>
T* zethReference(void* object)
{
    return ObjectReferenceAs<T>(object);
}

// Objects the alien owns come from the default token, like the rest of its memory.
template <class T, class... Args>
T* zethCreate(Args... args)
{
    // Alignment is raised to at least 16: a type aligned to 8 gets a 16-byte aligned block, one
    // aligned to 32 keeps 32. If the allocation fails, no constructor runs and the result is null.
    void* block = Qorv::Memory::Malloc(sizeof(T), &Qorv::Memory::DefaultToken, alignof(T) < 16 ? 16 : alignof(T));
    return block ? new (block) T(args...) : nullptr;
}

// Counterpart of zethCreate. The block came from Memory::Malloc with placement new, so it needs an
// explicit destructor call and Memory::Free, not delete. The caller's pointer is cleared through
// the reference, which makes a second call do nothing.
template <class T>
void zethDestroy(T*& object)
{
    if (!object)
        return;
    object->~T();
    Qorv::Memory::Free(object);
    object = nullptr;
}

CSoundArchetype* zethSound(CSoundArchetype* archetype)
{
    return zethReference<CSoundArchetype>(archetype);
}

CParamBlockWeapon* zethWeaponBlock(CGameObject* block)
{
    return block ? static_cast<CParamBlockWeapon*>(block->GetAs(&CParamBlockWeapon::s_ClassInfo)) : nullptr;
}

CMesh* zethMeshOf(CVisual* visual)
{
    return visual ? static_cast<CMesh*>(visual->GetAs(&CMesh::s_ClassInfo)) : nullptr;
}

void zethPlayAt(CSoundArchetype* archetype, const Qorv::Vector3& pos)
{
    // A sound left unassigned in the tuning is skipped, so callers can pass the tuning fields
    // straight in.
    if (CSoundArchetype* sound = zethSound(archetype))
        SoundManager::PlayFireAndForget(sound, pos, 1.0f);
}

} // namespace

// Level 0 gives the base maximum and level 1 the first raised one. The default case takes level 2
// and whatever lies beyond, so an unexpected level still yields a defined maximum. The inventory
// has to exist by now.
float CGameOidZeth::_maxHealthForShield(const CParamBlockZeth& block)
{
    switch (CInventoryManager::Instance()->GetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0))
    {
        case 0:
            return block.mfMaxHealthBase;
        case 1:
            return block.mfMaxHealthLevel1;
        default:
            return block.mfMaxHealthLevel2;
    }
}

CGameOidZeth::CGameOidZeth() : CGameOidLocalAvatar(true), mFlagsA{}, mFlagsB{}, mPKTargetListener(this)
{
    _addKind(kKindAlien);
    mAimYaw.SetAngleMode(true);
    mAimPitch.SetAngleMode(true);
    // Zero for now; _onInit gives this timer its real duration.
    mFaceTargetTimer.SetDuration(0);
    mActionLockoutTimer.SetDuration(kActionLockoutMs);
    mShieldFlashTimer.SetDuration(kShieldFlashMs);
    mLastShotTimer.SetDuration(kLastShotMs);
    mEMPClickTimer.SetDuration(kEMPClickMs);
    mfJetpackFuel = 0.0f;
    mfGroundSpeed = 0.0f;
    mfMotionYaw = 0.0f;
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mbGroundStateFlag = true;
    ++suZethDebugCount;
}

// The order matters. Callbacks and the object's registration go first, so that nothing is routed
// to an alien already half taken down; then come the owned helpers and sounds, and last the figure
// they worked on.
CGameOidZeth::~CGameOidZeth()
{
    // With two players the second alien's registration replaced the first's:
    // only the alien registered now takes its callbacks away.
    CInventoryManager* inventory = CInventoryManager::Instance();
    if (inventory)
        for (CInventoryManager::EUpgradeable upgradeable : kZethUpgradeables)
            if (inventory->GetUpgradeCallbackUser(upgradeable) == this)
                inventory->UnregisterUpgradeCallback(upgradeable);
    RemoveGameOid(this);
    _destroyPlayerMarker();
    _jetpackDestroy();
    // The target can outlive the alien, and its listener list would go on pointing at a member of
    // this object.
    if (mpPKTarget)
        mpPKTarget->RemoveListener(&mPKTargetListener);
    delete mpPKSlamTarget;
    mpPKSlamTarget = nullptr;
    delete mpShieldFront;
    mpShieldFront = nullptr;
    delete mpShieldBack;
    mpShieldBack = nullptr;
    SoundManager::DestroySound(mpPKCarrySound);
    SoundManager::DestroySound(mpPKTargetSound);
    SoundManager::DestroySound(mpLowHealthSound);
    mpPKCarrySound = mpPKTargetSound = mpLowHealthSound = nullptr;
    delete mpTargeting;
    delete mpPKTargeting;
    mpTargeting = mpPKTargeting = nullptr;
    _destroyWeaponNames();
    CVisual::DestroyObject(mpPKEffect);
    mpPKEffect = nullptr;
    // Here the alien itself is the listener, unlike the psychokinesis target above, which was
    // given the member listener.
    if (mpSnatchedHuman)
        mpSnatchedHuman->RemoveListener(this);
    mpSnatchedHuman = nullptr;
    delete mpBrainBattle;
    mpBrainBattle = nullptr;
    // Came from GetInstance and is not owned here, so the pointer is dropped without a delete.
    mpWeaponSelector = nullptr;
    for (const EventDefinition* event :
         {&sEnterBodySnatch, &sLeaveBodySnatch, &sRespawnEvent, &sKnockedDownEvent, &sPKThrowEvent})
        Qorv::UnregisterAllReceiversForEvent(MakeEventID(*event));
    --suZethDebugCount;
    // The helper was built on the figure, so it has to go before the visual does.
    zethDestroy(mpSubAnimHelper);
    CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
    // Points to the same object as mpVisual while the alien wears its own figure, so it is cleared
    // and not destroyed a second time.
    mpAnimOb = nullptr;
    _jetpackDestroy(); // harmless: its objects are gone
    // The ray is a member of this alien; the static pointer would dangle once the members are
    // gone. Another alien's ray is left in place.
    if (CWeaponShrinkRay::GetFirstLocalPlayerRay() == &mShrinkRay)
        CWeaponShrinkRay::SetFirstLocalPlayerRay(nullptr);
    // The weapons go in reverse order as members, then the base.
}

// A cast to an animated-object class yields the alien's animated object.
void* CGameOidZeth::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* base = CGameOidLocalAvatar::GetAs(classInfo))
        return base;
    // Asked last, so for a class that both the alien and the figure answer to, the alien wins.
    return mpAnimOb ? mpAnimOb->GetAs(classInfo) : nullptr;
}

// ---- initialisation ----

uint32_t CGameOidZeth::_onInit()
{
    // Tuning; a level without the alien's block gets the edited defaults.
    mpParams =
        CGameModeMain::spMain ? zethReference<CParamBlockZeth>(CGameModeMain::spMain->GetZethParamBlock()) : nullptr;
    if (!mpParams)
    {
        // Made once and kept: a repeated init uses the same defaults block again. mpParams points
        // into it, so it has to live as long as the alien.
        if (!mpOwnedParams)
            mpOwnedParams.reset(new CParamBlockZeth());
        mpParams = mpOwnedParams.get();
    }
    const CParamBlockZeth& block = *mpParams;

    // Health by the shield upgrade; regeneration; warning levels.
    mfMaxHealth = _maxHealthForShield(block);
    mfHealth = mfMaxHealth;
    SetRegenParameters(block.mfRegenerationDelay, block.mfRegenerationRate);
    // Needs mfMaxHealth from above, since both levels are fractions of it.
    _updateHealthLevels();

    // Knockdown timers.
    mKnockdownInvulnerableTimer.SetDurationSeconds(block.mfKnockdownInvulnerableTime);
    mKnockdownDebounceTimer.SetDurationSeconds(block.mfKnockdownDebounceTime);

    // Weapons, the zapper in hand.
    mpCurrentWeapon = nullptr;
    // Cleared together with the weapon pointer, so the change to the zapper further down starts
    // from an empty hand.
    meCurrentWeapon = kWeaponNone;
    // Blocks and weapons are listed in slot order: index i pairs a parameter block with its weapon
    // and is also the slot in mapWeapons. Moving an entry in one array alone would give a weapon
    // the wrong tuning.
    CGameObject* const blocks[kNumWeapons] = {
        block.mpZapperParamBlock,        block.mpDisintegratorParamBlock, block.mpDeepProbeParamBlock,
        block.mpIonMineParamBlock,       block.mpShrinkRayParamBlock,     block.mpZombieGunParamBlock,
        block.mpBallLightningParamBlock,
    };
    CWeapon* const weapons[kNumWeapons] = {&mZapper,    &mDisintegrator, &mDeepProbe,    &mIonMine,
                                           &mShrinkRay, &mZombieGun,     &mBallLightning};
    for (unsigned int i = 0; i < kNumWeapons; ++i)
    {
        weapons[i]->Initialize(this, zethWeaponBlock(blocks[i]), false);
        mapWeapons[i] = weapons[i];
    }
    // The first alien to get here claims the pointer; a second one finds it set and leaves it.
    if (!CWeaponShrinkRay::GetFirstLocalPlayerRay())
        CWeaponShrinkRay::SetFirstLocalPlayerRay(&mShrinkRay);
    // Has to follow the loop, which fills mapWeapons.
    _changeWeapon(kWeaponZapper);

    // Script names of the weapons.
    _destroyWeaponNames();
    // The table takes its entries from this pool, so the pool is made first. If either allocation
    // fails, mpWeaponNames is null and the loop below adds nothing.
    mpWeaponNameEntries = zethCreate<WeaponNameEntries>(&Qorv::Memory::DefaultToken);
    mpWeaponNames = mpWeaponNameEntries ? zethCreate<WeaponNameTable>(mpWeaponNameEntries) : nullptr;
    for (unsigned int i = 0; mpWeaponNames && i < kNumWeapons; ++i)
        mpWeaponNames->Add(kZethWeaponNames[i], static_cast<EWeaponType>(i), false);

    mFaceTargetTimer.SetDuration(kFaceTargetMs);

    // Attaches the weapons and reads mpCurrentWeapon and mpParams, so it has to come after the
    // tuning and weapon set-up.
    _initVisual();

    // The marker over the alien in two-player games.
    if (auto* marker = zethReference<CVisualArchetype>(block.mpPlayerMarkerArchetype))
        if (CVisual* visual = marker->MakeVisual())
        {
            // mpPlayerMarkerVisual is the pointer the object is destroyed through. mpPlayerMarker
            // is a cast view of the same object, and null if the archetype made something that is
            // not animated.
            mpPlayerMarkerVisual = visual;
            mpPlayerMarker = static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo));
        }

    // The start point, each live alien 10 units further along x.
    const Qorv::Vector3 still(0.0f, 0.0f, 0.0f);
    // Without a start locator the alien begins at the origin with the default facing.
    Qorv::Vector3 start(0.0f, 0.0f, 0.0f);
    Qorv::Quat facing;
    if (CLocator* locator = CGameModeMain::GetStartLocator())
    {
        locator->GetProvidedPos(start);
        locator->GetProvidedRot(facing);
    }
    ControlTeleport(start, facing, still);
    Qorv::muGetHeadingVecFromYaw(mAimVector, mfYaw);
    // The count already includes this alien: a lone one starts 10 units along x from the locator,
    // and one initialised while two are alive starts 20 units along.
    const float offset = kStartSpacing * static_cast<float>(suZethDebugCount);
    ControlTeleport(mPosition + Qorv::Vector3(offset, 0.0f, 0.0f), still);

    // Comes after both teleports, so the physics set-up finds the final start position in place.
    InitWalkerPhysics(block.mpPhysicsParamBlock, kBodyLayer, block.mfCollideRadius, block.mfTorsoHeight);

    // Targeting and psychokinesis.
    delete mpTargeting;
    // An init can find helpers from an earlier one. They are deleted before being replaced, and on
    // the first run the pointers are null, which delete accepts. The brain battle and the
    // persistent sounds below are replaced in the same way.
    delete mpPKTargeting;
    mpTargeting = new CGameOidAvatarTargeting(this);
    mpPKTargeting = new CGameOidAvatarTargeting(this);
    mfPKCarryTime = 0.0f;
    miPKAbility = kPKAbilityNone;
    mPKThrowReleaseTimer.SetDurationSeconds(block.mfPKThrowReleaseTimeLimit);
    _setupPKEffect();

    delete mpBrainBattle;
    mpBrainBattle = new CWiiBrainBattle(block.mpBrainBattleParams, this);

    _jetpackInitialize();
    _initializeTargetingRendering();
    _shieldInitialize();

    SetGameOidType(kTagZeth);
    SetGameOidFlags(0);
    AddGameOid(this);

    SoundManager::DestroySound(mpPKCarrySound);
    SoundManager::DestroySound(mpPKTargetSound);
    SoundManager::DestroySound(mpLowHealthSound);
    mpPKCarrySound = _makePersistentSound(block.mpPKPickupSoundRef);
    mpPKTargetSound = _makePersistentSound(block.mpPKTargetSoundRef);
    mpLowHealthSound = _makePersistentSound(block.mpLowHealthWarningSound);

    mfVisibilityRangeMultiplier = block.mfVisibilityRangeMultiplier;

    for (CInventoryManager::EUpgradeable upgradeable : kZethUpgradeables)
        CInventoryManager::Instance()->RegisterUpgradeCallback(upgradeable, &CGameOidZeth::HandleUpgradeCallback, this);

    // The two ids are looked up by name once, here; without an id store both stay null.
    const Qorv::CAnimEventIdStore* names = Qorv::CAnimEventIdStore::Instance();
    mpAnimEventId_FOOTSTEP = names ? names->Find("FOOTSTEP") : nullptr;
    mpAnimEventId_LAND = names ? names->Find("LAND") : nullptr;

    if (auto* effect = zethReference<CEffectArchetype>(block.mpOutOfBoundEffectArchetype))
        _setupOutOfBoundEffect(effect, block.mfOutOfBoundDisplayFrequency);

    mUpgradeNotificationTimer.SetDurationSeconds(block.mfMinNotificationInterval);
    mIdleTimer.SetDurationSeconds(block.mfIdleAnimationDelay);
    mIdleTimer.Start();
    return 0;
}

// Gives null when the tuning names no sound, which is why users of these pointers test them. The
// alien keeps what it gets and hands it back through SoundManager::DestroySound.
CSound* CGameOidZeth::_makePersistentSound(CSoundArchetype* archetype)
{
    CSoundArchetype* sound = zethSound(archetype);
    return sound ? SoundManager::CreatePersistent(sound) : nullptr;
}

void CGameOidZeth::_updateHealthLevels()
{
    mfLowHealthLevel = mpParams->mfHealthWarningThresholdRatio * mfMaxHealth;
    mfHealthHideLevel = mpParams->mfHealthHiddenThresholdRatio * mfMaxHealth;
}

// A type outside the slots, negative ones included, gives "none" instead of an index past the
// table.
const char* CGameOidZeth::GetWeaponScriptName(EWeaponType type)
{
    return type >= 0 && type < static_cast<int>(kNumWeapons) ? kZethWeaponNames[type] : "none";
}

// The table has to go first, because it returns its entries to the pool while being destroyed.
// Null pointers are accepted, so _onInit can call this before the first table exists.
void CGameOidZeth::_destroyWeaponNames()
{
    zethDestroy(mpWeaponNames); // empties the table into its allocator
    zethDestroy(mpWeaponNameEntries);
}

void CGameOidZeth::_destroyPlayerMarker()
{
    CVisual::DestroyObject(mpPlayerMarkerVisual);
    mpPlayerMarkerVisual = nullptr;
    mpPlayerMarker = nullptr;
}

// Gives 0 for the standard look and 1 to 4 for the unlockable ones. With the second and the fourth
// both selected, the loop sets 2 and then overwrites it with 4.
uint8_t CGameOidZeth::_selectedCostume()
{
    const CInventoryManager* inventory = CInventoryManager::Instance();
    uint8_t costume = 0;
    const CInventoryManager::EUnlockable costumes[] = {
        CInventoryManager::kUnlockableCostume1, CInventoryManager::kUnlockableCostume2,
        CInventoryManager::kUnlockableCostume3, CInventoryManager::kUnlockableCostume4};
    for (uint8_t i = 0; i < 4; ++i)
        if (inventory->IsUnlockableSelected(costumes[i]))
            costume = static_cast<uint8_t>(i + 1); // the last selected one wins
    return costume;
}

// Builds the figure for the selected costume and fits everything that hangs on it: sub-animation
// helper, weapons, animation settings, listener and shadow. It overwrites mpVisual without freeing
// it, so _checkCostumeChange destroys the old figure first. If no figure can be made, both
// pointers end up null and the set-up stops after the weapons.
void CGameOidZeth::_initVisual()
{
    muCostume = _selectedCostume();
    CGameModeMain* mode = CGameModeMain::spMain;
    CVisualArchetype* archetype = nullptr;
    // Costume 0 has an archetype of its own; the others share the alternative one and differ by
    // texture selection.
    if (mode)
        archetype = muCostume == 0 ? zethReference<CVisualArchetype>(mode->GetZethAnimObjectArchetype())
                                   : zethReference<CVisualArchetype>(mode->GetAltZethAnimObjectArchetype());
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    auto* figure = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    if (visual && !figure)
    {
        CVisual::DestroyObject(visual); // not an animated figure
        visual = nullptr;
    }
    // Costumes count from 1 and texture selections from 0, so costume 3 uses selection 2.
    if (figure && muCostume != 0)
        CTextureSelector::SetTextureSelection(figure->GetGfxObject(), static_cast<unsigned char>(muCostume - 1));
    mpVisual = visual;
    mpAnimOb = figure;
    zethDestroy(mpSubAnimHelper);
    mpSubAnimHelper = figure ? zethCreate<CAnimObjectSubHelper>(figure) : nullptr;

    // Weapons in the right hand.
    const CParamBlockZeth& block = *mpParams;
    // The tuning gives the rotation in degrees and the attachment gets radians: 90 becomes about
    // 1.571.
    const Qorv::Vector3 rotation = block.mWeaponAttachmentRotation * Qorv::kRadiansPerDegree;
    // Runs ahead of the null check below, so without a figure the weapons are handed null and are
    // not left with the pointer to the previous one.
    for (CWeapon* weapon : mapWeapons)
        if (weapon)
            weapon->AttachToBone(figure, block.miBoneIdxRightHand, block.mWeaponAttachmentOffset, rotation);
    if (mpCurrentWeapon)
        mpCurrentWeapon->UpdatePosition();

    if (!figure)
        return;
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfYaw);
    figure->SetControlPosRot(mPosition, rot);
    for (const char* name : kZethOneShotAnims)
        figure->SetAnimLooping(name, 0);
    for (const char* name : kZethLoopedAnims)
        figure->SetAnimLooping(name, 1);
    for (const char* name : kZethPausedAnims)
        figure->SetAnimPause(name, 1);
    figure->EnableDynamicLightList();
    // Set on the figure, not on the alien, so it has to be repeated for a newly built one.
    figure->mpListener = this;
    if (CDynamicShadow* shadow = figure->GetDynamicShadow())
    {
        shadow->Initialize(kZethShadowRasterSize, kZethShadowReceivers);
        // A new figure brings a new shadow, so the weapon in hand has to be added to it again.
        _addWeaponToShadowMap(mpCurrentWeapon);
    }
    else
    {
        figure->CreateShadowBlob();
    }
}

// Makes a separate object from the mode's IGC archetypes, using the same costume numbering as
// _initVisual, and leaves mpVisual alone. The result is not kept here. Null when there is no game
// mode or no archetype.
CVisualObject* CGameOidZeth::CreateIGCZethVisualObject()
{
    CGameModeMain* mode = CGameModeMain::spMain;
    if (!mode)
        return nullptr;
    const uint8_t costume = _selectedCostume();
    auto* archetype = costume == 0 ? zethReference<CVisualArchetype>(mode->GetIGCZethAnimObjectArchetype())
                                   : zethReference<CVisualArchetype>(mode->GetAltIGCZethAnimObjectArchetype());
    CVisualObject* object = archetype ? archetype->MakeVisualObject() : nullptr;
    if (object && costume != 0)
        if (CMesh* mesh = zethMeshOf(object->GetVisual()))
            CTextureSelector::SetTextureSelection(mesh->GetGfxObject(), static_cast<unsigned char>(costume - 1));
    return object;
}

// ---- enable, activation ----

void CGameOidZeth::_onEnable()
{
    CGameOidLocalAvatar::_onEnable();
}

void CGameOidZeth::_onDisable()
{
    CGameOidLocalAvatar::_onDisable();
    // A transition interrupted by disabling must not go on later: with psychokinesis mode on, this
    // flag sends _aliveUpdate into the transition instead of normal movement.
    mFlagsB.mbBodySnatchTransition = false;
}

// Brings the alien into play in one of two ways. Out of the saucer, the transition camera is aimed
// at it and psychokinesis is off. On foot, the water check comes first, and a drowned alien gets
// neither the camera switch nor the idle animation.
void CGameOidZeth::_onActivate()
{
    Qorv::CallTrace::Record("CGameOidZeth::_onActivate", GetPlayerId());
    CLocalPlayer* player = GetLocalPlayer();

    EnablePhysicsBody();
    // Fetched on the first activation that has a local player and then kept; without a player it
    // stays null and the next activation tries again.
    if (!mpWeaponSelector && player)
        mpWeaponSelector = CZethWeaponSelector::GetInstance(player->GetLocalPlayerIndex());

    if (mpCurrentWeapon)
    {
        mpCurrentWeapon->SwitchTo(IsEMPActive());
        _addWeaponToShadowMap(mpCurrentWeapon);
    }

    // In a snatched body the alien's own figure is hidden, so its jetpack stays off too.
    if (!mFlagsB.mbInBodySnatch)
        _enableJetpackPresentation(true);
    mfJetpackFuel = 1.0f;

    if (mFlagsA.mbSaucerExit)
    {
        // The transition camera frames the alien dropping out of the saucer.
        if (player)
            if (CCamera* camera = player->GetCamera(CLocalPlayer::kCameraTransition))
                if (auto* transition = static_cast<CCameraTransition*>(camera->GetAs(&CCameraTransition::s_ClassInfo)))
                    transition->SetCameraTarget(this);
        // Together with the flag below this has the effect of EnablePK(false): leave the mode,
        // then block it.
        ClearPKMode(true);
        mFlagsB.mbPKDisabled = true;
    }
    else
    {
        // Activated in water: drowned (or out of the snatched body).
        if (_isUnderWater() && !g_QexIniData.muCheatDontDieInWater)
        {
            // Under water a snatched body costs the alien the body and not its life. mbDiedInWater
            // is not set on this path, so the camera and idle set-up below can still follow.
            if (mFlagsB.mbInBodySnatch)
                ReleaseBodySnatch();
            else
            {
                // Set ahead of Die, so that code run by it can already tell a drowning, and the
                // set-up below is skipped.
                mFlagsA.mbDiedInWater = true;
                Die(static_cast<EInflictorType>(-1));
            }
            zethPlayAt(mpParams->mpSplashSoundRef, mPosition);
        }
        if (!mFlagsA.mbDiedInWater)
        {
            if (player)
            {
                player->SwitchCam(CLocalPlayer::kCameraZeth, -1.0f, true);
                if (player->GetCurrentCameraType() != CLocalPlayer::kCameraNone)
                    if (CCamera* camera = player->GetCamera(CLocalPlayer::kCameraZeth))
                        if (auto* avatarCamera =
                                static_cast<CCameraAvatar*>(camera->GetAs(&CCameraAvatar::s_ClassInfo)))
                            avatarCamera->SnapBehindAvatar();
            }
            // Lifts the block that an earlier saucer exit or EnablePK(false) may have left.
            mFlagsB.mbPKDisabled = false;
            if (mpAnimOb)
                mpAnimOb->RequestAnim("idle", 0.0f);
        }
    }

    mIdleTimer.Start();
}

// Compares the alien's height with the water surface at the same x and z: with the surface at 5, a
// y of 4.9 is under water and 5 is not. Without a water manager nothing counts as under water.
bool CGameOidZeth::_isUnderWater() const
{
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    return water && mPosition.y < water->GetWaterHeight(mPosition.x, mPosition.z);
}

// Undoes what activation and the tick set up: weapon, jetpack, psychokinesis, warning sound,
// flight and physics body. Whatever else acts on the world outside the tick has to be stopped here
// too, since no further tick will do it.
void CGameOidZeth::_onDeactivate()
{
    Qorv::CallTrace::Record("CGameOidZeth::_onDeactivate", GetPlayerId());
    _setRidingVehicle(nullptr);
    if (mpCurrentWeapon)
        _weaponSwitchFrom(mpCurrentWeapon, true);
    _enableJetpackPresentation(false);
    mFlagsB.mbFacingCamera = false;
    ClearPKMode(true);
    _clearZethSelectMode();
    if (mpLowHealthSound)
        mpLowHealthSound->Stop();
    // Deactivated in mid-flight. The flags that belong to the flight go with the controller; a
    // leftover mbSaucerExit would send the next activation down the saucer path.
    if (mpFlightController)
    {
        MotionManager::DestroyMotionController(this, true, true); // the manager owns the controller
        mFlagsA.mbMechEntryLeap = false;
        SetControlledJetpack(false);
        mpFlightController = nullptr;
        mFlagsA.mbMotionControlled = false;
        mFlagsA.mbSaucerEntry = false;
        mFlagsA.mbSaucerExit = false;
        mFlagsA.mbMechEntry = false;
    }
    DisablePhysicsBody();
    // The lock is kept on the player and refreshed by the alien's tick, so without this it would
    // stay as the last tick left it.
    if (CLocalPlayer* player = GetLocalPlayer())
        player->SetThrowLock(false);
}

// ---- the tick ----

void CGameOidZeth::PreCollideUpdate(float dt)
{
    // Visibility is decided anew every tick. The alien's own figure is hidden while inactive and
    // while in a snatched body, so an Enable from elsewhere lasts until the next tick at most.
    if (mpVisual)
    {
        if (IsActive() && !mFlagsB.mbInBodySnatch)
            mpVisual->Enable();
        else
            mpVisual->Disable();
    }
    // Runs ahead of the alive and dead branches, so the rest of the tick works with the snatch
    // state it leaves.
    _manageBodySnatch(dt);
    _jumpCheck();

    // The dead skip to the shared tail.
    if (IsAvatarDead())
        _onDeath(dt);
    else
        _aliveUpdate(dt);

    // Throw lock.
    if (CLocalPlayer* player = GetLocalPlayer())
        player->SetThrowLock(_checkAction(ProtoControls::ACTION_PK_CAMERA_LOCK));
    _updateAnims(dt);
    // The sounds and the jetpack come after movement and so get this tick's position.
    if (mpPKCarrySound)
        mpPKCarrySound->MoveToPos(mPosition, dt);
    if (mpLowHealthSound)
        mpLowHealthSound->MoveToPos(mPosition, dt);
    _updateJetpackPresentation(dt);
    _updatePKHandEffect();
    // May destroy and rebuild mpVisual and mpAnimOb, so it comes after the calls above that work
    // on the figure.
    _checkCostumeChange();
    if (mFlagsA.mbSaucerEntry && _checkAction(ProtoControls::ACTION_SKIP_SAUCER_SEQUENCE))
        _skipUFOEntrySequence();
    if (mFlagsA.mbSaucerExit && _checkAction(ProtoControls::ACTION_SKIP_SAUCER_SEQUENCE))
        _skipUFOExitSequence();
}

// The order is health, stun and EMP, aim, weapon, movement, then water and psychokinesis. Aim
// comes before the weapon logic so that a shot uses this tick's pointer, and the water check
// follows movement so that it tests the new position.
void CGameOidZeth::_aliveUpdate(float dt)
{
    // Health.
    if (!mFlagsB.mbGameplaySuspended)
    {
        // Compared with the value after regeneration so that the sound plays once, on the tick
        // that reaches the maximum: 98 to 100 out of 100 plays it, 100 to 100 does not.
        const float before = mfHealth;
        UpdateHealthRegen(dt);
        if (before < mfMaxHealth && mfHealth >= mfMaxHealth)
            zethPlayAt(mpParams->mpShieldRechargeSound, mPosition);
        if (mpLowHealthSound)
        {
            // The warning sounds below the low level and stops on recovery or during a cutscene.
            // In a snatched body it is not started.
            if (mfHealth < mfLowHealthLevel && !CCutscene::GetActiveCutscene())
            {
                if (!mFlagsB.mbInBodySnatch)
                    mpLowHealthSound->Play();
            }
            else
            {
                mpLowHealthSound->Stop();
            }
        }
    }
    else if (mpLowHealthSound)
    {
        mpLowHealthSound->Stop();
    }
    _manageStunned(dt);
    ManageEMPEffect(dt);
    // With no weapon in hand the pointer is read without auto-aim.
    _getAimVectorFromPointer(mAimVector, mpCurrentWeapon ? mpCurrentWeapon->IsPointerAutoAimEnabled() : false);
    if (mpAnimOb)
    {
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, mfYaw);
        mpAnimOb->SetControlPosRot(mPosition, rot);
    }
    // Has to follow the figure's placement, because the weapon is attached to its hand bone.
    if (mpCurrentWeapon)
        mpCurrentWeapon->UpdatePosition();
    _handleWeaponLogic(dt);
    // Movement.
    if (mFlagsB.mbPKMode && mFlagsB.mbBodySnatchTransition)
    {
        // The blend sets mPosition directly, and the physics body is then brought along.
        _bodySnatchTransitionUpdate();
        UpdatePhysicsBody(dt);
    }
    else if (IsPhysicsBodyDynamic())
    {
        // A dynamic body is moved by physics, so here the position is read from the body. In the
        // other two branches the alien sets its own position and the body follows.
        UpdateFromPhysicsBody();
    }
    else
    {
        _motionUpdate(dt);
        UpdatePhysicsBody(dt);
    }
    _checkForWaterDeath();
    _managePK(dt);
    ManageEntryToOtherAvatarMode();
    if (!mFlagsB.mbPKMode)
        _longIdleUpdate(dt);
}

// Draws the alien into its target. The target position is read on each call, so a moving human is
// still met at the end. The elapsed time is not advanced here.
void CGameOidZeth::_bodySnatchTransitionUpdate()
{
    if (!mpPKTarget)
        return;
    const float duration = mpParams->mfBodysnatchTransitionDuration;
    // r runs from 0 to 1 over the duration, and a duration of zero goes straight to the target.
    // Squaring it makes a slow start: at half the time r is 0.5 and w 0.25, a quarter of the way.
    const float r = duration > 0.0f ? mfBodySnatchTransitionTime / duration : 1.0f;
    const float w = r * r;
    Qorv::Vector3 target;
    mpPKTarget->GetProvidedPos(target);
    mPosition = target * w + mBodySnatchTransitionStart * (1.0f - w);
    const float fadeStart = mpParams->mfBodysnatchTransFadeStart;
    // Requiring the duration to exceed the fade start keeps the divisor below positive. With a
    // duration of 1.0 and a fade start of 0.5, a time of 0.75 gives 255 * 0.5 = 127.5, stored as
    // alpha 127.
    if (mpVisual && mfBodySnatchTransitionTime > fadeStart && duration > fadeStart)
    {
        float alpha = 255.0f * (1.0f - (mfBodySnatchTransitionTime - fadeStart) / (duration - fadeStart));
        // A time past the duration makes the value negative, and converting a float outside the
        // range of unsigned char is undefined.
        alpha = alpha < 0.0f ? 0.0f : alpha > 255.0f ? 255.0f : alpha;
        mpVisual->SetAlpha(static_cast<unsigned char>(alpha));
    }
}

void CGameOidZeth::_updatePKHandEffect()
{
    if (!mpPKEffect)
        return;
    if (mFlagsB.mbPKMode && !mFlagsB.mbBodySnatchTransition && !mFlagsB.mbPKDisabled)
    {
        mpPKEffect->Enable();
        // In a snatched body mpAnimOb is no longer the alien's own figure while mpVisual still is,
        // so the effect needs another source, bone index and matrix.
        if (mFlagsB.mbInBodySnatch)
            CGameOid::MoveVisualToBone(mpPKEffect, mpAnimOb, mpParams->miPKEffectBodysnatchAttachBoneIdx,
                                       mPKEffectSnatchedMatrix);
        else
            CGameOid::MoveVisualToBone(mpPKEffect, zethMeshOf(mpVisual), mpParams->miPKEffectAttachBoneIdx,
                                       mPKEffectMatrix);
    }
    else
    {
        mpPKEffect->Disable();
    }
}

void CGameOidZeth::_checkCostumeChange()
{
    const uint8_t costume = _selectedCostume();
    // A snatched body keeps its look; the change waits for the alien's own figure.
    if (costume == muCostume || static_cast<CVisual*>(mpAnimOb) != mpVisual)
        return;
    // Set before the rebuild, so that even a failed one is not tried again on the next tick.
    muCostume = costume;
    // The name is copied because the pointer may belong to the figure destroyed below.
    char animation[kCostumeNameSize] = {};
    if (mpAnimOb)
        if (const char* name = mpAnimOb->GetCurAnimRefName())
            std::snprintf(animation, sizeof animation, "%s", name);
    zethDestroy(mpSubAnimHelper);
    CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
    mpAnimOb = nullptr;
    _initVisual();
    // This tick's animation update has already run on the old figure, so the new one gets a small
    // fixed step of its own before its pose is forced.
    _updateAnims(kCostumeChangeAnimStep);
    if (mpAnimOb)
    {
        mpAnimOb->ForcePose();
        // An empty buffer means the old figure reported no animation; the new one then keeps what
        // _updateAnims chose.
        if (animation[0])
            mpAnimOb->RequestAnim(animation, 0.0f);
    }
}

void CGameOidZeth::_skipUFOEntrySequence()
{
    _skipSequence();
}

void CGameOidZeth::_skipUFOExitSequence()
{
    _skipSequence();
}

// Shared end of both sequences. The controller jumps to its own end state instead of being
// destroyed here, and the vibration is stopped separately, even when no controller is left.
void CGameOidZeth::_skipSequence()
{
    if (mpFlightController)
        mpFlightController->SkipToEnd();
    if (const CLocalPlayer* player = GetLocalPlayer())
        ProtoControls::StopVibration(player->GetLocalPlayerIndex());
}

// ---- queries and switches ----

void CGameOidZeth::Translate(const Qorv::Vector3& offset)
{
    // The x and z parts of the offset are ignored, and the height is held at 0 or above: from y =
    // 1 an offset of -3 ends at 0, not -2.
    mPosition.y += offset.y;
    if (mPosition.y < 0.0f)
        mPosition.y = 0.0f;
}

// Death is tested first, so an alien that dies while knocked down reports dead.
int CGameOidZeth::GetPhysicalState() const
{
    if (mfHealth <= 0.0f)
        return kPhysicalDead;
    if (mFlagsB.mbKnockedDown)
        return kPhysicalKnockedDown;
    return kPhysicalNormal;
}

// Derived on each call from the mode flag and the current ability. With the flag off, an ability
// still set does not count; with it on, an ability without a case of its own gives the plain
// kModePK.
int CGameOidZeth::GetZethMode() const
{
    if (!mFlagsB.mbPKMode)
        return kModeNormal;
    switch (miPKAbility)
    {
        case kPKAbilityTarget:
            return kModePKTarget;
        case kPKAbilityCarry:
            return kModePKCarry;
        case kPKAbilityHypnotize:
            return kModePKHypnotize;
        case kPKAbilityExtract:
            return kModePKExtract;
        case kPKAbilityTransmogrify:
            return kModePKTransmogrify;
        case kPKAbilityBodySnatch:
            return kModePKBodySnatch;
        default:
            return kModePK;
    }
}

static_assert(CGameOidZeth::kModeNormal == CGameOidLocalAvatar::kZethModeNormal,
              "the rooms below read the normal mode through the avatar");

void CGameOidZeth::SetZoneFlag(EZoneFlag zone, bool inside)
{
    switch (zone)
    {
        case kZoneSaucerPad:
            mFlagsA.mbOnSaucerLandingPad = inside;
            break;
        case kZoneSaucerAction:
            mFlagsB.mbInSaucerActionZone = inside;
            break;
        case kZoneMechAction:
            mFlagsB.mbInMechActionZone = inside;
            break;
        case kZoneNone:
            break;
    }
}

CGameOid* CGameOidZeth::GetBodySnatchTargetOid() const
{
    return mpSnatchedHuman;
}

const char* CGameOidZeth::GetZethModeTagName() const
{
    return kZethModeTagNames[GetZethMode()];
}

// Can be asked before _onInit has chosen the tuning and then gives 0, as does the hidden ratio
// below.
float CGameOidZeth::GetHealthWarningRatio() const
{
    return mpParams ? mpParams->mfHealthWarningThresholdRatio : 0.0f;
}

float CGameOidZeth::GetHealthHiddenRatio() const
{
    return mpParams ? mpParams->mfHealthHiddenThresholdRatio : 0.0f;
}

void CGameOidZeth::EnableJetpack(bool on)
{
    mFlagsB.mbJetpackDisabled = !on;
    // A thrust in progress ends with the disabling. Enabling again does not bring it back.
    if (!on)
        mFlagsB.mbJetpackThrusting = false;
}

// During an EMP the request is dropped, whether on or off, and not remembered; a caller that still
// wants the change has to ask again afterwards.
void CGameOidZeth::EnableWeapons(bool on)
{
    if (IsEMPActive())
        return;
    mFlagsB.mbWeaponsDisabled = !on;
}

// Disabling leaves a running mode first and then blocks it. Enabling lifts the block without
// entering a mode.
void CGameOidZeth::EnablePK(bool on)
{
    if (!on)
        ClearPKMode(true);
    mFlagsB.mbPKDisabled = !on;
}

// While this is set, _aliveUpdate skips health regeneration and keeps the low-health warning
// silent; aiming, weapons and movement go on.
void CGameOidZeth::SetGameplaySuspended(bool suspended)
{
    Qorv::CallTrace::Record("CGameOidZeth::SetGameplaySuspended", suspended ? 1 : 0);
    mFlagsB.mbGameplaySuspended = suspended;
}

// ---- jetpack presentation ----

void CGameOidZeth::_enableJetpackPresentation(bool on)
{
    // Taken from mpVisual and not from mpAnimOb, so the jetpack stays with the alien's own figure
    // while a body is snatched.
    if (on)
        mJetpackPresentation.Enable(
            static_cast<CAnimObject*>(mpVisual ? mpVisual->GetAs(&CAnimObject::s_ClassInfo) : nullptr));
    else
        mJetpackPresentation.Disable();
}

void CGameOidZeth::_updateJetpackPresentation(float dt)
{
    mJetpackPresentation.Update(
        dt, static_cast<CAnimObject*>(mpVisual ? mpVisual->GetAs(&CAnimObject::s_ClassInfo) : nullptr), mPosition);
}

void CGameOidZeth::_sendEventToScript(const EventDefinition& definition)
{
    // The event goes to its receivers first. If SendEvent fills in a callback name, that script
    // function is then called with the alien as its one argument; if the name stays null, no
    // script runs.
    const uint64_t id = MakeEventID(definition);
    CGameEvent event(static_cast<CGameObject*>(this), id);
    const char* callback = nullptr;
    Qorv::SendEvent(id, event, &callback);
    if (callback)
    {
        const SScriptArg args[] = {SScriptArg::Object(static_cast<CGameObject*>(this))};
        CScriptCallSeam::Call(callback, args, 1);
    }
}
