// The "game" functions on meshes, animated objects and pickups.
// Registered by LuaLibGame::Init in the table's order.
#include <lua.hpp>

namespace LuaLibGameAnim {

int objectSetAlpha(lua_State*) { return 0; } // stub
int reverseShaderAnimTimeScale(lua_State*) { return 0; } // stub
int setShaderAnimTimeScale(lua_State*) { return 0; } // stub
int setShaderAnimTimePercent(lua_State*) { return 0; } // stub
int showMeshesAttachedToBone(lua_State*) { return 0; } // stub
int hideMeshesAttachedToBone(lua_State*) { return 0; } // stub
int animobRequestAnim(lua_State*) { return 0; } // stub
int animobQueueAnim(lua_State*) { return 0; } // stub
int animobRequestSubAnimblend(lua_State*) { return 0; } // stub
int animobSetAnimCompletionMessage(lua_State*) { return 0; } // stub
int animobSetAnimDuration(lua_State*) { return 0; } // stub
int animobSetAnimLooping(lua_State*) { return 0; } // stub
int animobSetAnimpause(lua_State*) { return 0; } // stub
int animobSetAnimTimePercent(lua_State*) { return 0; } // stub
int animobGetCurAnim(lua_State*) { return 0; } // stub
int pickupSetDetectable(lua_State*) { return 0; } // stub

} // namespace LuaLibGameAnim
