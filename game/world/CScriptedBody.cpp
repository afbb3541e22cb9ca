/*
 * Gives a placed object a physics body and passes its pose both ways: the control setters move the
 * body and the provided getters read it back. _onLink narrows the two level references, _onInit
 * builds the body from the params or as a plain sphere, and _onEnable and _onDisable put it into
 * the world and take it out. A simulated body is also ticked until its first sleep, which leaves a
 * decal, sends "Rest" and may call a Lua function. mpBody is null before _onInit and after a
 * failed one, so the methods test it before use.
 */
#include "game/world/CScriptedBody.h"

#include <cstddef>
#include <cstdint>

#include "engine/collision/CollisionFilter.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/effect/CDecalSpawner.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/script/GameLua.h"
#include "framework/update/CUpdateManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CScriptedBody, CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST(CScriptedBody)
EventDefinition CScriptedBody::sRestEvent("Rest", CScriptedBody::s_ClassInfo);

namespace {

constexpr int32_t kLayerCount = 32;
constexpr float kRestDecalReach = 2.0f; // how far below its centre a resting body looks for the ground

} // namespace

CScriptedBody::CScriptedBody() = default;

CScriptedBody::~CScriptedBody()
{
    mpBody.reset(); // leaves the world first
    // Drops the receivers of this event, so that none stays registered after its sender is gone.
    Qorv::UnregisterAllReceiversForEvent(GetRestEventID());
}

uint64_t CScriptedBody::GetRestEventID() const
{
    return MakeEventID(sRestEvent);
}

// Level data may name an object of any class: a reference of another kind is dropped.
uint32_t CScriptedBody::_onLink()
{
    const uint32_t result = CPlacedLocatable::_onLink();
    if (result != 0)
        return result;
    // The old pointer is kept to tell a reference of the wrong class, which warns, from one left
    // empty, which is normal. After the cast both are null, and _onInit falls back to the sphere.
    const CPhysicsParams* named = mpParams;
    mpParams = ObjectReferenceAs<CPhysicsParams>(mpParams);
    if (named && !mpParams)
        Qorv::Log::Warning("CScriptedBody", "\"%s\": \"Physics Params\" is not a CPhysicsParams; a sphere is used",
                           GetName());
    // Dropped without a warning: a body with no spawner just leaves no mark.
    mpRestDecals = ObjectReferenceAs<CDecalSpawner>(mpRestDecals);
    return 0;
}

uint32_t CScriptedBody::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    // The radius matters only to the fallback sphere, so it is not checked when there are params.
    // Written as !(radius > 0), the test also rejects NaN. Layers 0 and 31 pass, -1 and 32 fail
    // the init.
    if (miLayer < 0 || miLayer >= kLayerCount || (!mpParams && !(mfRadius > 0.0f)))
    {
        Qorv::Log::Warning("CScriptedBody", "\"%s\": layer %d or radius %g is out of range", GetName(),
                           static_cast<int>(miLayer), static_cast<double>(mfRadius));
        return static_cast<uint32_t>(-1);
    }
    // A group of its own, so that its ground rays skip its own body.
    if (PhysicsManager::gpFilter && muSystemGroup == 0)
        muSystemGroup = static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup());
    mpBody.reset(new CPhysicsBody());
    bool built = false;
    if (mpBody && mpParams)
        built = mpBody->SetupPhysicsBody(mpParams, static_cast<uint32_t>(miLayer), muSystemGroup, this, 0);
    else if (mpBody)
    {
        CPhysicsParams sphere;
        sphere.muShapeKind = CPhysicsParams::kShapeSphere;
        // The radius goes in x; a sphere has no use for the other two.
        sphere.mDimensions = Qorv::Vector3(mfRadius, 0.0f, 0.0f);
        sphere.muFlags = CPhysicsParams::kFlagSolid;
        built = mpBody->SetupPhysicsBody(&sphere, static_cast<uint32_t>(miLayer), muSystemGroup, this,
                                         CPhysicsBody::kOptionKeyframedOnly);
    }
    if (!built)
    {
        mpBody.reset();
        return static_cast<uint32_t>(-1);
    }
    Qorv::Vector3 position;
    Qorv::Vector3 scale;
    Qorv::Quat rotation;
    StuffedMatrixBreakdown(position, scale, rotation); // the identity for objects made at run time
    // Done before _onEnable adds the body, so it enters the world at its placed pose. The scale
    // comes out of the breakdown too but is not applied to the body.
    mpBody->SetPosRot(position, rotation);
    return 0;
}

