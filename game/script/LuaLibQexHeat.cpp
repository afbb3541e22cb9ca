// The "qex" functions through which missions steer the heat (alert) level and
// the opposition it spawns: the heat value, the caps per avatar kind, the
// level's bounds, the heat manager's switches, the spawners' class-wide
// switches, scripted spawn points and spawn groups, and the spawn locks that
// keep an object from being despawned. Without a heat manager the heat
// functions change nothing and the value reads 0.
#include "game/script/LuaLibQexRows.h"

#include <lua.hpp>

#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/GameLua.h"
#include "game/ai/CSpawnGroup.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CMissionManager.h"
#include "game/props/CGameOidProp.h"
#include "game/ai/CLocatorPropManager.h"
#include "platform/Log.h"

namespace LuaLibQexRows {

namespace {

// The handles of a group's members while a script function walks them.
Qorv::Memory::Token sGroupSnapshotToken(Qorv::Memory::kScope, "Script Group Snapshot", Qorv::Memory::kCategoryNone,
                                        Qorv::Memory::kTokenFlagCPU);

CGameOidProp* heatProp(CGameObject* object)
{
    return object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
}

CSpawnPoint* heatSpawnPoint(CGameObject* object)
{
    return object ? static_cast<CSpawnPoint*>(object->GetAs(&CSpawnPoint::s_ClassInfo)) : nullptr;
}

// The avatar kind and the cap of a cap function. The heat manager keeps caps
// for the three kinds only, so another kind is a script error; a negative cap
// allows nothing rather than wrapping to a huge one.
void heatCapArguments(lua_State* state, const char* name, CPlayer::EAvatarMode& kind, unsigned int& cap)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    const int mode = LuaArgInt(args[0]);
    if (mode < CPlayer::kAvatarModeZeth || mode > CPlayer::kAvatarModeGorbo)
        luaL_error(state, "%s: avatar kind %d is not 0 (on foot), 1 (saucer) or 2 (mech)", name, mode);
    kind = static_cast<CPlayer::EAvatarMode>(mode);
    const int count = LuaArgInt(args[1]);
    cap = count < 0 ? 0u : static_cast<unsigned int>(count);
}

int heatRequiredInt(lua_State* state, const char* name)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, name, 1, 1, tags, args);
    return LuaArgInt(args[0]);
}

// Whether the heat manager's table holds the prop.
bool heatHolds(const CHeatManager& heat, const CGameOidProp* prop)
{
    for (uint32_t i = 0; i < heat.GetSpawnedCount(); ++i)
        if (heat.GetSpawned(i)->mpProp == prop)
            return true;
    return false;
}

// Switches the heat manager's spawn lock of the prop; a lock that succeeded
// during a mission goes to the mission, which lets it go at its end. When the
// mission keeps no more spawns the lock is taken back and the call refused:
// the lock would otherwise outlive the mission.
bool heatLockSpawn(lua_State* state, const char* name, CHeatManager& heat, CGameOidProp* prop, bool lock)
{
    if (!heat.SwitchSpawnLock(prop, lock) || !lock || !CMissionManager::IsInAMission())
        return true;
    if (CMissionManager::AddMissionSpawn(prop))
        return true;
    heat.SwitchSpawnLock(prop, false); // the mission's refusal is logged
    luaL_error(state, "%s: the mission keeps %d spawns already", name, static_cast<int>(CMissionManager::kMaxSpawns));
    return false;
}

// A required object group and a required flag.
CObGroup* heatGroupAndFlag(lua_State* state, const char* name, bool& flag)
{
    const void* tags[] = {&CObGroup::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    flag = LuaArgBool(args[1]);
    return static_cast<CObGroup*>(args[0]);
}

} // namespace

int qexAddHeat(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT};
    void* args[1];
    getRequiredArguments(state, "add_heat", 1, 1, tags, args);
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->AddHeat(LuaArgFloat(args[0]));
    return 0;
}

// Quiet and unforced: no sound, no script callback, and a rise still waits
// for the delay since the last one. A negative level sets 0.
int qexSetHeatLevelQuiet(lua_State* state)
{
    const int level = heatRequiredInt(state, "set_heat_level_quiet");
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->SetHeatLevel(level < 0 ? 0u : static_cast<unsigned int>(level), true, false);
    return 0;
}

int qexGetHeatValue(lua_State* state)
{
    const CHeatManager* heat = CHeatManager::Instance();
    PushNumber(state, heat ? heat->GetHeatValue() : 0.0f);
    return 1;
}

