/*
 * Ends the class lookup for sounds and their archetypes: GetAs compares the address of the type
 * record, not its name, and gives null on a mismatch, so derived classes test themselves and fall
 * back to it.
 */
#include "framework/sound/CBaseSound.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CBaseSoundArchetype.h"

CRuntimeTypeInfo CBaseSound::s_ClassInfo("CBaseSound");
CRuntimeTypeInfo CBaseSoundArchetype::s_ClassInfo("CBaseSoundArchetype");

const CRuntimeTypeInfo* CBaseSound::GetClassID() const
{
    return &s_ClassInfo;
}

void* CBaseSound::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}

const CRuntimeTypeInfo* CBaseSoundArchetype::GetClassID() const
{
    return &s_ClassInfo;
}

void* CBaseSoundArchetype::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}
