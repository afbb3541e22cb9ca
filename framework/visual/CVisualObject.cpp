/*
 * Wraps one owned visual as a placed object and forwards position, rotation and enable calls to
 * it; without a visual those calls do nothing. When loaded from the level, _onLink makes the
 * visual from the archetype reference left in a shared static, and _onInit then gives it the
 * level's transform. Linking therefore has to come before initialising, and each object has to be
 * linked before the next one's reference is read.
 */
#include "framework/visual/CVisualObject.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "platform/Log.h"

CVisualArchetype* CVisualObject::spArchetypeRef = nullptr;

QORV_REGISTER_PLACEABLE_FACTORY(CVisualObject)
QORV_REGISTER_PROPERTY_LIST(CVisualObject)

void CVisualObject::InitPropertyList()
{
    using Qorv::Game::InstanceProperty;
    sPropertyList.AddNewPropertyAt(InstanceProperty::kTypeId, "Archetype Ref", &spArchetypeRef);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CVisualObject", "a property type is not registered or a name repeats; not all "
                                            "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Archetype Ref", "CVisualArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CVisualObject", takes);
}

CVisualObject::~CVisualObject()
{
    // DestroyObject disables the visual first, so this object may be destroyed while its visual is
    // still enabled.
    CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
}

void* CVisualObject::GetAs(const void* classInfo)
{
    void* found = CPlacedLocatable::GetAs(classInfo);
    // The object's own classes win over the visual's. The pointer returned may therefore belong to
    // the visual, which dies with this object.
    return found || !mpVisual ? found : mpVisual->GetAs(classInfo);
}

void CVisualObject::GetProvidedPos(Qorv::Vector3& pos) const
{
    // Without a visual the caller's pos is left as it was, so it needs a usable value beforehand.
    if (mpVisual)
        mpVisual->GetProvidedPos(pos);
}

void CVisualObject::GetProvidedRot(Qorv::Quat& rot) const
{
    if (mpVisual)
        mpVisual->GetProvidedRot(rot);
}

void CVisualObject::SetControlPos(const Qorv::Vector3& pos)
{
    if (mpVisual)
        mpVisual->SetControlPos(pos);
}

void CVisualObject::SetControlRot(const Qorv::Quat& rot)
{
    if (mpVisual)
        mpVisual->SetControlRot(rot);
}

void CVisualObject::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    if (mpVisual)
        mpVisual->SetControlPosRot(pos, rot);
}

void CVisualObject::_onEnable()
{
    if (mpVisual)
        mpVisual->Enable();
}

void CVisualObject::_onDisable()
{
    if (mpVisual)
        mpVisual->Disable();
}

uint32_t CVisualObject::_onLink()
{
    const uint32_t result = CPlacedLocatable::_onLink();
    if (result != 0)
        return result;
    CVisualArchetype* archetype = spArchetypeRef;
    spArchetypeRef = nullptr; // consumed: it belongs to this object only
    // Tested before mpVisual, so linking fails without an archetype even for an object constructed
    // with a visual.
    if (!archetype)
        return static_cast<uint32_t>(-1);
    // A visual handed to the constructor is kept; overwriting the pointer would leak it.
    if (!mpVisual)
        mpVisual = archetype->MakeVisual();
    return mpVisual ? 0 : static_cast<uint32_t>(-1);
}

uint32_t CVisualObject::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    // The visual comes from the constructor or from _onLink. With neither there is nothing to
    // place, and initialising fails.
    if (!mpVisual)
        return static_cast<uint32_t>(-1);
    Qorv::Vector3 position;
    Qorv::Vector3 scale;
    Qorv::Quat rotation;
    // The placement is split up because the visual takes its scale through a separate call from
    // position and rotation.
    CPlacedLocatable::StuffedMatrixBreakdown(position, scale, rotation);
    mpVisual->SetControlPosRot(position, rotation);
    mpVisual->SetVisualScale(scale);
    return 0;
}
