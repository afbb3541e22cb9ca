/*
 * Gives a placed script object the name of its function: the property list puts "Function" into
 * one static buffer, and _onPostStuff copies it into the object.
 */
#include "framework/script/CLuaScript.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <cstdio>

QORV_REGISTER_PLACEABLE(CLuaScript, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CLuaScript)
char CLuaScript::sacFunction[CLuaScript::kFunctionLength + 1] = {};

void CLuaScript::InitPropertyList()
{
    sPropertyList.AddNewStringPropertyAt("Function", sacFunction, sizeof(sacFunction));
}

// The "Function" value of the record is shared by every placed script: take it now.
uint32_t CLuaScript::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    SetFunction(sacFunction);
    // Emptied after the copy, so a later record without a "Function" value does not inherit this
    // one.
    sacFunction[0] = '\0';
    return 0;
}

CLuaScript::CLuaScript()
{
    macFunction[0] = '\0';
}

CLuaScript::~CLuaScript() = default;

void CLuaScript::SetFunction(const char* function)
{
    // A name too long for the buffer is cut and still terminated; null gives an empty name.
    std::snprintf(macFunction, sizeof(macFunction), "%s", function ? function : "");
}
