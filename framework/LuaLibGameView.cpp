// The "game" functions on views, cameras, sounds and screen fades.
// Registered by LuaLibGame::Init in the table's order.
#include <lua.hpp>

namespace LuaLibGameView {

int playFireAndForget(lua_State*) { return 0; } // stub
int turnOnDspEffect(lua_State*) { return 0; } // stub
int turnOffDspEffect(lua_State*) { return 0; } // stub
int viewSetCamera(lua_State*) { return 0; } // stub
int viewHandoffCamera(lua_State*) { return 0; } // stub
int viewGetPos(lua_State*) { return 0; } // stub
int cameraGetFov(lua_State*) { return 0; } // stub
int cameraSetFov(lua_State*) { return 0; } // stub
int startCameraShake(lua_State*) { return 0; } // stub
int stopCameraShake(lua_State*) { return 0; } // stub
int fullscreenFade(lua_State*) { return 0; } // stub
int fullscreenFadeTo(lua_State*) { return 0; } // stub

} // namespace LuaLibGameView
