// The "game" functions on HUD texts, sprites, timers, meters and switches.
// Registered by LuaLibGame::Init in the table's order.
#include <lua.hpp>

namespace LuaLibGameHud {

int hudTextShowHide(lua_State*) { return 0; } // stub
int setHudText(lua_State*) { return 0; } // stub
int setHudTextNumeric(lua_State*) { return 0; } // stub
int setHudTextPosition(lua_State*) { return 0; } // stub
int hudTextSetColor(lua_State*) { return 0; } // stub
int hudTextTeleportHome(lua_State*) { return 0; } // stub
int hudTextSetFlashParams(lua_State*) { return 0; } // stub
int hudTimedisplaySetLimits(lua_State*) { return 0; } // stub
int hudTimedisplaySetSimpleTimer(lua_State*) { return 0; } // stub
int hudTimerStart(lua_State*) { return 0; } // stub
int hudTimerStop(lua_State*) { return 0; } // stub
int hudTimerReset(lua_State*) { return 0; } // stub
int hudTimerQuery(lua_State*) { return 0; } // stub
int hudTimerSetLimits(lua_State*) { return 0; } // stub
int hudSpriteShowHide(lua_State*) { return 0; } // stub
int hudSpriteSetColor(lua_State*) { return 0; } // stub
int hudSpriteFlash(lua_State*) { return 0; } // stub
int hudSpriteTeleportHome(lua_State*) { return 0; } // stub
int hudMeterStop(lua_State*) { return 0; } // stub
int hudMeterSetProgress(lua_State*) { return 0; } // stub
int hudMeterSetProgressInTime(lua_State*) { return 0; } // stub
int hudMeterGetProgress(lua_State*) { return 0; } // stub
int hudMultiSwitchSetState(lua_State*) { return 0; } // stub

} // namespace LuaLibGameHud
