/*
 * Gives the decoration archetype its runtime type, its creation functions and two checks. The
 * collision mesh is required in _onPostStuff and the visual archetype in _onLink; each step runs
 * the base's version first, and 0 means success.
 */
#include "framework/CDecorationArchetype.h"

#include <cstdio>

#include "framework/CDecoration.h"
#include "framework/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CDecorationArchetype::s_ClassInfo("CDecorationArchetype");

CDecorationArchetype::~CDecorationArchetype() = default;

const CRuntimeTypeInfo* CDecorationArchetype::GetClassID() const
{
    return &s_ClassInfo;
}

void* CDecorationArchetype::GetAs(const void* classInfo)
{
    // Compares addresses, so s_ClassInfo must stay the single record of this class.
    return classInfo == &s_ClassInfo ? this : CObjectArchetype::GetAs(classInfo);
}

void* CDecorationArchetype::CreateOb()
{
    return CreateObOf<CDecorationArchetype>();
}

bool CDecorationArchetype::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CDecorationArchetype>(object);
}

uint32_t CDecorationArchetype::_onPostStuff()
{
    const uint32_t result = CObjectArchetype::_onPostStuff();
    // The base's code is passed on unchanged, so its failure is not masked by a message about the
    // mesh.
    if (result != 0)
        return result;
    if (mpCollisionMesh)
        return 0;
    std::fprintf(stderr, "CDecorationArchetype \"%s\": no \"Collision Mesh\"\n", GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CDecorationArchetype::_onLink()
{
    const uint32_t result = CObjectArchetype::_onLink();
    if (result != 0)
        return result;
    if (mpVisualArchetype)
        return 0;
    std::fprintf(stderr, "CDecorationArchetype \"%s\": no \"Visual Archetype\"\n", GetName());
    // Non-zero marks the failure; the message names the archetype so that the data can be found.
    return static_cast<uint32_t>(-1);
}

CGameObject* CDecorationArchetype::_makeObject()
{
    return new CDecoration();
}
