/*
 * Holds the name of a script function in a fixed buffer and offers the creation and post-stuff
 * entry points for its class.
 */
#include "framework/CLuaScript.h"

#include "framework/CRuntimeTypeInfo.h"

#include <cstdio>

CRuntimeTypeInfo CLuaScript::s_ClassInfo("CLuaScript");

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
    // A null name is stored as an empty one; snprintf cuts a long name to fit and still terminates
    // it.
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
