// The "game" functions on views, cameras, sounds and screen fades.
// Registered by LuaLibGame::Init in the table's order.
//
// Views and cameras are addressed by number from script: a number that names
// no registered view or camera does nothing (camera_get_fov then answers the
// default 80 degrees). Like the media functions, these refuse a call that
// leaves off an argument that is not optional.
#include "framework/script/game/LuaLibGameView.h"
#include "engine/core/math/Scalar.h"

#include "framework/camera/CCameraShake.h"
#include "framework/script/LuaArguments.h"
#include "framework/sound/CDSPEffectParams.h"
#include "framework/sound/CSoundArchetype.h"

#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraHandoff.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/FullscreenFade.h"

#include "platform/Log.h"

#include <lua.hpp>

#include <strings.h>

namespace {
// In degrees, as scripts see it, whereas cameras store their field of view in radians.
constexpr float kDefaultFovDegrees = 80.0f;
// Categories whose sounds are placed in the world: the script must say where.
constexpr unsigned int kCategoryPositional = 1;
constexpr unsigned int kCategoryVoice = 3;

// A negative number names nothing.
CView* viewOf(void* arg)
{
    // A missing argument reads as -1 and so takes the same path as a negative number. The sign has
    // to be tested before the cast, which would turn -1 into 4294967295.
    const int index = LuaArgInt(arg, -1);
    return index < 0 ? nullptr : ViewManager::GetView(static_cast<unsigned int>(index));
}

CCamera* cameraOf(void* arg)
{
    // The same rule as for views. Some callers use the result only to learn whether the camera
    // exists and then pass on its number.
    const int index = LuaArgInt(arg, -1);
    return index < 0 ? nullptr : CameraManager::GetCamera(static_cast<unsigned int>(index));
}

int playFireAndForget(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[4];
    getRequiredArguments(state, "play_fire_and_forget", 1, 4, tags, args);
    CSoundArchetype* archetype = CSoundArchetype::GetArchetype(LuaArgText(args[0]));
    if (!archetype)
        return 0;
    // All three coordinates are needed; one or two count as none. For a sound outside the two
    // placed categories, play_fire_and_forget("name", 1, 2) plays at the origin and ignores the 1
    // and 2.
    const bool placed = args[1] && args[2] && args[3];
    const bool needsPlace = archetype->muCategory == kCategoryPositional || archetype->muCategory == kCategoryVoice;
    // A sound that needs a place is dropped silently here, since playing it at the origin would
    // put it somewhere the script never asked for.
    if (needsPlace && !placed)
        return 0;
    const Qorv::Vector3 position =
        placed ? Qorv::Vector3(LuaArgFloat(args[1]), LuaArgFloat(args[2]), LuaArgFloat(args[3])) : Qorv::Vector3::ZERO;
    SoundManager::PlayFireAndForget(archetype, position, 1.0f);
    return 0;
}

// The parameter object is both the setting and its owner.
int turnOnDspEffect(lua_State* state)
{
    if (auto* params = getOnlyObjectArgument<CDSPEffectParams>(state, "turn_on_dsp_effect"))
        SoundManager::TurnOnDSPEffect(params, params);
    return 0;
}

// Without an argument every effect goes off; an argument that names no
// parameter object does nothing.
int turnOffDspEffect(lua_State* state)
{
    const void* tags[] = {&CDSPEffectParams::s_ClassInfo};
    void* args[1];
    getRequiredArguments(state, "turn_off_dsp_effect", 0, 1, tags, args);
    auto* params = static_cast<CDSPEffectParams*>(args[0]);
    // A null params can mean either that nothing was passed or that the argument names no such
    // object, so the Lua stack is asked which. turn_off_dsp_effect() and turn_off_dsp_effect(nil)
    // go on and switch everything off. Without this test, a script holding a stale handle would
    // silence every effect instead of one.
    if (!params && lua_gettop(state) >= 1 && !lua_isnil(state, 1))
        return 0;
    // The same pointer serves as setting and owner, matching the pair given to TurnOnDSPEffect.
    // Two nulls mean every effect.
    SoundManager::TurnOffDSPEffect(params, params);
    return 0;
}

int viewSetCamera(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "view_set_camera", 2, 2, tags, args);
    const int view = LuaArgInt(args[0], -1);
    // SetViewCamera works with numbers, so cameraOf serves only to prove that the camera exists.
    // The view's number is checked for its sign alone before it is cast.
    if (view >= 0 && cameraOf(args[1]))
        ViewManager::SetViewCamera(static_cast<unsigned int>(view), static_cast<unsigned int>(LuaArgInt(args[1])));
    return 0;
}

int viewHandoffCamera(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_INT, LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[4];
    getRequiredArguments(state, "view_handoff_camera", 3, 4, tags, args);
    CView* view = viewOf(args[0]);
    // An unknown view is logged, while an unknown camera below is passed over without a message.
    if (!view)
    {
        Qorv::Log::Warning("LuaLibGameView", "view_handoff_camera: no view %d", LuaArgInt(args[0], -1));
        return 0;
    }
    if (!cameraOf(args[1]))
        return 0;
    // The comparison ignores case, so "EaseInOut" works too. Any other text is accepted without
    // complaint and means the same as leaving the argument off: no flag.
    const bool ease = args[3] && strcasecmp(LuaArgText(args[3]), "easeinout") == 0;
    view->HandoffCamera(static_cast<unsigned int>(LuaArgInt(args[1])), LuaArgFloat(args[2]),
                        ease ? CCameraHandoff::kFlagEaseInOut : 0, nullptr);
    return 0;
}

