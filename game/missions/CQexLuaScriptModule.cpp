/*
 * Loads a level's Lua modules as their records are read and remembers their texts, so that they
 * can be loaded again into a fresh Lua state. The "Script" property lands in one shared record,
 * from which PostStuff() takes the text, loads it and appends it to mCommonScripts.
 * LoadCommonScripts() replays that list in its original order.
 */
#include "game/missions/CQexLuaScriptModule.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/system/CallTrace.h"
#include "framework/script/CLuaScriptModule.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"

#include <cstring>

CQexLuaScriptModule::SInitData CQexLuaScriptModule::sInitData;
Qorv::LinkedList<const char> CQexLuaScriptModule::mCommonScripts;

QORV_REGISTER_CLASS(CQexLuaScriptModule, CQexLuaScriptModule::CreateOb, CQexLuaScriptModule::PostStuff)
QORV_REGISTER_PROPERTY_LIST(CQexLuaScriptModule)

void CQexLuaScriptModule::InitPropertyList()
{
    sPropertyList.AddNewAssetPropertyAt("Script", &sInitData.mpScript, "LUA");
}

// A module needs no object: its property goes to sInitData, and PostStuff() ignores its argument.
void* CQexLuaScriptModule::CreateOb()
{
    return nullptr;
}

bool CQexLuaScriptModule::PostStuff(void*)
{
    // The record is shared by every module: consume it now.
    const char* text = static_cast<const char*>(sInitData.mpScript);
    // Without this reset, a later module that leaves out "Script" would load this text a second
    // time.
    sInitData.mpScript = nullptr;
    if (!text)
        return true;
    char name[64];
    CLuaScriptModule::LevelChunkName(name, sizeof name);
    Lua::LoadBuffer(text, static_cast<int>(std::strlen(text)), name);
    mCommonScripts.PushBack(text);
    return true;
}

void CQexLuaScriptModule::PostInit()
{
    Qorv::CallTrace::Record("CQexLuaScriptModule::PostInit");
    // A list that names no pool takes its nodes from the global list-node
    // pool at its first node, once start-up has set that pool.
    mCommonScripts.Clear();
}

void CQexLuaScriptModule::FlushLevel()
{
    Qorv::CallTrace::Record("CQexLuaScriptModule::FlushLevel");
    mCommonScripts.Clear();
}

// The order matters: the old state goes first, then both libraries are set up, so that scripts can
// use them as they load. If Lua::Init() fails, nothing is loaded, but the list is kept for another
// attempt.
void CQexLuaScriptModule::LoadCommonScripts()
{
    Lua::Shutdown();
    if (!Lua::Init(Qorv::Memory::kCategoryScripts))
        return;
    LuaLibGame::Init();
    InitLibrary();
    char name[64];
    CLuaScriptModule::LevelChunkName(name, sizeof name);
    for (auto* node = mCommonScripts.GetHead(); node; node = Qorv::LinkedList<const char>::GetNext(node))
        Lua::LoadBuffer(node->data, static_cast<int>(std::strlen(node->data)), name);
}

// The hook is optional: while spLibraryInit is null, the scripts load without its additions.
void CQexLuaScriptModule::InitLibrary()
{
    if (spLibraryInit)
        spLibraryInit();
}
