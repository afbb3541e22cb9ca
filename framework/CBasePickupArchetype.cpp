/*
 * Gives the pickup archetype its runtime type, its creation functions and its link check. Linking
 * succeeds, with 0, only when the base class links and the player-detect parameters are present.
 */
#include "framework/CBasePickupArchetype.h"

#include <cstdio>

#include "framework/CBasePickup.h"
#include "framework/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CBasePickupArchetype::s_ClassInfo("CBasePickupArchetype");

CBasePickupArchetype::~CBasePickupArchetype() = default;

const CRuntimeTypeInfo* CBasePickupArchetype::GetClassID() const
{
    return &s_ClassInfo;
}

void* CBasePickupArchetype::GetAs(const void* classInfo)
{
    // Classes are told apart by the address of their s_ClassInfo, not by name; other addresses are
    // passed up to the base.
    return classInfo == &s_ClassInfo ? this : CObjectArchetype::GetAs(classInfo);
}

void* CBasePickupArchetype::CreateOb()
{
    return CreateObOf<CBasePickupArchetype>();
}

bool CBasePickupArchetype::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CBasePickupArchetype>(object);
}

uint32_t CBasePickupArchetype::_onLink()
{
    const uint32_t result = CObjectArchetype::_onLink();
    if (result != 0)
        return result;
    if (mpDetectParams)
        return 0;
    std::fprintf(stderr, "CBasePickupArchetype \"%s\": no \"Physics Body Params - Player Detect\"\n", GetName());
    // As unsigned this is 0xFFFFFFFF, non-zero like the base's failures.
    return static_cast<uint32_t>(-1);
}

CGameObject* CBasePickupArchetype::_makeObject()
{
    return new CBasePickup();
}
