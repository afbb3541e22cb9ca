#pragma once
// The "core" script table: print (checks its arguments, prints nothing), rand,
// math_sin_cos and math_floor. Opened by Lua::Init.
struct lua_State;

void OpenCoreLib(lua_State* state);
