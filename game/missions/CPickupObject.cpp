/*
 * Decides when a touched pickup may be taken and what follows once it is granted. BodyEnter() asks
 * the local avatar: a yes goes on to the base class, a no stores the avatar's handle, and
 * PreCollideUpdate() repeats the question for that handle. The grant arrives in OnPickup(), which
 * offers the pickup to the player's avatar, and AcceptPickup() completes the exchange.
 */
#include "game/missions/CPickupObject.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/net/NetGame.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/missions/CPickupObjectArchetype.h"
#include "game/player/CGameOidLocalAvatar.h"
#include "game/player/CLocalPlayer.h"
#include "game/player/CPlayerManager.h"
#include "game/weapons/CAmmoManager.h"

QORV_REGISTER_PLACEABLE(CPickupObject, CBasePickup)

CPickupObject::~CPickupObject() = default;

uint32_t CPickupObject::_onInit()
{
    const uint32_t result = CBasePickup::_onInit();
    if (result != 0)
        return result;
    // The archetype is stored as given: a base pickup archetype leaves the type at none.
    auto* archetype =
        mpArchetype ? static_cast<CPickupObjectArchetype*>(mpArchetype->GetAs(&CPickupObjectArchetype::s_ClassInfo))
                    : nullptr;
    if (archetype)
    {
        meType = archetype->meType;
        miValue = archetype->miValue;
    }
    // meType must be set by now. The range test relies on the ammunition types being consecutive
    // in the enum, 2 to 5, so a type of another kind placed between them would be registered as
    // ammunition too.
    if (meType >= kPickupDisintegratorAmmo && meType <= kPickupZombieGunAmmo)
        if (CAmmoManager* ammo = CAmmoManager::Instance())
            ammo->AddPickupObject(this);
    return 0;
}

namespace {

// The local avatar behind a body, or null.
CGameOidLocalAvatar* pickupLocalAvatarOf(CRigidBodyOwner* owner)
{
    // The owner type is checked before the downcast, which is valid only for an avatar. GetAs()
    // then rules out avatars that are not local.
    if (!owner || owner->GetRigidBodyOwnerType() != kRigidBodyOwnerAvatar)
        return nullptr;
    return static_cast<CGameOidLocalAvatar*>(
        static_cast<CGameOidAvatar*>(owner)->GetAs(&CGameOidLocalAvatar::s_ClassInfo));
}

} // namespace

CGameOidLocalAvatar* CPickupObject::GetPendingToucher() const
{
    // The handle is resolved anew on each call, so an avatar that has gone gives null, not a stale
    // pointer.
    CGameObject* object = muPendingToucher ? CGameObject::FromHandle(muPendingToucher) : nullptr;
    return object ? static_cast<CGameOidLocalAvatar*>(object->GetAs(&CGameOidLocalAvatar::s_ClassInfo)) : nullptr;
}

// The retry goes through BodyEnter(), which clears the handle on a yes and stores it again on a
// no. A handle that no longer leads to a local avatar is reset to 0.
void CPickupObject::PreCollideUpdate(float dt)
{
    CBasePickup::PreCollideUpdate(dt);
    // An avatar that could not take the pickup on touching may be able to now.
    if (CGameOidLocalAvatar* toucher = GetPendingToucher())
        BodyEnter(toucher);
    else
        muPendingToucher = 0;
}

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
    // In multiplayer the request stays marked until OnPickup() has dealt with a local grant.
    if (!NetGame::InMultiplayerGame())
        _clearPickupRequested();
}

void CPickupObject::BodyLeave(CRigidBodyOwner* other)
{
    CGameOidLocalAvatar* avatar = pickupLocalAvatarOf(other);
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
    // Another machine's player got it, so there is no avatar here to ask and the pickup is
    // disabled at once.
    if (!isLocal)
    {
        Disable();
        CBasePickup::OnPickup(player, false);
        return;
    }
    // Players are matched by id, not by slot, and empty slots are skipped. The pickup is only
    // offered here, not disabled: without a local avatar nothing is offered and it stays in the
    // world.
    for (int i = 0; i < CPlayerManager::smiNumPlayers && i < CPlayerManager::kMaxPlayers; ++i)
    {
        CPlayer* candidate = CPlayerManager::smapPlayerList[i];
        if (!candidate || candidate->GetPlayerId() != player)
            continue;
        auto* local = static_cast<CLocalPlayer*>(candidate->GetAs(&CLocalPlayer::s_ClassInfo));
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
    auto* archetype =
        mpArchetype ? static_cast<CPickupObjectArchetype*>(mpArchetype->GetAs(&CPickupObjectArchetype::s_ClassInfo))
                    : nullptr;
    // The script receives the archetype's custom tag, or an empty string without a pickup
    // archetype, and the type as a number, 7 for a datacore.
    const CScriptCallSeam::SArg args[2] = {CScriptCallSeam::SArg::String(archetype ? archetype->macCustomTag : ""),
                                           CScriptCallSeam::SArg::Number(static_cast<float>(meType))};
    CScriptCallSeam::Call("GBL_OnPickupObtained", args, 2); // a missing function is no error
}
