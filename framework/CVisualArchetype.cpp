/*
 * Common base for archetypes that make visuals. MakeLocatable and MakeVisualObject both build on
 * the MakeVisual of the derived class, and the post-stuff step turns the class-wide fade switches
 * into flag bits of the archetype.
 */
#include "framework/CVisualArchetype.h"

#include "framework/CObjectRegistry.h"
#include "framework/CRuntimeTypeInfo.h"
#include "framework/CVisual.h"
#include "framework/CVisualObject.h"

CRuntimeTypeInfo CVisualArchetype::s_ClassInfo("CVisualArchetype");
bool CVisualArchetype::sbUseObjectSizeRatio = false;
bool CVisualArchetype::sbDisableFade = false;
bool CVisualArchetype::sbDisableCull = false;

namespace {

void SetBit(uint8_t& flags, uint8_t bit, bool on)
{
    // Turning off bit 4 in flags 5 gives 1. The operators promote to int, hence the cast back.
    flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit);
}

} // namespace

CVisualArchetype::~CVisualArchetype() = default;

const CRuntimeTypeInfo* CVisualArchetype::GetClassID() const
{
    return &s_ClassInfo;
}

void* CVisualArchetype::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}

CLocatable* CVisualArchetype::MakeLocatable()
{
    return MakeVisual();
}

CVisualObject* CVisualArchetype::MakeVisualObject()
{
    CVisual* visual = MakeVisual();
    if (!visual)
        return nullptr;
    CVisualObject* object = new CVisualObject(visual);
    // Without an object to hold it the visual would have no owner, so it is destroyed here.
    if (!object)
        CVisual::DestroyObject(visual);
    return object;
}

CNamedObject* CVisualArchetype::GetArchetype(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    // No registry or a null name gives null, as an unsuccessful lookup.
    return registry && name ? registry->GetObjectByName(name) : nullptr;
}

uint32_t CVisualArchetype::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Each bit is written both ways, so a switch that is off clears it.
    SetBit(mFadeParams.muFlags, FadeObjectParams::kFlagUseObjectSizeRatio, sbUseObjectSizeRatio);
    SetBit(mFadeParams.muFlags, FadeObjectParams::kFlagDisableFade, sbDisableFade);
    SetBit(mFadeParams.muFlags, FadeObjectParams::kFlagDisableCull, sbDisableCull);
    return 0;
}
