/*
 * Turns level properties into a running effect in two stages. Linking takes the archetype
 * reference and makes the effect from it, and initialising creates the motion controller that
 * makes the effect follow the attach object. From then on the object passes its own enabling and
 * disabling to the effect and reports the effect's position and rotation as its own. The archetype
 * reference is a static shared by all objects of the class, so it is valid only during each
 * object's own link.
 */
#include "framework/effect/CAttachedEffect.h"

#include <cstddef>

#include "engine/core/math/Quat.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/motion/CForceAttachOffsetController.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/visual/CMesh.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CAttachedEffect)
QORV_REGISTER_PLACEABLE_FACTORY(CAttachedEffect)
QORV_REGISTER_PROPERTY_LIST(CAttachedEffect)
CGameObject* CAttachedEffect::spArchetypeRef = nullptr;

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CAttachedEffect::InitPropertyList()
{
    using Qorv::VectorProperty;
    constexpr uint32_t kInstance = Qorv::Game::InstanceProperty::kTypeId;
    // Registered by address, not by offset: the value lands in the shared static, while the
    // properties below are written into each object.
    sPropertyList.AddNewPropertyAt(kInstance, "Archetype Ref", &spArchetypeRef);
    sPropertyList.AddNewProperty(kInstance, "Attach Object", offsetof(CAttachedEffect, mpAttachObject));
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Attach Object Node Tag",
                                 offsetof(CAttachedEffect, miNodeTag));
    sPropertyList.AddNewProperty(VectorProperty::kTypeId, "Offset", offsetof(CAttachedEffect, mOffset));
    sPropertyList.AddNewProperty(VectorProperty::kTypeId, "Local Offset", offsetof(CAttachedEffect, mLocalOffset));
    sPropertyList.AddNewProperty(VectorProperty::kTypeId, "Local Angle Offset",
                                 offsetof(CAttachedEffect, mLocalAngleOffset));
    // A failed property does not stop the others; it only leaves its field at the default, hence a
    // warning and no error.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAttachedEffect", "a property type is not registered or a name repeats; not all "
                                              "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Archetype Ref", "CEffectArchetype"},
        // Followed by bone when it is a mesh, else by place: a mesh is a locatable too.
        {"Attach Object", "CLocatable"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CAttachedEffect", takes);
}
#pragma GCC diagnostic pop

void* CAttachedEffect::GetAs(const void* classInfo)
{
    // Each branch returns a pointer to the class that was asked for. The two bases lie at
    // different addresses inside the object and callers cast the void pointer straight back, so a
    // plain this would be wrong for CLocatable.
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* named = CNamedObject::GetAs(classInfo))
        return named;
    return CLocatable::GetAs(classInfo);
}

CAttachedEffect::~CAttachedEffect()
{
    // The effect is owned here and nowhere else in this class, so it goes with the object.
    CVisual::DestroyObject(mpEffect);
    mpEffect = nullptr;
}

void CAttachedEffect::GetProvidedPos(Qorv::Vector3& pos) const
{
    // The position is that of the effect, with the offsets the motion controller applies, not that
    // of the attach object. Without an effect the result is still written, as zero.
    if (mpEffect)
        mpEffect->GetProvidedPos(pos);
    else
        pos = Qorv::Vector3::ZERO;
}

void CAttachedEffect::GetProvidedRot(Qorv::Quat& rot) const
{
    if (mpEffect)
        mpEffect->GetProvidedRot(rot);
    else
        rot = Qorv::Quat();
}

uint32_t CAttachedEffect::_onLink()
{
    CGameObject* reference = spArchetypeRef;
    // Cleared before any early return, so that even a failed link cannot leave this archetype for
    // the next object, which may have no reference of its own.
    spArchetypeRef = nullptr; // consumed: it belongs to this object only
    if (const uint32_t result = CNamedObject::_onLink())
        return result;
    if (!mpAttachObject)
    {
        Qorv::Log::Warning("CAttachedEffect", "\"%s\": no \"Attach Object\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // Level data may name an object of any class: only an effect archetype makes the effect.
    const CEffectArchetype* archetype = ObjectReferenceAs<CEffectArchetype>(reference);
    // The archetype returns a general visual, and FromVisual decides whether it is an effect. If
    // it is not, mpEffect stays null and the visual is destroyed below, since nothing else here
    // holds it.
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    mpEffect = CEffect::FromVisual(visual);
    if (!mpEffect)
    {
        CVisual::DestroyObject(visual);
        Qorv::Log::Warning("CAttachedEffect", "\"%s\": \"Archetype Ref\" makes no effect", GetName());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

uint32_t CAttachedEffect::_onInit()
{
    if (const uint32_t result = CNamedObject::_onInit())
        return result;
    // Attaching needs the effect that _onLink made, so it comes at this later stage.
    _handleAttachment();
    return 0;
}

CMesh* CAttachedEffect::GetMesh() const
{
    // GetAs is asked on every call and the mesh is not cached, so the answer follows
    // mpAttachObject when the linker clears it.
    return mpAttachObject ? static_cast<CMesh*>(mpAttachObject->GetAs(&CMesh::s_ClassInfo)) : nullptr;
}

void CAttachedEffect::_handleAttachment()
{
    if (!mpEffect || !mpAttachObject)
        return;
    // The mesh is tried first because it is a locatable too: tested the other way round, it would
    // be followed by place and miNodeTag would be ignored.
    CMesh* mesh = GetMesh();
    CMotionController* controller = nullptr;
    if (mesh)
        controller =
            new CForceAttachBoneController(mpEffect, mesh, miNodeTag, mOffset, mLocalOffset, mLocalAngleOffset);
    else if (auto* leader = static_cast<CLocatable*>(mpAttachObject->GetAs(&CLocatable::s_ClassInfo)))
        controller = new CForceAttachOffsetController(mpEffect, leader, mOffset, mLocalOffset, true, mLocalAngleOffset);
    else
        Qorv::Log::Warning("CAttachedEffect", "\"%s\": its attach object has no place to follow", GetName());
    // The controller is built on the effect, and no pointer to it is kept here after this call.
    // Without one the effect still exists but follows nothing.
    if (controller)
        controller->HandleAttachment();
}

void CAttachedEffect::_onEnable()
{
    CNamedObject::_onEnable();
    if (mpEffect)
        mpEffect->Enable();
}

void CAttachedEffect::_onDisable()
{
    // Reverse of _onEnable: the effect is disabled while the object itself is still enabled.
    if (mpEffect)
        mpEffect->Disable();
    CNamedObject::_onDisable();
}