int qexHeatManagerSetEnemyBipedCap(lua_State* state)
{
    CPlayer::EAvatarMode kind;
    unsigned int cap;
    heatCapArguments(state, "heat_manager_set_enemy_biped_cap", kind, cap);
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->SetUnitCap(CHeatManager::kHeatEnemyBiped, cap, kind);
    return 0;
}

int qexHeatManagerSetEnemyVehicleCap(lua_State* state)
{
    CPlayer::EAvatarMode kind;
    unsigned int cap;
    heatCapArguments(state, "heat_manager_set_enemy_vehicle_cap", kind, cap);
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->SetUnitCap(CHeatManager::kHeatEnemyVehicle, cap, kind);
    return 0;
}

int qexHeatManagerSetTotalBipedCap(lua_State* state)
{
    CPlayer::EAvatarMode kind;
    unsigned int cap;
    heatCapArguments(state, "heat_manager_set_total_biped_cap", kind, cap);
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->SetBipedCap(cap, kind);
    return 0;
}

int qexHeatManagerSetTotalVehicleCap(lua_State* state)
{
    CPlayer::EAvatarMode kind;
    unsigned int cap;
    heatCapArguments(state, "heat_manager_set_total_vehicle_cap", kind, cap);
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->SetVehicleCap(cap, kind);
    return 0;
}

int qexHeatManagerDespawnAll(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->DespawnAll();
    return 0;
}

int qexHeatManagerEnableSpawning(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->mbSpawningEnabled = true;
    return 0;
}

int qexHeatManagerDisableSpawning(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->mbSpawningEnabled = false;
    return 0;
}

int qexHeatManagerEnableSpawnedObjects(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->EnableSpawnedObjects(true);
    return 0;
}

int qexHeatManagerDisableSpawnedObjects(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->EnableSpawnedObjects(false);
    return 0;
}

int qexHeatManagerEnableSpawnedHumans(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->EnableSpawnedHumans(true);
    return 0;
}

int qexHeatManagerDisableSpawnedHumans(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->EnableSpawnedHumans(false);
    return 0;
}

int qexHeatManagerEnableSpawnedCars(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->EnableSpawnedCars(true);
    return 0;
}

int qexHeatManagerDisableSpawnedCars(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->EnableSpawnedCars(false);
    return 0;
}

// The bounds are stored as given: the heat manager keeps its level within
// 0..4 whatever they say.
int qexHeatManagerSetMaximumHeatlevel(lua_State* state)
{
    const int level = heatRequiredInt(state, "heat_manager_set_maximum_heatlevel");
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->miMaxHeatLevel = level;
    return 0;
}

int qexHeatManagerSetMinimumHeatlevel(lua_State* state)
{
    const int level = heatRequiredInt(state, "heat_manager_set_minimum_heatlevel");
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->miMinHeatLevel = level;
    return 0;
}

int qexHeatManagerClearHeatlevelMinMax(lua_State*)
{
    if (CHeatManager* heat = CHeatManager::Instance())
    {
        heat->miMaxHeatLevel = CHeatManager::kMaxHeatLevel;
        heat->miMinHeatLevel = 0;
    }
    return 0;
}

int qexSpawnGroupDespawnAll(lua_State*)
{
    CSpawnGroup::DeSpawnAllGroups();
    return 0;
}

// Fills the players' whole outer radius at once: the spawners may spawn
// behind and close to the players for one heat update, the next
// spawned-object update despawns without fading, every locator near a
// player spawns its prop in the next update, and the props spawned then show
// without a fade-in. A level asks for this as it is set up.
int qexSpawnAllInOuterRadius(lua_State*)
{
    CSpawner::sbSpawnAllInOuterRadius = true;
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->mbDespawnImmediately = true;
    if (CLocatorPropManager* locators = CLocatorPropManager::Instance())
        locators->SpawnAllInOuter();
    CGameModeMain::RequestPropFadeBlockSingleUpdate();
    return 0;
}

int qexTurnOnSpecialAlert(lua_State*)
{
    CSpawner::sbSpecialAlert = true;
    return 0;
}

int qexTurnOffSpecialAlert(lua_State*)
{
    CSpawner::sbSpecialAlert = false;
    return 0;
}

// One spawn now, locked until it dies, registered by name; its handle, or
// no result when nothing was made.
int qexSpawnFromSpawnPoint(lua_State* state)
{
    auto* point = getOnlyObjectArgument<CSpawnPoint>(state, "spawn_from_spawn_point");
    CGameOidProp* prop = point ? point->ForceSpawn(true, nullptr) : nullptr;
    if (!prop)
        return 0;
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(prop);
    GameLua::PushObHandle(prop);
    return 1;
}