int viewGetPos(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "view_get_pos", 1, 1, tags, args);
    Qorv::Vector3 position;
    if (CView* view = viewOf(args[0]))
        view->GetPosition(position);
    // The three numbers are separate results in this order, so a script writes local x, y, z =
    // view_get_pos(0).
    lua_pushnumber(state, position.x);
    lua_pushnumber(state, position.y);
    lua_pushnumber(state, position.z);
    return 3;
}

int cameraGetFov(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "camera_get_fov", 1, 1, tags, args);
    CCamera* camera = cameraOf(args[0]);
    // The stored angle is in radians and is converted on the way out: about 1.5708 reads as 90.
    // The default is already in degrees and must stay outside the multiplication.
    lua_pushnumber(state, camera ? camera->mData.mfFieldOfView * Qorv::kDegreesPerRadian : kDefaultFovDegrees);
    return 1;
}

int cameraSetFov(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, "camera_set_fov", 2, 2, tags, args);
    // The reverse of camera_get_fov: 90 is stored as about 1.5708. The value is written straight
    // into the camera's data, without any limit on the angle.
    if (CCamera* camera = cameraOf(args[0]))
        camera->mData.mfFieldOfView = LuaArgFloat(args[1]) * Qorv::kRadiansPerDegreeShort;
    return 0;
}

int startCameraShake(lua_State* state)
{
    const void* tags[] = {&CCameraShake::s_ClassInfo, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, "start_camera_shake", 1, 2, tags, args);
    if (auto* shake = static_cast<CCameraShake*>(args[0]))
        shake->Start(LuaArgFloat(args[1], 1.0f));
    return 0;
}

int stopCameraShake(lua_State* state)
{
    if (auto* shake = getOnlyObjectArgument<CCameraShake>(state, "stop_camera_shake"))
        shake->Stop();
    return 0;
}

// With any of the second colour's values given, the fade runs from the
// second colour to the first.
int fullscreenFade(lua_State* state)
{
    // Slot 0 is the float for the fade, 1 to 4 the first colour, 5 to 8 the second and 9 the
    // completion function. Only slot 0 is required. The colours are read as runs of neighbouring
    // slots from &args[1] and &args[5], so the order must not change.
    const void* tags[] = {LuaArgType_FLOAT, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT,
                          LuaArgType_INT,   LuaArgType_INT, LuaArgType_INT, LuaArgType_INT, LuaArgType_STRING};
    void* args[10];
    getRequiredArguments(state, "fullscreen_fade", 1, 10, tags, args);
    const Qorv::Color first = LuaArgColor(&args[1]);
    // This tests whether the arguments were given, not their values: a second colour of 0, 0, 0, 0
    // still counts as given, because its pointers are not null. One given value is enough.
    const bool twoColours = args[5] || args[6] || args[7] || args[8];
    Qorv::Agent* agent = LuaArgCompletionAgent(args[9]);
    // The order is swapped on purpose of the script's convention: the second colour goes in front
    // as the start, and the first is where the fade ends.
    if (twoColours)
        Qorv::FullscreenFade::Fade(LuaArgColor(&args[5]), first, LuaArgFloat(args[0]), agent);
    else
        Qorv::FullscreenFade::Fade(first, LuaArgFloat(args[0]), agent);
    return 0;
}

int fullscreenFadeTo(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT, LuaArgType_INT, LuaArgType_INT,
                          LuaArgType_INT,   LuaArgType_INT, LuaArgType_STRING};
    void* args[6];
    // Unlike fullscreen_fade, all four colour values are required here and only the completion
    // function may be left off.
    getRequiredArguments(state, "fullscreen_fade_to", 5, 6, tags, args);
    // This is the same one-colour Fade that fullscreen_fade uses when no second colour is given.
    Qorv::FullscreenFade::Fade(LuaArgColor(&args[1]), LuaArgFloat(args[0]), LuaArgCompletionAgent(args[5]));
    return 0;
}

} // namespace

namespace LuaLibGameView {

// The debug names lead to DoNothing, so scripts that still call them run on without an error about
// a missing function.
const LuaLibGame::SFunction kFunctions[] = {
    {"play_fire_and_forget", playFireAndForget, LuaLibGame::kSectionView},
    {"turn_on_dsp_effect", turnOnDspEffect, LuaLibGame::kSectionView},
    {"turn_off_dsp_effect", turnOffDspEffect, LuaLibGame::kSectionView},
    {"view_set_camera", viewSetCamera, LuaLibGame::kSectionView},
    {"view_handoff_camera", viewHandoffCamera, LuaLibGame::kSectionView},
    {"view_get_pos", viewGetPos, LuaLibGame::kSectionView},
    {"camera_get_fov", cameraGetFov, LuaLibGame::kSectionView},
    {"camera_set_fov", cameraSetFov, LuaLibGame::kSectionView},
    {"start_camera_shake", startCameraShake, LuaLibGame::kSectionView},
    {"stop_camera_shake", stopCameraShake, LuaLibGame::kSectionView},
    {"debug_overlay_print", LuaLibGame::DoNothing, LuaLibGame::kSectionScreen},
    {"fullscreen_fade", fullscreenFade, LuaLibGame::kSectionScreen},
    {"fullscreen_fade_to", fullscreenFadeTo, LuaLibGame::kSectionScreen},
    {"register_debug_menu_function", LuaLibGame::DoNothing, LuaLibGame::kSectionScreen},
    {"unregister_debug_menu_function", LuaLibGame::DoNothing, LuaLibGame::kSectionScreen},
};

// Kept next to the table so that the two cannot drift apart; the header's unbounded declaration
// gives readers no other way to find the end.
const unsigned int kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

} // namespace LuaLibGameView
