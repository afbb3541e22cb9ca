/*
 * Passes green between two road axes and holds AI cars that enter on red, at most one per
 * direction of travel. Loading fixes the axes and the signal's pose, PreCollideUpdate derives the
 * green axis from the accumulated time, and the trigger callbacks fill and empty mapHeld. A car in
 * mapHeld has its yield flag set and this light among its listeners, so the paths that let a
 * living car go must undo both. The lamps merely mirror miGreenAxis and have no say in which cars
 * are held.
 */
#include "game/bosses/cars/CTrafficIntersection.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CTrafficIntersection)
QORV_REGISTER_PLACEABLE_FACTORY(CTrafficIntersection)
QORV_REGISTER_PROPERTY_LIST(CTrafficIntersection)

namespace {

float trafficDot(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A placement row as a unit vector; a row of no length points along z.
Qorv::Vector3 trafficAxis(const Qorv::Matrix4& m, int row)
{
    const Qorv::Vector3 v(m(row, 0), m(row, 1), m(row, 2));
    const float length = std::sqrt(trafficDot(v, v));
    return length > 0.0f ? v * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
}

CGameOidAICar* trafficCar(CRigidBodyOwner* owner)
{
    return owner ? static_cast<CGameOidAICar*>(owner->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
}

} // namespace

// The result travels as void*, so the cast to the listener base has to happen here: with several
// bases that part of the object can lie at a different address from this.
void* CTrafficIntersection::GetAs(const void* classInfo)
{
    if (classInfo == &CGameObjectListener::s_ClassInfo)
        return static_cast<CGameObjectListener*>(this);
    return classInfo == &s_ClassInfo ? this : CTriggerZone::GetAs(classInfo);
}

CTrafficIntersection::~CTrafficIntersection()
{
    CVisual::DestroyObject(mpSignal);
    mpSignal = nullptr;
    // The light goes with its level: the cars it held drive on.
    for (CGameOidAICar*& car : mapHeld)
    {
        if (!car)
            continue;
        // The listener has to go along with the flag, or the car would keep a pointer to a light
        // that no longer exists.
        car->RemoveListener(this);
        car->SetYieldToTraffic(false);
        car = nullptr;
    }
}

uint32_t CTrafficIntersection::_onPostStuff()
{
    // The negated comparison rejects NaN too. PreCollideUpdate divides by this value, so a zero
    // must not get past this point.
    if (!(mfLightChangeInterval > 0.0f))
    {
        Qorv::Log::Warning("Traffic", "\"%s\": \"Light Change Interval\" %g is not above 0; not placed",
                           CObjectStreamLink::GetCurrentName(), static_cast<double>(mfLightChangeInterval));
        return static_cast<uint32_t>(-1);
    }
    Qorv::Matrix4 placement;
    StuffedMatrixCopy(placement);
    Qorv::Vector3 scale;
    StuffedMatrixBreakdown(mSignalPos, scale, mSignalRot);
    const uint32_t result = CTriggerZone::_onPostStuff();
    if (result != 0)
        return result;
    // Unit length keeps the volume's scale out of DirectionSlot. With rows 10 and 1 long, a car
    // heading 0.3 along x and 0.95 along z would score 3 against 0.95 and be put on the wrong
    // axis.
    mAxis0 = trafficAxis(placement, 0);
    mAxis1 = trafficAxis(placement, 2);
    return 0;
}

uint32_t CTrafficIntersection::_onLink()
{
    mpSignalArchetype = ObjectReferenceAs<CVisualArchetype>(mpSignalArchetype);
    return CTriggerZone::_onLink();
}

uint32_t CTrafficIntersection::_onInit()
{
    // The mpSignal test keeps a repeated initialisation from making a second mesh.
    const uint32_t result = CTriggerZone::_onInit();
    if (result != 0 || !mpSignalArchetype || mpSignal)
        return result;
    // The light works unseen without its signal: a bad one is only reported.
    CVisual* visual = mpSignalArchetype->MakeVisual();
    mpSignal = visual ? static_cast<CMesh*>(visual->GetAs(&CMesh::s_ClassInfo)) : nullptr;
    if (!mpSignal)
    {
        // A visual of another class was made but never reached mpSignal, so the destructor would
        // not find it; it is destroyed here.
        CVisual::DestroyObject(visual);
        Qorv::Log::Warning("Traffic", "\"%s\": its signal archetype made no mesh", GetName());
        return 0;
    }
    // Pose and lamps are set before Enable, so the mesh does not appear in the wrong place or with
    // lamps showing that should be dark. Before the first update miGreenAxis is kGreenNone, which
    // hides all four.
    mpSignal->SetPosRot(mSignalPos, mSignalRot);
    _showLamps();
    mpSignal->Enable();
    return 0;
}

void CTrafficIntersection::_onEnable()
{
    CTriggerZone::_onEnable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    // _onDisable hid the lamps, and PreCollideUpdate redraws them only when green changes hands,
    // so they have to be brought back here.
    _showLamps();
}

void CTrafficIntersection::_onDisable()
{
    // mfElapsed and miGreenAxis are left as they are, so the cycle resumes where it stopped.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    CTriggerZone::_onDisable();
    // Switched off, the cycle stands still: its lamps go dark until it runs again.
    if (mpSignal)
    {
        // Relies on the four lamp tags being consecutive.
        for (int tag = kLampAxis0Red; tag <= kLampAxis1Green; ++tag)
            mpSignal->HideMeshesAttachedToBone(tag);
    }
}

void CTrafficIntersection::_showLamps()
{
    if (!mpSignal)
        return;
    const auto lamp = [this](int tag, bool lit)
    {
        if (lit)
            mpSignal->ShowMeshesAttachedToBone(tag);
        else
            mpSignal->HideMeshesAttachedToBone(tag);
    };
    // kGreenNone matches none of these comparisons, which leaves all four lamps dark.
    lamp(kLampAxis0Green, miGreenAxis == kGreenAxis0);
    lamp(kLampAxis0Red, miGreenAxis == kGreenAxis1);
    lamp(kLampAxis1Green, miGreenAxis == kGreenAxis1);
    lamp(kLampAxis1Red, miGreenAxis == kGreenAxis0);
}

void CTrafficIntersection::PreCollideUpdate(float dt)
{
    mfElapsed += dt;
    // With an interval of 10, 12 seconds give period 1 and green for axis 1, and 25 seconds give
    // period 2 and green for axis 0 again. Because the total time decides, a long step that skips
    // an interval still lands on the right axis.
    const auto period = static_cast<int64_t>(mfElapsed / mfLightChangeInterval);
    const int32_t green = period % 2 == 0 ? kGreenAxis0 : kGreenAxis1;
    if (green == miGreenAxis)
        return;
    // Cars waiting on the axis about to turn green are let go. On the first update miGreenAxis is
    // kGreenNone, so the test above passes and the first green is set.
    _releaseSlots(green == kGreenAxis0 ? kSlotAlongAxis0 : kSlotAlongAxis1);
    miGreenAxis = green;
    _showLamps();
}

CTrafficIntersection::ESlot CTrafficIntersection::DirectionSlot(const Qorv::Vector3& forward) const
{
    // The larger projection picks the axis and its sign the direction. With axes x and z, a
    // forward of (0.6, 0, -0.8) gives 0.6 and -0.8, hence kSlotAgainstAxis1.
    const float d0 = trafficDot(forward, mAxis0);
    const float d1 = trafficDot(forward, mAxis1);
    if (std::fabs(d0) > std::fabs(d1))
        return d0 > 0.0f ? kSlotAlongAxis0 : kSlotAgainstAxis0;
    return d1 > 0.0f ? kSlotAlongAxis1 : kSlotAgainstAxis1;
}

void CTrafficIntersection::BodyEnter(CRigidBodyOwner* other)
{
    CGameOidAICar* car = trafficCar(other);
    if (!car)
        return;
    CTriggerZone::BodyEnter(other);
    Qorv::Quat rot;
    car->GetProvidedRot(rot);
    Qorv::Vector3 forward;
    Qorv::QuatRotateVector(forward, rot, Qorv::Vector3(0.0f, 0.0f, 1.0f));
    const ESlot slot = DirectionSlot(forward);
    const bool alongAxis0 = slot == kSlotAlongAxis0 || slot == kSlotAgainstAxis0;
    // Before the first update neither axis is green and neither counts as red, so no car is held.
    // The colour is tested only on entry: a car that came in on green is not stopped when the
    // light changes.
    const bool red = alongAxis0 ? miGreenAxis == kGreenAxis1 : miGreenAxis == kGreenAxis0;
    if (!red || mapHeld[slot])
        return;
    // A destroyed car must not stay in its slot: one the light cannot listen to is not held.
    if (!car->AddListener(this))
    {
        Qorv::Log::Warning("Traffic", "%s cannot hold %s: no listener node is free", GetName(), car->GetName());
        return;
    }
    mapHeld[slot] = car;
    car->SetYieldToTraffic(true);
    Qorv::Log::Debug("Traffic", "%s holds %s (slot %d)", GetName(), car->GetName(), static_cast<int>(slot));
}

void CTrafficIntersection::BodyLeave(CRigidBodyOwner* other)
{
    CGameOidAICar* car = trafficCar(other);
    if (!car)
        return;
    CTriggerZone::BodyLeave(other);
    // Called for cars that were not held as well; _release sorts that out.
    _release(car);
}

void CTrafficIntersection::OnGameObjectDestroyed(CGameObject* object)
{
    // Just the slot is cleared. The car is being destroyed, so its flag and its listener list are
    // left alone.
    for (CGameOidAICar*& car : mapHeld)
        if (car && static_cast<CGameObject*>(car) == object)
            car = nullptr;
}

void CTrafficIntersection::_releaseSlots(int first)
{
    // The two directions of an axis have neighbouring slots, so first = 2 frees slots 2 and 3.
    for (int slot = first; slot < first + 2; ++slot)
        if (CGameOidAICar* car = mapHeld[slot])
            _release(car);
}

void CTrafficIntersection::_release(CGameOidAICar* car)
{
    bool held = false;
    for (CGameOidAICar*& slot : mapHeld)
    {
        if (slot != car)
            continue;
        slot = nullptr;
        held = true;
    }
    // Cleared even for a car without a slot. The listener was added only for held cars, so its
    // removal below waits for that test.
    car->SetYieldToTraffic(false);
    if (!held)
        return;
    car->RemoveListener(this);
    Qorv::Log::Debug("Traffic", "%s releases %s", GetName(), car->GetName());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CTrafficIntersection::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Light Change Interval",
                                 offsetof(CTrafficIntersection, mfLightChangeInterval));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Signal Archetype",
                                 offsetof(CTrafficIntersection, mpSignalArchetype));
    // Finds the property by its label, so the text must match the one added above.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Signal Archetype",
                                                 CVisualArchetype::s_ClassInfo.GetName());
}
#pragma GCC diagnostic pop
