// The "game" functions on meshes, animated objects and pickups.
// Registered by LuaLibGame::Init in the table's order.
//
// Like the media and motion functions, these refuse a call that leaves off an
// argument that is not optional: a script error, not a silent no-op. Numbers
// the table treats as flags or indices are unpacked with the INT tag, which
// truncates toward zero exactly as those functions need.
#include "framework/script/game/LuaLibGameAnim.h"

#include "framework/anim/CAnimObject.h"
#include "framework/object/CNamedObject.h"
#include "framework/prop/CBasePickup.h"
#include "framework/script/CAgentLuaCall.h"
#include "framework/script/LuaArguments.h"
#include "framework/visual/CMesh.h"

#include <lua.hpp>

namespace {

// The (mesh, number) form of the mesh functions.
CMesh* meshArguments(lua_State* state, const char* name, const void* numberTag, void** args)
{
    // The entries of args line up with those of tags, so the caller's array needs two slots. The
    // object comes back as the result and the number stays in args[1], to be read with the
    // accessor that matches numberTag.
    const void* tags[] = {&CMesh::s_ClassInfo, numberTag};
    getRequiredArguments(state, name, 2, 2, tags, args);
    return static_cast<CMesh*>(args[0]);
}

// The (object, animation name, number) form most animation functions take.
CAnimObject* animArguments(lua_State* state, const char* name, const void* numberTag, void** args)
{
    // Callers need three slots here: the animation name is left in args[1] and the last value in
    // args[2]. That last value need not be a number, since animob_set_anim_completion_message
    // passes the STRING tag and finds its function name there.
    const void* tags[] = {&CAnimObject::s_ClassInfo, LuaArgType_STRING, numberTag};
    getRequiredArguments(state, name, 3, 3, tags, args);
    return static_cast<CAnimObject*>(args[0]);
}

// The animated mesh is a visual, which has no name: the script is told the name
// of the named object it addressed (the visual's owner), or nothing.
const char* addressedName(lua_State* state, const char* name)
{
    // Reads argument 0 a second time, now under the class info of CNamedObject, because the
    // CAnimObject already unpacked from it cannot supply a name.
    unsigned int offset = 0;
    auto* named = static_cast<CNamedObject*>(getOneArgument(state, name, 0, &CNamedObject::s_ClassInfo, offset));
    return named ? named->GetName() : nullptr;
}

// The object owns the agent, which runs at every end of the animation.
void setCompletionScript(lua_State* state, const char* name, CAnimObject* object, const char* anim,
                         const char* function)
{
    // Call this only while the script's arguments are still on the Lua stack, since addressedName
    // goes back to the first of them. The new agent is handed over here and must not be deleted or
    // reused by the caller.
    object->SetCompletionAgent(anim, new CAgentLuaCall(function, addressedName(state, name)), true);
}

// Only the low byte of the alpha counts: 256 is transparent again.
int objectSetAlpha(lua_State* state)
{
    void* args[2];
    // The mask keeps the low eight bits, so 255 stays 255, 257 becomes 1 and -1 becomes 255;
    // nothing is clamped.
    if (CMesh* mesh = meshArguments(state, "object_set_alpha", LuaArgType_INT, args))
        mesh->SetAlpha(static_cast<unsigned char>(LuaArgInt(args[1]) & 0xFF));
    return 0;
}

// Works relative to the mesh's current scale: 1.5 is written back as -1.5, and a second call turns
// it round again. A script that needs a definite direction has to set the scale outright with
// set_shader_anim_time_scale.
int reverseShaderAnimTimeScale(lua_State* state)
{
    if (auto* mesh = getOnlyObjectArgument<CMesh>(state, "reverse_shader_anim_time_scale"))
        mesh->SetShaderAnimTimeScale(-mesh->GetShaderAnimTimeScale());
    return 0;
}

// The FLOAT tag has to go with LuaArgFloat below; with the INT tag a scale of 0.5 would be
// truncated to 0.
int setShaderAnimTimeScale(lua_State* state)
{
    void* args[2];
    if (CMesh* mesh = meshArguments(state, "set_shader_anim_time_scale", LuaArgType_FLOAT, args))
        mesh->SetShaderAnimTimeScale(LuaArgFloat(args[1]));
    return 0;
}

// The number reaches the mesh unscaled and unclamped, so its valid range is whatever
// SetShaderAnimTimePercent accepts.
int setShaderAnimTimePercent(lua_State* state)
{
    void* args[2];
    if (CMesh* mesh = meshArguments(state, "set_shader_anim_time_percent", LuaArgType_FLOAT, args))
        mesh->SetShaderAnimTimePercent(LuaArgFloat(args[1]));
    return 0;
}

// The INT tag truncates the bone number, so 2.9 addresses bone 2.
int showMeshesAttachedToBone(lua_State* state)
{
    void* args[2];
    if (CMesh* mesh = meshArguments(state, "show_meshes_attached_to_bone", LuaArgType_INT, args))
        mesh->ShowMeshesAttachedToBone(LuaArgInt(args[1]));
    return 0;
}

// Unpacks its arguments exactly as show_meshes_attached_to_bone does, so the same script number
// reaches the same bone in both calls.
int hideMeshesAttachedToBone(lua_State* state)
{
    void* args[2];
    if (CMesh* mesh = meshArguments(state, "hide_meshes_attached_to_bone", LuaArgType_INT, args))
        mesh->HideMeshesAttachedToBone(LuaArgInt(args[1]));
    return 0;
}

int animobRequestAnim(lua_State* state)
{
    const char* name = "animob_request_anim";
    const void* tags[] = {&CAnimObject::s_ClassInfo, LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[4];
    // Three of the four arguments are required. The last, the completion function, may be left off
    // and then shows as a null args[3].
    getRequiredArguments(state, name, 3, 4, tags, args);
    auto* object = static_cast<CAnimObject*>(args[0]);
    if (!object)
        return 0;
    // The animation is requested first, then the completion script is attached under the same
    // animation name. Without a fourth argument no agent is created here.
    object->RequestAnim(LuaArgText(args[1]), LuaArgFloat(args[2]));
    if (args[3])
        setCompletionScript(state, name, object, LuaArgText(args[1]), LuaArgText(args[3]));
    return 0;
}

// Has no completion argument, unlike animob_request_anim; a script that wants one for a queued
// animation sets it with animob_set_anim_completion_message.
int animobQueueAnim(lua_State* state)
{
    void* args[3];
    if (CAnimObject* object = animArguments(state, "animob_queue_anim", LuaArgType_FLOAT, args))
        object->QueueAnim(LuaArgText(args[1]), LuaArgFloat(args[2]));
    return 0;
}

int animobRequestSubAnimblend(lua_State* state)
{
    const void* tags[] = {&CAnimObject::s_ClassInfo, LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[4];
    // All four arguments are required, so both floats are present when they are read below.
    getRequiredArguments(state, "animob_request_sub_animblend", 4, 4, tags, args);
    if (auto* object = static_cast<CAnimObject*>(args[0]))
        object->RequestSubAnimBlend(LuaArgText(args[1]), LuaArgFloat(args[2]), LuaArgFloat(args[3]));
    return 0;
}

// Attaches the same kind of agent as the fourth argument of animob_request_anim, but without
// requesting the animation. The name is kept in a variable because the arguments are unpacked
// under it and the first one is read again under it.
int animobSetAnimCompletionMessage(lua_State* state)
{
    const char* name = "animob_set_anim_completion_message";
    void* args[3];
    if (CAnimObject* object = animArguments(state, name, LuaArgType_STRING, args))
        setCompletionScript(state, name, object, LuaArgText(args[1]), LuaArgText(args[2]));
    return 0;
}

int animobSetAnimDuration(lua_State* state)
{
    void* args[3];
    if (CAnimObject* object = animArguments(state, "animob_set_anim_duration", LuaArgType_FLOAT, args))
        object->SetAnimDuration(LuaArgText(args[1]), LuaArgFloat(args[2]));
    return 0;
}

// The flag is unpacked as an INT and passed on as a number, not as a bool, so 0.5 arrives as 0 and
// 1.5 as 1.
int animobSetAnimLooping(lua_State* state)
{
    void* args[3];
    if (CAnimObject* object = animArguments(state, "animob_set_anim_looping", LuaArgType_INT, args))
        object->SetAnimLooping(LuaArgText(args[1]), LuaArgInt(args[2]));
    return 0;
}

// Takes its flag as a truncated number, as animob_set_anim_looping does; -0.9 arrives as 0.
int animobSetAnimpause(lua_State* state)
{
    void* args[3];
    if (CAnimObject* object = animArguments(state, "animob_set_animpause", LuaArgType_INT, args))
        object->SetAnimPause(LuaArgText(args[1]), LuaArgInt(args[2]));
    return 0;
}

// Like the shader percentage, the value is passed on with no scaling or range check.
int animobSetAnimTimePercent(lua_State* state)
{
    void* args[3];
    if (CAnimObject* object = animArguments(state, "animob_set_anim_time_percent", LuaArgType_FLOAT, args))
        object->SetAnimTimePercentage(LuaArgText(args[1]), LuaArgFloat(args[2]));
    return 0;
}

int animobGetCurAnim(lua_State* state)
{
    auto* object = getOnlyObjectArgument<CAnimObject>(state, "animob_get_cur_anim");
    // A null object still pushes a string, so the count of 1 returned below holds on both paths.
    lua_pushstring(state, object ? object->GetCurAnimRefName() : "");
    return 1;
}

// Pickups are checked against their own class info, so an animated object that is not a
// CBasePickup does not qualify. The BOOL tag has to go with LuaArgBool.
int pickupSetDetectable(lua_State* state)
{
    const void* tags[] = {&CBasePickup::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "pickup_set_detectable", 2, 2, tags, args);
    if (auto* pickup = static_cast<CBasePickup*>(args[0]))
        pickup->SetDetectable(LuaArgBool(args[1]));
    return 0;
}

} // namespace

namespace LuaLibGameAnim {

// Only the order among entries of one section matters. pickup_set_detectable directly follows
// animob_get_cur_anim here, yet in the finished table the object, game control and view sections
// go between them. The two material colour names stay registered through DoNothing, so scripts
// that call them still find a function.
const LuaLibGame::SFunction kFunctions[] = {
    {"object_set_material_color", LuaLibGame::DoNothing, LuaLibGame::kSectionLook},
    {"animob_set_material_color", LuaLibGame::DoNothing, LuaLibGame::kSectionLook},
    {"object_set_alpha", objectSetAlpha, LuaLibGame::kSectionLook},
    {"reverse_shader_anim_time_scale", reverseShaderAnimTimeScale, LuaLibGame::kSectionLook},
    {"set_shader_anim_time_scale", setShaderAnimTimeScale, LuaLibGame::kSectionLook},
    {"set_shader_anim_time_percent", setShaderAnimTimePercent, LuaLibGame::kSectionLook},
    {"show_meshes_attached_to_bone", showMeshesAttachedToBone, LuaLibGame::kSectionAnimation},
    {"hide_meshes_attached_to_bone", hideMeshesAttachedToBone, LuaLibGame::kSectionAnimation},
    {"animob_request_anim", animobRequestAnim, LuaLibGame::kSectionAnimation},
    {"animob_queue_anim", animobQueueAnim, LuaLibGame::kSectionAnimation},
    {"animob_request_sub_animblend", animobRequestSubAnimblend, LuaLibGame::kSectionAnimation},
    {"animob_set_anim_completion_message", animobSetAnimCompletionMessage, LuaLibGame::kSectionAnimation},
    {"animob_set_anim_duration", animobSetAnimDuration, LuaLibGame::kSectionAnimation},
    {"animob_set_anim_looping", animobSetAnimLooping, LuaLibGame::kSectionAnimation},
    {"animob_set_animpause", animobSetAnimpause, LuaLibGame::kSectionAnimation},
    {"animob_set_anim_time_percent", animobSetAnimTimePercent, LuaLibGame::kSectionAnimation},
    {"animob_get_cur_anim", animobGetCurAnim, LuaLibGame::kSectionAnimation},
    {"pickup_set_detectable", pickupSetDetectable, LuaLibGame::kSectionPickup},
};

// Has to be computed here, where the array's size is known; the header declares the array without
// one, so other files cannot apply sizeof to it. An added entry is counted automatically.
const unsigned int kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

} // namespace LuaLibGameAnim
