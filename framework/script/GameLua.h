#pragma once
// How game objects cross into scripts: as a light userdata that carries the
// object's 32-bit handle (never its address), so a script that keeps the value
// after the object is gone gets null when it hands it back.
#include "framework/script/Lua.h"

#include <cstdint>

class CGameObject;

class GameLua
{
public:
    // Pushes the object's handle; a null object pushes the null handle. Needs an open state.
    static void PushObHandle(CGameObject* object);
    // The live object of a script value that is a handle, else null.
    static CGameObject* ObjectFromHandleValue(const void* value);

    static int CallFunction(const char* name, CGameObject* a, bool unused = false);
    static int CallFunction(const char* name, CGameObject* a, CGameObject* b, bool unused = false);
    static int CallFunction(const char* name, CGameObject* a, const char* b, bool unused = false);
    static int CallFunction(const char* name, CGameObject* a, CGameObject* b, const char* c, bool unused = false);
    static int CallFunction(const char* name, CGameObject* a, const char* b, const char* c, bool unused = false);
    static int CallFunction(const char* name, CGameObject* a, const char* b, float c, bool unused = false);
    static int CallFunction(const char* name, CGameObject* a, int b, bool unused = false);
};
