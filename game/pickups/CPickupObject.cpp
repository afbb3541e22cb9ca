/*
 * Turns a touch into a granted pickup and numbers the energy cells of a level. BodyEnter passes
 * only avatars that can take the pickup on to the framework; the grant comes back through
 * OnPickup, which offers the pickup to the local avatar, and AcceptPickup then removes it and
 * tells the script and the HUD. An avatar that is refused is kept by handle and asked again from
 * PreCollideUpdate. The energy cell counters are shared by the whole class, so FlushLevel has to
 * run before the cells of a new level initialise.
 */
#include "game/pickups/CPickupObject.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/system/CallTrace.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/net/NetGame.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/windows/CTextWindow.h"
#include "game/hud/QEXHudCommon.h"
#include "game/state/CInventoryManager.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/pickups/CAmmoManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPickupObject, CBasePickup)

const char* const CPickupObject::maspszPickupTypeToString[kNumPickupTypes] = {
    mspsz_STRINGTABLE_DNA,
    nullptr,
    mspsz_STRINGTABLE_DISINTEGRATOR_AMMO,
    mspsz_STRINGTABLE_ION_MINE_AMMO,
    mspsz_STRINGTABLE_SHRINK_RAY_AMMO,
    mspsz_STRINGTABLE_ZOMBIE_GUN_AMMO,
    mspsz_STRINGTABLE_ENERGY_CELL,
    mspsz_STRINGTABLE_DATACORE,
};
// Bit and index advance together, the bit being 1 shifted left by the index: the third cell gets
// index 2 and bit 4.
uint64_t CPickupObject::sullEnergyCellBit = 1;
unsigned int CPickupObject::suEnergyCellIndex = 0;

const char* CPickupObject::GetPickupTypeTag(int type)
{
    return type >= 0 && type < kNumPickupTypes ? maspszPickupTypeToString[type] : nullptr;
}

