// The "qex" functions on props and other placed objects: parameter blocks,
// flags, attachments, shader animation, and the visual objects that missions
// and cutscenes make. A missing object means no effect; the required ones of
// each function are named in its script error.
#include "game/script/LuaLibQexRows.h"

#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CGroup.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/render/COverrideShaders.h"
#include "framework/script/GameLua.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CTextureSelector.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/visual/CVisualObject.h"
#include "game/state/CMissionManager.h"
#include "game/script/LuaLibQex.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/ai/CLocatorProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/actors/DamageTypes.h"
#include "game/world/CBuilding.h"
#include "game/state/CParamBlockWorld.h"

namespace LuaLibQexRows {

namespace {

constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
// The texture selection a mission's visual object starts with: beyond every
// set, so each takes a random variant other than its last.
constexpr unsigned char kMissionObjectTextureSelection = 100;

CGameOidProp* asProp(CGameObject* object)
{
    return object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
}

CMesh* asMesh(CVisual* visual)
{
    return visual ? static_cast<CMesh*>(visual->GetAs(&CMesh::s_ClassInfo)) : nullptr;
}

// The graphics object of a placed visual object's mesh, or null.
Qorv::GfxObject* visualObjectGfx(CPlacedLocatable* placed)
{
    auto* object = placed ? static_cast<CVisualObject*>(placed->GetAs(&CVisualObject::s_ClassInfo)) : nullptr;
    CMesh* mesh = object ? asMesh(object->GetVisual()) : nullptr;
    return mesh ? mesh->GetGfxObject() : nullptr;
}

// A prop and a bool, both needed for the flag functions.
CGameOidProp* propAndFlag(lua_State* state, const char* name, bool& on)
{
    const void* tags[] = {&CGameOidProp::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getArguments(state, name, 0, 2, tags, args);
    on = LuaArgBool(args[1]);
    return args[1] ? static_cast<CGameOidProp*>(args[0]) : nullptr;
}

// A game object's prop as a mesh (its animated object) and the required number.
CMesh* propMeshAndValue(lua_State* state, const char* name, float& value)
{
    const void* tags[] = {&CGameOidProp::s_ClassInfo, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    value = LuaArgFloat(args[1]);
    auto* prop = static_cast<CGameOidProp*>(args[0]);
    return prop ? prop->GetAnimOb() : nullptr;
}

// The same for the prop a locator prop has spawned now.
CMesh* locatorPropMeshAndValue(lua_State* state, const char* name, float& value)
{
    const void* tags[] = {&CLocatorProp::s_ClassInfo, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    value = LuaArgFloat(args[1]);
    auto* locator = static_cast<CLocatorProp*>(args[0]);
    CGameOidProp* prop = locator ? locator->GetSpawned() : nullptr;
    return prop ? prop->GetAnimOb() : nullptr;
}

// The mission keeps a new visual object and removes it at its end; in the
// open world the framework keeps it until the flush. False (the object
// destroyed, a script error raised) when the mission's list is full.
bool keepVisualObject(lua_State* state, const char* name, CVisualObject* object, bool alsoManaged)
{
    if (CMissionManager::IsInAMission())
    {
        if (!CMissionManager::AddMissionVisualObject(object))
        {
            CGameObject::DestroyObject(object);
            luaL_error(state, "%s: the mission keeps %d visual objects already", name,
                       static_cast<int>(CMissionManager::kMaxVisualObjects));
            return false;
        }
        if (!alsoManaged)
            return true;
    }
    CGameObject::ManageObject(object);
    return true;
}

} // namespace

int userSetPropParams(lua_State* state)
{
    const void* tags[] = {&CGameOid::s_ClassInfo, &CParamBlockProp::s_ClassInfo};
    void* args[2];
    getArguments(state, "user_set_prop_params", 0, 2, tags, args);
    CGameOidProp* prop = asProp(static_cast<CGameOid*>(args[0]));
    if (prop && args[1])
        prop->SetPropParameterBlock(static_cast<const CParamBlockProp*>(args[1]));
    return 0;
}

int getPropType(lua_State* state)
{
    const void* tags[] = {&CGameOid::s_ClassInfo};
    void* args[1];
    getArguments(state, "get_prop_type", 0, 1, tags, args);
    const CGameOidProp* prop = asProp(static_cast<CGameOid*>(args[0]));
    const char* type = prop ? prop->GetType() : nullptr;
    lua_pushstring(state, type ? type : "");
    return 1;
}

int getPropMass(lua_State* state)
{
    const void* tags[] = {&CGameOid::s_ClassInfo};
    void* args[1];
    getArguments(state, "get_prop_mass", 0, 1, tags, args);
    const CGameOidProp* prop = asProp(static_cast<CGameOid*>(args[0]));
    PushNumber(state, prop ? prop->GetMass() : 0.0f);
    return 1;
}

int getPropArchetypeName(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo};
    void* args[1];
    getArguments(state, "get_prop_archetype_name", 0, 1, tags, args);
    const CGameOidProp* prop = asProp(static_cast<CGameObject*>(args[0]));
    const CPropArchetype* archetype = prop ? prop->GetPropArchetype() : nullptr;
    lua_pushstring(state, archetype ? archetype->GetName() : "");
    return 1;
}

int setPropPkTargetable(lua_State* state)
{
    bool on = false;
    if (CGameOidProp* prop = propAndFlag(state, "set_prop_pk_targetable", on))
        prop->SetPKTargetable(on);
    return 0;
}

int setPropUfoCarryable(lua_State* state)
{
    bool on = false;
    if (CGameOidProp* prop = propAndFlag(state, "set_prop_ufo_carryable", on))
        prop->SetSaucerCarryable(on);
    return 0;
}

// Every prop of the group, in group order; other members are left alone.
int groupSetPropInvulnerable(lua_State* state)
{
    const void* tags[] = {&CGroup::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getArguments(state, "group_set_prop_invulnerable", 0, 2, tags, args);
    const auto* group = static_cast<CGroup*>(args[0]);
    if (!group || !args[1])
        return 0;
    const bool on = LuaArgBool(args[1]);
    for (const CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node;
         node = CGroup::MemberList::GetNext(node))
        if (CGameOidProp* prop = asProp(node->data))
            prop->SetInvulnerable(on);
    return 0;
}

// A cutscene's building dies by nobody's hand.
int killGameoidInIgc(lua_State* state)
{
    auto* building = getOnlyObjectArgument<CBuilding>(state, "kill_gameoid_in_igc");
    if (!building)
        return luaL_error(state, "kill_gameoid_in_igc: no such building");
    building->Die(kInflictorNone);
    return 0;
}

// The locatable rides the bone of the object's animated mesh: a world offset,
// a local offset turned with the bone, and angles in degrees.
int attachToGameoidBone(lua_State* state)
{
    const void* tags[12] = {&CLocatable::s_ClassInfo, &CGameOid::s_ClassInfo, LuaArgType_INT};
    for (int i = 3; i < 12; ++i)
        tags[i] = LuaArgType_FLOAT;
    void* args[12];
    getRequiredArguments(state, "attach_to_gameoid_bone", 2, 12, tags, args);
    auto* locatable = static_cast<CLocatable*>(args[0]);
    auto* oid = static_cast<CGameOid*>(args[1]);
    if (!locatable || !oid)
        return luaL_error(state, "attach_to_gameoid_bone: needs a locatable and a game object");
    CMesh* mesh = oid->GetAnimOb();
    if (!mesh)
        return luaL_error(state, "attach_to_gameoid_bone: the object has no animated mesh");
    const auto vector = [&args](int first, float scale) {
        return Qorv::Vector3(LuaArgFloat(args[first]) * scale, LuaArgFloat(args[first + 1]) * scale,
                             LuaArgFloat(args[first + 2]) * scale);
    };
    auto* controller = new CForceAttachBoneController(locatable, mesh, LuaArgInt(args[2], -1), vector(3, 1.0f),
                                                      vector(6, 1.0f), vector(9, kRadiansPerDegree));
    if (controller)
        controller->HandleAttachment(); // deletes it when it cannot start
    return 0;
}

// A visual object of the named archetype, kept by the mission or the
// framework; its handle, or nil when nothing could be made.
int createVisualMissionObject(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, "create_visual_mission_object", 0, 1, tags, args);
    CNamedObject* named = args[0] ? CVisualArchetype::GetArchetype(LuaArgText(args[0])) : nullptr;
    auto* archetype = named ? static_cast<CVisualArchetype*>(named->GetAs(&CVisualArchetype::s_ClassInfo)) : nullptr;
    CVisualObject* object = archetype ? archetype->MakeVisualObject() : nullptr;
    if (!object)
    {
        lua_pushnil(state);
        return 1;
    }
    if (!keepVisualObject(state, "create_visual_mission_object", object, false))
        return 0;
    GameLua::PushObHandle(object);
    if (CMesh* mesh = asMesh(object->GetVisual()))
        if (Qorv::GfxObject* gfx = mesh->GetGfxObject())
            CTextureSelector::SetTextureSelection(gfx, kMissionObjectTextureSelection);
    return 1;
}

int createIgcZeth(lua_State* state)
{
    CVisualObject* object = CGameOidZeth::CreateIGCZethVisualObject();
    if (!object)
    {
        lua_pushnil(state);
        return 1;
    }
    if (!keepVisualObject(state, "create_igc_zeth", object, true))
        return 0;
    GameLua::PushObHandle(object);
    return 1;
}

int setPropShaderAnimTimeScale(lua_State* state)
{
    float value = 0.0f;
    if (CMesh* mesh = propMeshAndValue(state, "set_prop_shader_anim_time_scale", value))
        mesh->SetShaderAnimTimeScale(value);
    return 0;
}

int setPropShaderAnimTimePercent(lua_State* state)
{
    float value = 0.0f;
    if (CMesh* mesh = propMeshAndValue(state, "set_prop_shader_anim_time_percent", value))
        mesh->SetShaderAnimTimePercent(value);
    return 0;
}

int setLocatorpropShaderAnimTimeScale(lua_State* state)
{
    float value = 0.0f;
    if (CMesh* mesh = locatorPropMeshAndValue(state, "set_locatorprop_shader_anim_time_scale", value))
        mesh->SetShaderAnimTimeScale(value);
    return 0;
}

int setLocatorpropShaderAnimTimePercent(lua_State* state)
{
    float value = 0.0f;
    if (CMesh* mesh = locatorPropMeshAndValue(state, "set_locatorprop_shader_anim_time_percent", value))
        mesh->SetShaderAnimTimePercent(value);
    return 0;
}

// The visual object wears the contextual alien's current textures.
int visualobjectCloneZethTextureSetup(lua_State* state)
{
    const void* tags[] = {&CPlacedLocatable::s_ClassInfo};
    void* args[1];
    getArguments(state, "visualobject_clone_zeth_texture_setup", 0, 1, tags, args);
    CGameOid* oid = LuaLibQex::GetContextualZeth();
    CMesh* zethMesh = oid ? oid->GetAnimOb() : nullptr;
    Qorv::GfxObject* from = zethMesh ? zethMesh->GetGfxObject() : nullptr;
    Qorv::GfxObject* to = visualObjectGfx(static_cast<CPlacedLocatable*>(args[0]));
    if (!from || !to)
        return 0;
    CTextureSelector selector(from);
    selector.UseNewGfxObject(to);
    return 0;
}

// The visual object wears the prop's current textures.
int visualobjectClonePropTextureSetup(lua_State* state)
{
    const void* tags[] = {&CPlacedLocatable::s_ClassInfo, &CGameOidProp::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "visualobject_clone_prop_texture_setup", 2, 2, tags, args);
    auto* prop = static_cast<CGameOidProp*>(args[1]);
    if (!prop)
        return luaL_error(state, "visualobject_clone_prop_texture_setup: no such prop");
    CMesh* propMesh = prop->GetAnimOb();
    Qorv::GfxObject* from = propMesh ? propMesh->GetGfxObject() : nullptr;
    Qorv::GfxObject* to = visualObjectGfx(static_cast<CPlacedLocatable*>(args[0]));
    if (!from || !to)
        return 0;
    CTextureSelector selector(from);
    selector.UseNewGfxObject(to);
    return 0;
}

// The zombie textures and the zombie shader, tinted by the world's zombie colour.
int visualobjectTurnZombie(lua_State* state)
{
    const void* tags[] = {&CPlacedLocatable::s_ClassInfo};
    void* args[1];
    getArguments(state, "visualobject_turn_zombie", 0, 1, tags, args);
    Qorv::GfxObject* gfx = visualObjectGfx(static_cast<CPlacedLocatable*>(args[0]));
    if (!gfx)
        return 0;
    CTextureSelector selector(gfx);
    selector.SetTextureSelection("zombie");
    CParamBlockWorld* world = CParamBlockWorld::spInstance;
    gfx->SetEffectShader(&CZombieShader::GetInstance(), world ? &world->mZombieColorControl : nullptr);
    return 0;
}

} // namespace LuaLibQexRows
