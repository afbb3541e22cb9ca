/*
 * Reads, checks and serves the parts of a bundle recipe. The property list puts offsets and
 * references straight into the parts but yaws into a static array, from which _onPostStuff builds
 * the rotations. _onLink then sorts out the references and records a handle for each one it
 * accepts. From there on parts are made through the handles, so an archetype that has gone yields
 * null and not a stale pointer.
 */
#include "framework/visual/CLocatableBundleArchetype.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/visual/CLocatableBundle.h"
#include "framework/visual/CVisualArchetype.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdio>

QORV_REGISTER_PLACEABLE(CLocatableBundleArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CLocatableBundleArchetype)
float CLocatableBundleArchetype::sfaPartYaw[CLocatableBundleArchetype::kMaxParts] = {};

namespace {

// The longest label, "Archetype Ref 19", takes 17 characters with its terminator.
constexpr unsigned int kLabelSize = 32;

// Properties keep their names without copying them.
char saPartLabels[CLocatableBundleArchetype::kMaxParts][3][kLabelSize];

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CLocatableBundleArchetype::InitPropertyList()
{
    using Qorv::Game::InstanceProperty;
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Delay", offsetof(CLocatableBundleArchetype, mfDelay));
    const std::size_t parts = offsetof(CLocatableBundleArchetype, maParts);
    for (unsigned int i = 0; i < kMaxParts; ++i)
    {
        char(&labels)[3][kLabelSize] = saPartLabels[i];
        std::snprintf(labels[0], kLabelSize, "Offset %u", i);
        std::snprintf(labels[1], kLabelSize, "Offset Yaw %u", i);
        std::snprintf(labels[2], kLabelSize, "Archetype Ref %u", i);
        // Parts lie side by side, so part 3 starts three SPart sizes past the start of the array.
        const std::size_t part = parts + i * sizeof(SPart);
        sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, labels[0], part + offsetof(SPart, mOffset));
        // Bound to a fixed address and not to a field: all archetypes share these yaws, so they
        // hold good only until the next archetype's properties are read.
        sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, labels[1], &sfaPartYaw[i]);
        sPropertyList.AddNewProperty(InstanceProperty::kTypeId, labels[2], part + offsetof(SPart, mpArchetype));
        // Object archetypes make game objects, visual archetypes visuals: a part takes either.
        InstanceProperty::SetObjectClass(sPropertyList, labels[2], "CObjectArchetype|CVisualArchetype");
    }
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CLocatableBundleArchetype", "a property type is not registered or a name repeats; not "
                                                        "all properties are read");
}
#pragma GCC diagnostic pop

CLocatableBundleArchetype::CLocatableBundleArchetype()
{
    // Handle 0 marks an empty slot, which GetPartMaker tests for.
    for (SPart& part : maParts)
        part = SPart{Qorv::Vector3(), Qorv::Quat(), nullptr, 0};
}

CLocatableBundleArchetype::~CLocatableBundleArchetype() = default;

// Takes the handle at once, so a part set here can fire without the link step. A null archetype
// empties the slot; the part's rotation stays as it was.
void CLocatableBundleArchetype::SetPart(unsigned int index, const Qorv::Vector3& offset, CNamedObject* archetype)
{
    if (index >= kMaxParts)
        return;
    maParts[index].mOffset = offset;
    maParts[index].mpArchetype = archetype;
    maParts[index].muArchetypeHandle = archetype ? archetype->GetHandle() : 0;
}

// Also null when the part holds a visual archetype; GetPartMaker answers for both kinds.
CObjectArchetype* CLocatableBundleArchetype::GetPartArchetype(unsigned int index) const
{
    CNamedObject* maker = GetPartMaker(index);
    return maker ? static_cast<CObjectArchetype*>(maker->GetAs(&CObjectArchetype::s_ClassInfo)) : nullptr;
}

CNamedObject* CLocatableBundleArchetype::GetPartMaker(unsigned int index) const
{
    if (index >= kMaxParts || !maParts[index].muArchetypeHandle)
        return nullptr;
    // The lookup goes through the handle because mpArchetype may point to an object already
    // destroyed.
    CGameObject* object = CGameObject::FromHandle(maParts[index].muArchetypeHandle);
    return object ? static_cast<CNamedObject*>(object->GetAs(&CNamedObject::s_ClassInfo)) : nullptr;
}

CLocatable* CLocatableBundleArchetype::MakePartLocatable(unsigned int index) const
{
    CNamedObject* maker = GetPartMaker(index);
    if (!maker)
        return nullptr;
    // The two kinds share no MakeLocatable in CNamedObject, so each is tried by class; a maker
    // that is neither gives null.
    if (auto* archetype = static_cast<CObjectArchetype*>(maker->GetAs(&CObjectArchetype::s_ClassInfo)))
        return archetype->MakeLocatable();
    if (auto* visual = static_cast<CVisualArchetype*>(maker->GetAs(&CVisualArchetype::s_ClassInfo)))
        return visual->MakeLocatable();
    return nullptr;
}

uint32_t CLocatableBundleArchetype::_onPostStuff()
{
    if (const uint32_t result = CObjectArchetype::_onPostStuff())
        return result;
    // Runs for empty parts too, which does no harm as they are skipped when firing.
    for (unsigned int i = 0; i < kMaxParts; ++i)
        Qorv::muBuildQuatFromYaw(maParts[i].mRotation, sfaPartYaw[i]);
    return 0;
}

uint32_t CLocatableBundleArchetype::_onLink()
{
    if (const uint32_t result = CObjectArchetype::_onLink())
        return result;
    bool any = false;
    for (unsigned int i = 0; i < kMaxParts; ++i)
    {
        SPart& part = maParts[i];
        if (!part.mpArchetype)
            continue;
        // Object archetypes make game objects, visual archetypes (effects among them) visuals.
        CNamedObject* named = part.mpArchetype;
        // The field is overwritten by the first try, so the second starts from the saved pointer:
        // a visual archetype gives null here and is found below.
        part.mpArchetype = ObjectReferenceAs<CObjectArchetype>(named);
        if (!part.mpArchetype)
            part.mpArchetype = ObjectReferenceAs<CVisualArchetype>(named);
        // A rejected reference gets handle 0 and so becomes an empty slot for firing.
        part.muArchetypeHandle = part.mpArchetype ? part.mpArchetype->GetHandle() : 0;
        if (!part.mpArchetype)
            Qorv::Log::Warning("CLocatableBundleArchetype", "%s: part %u names no archetype", GetName(), i);
        any = any || part.mpArchetype;
    }
    // One good part is enough: with three references of which two are rejected, the link logs two
    // warnings and succeeds.
    return any ? 0 : static_cast<uint32_t>(-1);
}

// The new bundle has no archetype yet; it gets one through SetArchetype.
CGameObject* CLocatableBundleArchetype::_makeObject()
{
    return new CLocatableBundle();
}
