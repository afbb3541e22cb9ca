/*
 * Holds a group of AI spots back until a player comes near, then spawns them together. Spots add
 * themselves through AddLocatorSpawnAI, which stores their handles and moves the centre; the
 * update manager then calls PreCollideUpdate, which tests the players against that centre and
 * fires once. Two flags steer it: mbLocalCreator limits the watch to one machine, and mbSpawned
 * keeps it from starting again.
 */
#include "game/ai/CAISpawnController.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/FadeSystem.h"
#include "game/ai/CLocatorSpawnAI.h"
#include "game/state/CNetId.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAISpawnController, CNamedObject)

CAISpawnController::~CAISpawnController() = default;

uint32_t CAISpawnController::_onPostStuff()
{
    return CNamedObject::_onPostStuff();
}

uint32_t CAISpawnController::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // The id is used only to learn which machine created it and is then dropped.
    const CNetId id(CNetId::GenerateInitTimeCreatorAssigned());
    mbLocalCreator = id.CreatorIsLocal() ? 1 : 0;
    if (mbLocalCreator && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    return 0;
}

void CAISpawnController::_onEnable()
{
    CNamedObject::_onEnable();
    // An enable that comes before _onInit does nothing here, since mbLocalCreator is still 0;
    // _onInit then starts the watch itself.
    if (mbLocalCreator && !mbSpawned && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CAISpawnController::_onDisable()
{
    CNamedObject::_onDisable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

bool CAISpawnController::AddLocatorSpawnAI(const CLocatorSpawnAI* spot)
{
    if (!spot || muNumSpots >= kMaxSpots)
        return false;
    Qorv::Vector3 at;
    spot->GetProvidedPos(at);
    mauSpotHandles[muNumSpots++] = spot->GetHandle();
    if (muNumSpots == 1)
        mCentre = at;
    else
    {
        // Weighting the old centre by the spots it stands for keeps a true average without storing
        // positions. Spots at x = 0, 10 and 20 give 0, then 5, then 5 * 2/3 + 20 * 1/3 = 10.
        const float share = 1.0f / static_cast<float>(muNumSpots);
        mCentre = mCentre * (1.0f - share) + at * share;
    }
    return true;
}

bool CAISpawnController::_aPlayerIsNear() const
{
    const float fade = FadeSystem::GetDefaultFadeDistance(FadeSystem::GetWorldParams());
    // Squared to spare a square root. With a fade distance of 50 the limit is 2500: a player 30
    // and 39 away on the two axes (2421) is near, one at 30 and 40 (2500) is not.
    const float reach = fade * fade;
    for (int i = 0; i < CPlayerManager::smiNumPlayers && i < CPlayerManager::kMaxPlayers; ++i)
    {
        const CPlayer* player = CPlayerManager::smapPlayerList[i];
        if (!player)
            continue;
        // A world without a fade distance never fades anything out: every
        // player sees the spots from anywhere.
        if (!(fade > 0.0f))
            return true;
        const Qorv::Vector3 at = player->GetCharacterPos();
        const float dx = at.x - mCentre.x;
        const float dz = at.z - mCentre.z;
        if (dx * dx + dz * dz < reach)
            return true;
    }
    return false;
}

void CAISpawnController::PreCollideUpdate(float)
{
    if (mbSpawned || !_aPlayerIsNear())
        return;
    // Set before the loop, so the group gets one attempt: a spot whose SpawnAI fails is not tried
    // again.
    mbSpawned = 1;
    unsigned int spawned = 0;
    for (uint32_t i = 0; i < muNumSpots; ++i)
    {
        CGameObject* object = CGameObject::FromHandle(mauSpotHandles[i]);
        const auto* spot =
            object ? static_cast<const CLocatorSpawnAI*>(object->GetAs(&CLocatorSpawnAI::s_ClassInfo)) : nullptr;
        if (spot && spot->SpawnAI())
            ++spawned;
    }
    Qorv::Log::Debug("AISpawn", "%s spawned %u", GetName(), spawned);
    // Once per level load: nothing is left to watch.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}
