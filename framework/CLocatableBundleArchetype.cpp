/*
 * Describes a bundle of up to kMaxParts parts, each with an offset, a rotation and an archetype.
 * SetPart fills in the offset and the archetype, the post-stuff step builds the rotations from the
 * class-wide yaws, and the link step checks that there is something to build.
 */
#include "framework/CLocatableBundleArchetype.h"

#include "engine/collision/MathUtil.h"
#include "framework/CLocatableBundle.h"
#include "framework/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CLocatableBundleArchetype::s_ClassInfo("CLocatableBundleArchetype");
float CLocatableBundleArchetype::sfaPartYaw[CLocatableBundleArchetype::kMaxParts] = {};

CLocatableBundleArchetype::CLocatableBundleArchetype()
{
    for (SPart& part : maParts)
        part = SPart{Qorv::Vector3(), Qorv::Quat(), nullptr};
}

CLocatableBundleArchetype::~CLocatableBundleArchetype() = default;

const CRuntimeTypeInfo* CLocatableBundleArchetype::GetClassID() const
{
    return &s_ClassInfo;
}

void* CLocatableBundleArchetype::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CObjectArchetype::GetAs(classInfo);
}

void* CLocatableBundleArchetype::CreateOb()
{
    return CreateObOf<CLocatableBundleArchetype>();
}

bool CLocatableBundleArchetype::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CLocatableBundleArchetype>(object);
}

void CLocatableBundleArchetype::SetPart(unsigned int index, const Qorv::Vector3& offset, CObjectArchetype* archetype)
{
    // An index past the last slot is ignored without a report.
    if (index >= kMaxParts)
        return;
    maParts[index].mOffset = offset;
    maParts[index].mpArchetype = archetype;
}

uint32_t CLocatableBundleArchetype::_onPostStuff()
{
    if (const uint32_t result = CObjectArchetype::_onPostStuff())
        return result;
    // The yaws are shared by the class, so they must hold this archetype's values when this step
    // runs.
    for (unsigned int i = 0; i < kMaxParts; ++i)
        Qorv::muBuildQuatFromYaw(maParts[i].mRotation, sfaPartYaw[i]);
    return 0;
}

uint32_t CLocatableBundleArchetype::_onLink()
{
    if (const uint32_t result = CObjectArchetype::_onLink())
        return result;
    for (const SPart& part : maParts)
    {
        // One part with an archetype is enough; empty slots are allowed, and only a bundle with
        // none fails.
        if (part.mpArchetype)
            return 0;
    }
    return static_cast<uint32_t>(-1);
}

CGameObject* CLocatableBundleArchetype::_makeObject()
{
    return new CLocatableBundle();
}