uint32_t CPickupObject::_secondsToMilliseconds(float seconds)
{
    const float milliseconds = 1000.0f * seconds;
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(milliseconds > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32; converting a float of 2^32 or more to uint32_t
    // is undefined, so larger values give the maximum instead. Fractions are cut: 2.5 s gives
    // 2500, 0.0004 s gives 0.
    return milliseconds < 4294967040.0f ? static_cast<uint32_t>(milliseconds) : 0xFFFFFFFFu;
}

void CPickupObject::FlushLevel()
{
    Qorv::CallTrace::Record("CPickupObject::FlushLevel");
    sullEnergyCellBit = 1;
    suEnergyCellIndex = 0;
}

namespace {

// The pickup's archetype as the game's pickup archetype; null for any other.
CPickupObjectArchetype* pickupArchetypeOf(CBasePickupArchetype* archetype)
{
    return archetype ? static_cast<CPickupObjectArchetype*>(archetype->GetAs(&CPickupObjectArchetype::s_ClassInfo))
                     : nullptr;
}

} // namespace

CPickupObject::~CPickupObject()
{
    // The inventory keeps the cell by address: a later object at the same address must not match it.
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The slot is cleared only if it still holds this cell. After FlushLevel a cell of the next
    // level may have taken the same slot, and it must stay registered.
    if (miEnergyCellSlot >= 0 && inventory &&
        inventory->GetRegisteredEnergyCell(static_cast<unsigned int>(miEnergyCellSlot)) == this)
        inventory->RegisterEnergyCell(nullptr, static_cast<unsigned int>(miEnergyCellSlot));
}

uint32_t CPickupObject::_onLink()
{
    const uint32_t result = CBasePickup::_onLink();
    // A failure of the base class is passed on unchanged, before the archetype is looked at.
    if (result != 0)
        return result;
    if (pickupArchetypeOf(mpArchetype))
        return 0;
    Qorv::Log::Warning("CPickupObject", "\"%s\": its pickup archetype \"%s\" is no CPickupObjectArchetype", GetName(),
                       mpArchetype->GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CPickupObject::_onInit()
{
    const CPickupObjectArchetype* archetype = pickupArchetypeOf(mpArchetype);
    if (mpArchetype && !archetype)
    {
        Qorv::Log::Warning("CPickupObject", "\"%s\": its pickup archetype is no CPickupObjectArchetype", GetName());
        return static_cast<uint32_t>(-1);
    }
    const uint32_t result = CBasePickup::_onInit();
    if (result != 0)
        return result;
    // The type has to be set before the registrations below, which are chosen by it.
    meType = archetype->meType;
    miValue = archetype->miValue;
    CBasePickup::suPlayerDetectPhysicsLayer = kPlayerDetectLayer;
    CBasePickup::suDynamicPhysicsLayer = kDynamicLayer;
    // A time of exactly 0 turns respawning off; 30 turns it on with 30000 ms.
    mbRespawns = archetype->mfRespawnTime != 0.0f;
    muRespawnTime = _secondsToMilliseconds(archetype->mfRespawnTime);
    if (meType == kPickupEnergyCell)
        _registerEnergyCell();
    // The range test relies on the four ammunition types being consecutive, 2 to 5; a new type
    // placed between them would be registered too.
    if (meType >= kPickupDisintegratorAmmo && meType <= kPickupZombieGunAmmo)
        if (CAmmoManager* ammo = CAmmoManager::Instance())
            ammo->AddPickupObject(this);
    return 0;
}

// The n-th cell initialised on the level owns bit n of the map's word; one
// already collected stays out of the world.
void CPickupObject::_registerEnergyCell()
{
    if (suEnergyCellIndex >= CInventoryManager::kEnergyCellSlots)
    {
        Qorv::Log::Warning("CPickupObject", "\"%s\": energy cell %u is past the %u a level keeps; not registered",
                           GetName(), suEnergyCellIndex + 1, CInventoryManager::kEnergyCellSlots);
        return;
    }
    CInventoryManager* inventory = CInventoryManager::Instance();
    if (inventory)
    {
        miEnergyCellSlot = static_cast<int>(suEnergyCellIndex);
        inventory->RegisterEnergyCell(this, suEnergyCellIndex);
        // The saved word is asked by bit, while the registration above goes by index; both must
        // belong to the same cell.
        if (inventory->GetEnergyCellHasBeenCollected(sullEnergyCellBit))
            AutoDisable();
    }
    // Advances even without an inventory, so a cell's number depends only on the order of
    // initialisation. After the 64th cell the bit has been shifted out to 0, and the limit test
    // above turns further cells away.
    sullEnergyCellBit <<= 1;
    ++suEnergyCellIndex;
}

namespace {

// The local avatar behind a body, or null.
CGameOidLocalAvatar* pickupLocalAvatarOf(CRigidBodyOwner* owner)
{
    // The owner type is checked first because the cast to CGameOidAvatar is valid only for an
    // avatar; GetAs then narrows it to a local one.
    if (!owner || owner->GetRigidBodyOwnerType() != kRigidBodyOwnerAvatar)
        return nullptr;
    return static_cast<CGameOidLocalAvatar*>(
        static_cast<CGameOidAvatar*>(owner)->GetAs(&CGameOidLocalAvatar::s_ClassInfo));
}

} // namespace

CGameOidLocalAvatar* CPickupObject::GetPendingToucher() const
{
    CGameObject* object = muPendingToucher ? CGameObject::FromHandle(muPendingToucher) : nullptr;
    return object ? static_cast<CGameOidLocalAvatar*>(object->GetAs(&CGameOidLocalAvatar::s_ClassInfo)) : nullptr;
}

// Repeats the touch by calling BodyEnter, which either passes the pickup on or stores the same
// handle again for the next tick. A handle that no longer leads to a local avatar is dropped.
void CPickupObject::PreCollideUpdate(float dt)
{
    CBasePickup::PreCollideUpdate(dt);
    // An avatar that could not take the pickup on touching may be able to now.
    if (CGameOidLocalAvatar* toucher = GetPendingToucher())
        BodyEnter(toucher);
    else
        muPendingToucher = 0;
}

// CanAcceptPickup decides whether the framework hears of the touch at all. Only one waiting avatar
// is remembered, so a second one that is refused replaces the first.
void CPickupObject::BodyEnter(CRigidBodyOwner* other)
{
    CGameOidLocalAvatar* avatar = pickupLocalAvatarOf(other);
    if (avatar && avatar->CanAcceptPickup(this))
    {
        muPendingToucher = 0;
        CBasePickup::BodyEnter(other);
    }
    else
        muPendingToucher = avatar ? avatar->GetHandle() : 0u;
    // Outside multiplayer the request ends with the touch, so a later touch can ask again; in
    // multiplayer it stays set until OnPickup clears it after the grant.
    if (!NetGame::InMultiplayerGame())
        _clearPickupRequested();
}

void CPickupObject::BodyLeave(CRigidBodyOwner* other)
{
    CGameOidLocalAvatar* avatar = pickupLocalAvatarOf(other);
    // Comparing handles keeps the waiting avatar when a different one leaves.
    if (avatar && avatar->GetHandle() == muPendingToucher)
        muPendingToucher = 0;
}

uint32_t CPickupObject::GetPlayerId(CRigidBodyOwner* other) const
{
    CGameOidLocalAvatar* avatar = pickupLocalAvatarOf(other);
    return avatar ? static_cast<uint32_t>(avatar->GetPlayerId()) : CBasePickup::GetPlayerId(other);
}

void CPickupObject::OnPickup(int player, bool isLocal)
{
    // For a remote player there is no local avatar to ask, so the pickup leaves the world and the
    // award runs at once.
    if (!isLocal)
    {
        Disable();
        CBasePickup::OnPickup(player, false);
        return;
    }
    for (int i = 0; i < CPlayerManager::smiNumPlayers && i < CPlayerManager::kMaxPlayers; ++i)
    {
        CPlayer* candidate = CPlayerManager::smapPlayerList[i];
        // Matches by player id, since the position in the list need not equal it.
        if (!candidate || candidate->GetPlayerId() != player)
            continue;
        auto* local = static_cast<CLocalPlayer*>(candidate->GetAs(&CLocalPlayer::s_ClassInfo));
        // Nothing is removed here: the pickup stays until the avatar calls AcceptPickup.
        if (CGameOidLocalAvatar* avatar = local ? local->GetLocalAvatar() : nullptr)
            avatar->OfferPickup(this);
        break;
    }
    if (NetGame::InMultiplayerGame())
        _clearPickupRequested();
}

void CPickupObject::AcceptPickup(int playerId)
{
    Disable();
    CBasePickup::OnPickup(playerId, true);
    const CPickupObjectArchetype* archetype = pickupArchetypeOf(mpArchetype);
    // The script receives the archetype's custom tag and the type as a number, for example 6 for
    // an energy cell.
    const CScriptCallSeam::SArg args[2] = {CScriptCallSeam::SArg::String(archetype ? archetype->macCustomTag : ""),
                                           CScriptCallSeam::SArg::Number(static_cast<float>(meType))};
    CScriptCallSeam::Call("GBL_OnPickupObtained", args, 2); // a missing function is no error
    ShowItemAcquired(playerId, meType);
}

void CPickupObject::ShowItemAcquired(int playerId, int type)
{
    const char* tag = GetPickupTypeTag(type);
    // Returns before the window is looked up, so a type without text leaves an earlier message on
    // display.
    if (!tag)
        return;
    if (CTextWindow* window = QEXHudCommon::GetInstance<CTextWindow>(playerId, kItemAcquiredWindow))
    {
        window->SetTextFromStringTable(tag);
        window->Show(kItemAcquiredSeconds);
    }
}