int qexAlwaysRegen(lua_State* state)
{
    const void* tags[] = {&CSpawnPoint::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "always_regen", 2, 2, tags, args);
    if (auto* point = static_cast<CSpawnPoint*>(args[0]))
        point->SetAlwaysRegenerate(LuaArgBool(args[1]));
    return 0;
}

int qexAlwaysRegenGroup(lua_State* state)
{
    bool on = false;
    const CObGroup* group = heatGroupAndFlag(state, "always_regen_group", on);
    if (!group)
        return 0;
    for (const CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node;
         node = CGroup::MemberList::GetNext(node))
        if (CSpawnPoint* point = heatSpawnPoint(node->data))
            point->SetAlwaysRegenerate(on);
    return 0;
}

// Through the heat manager when it holds the prop (it keeps a body-snatched
// one), else at once without it.
int qexForceDespawn(lua_State* state)
{
    auto* prop = getOnlyObjectArgument<CGameOidProp>(state, "force_despawn");
    if (!prop)
        return 0;
    CHeatManager* heat = CHeatManager::Instance();
    if (heat && heatHolds(*heat, prop))
        heat->ForceDespawn(prop);
    else
        prop->Despawn(false);
    return 0;
}

// Each prop of the group despawned directly. The members are taken first:
// a despawn may destroy its prop at once (it leaves the group) and runs the
// despawn script callback, which may change the group.
int qexForceDespawnGroup(lua_State* state)
{
    const auto* group = getOnlyObjectArgument<CObGroup>(state, "force_despawn_group");
    const int count = group ? group->GetNumInGroup() : 0;
    if (count <= 0)
        return 0;
    auto* handles = static_cast<uint32_t*>(Qorv::Memory::Malloc(sizeof(uint32_t) * count, &sGroupSnapshotToken));
    if (!handles)
    {
        Qorv::Log::Warning("Heat", "force_despawn_group: no memory for the %d members of \"%s\"", count,
                           group->GetName());
        return 0;
    }
    int taken = 0;
    for (const CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node && taken < count;
         node = CGroup::MemberList::GetNext(node))
        handles[taken++] = node->data->GetHandle();
    for (int i = 0; i < taken; ++i)
        if (CGameOidProp* prop = heatProp(CGameObject::FromHandle(handles[i])))
            prop->Despawn(false);
    Qorv::Memory::Free(handles);
    return 0;
}

int qexLockSpawn(lua_State* state)
{
    const void* tags[] = {&CGameOidProp::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "lock_spawn", 2, 2, tags, args);
    auto* prop = static_cast<CGameOidProp*>(args[0]);
    CHeatManager* heat = CHeatManager::Instance();
    if (prop && heat)
        heatLockSpawn(state, "lock_spawn", *heat, prop, LuaArgBool(args[1]));
    return 0;
}

// Members that are not props, or that the heat manager does not hold, stay
// as they are.
int qexLockSpawnGroup(lua_State* state)
{
    bool lock = false;
    const CObGroup* group = heatGroupAndFlag(state, "lock_spawn_group", lock);
    CHeatManager* heat = CHeatManager::Instance();
    if (!group || !heat)
        return 0;
    for (const CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node;
         node = CGroup::MemberList::GetNext(node))
        if (CGameOidProp* prop = heatProp(node->data))
            if (!heatLockSpawn(state, "lock_spawn_group", *heat, prop, lock))
                return 0;
    return 0;
}

// Up to count spawns, stopping at the first that makes nothing; one handle
// per object made. The script stack bounds the count: the spawns stop (with
// a log line) where no further result fits.
int qexSpawnAi(lua_State* state)
{
    const void* tags[] = {&CSpawnGroup::s_ClassInfo, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "spawn_ai", 2, 2, tags, args);
    auto* group = static_cast<CSpawnGroup*>(args[0]);
    const int count = LuaArgInt(args[1]);
    if (!group)
        return 0;
    int made = 0;
    while (made < count)
    {
        if (!lua_checkstack(state, 1))
        {
            Qorv::Log::Warning("AISpawn", "spawn_ai: \"%s\" stops at %d spawns of %d: no room for more results",
                               group->GetName(), made, count);
            break;
        }
        CGameOidProp* prop = group->Spawn();
        if (!prop)
            break;
        GameLua::PushObHandle(prop);
        ++made;
    }
    return made;
}

} // namespace LuaLibQexRows
