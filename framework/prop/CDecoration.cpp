/*
 * Builds a piece of scenery from its archetype and keeps its collision body and its visual in
 * step. _onLink makes sure there is a decoration archetype, _onInit creates the body and the
 * visual from it, and enabling or disabling then adds or removes both together. mbActive records
 * which of the two states holds, and the destructor relies on it as well. Pose changes go to body
 * and visual alike, while the pose is read back from the visual alone.
 */
#include "framework/prop/CDecoration.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/prop/CDecorationArchetype.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CDecoration)
QORV_REGISTER_PLACEABLE_FACTORY(CDecoration)
QORV_REGISTER_PROPERTY_LIST(CDecoration)
unsigned int CDecoration::suCollisionLayer = 0;

namespace {

// One value for the bodies that _onInit sets up; it is not read from the archetype.
constexpr float kDecorationFriction = 0.5f;

} // namespace

CDecoration::CDecoration() = default;

CDecoration::~CDecoration()
{
    if (mpBody)
    {
        // Only _onEnable adds the body, so a decoration that was never enabled, or has been
        // disabled since, has nothing to take out of the world. An active one must be taken out
        // before the body is freed.
        if (mbActive)
            mpBody->Remove();
        mpBody.reset();
    }
    CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
}

// GetAs gives null for an archetype of another class, and _onInit then fails on its null check. A
// body and visual that were already built are not rebuilt here.
void CDecoration::SetArchetype(CObjectArchetype& archetype)
{
    mpArchetype = static_cast<CDecorationArchetype*>(archetype.GetAs(&CDecorationArchetype::s_ClassInfo));
}

// The visual is asked only when neither this class nor its base answers. The result can therefore
// point at another object: a query for CMesh may return the visual's mesh, not the decoration.
// Before _onInit has made the visual, such a query yields null.
void* CDecoration::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    void* found = CPlacedLocatable::GetAs(classInfo);
    return found || !mpVisual ? found : mpVisual->GetAs(classInfo);
}

uint32_t CDecoration::_onPostStuff()
{
    return CPlacedLocatable::_onPostStuff();
}

uint32_t CDecoration::_onLink()
{
    const uint32_t result = CPlacedLocatable::_onLink();
    if (result != 0)
        return result;
    // A reference of the wrong kind becomes null here, so it gets the same warning as a missing
    // one.
    mpArchetype = ObjectReferenceAs<CDecorationArchetype>(mpArchetype);
    if (mpArchetype)
        return 0;
    Qorv::Log::Warning("CDecoration", "\"%s\": no decoration archetype", GetName());
    return static_cast<uint32_t>(-1);
}

// Makes the body first and the visual second, and stops with a nonzero code at the first failure.
// Parts made before that stay in their members until destruction, which is why other methods test
// body and visual separately.
uint32_t CDecoration::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    if (!mpArchetype)
        return static_cast<uint32_t>(-1);
    // A local description, filled in the same way for each decoration except for the collision
    // mesh, which comes from the archetype.
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeCollisionMesh;
    params.muFlags = CPhysicsParams::kFlagSolid;
    params.mfFriction = kDecorationFriction;
    params.muMotionType = CPhysicsParams::kMotionKeyframed2;
    params.mpCollisionMesh = static_cast<const Qorv::CollisionObjectList*>(mpArchetype->mpCollisionMesh);
    // mbAlwaysFixed changes only the option passed last; the motion type in params stays keyframed
    // in both cases.
    mpBody.reset(new CPhysicsBody());
    if (!mpBody || !mpBody->SetupPhysicsBody(&params, suCollisionLayer, 0, this,
                                             mpArchetype->mbAlwaysFixed ? CPhysicsBody::kOptionFixedOnly
                                                                        : CPhysicsBody::kOptionKeyframedOnly))
        return static_cast<uint32_t>(-1);
    if (!mpArchetype->mpVisualArchetype)
        return static_cast<uint32_t>(-1);
    mpVisual = mpArchetype->mpVisualArchetype->MakeVisual();
    if (!mpVisual)
    {
        Qorv::Log::Warning("CDecoration", "\"%s\": its visual archetype made no visual", GetName());
        return static_cast<uint32_t>(-1);
    }
    // A visual that is no mesh, or a mesh without a dynamic shadow, is fine and simply skips this.
    if (CMesh* mesh = static_cast<CMesh*>(mpVisual->GetAs(&CMesh::s_ClassInfo)))
        if (CDynamicShadow* shadow = mesh->GetDynamicShadow())
            shadow->SetOwnerName(GetName());
    // Only an object made from level data takes its placement from the matrix; otherwise the pose
    // is left to the SetControl methods.
    if (sbInitObjectsFromStream)
    {
        Qorv::Vector3 position;
        Qorv::Vector3 scale;
        Qorv::Quat rotation;
        StuffedMatrixBreakdown(position, scale, rotation);
        mpVisual->SetControlPosRot(position, rotation);
        mpBody->SetPosRot(position, rotation); // the collision body takes no scale
        // With a placed scale of 2 the visual is scaled by 2 while the collision shape keeps the
        // size of its mesh.
        mpVisual->SetVisualScale(scale);
    }
    return 0;
}

// Repeated calls do nothing, which keeps Add and Remove paired: enable, enable, disable gives one
// Add and one Remove.
void CDecoration::_onEnable()
{
    if (mbActive)
        return;
    CPlacedLocatable::_onEnable();
    if (mpBody)
        mpBody->Add();
    if (mpVisual)
        mpVisual->Enable();
    // Changed last; CDecorationAnimated reads the flag before calling this method to learn whether
    // the call really switches the state.
    mbActive = true;
}

void CDecoration::_onDisable()
{
    if (!mbActive)
        return;
    CPlacedLocatable::_onDisable();
    if (mpBody)
        mpBody->Remove();
    if (mpVisual)
        mpVisual->Disable();
    // Once this is cleared, the destructor will not remove the body a second time.
    mbActive = false;
}

// Without a visual, pos keeps whatever the caller put in it, so a caller that may come before
// _onInit should fill it first.
void CDecoration::GetProvidedPos(Qorv::Vector3& pos) const
{
    if (mpVisual)
        mpVisual->GetProvidedPos(pos);
}

void CDecoration::GetProvidedRot(Qorv::Quat& rot) const
{
    if (mpVisual)
        mpVisual->GetProvidedRot(rot);
}

// Both parts have to move: the position is read back from the visual, so moving that alone would
// leave the collision behind at the old place.
void CDecoration::SetControlPos(const Qorv::Vector3& pos)
{
    if (mpBody)
        mpBody->SetPos(pos);
    if (mpVisual)
        mpVisual->SetControlPos(pos);
}

void CDecoration::SetControlRot(const Qorv::Quat& rot)
{
    if (mpBody)
        mpBody->SetRot(rot);
    if (mpVisual)
        mpVisual->SetControlRot(rot);
}

void CDecoration::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    if (mpBody)
        mpBody->SetPosRot(pos, rot);
    if (mpVisual)
        mpVisual->SetControlPosRot(pos, rot);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CDecoration::InitPropertyList()
{
    // Animated decorations are read with this list too, so a change here affects them as well.
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Decoration Archetype Ref",
                                 offsetof(CDecoration, mpArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Decoration Archetype Ref",
                                                 CDecorationArchetype::s_ClassInfo.GetName());
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CDecoration", "a property type is not registered or a name repeats; not all "
                                          "properties are read");
}
#pragma GCC diagnostic pop
