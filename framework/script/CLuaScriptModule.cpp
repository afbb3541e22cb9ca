#include "framework/script/CLuaScriptModule.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "framework/script/Lua.h"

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
        Lua::LoadBuffer(text, static_cast<int>(std::strlen(text)));
    return true;
}

void CLuaScriptModule::InitPropertyList()
{
    sPropertyList.AddNewAssetPropertyAt("Script", &spScript, "LUA");
}
