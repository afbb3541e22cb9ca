#include "framework/script/CLuaScript.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <cstdio>

CRuntimeTypeInfo CLuaScript::s_ClassInfo("CLuaScript");
char CLuaScript::sacFunction[CLuaScript::kFunctionLength + 1] = {};

namespace {

Qorv::PropertyList sPropertyList;
Qorv::PropertyObjectFactory::ClassInfo CLuaScript_ClassInfo("CLuaScript", CLuaScript::CreateOb,
                                                            CLuaScript::StaticPostStuff);
Qorv::PropertyListRegistrant CLuaScript_Registrant("CLuaScript", CLuaScript::InitPropertyList, &sPropertyList);

} // namespace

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
    sacFunction[0] = '\0';
    return 0;
}

CLuaScript::CLuaScript()
{
    macFunction[0] = '\0';
}

CLuaScript::~CLuaScript() = default;

const CRuntimeTypeInfo* CLuaScript::GetClassID() const
{
    return &s_ClassInfo;
}

void* CLuaScript::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}

void CLuaScript::SetFunction(const char* function)
{
    std::snprintf(macFunction, sizeof(macFunction), "%s", function ? function : "");
}

void* CLuaScript::CreateOb()
{
    return CreateObOf<CLuaScript>();
}

bool CLuaScript::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CLuaScript>(object);
}