void CScriptedBody::_onEnable()
{
    CPlacedLocatable::_onEnable();
    if (!mpBody)
        return;
    mpBody->Add();
    // Only a simulated body that has not rested yet needs ticks. mbRested outlives a disable, so
    // enabling the object again does not announce its rest a second time.
    if (mpBody->IsDynamic() && !mbRested && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CScriptedBody::_onDisable()
{
    CPlacedLocatable::_onDisable();
    if (mpBody)
        mpBody->Remove();
    // Keyframed and already rested bodies come through here too, although _onEnable did not
    // activate them.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

// Runs after the physics step: the first tick that finds the body asleep announces it.
void CScriptedBody::PostCollideUpdate(float)
{
    // IsAdded comes before IsActive so that a body outside the world is not taken for one that has
    // gone to sleep.
    if (mbRested || !mpBody || !mpBody->IsAdded() || mpBody->IsActive())
        return;
    // Set before the event goes out, so a receiver that asks HasRested already gets true.
    mbRested = true;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    _logGround();
    if (mpRestDecals)
    {
        Qorv::Vector3 position;
        mpBody->GetPos(position);
        // The ray runs from the centre straight down for 2 units; ground further below gets no
        // decal.
        mpRestDecals->AddDecalRayCast(position, Qorv::Vector3(0.0f, -kRestDecalReach, 0.0f),
                                      Qorv::Vector3(0.0f, 0.0f, 1.0f));
    }
    Qorv::Event event;
    event.mpSender = static_cast<CGameObject*>(this);
    const char* callback = nullptr;
    // The send may fill in the name of a Lua function. If callback is still null afterwards, no
    // script is called.
    Qorv::SendEvent(GetRestEventID(), event, &callback);
    if (callback)
        GameLua::CallFunction(callback, static_cast<CGameObject*>(this));
}

void CScriptedBody::_logGround() const
{
    Qorv::Vector3 position;
    mpBody->GetPos(position);
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    const CCollisionMaterial* material = nullptr;
    // A negative result means that no ground was hit. Ground can also be hit without a material,
    // so the pointer is tested before its name is read.
    if (ISect::GroundHeightCheck(position, hit, normal, &material, muSystemGroup, nullptr) < 0.0f)
        Qorv::Log::Debug("CScriptedBody", "%s rests on no ground", GetName());
    else if (!material)
        Qorv::Log::Debug("CScriptedBody", "%s rests on no material", GetName());
    else
        Qorv::Log::Debug("CScriptedBody", "%s rests on %s", GetName(), material->GetName());
}

void CScriptedBody::GetProvidedPos(Qorv::Vector3& pos) const
{
    // Without a body the caller's value is left as it was, so it should hold something usable
    // beforehand.
    if (mpBody)
        mpBody->GetPos(pos);
}

void CScriptedBody::GetProvidedRot(Qorv::Quat& rot) const
{
    if (mpBody)
        mpBody->GetRot(rot);
}

void CScriptedBody::SetControlPos(const Qorv::Vector3& pos)
{
    // The pose is kept nowhere but in the body: a position set while there is none is lost.
    if (mpBody)
        mpBody->SetPos(pos);
}

void CScriptedBody::SetControlRot(const Qorv::Quat& rot)
{
    if (mpBody)
        mpBody->SetRot(rot);
}

void CScriptedBody::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    if (mpBody)
        mpBody->SetPosRot(pos, rot);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CScriptedBody::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Radius", offsetof(CScriptedBody, mfRadius));
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Collision Layer", offsetof(CScriptedBody, miLayer));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Physics Params",
                                 offsetof(CScriptedBody, mpParams));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Rest Decal Spawner",
                                 offsetof(CScriptedBody, mpRestDecals));
    using Qorv::Game::InstanceProperty;
    // The property is found by its name, so it must have been added above under the same string.
    // _onLink still checks the class of what the level names.
    InstanceProperty::SetObjectClass(sPropertyList, "Physics Params", CPhysicsParams::s_ClassInfo.GetName());
    InstanceProperty::SetObjectClass(sPropertyList, "Rest Decal Spawner", CDecalSpawner::s_ClassInfo.GetName());
}
#pragma GCC diagnostic pop
