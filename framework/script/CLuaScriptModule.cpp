/*
 * Compiles and runs the script text that a level record leaves in one static field. The property
 * list ties "Script" to that field, the create function yields no object, and the post function
 * takes the text and hands it to Lua::LoadBuffer under a name built from the current stream file.
 */
#include "framework/script/CLuaScriptModule.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "framework/script/Lua.h"
#include "framework/state/GameState.h"

#include <cstdio>
#include <cstring>

void* CLuaScriptModule::spScript = nullptr;

QORV_REGISTER_CLASS(CLuaScriptModule, CLuaScriptModule::CreateScriptModule, CLuaScriptModule::PostStuff)
QORV_REGISTER_PROPERTY_LIST(CLuaScriptModule)

void* CLuaScriptModule::CreateScriptModule()
{
    return nullptr;
}

bool CLuaScriptModule::PostStuff(void*)
{
    // The field is shared by every record: consume it now.
    const char* text = static_cast<const char*>(spScript);
    spScript = nullptr;
    if (text)
    {
        char name[64];
        LevelChunkName(name, sizeof name);
        // The returned status is dropped, so a chunk that fails to compile or run does not change
        // the result below.
        Lua::LoadBuffer(text, static_cast<int>(std::strlen(text)), name);
    }
    return true;
}

void CLuaScriptModule::LevelChunkName(char* out, unsigned int size)
{
    if (!out || size == 0)
        return;
    const char* stream = GameState::GetCurrentStreamFilename();
    if (!stream || !stream[0])
    {
        std::snprintf(out, size, "script");
        return;
    }
    const char* base = stream;
    for (const char* c = stream; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    // Searching from base keeps a dot in a folder name out of it: "a.b/Level2.stream" has a stem
    // of 6 characters and gives "Level2.lua".
    const char* dot = std::strrchr(base, '.');
    const int stem = static_cast<int>(dot ? dot - base : std::strlen(base));
    std::snprintf(out, size, "%.*s.lua", stem, base);
}

void CLuaScriptModule::InitPropertyList()
{
    sPropertyList.AddNewAssetPropertyAt("Script", &spScript, "LUA");
}
