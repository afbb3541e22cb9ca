/*
 * Runs the pads where the saucer and Gorbo land: cones flash while a pad is active, and solid
 * pillars can stand on it. An archetype holds the models and timings, from which a pad builds its
 * own model, effect and body. Setup steps depend on each other: _onPostStuff finds the transform,
 * _onLink resolves references and _onInit builds from both. Activate and Deactivate then go
 * through virtual hooks that set muPadFlags, which the update tick reads to flash cones or finish
 * a delayed deactivation. The Gorbo pad adds a fade; the saucer pad adds a lock, a zone that
 * tracks Zeth and control over a linked Gorbo pad.
 */
#include "game/world/CLandingPad.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CGroup.h"
#include "framework/object/CountCap.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/actors/CGameOid.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CLandingPadArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CLandingPadArchetype)
QORV_REGISTER_PLACEABLE(CLandingPad, CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST(CLandingPad)
QORV_REGISTER_PLACEABLE(CLandingPadGorbo, CLandingPad)
QORV_REGISTER_PLACEABLE(CLandingPadUFO, CLandingPad)
QORV_REGISTER_PROPERTY_LIST(CLandingPadUFO)

namespace {

constexpr uint32_t kPadLayer = 12;
constexpr float kPadFriction = 0.5f;
constexpr int kClearingZoneFlags = 6;
// Four maps of six zones use bits 0 to 23 of the mask; another value here would shift the bits of
// maps 2 to 4.
constexpr unsigned int kZonesPerMap = 6;
constexpr float kFadeRate = 510.0f; // alpha per second: a fade takes 0.5 s

uint32_t Now()
{
    // A 32-bit millisecond count that wraps, so elapsed time is found by unsigned subtraction and
    // not by comparing raw values.
    return CGameTimer::suGameTimerLowerOrderMilliseconds;
}

uint32_t Milliseconds(float seconds)
{
    // Zero and negative input give 0, since converting a negative float to an unsigned type is
    // undefined. 0.25 gives 250.
    return seconds > 0.0f ? static_cast<uint32_t>(1000.0f * seconds) : 0u;
}

// The landing-zone bit of a zone of the current map; -1 outside the open-world maps.
int LandingZoneBit(unsigned int zone)
{
    // Maps count from 1 and zones from 0: map 3, zone 2 gives 2 * 6 + 2 = 14. Callers must test
    // for -1 before shifting by the result.
    const int map = CMapID::GetCurrentMapID();
    if (map < 1 || map > 4 || zone >= kZonesPerMap)
        return -1;
    return (map - 1) * static_cast<int>(kZonesPerMap) + static_cast<int>(zone);
}

} // namespace

// ---- CLandingPadArchetype ----

uint32_t CLandingPadArchetype::_onLink()
{
    const uint32_t result = CObjectArchetype::_onLink();
    if (result != 0)
        return result;
    CapCount(*this, "Number of Light Cones", miNumLightCones, kMaxLightCones);
    mpAnimObArchetype = ObjectReferenceAs<CVisualArchetype>(mpAnimObArchetype);
    mpEffectArchetype = ObjectReferenceAs<CVisualArchetype>(mpEffectArchetype);
    mpClearParams = ObjectReferenceAs<CParamBlockStunAndDamage>(mpClearParams);
    // The pad model is the one required reference. The effect and the clearing parameters may be
    // null, and the code that uses them checks.
    if (mpAnimObArchetype)
        return 0;
    Qorv::Log::Warning("CLandingPadArchetype", "\"%s\": no pad model archetype", GetName());
    return static_cast<uint32_t>(-1);
}

// ---- CLandingPad ----

CLandingPad::CLandingPad() = default;

CLandingPad::~CLandingPad()
{
    // Updates stop before the model and body go, so no tick can touch them. Derived destructors
    // have already run, so their pillars are gone by now.
    _deactivateUpdates();
    CVisual::DestroyObject(mpPadModel);
    mpPadModel = nullptr;
    CVisual::DestroyObject(mpEffect);
    mpEffect = nullptr;
    mpBody.reset(); // leaves the world first
}

CLandingPad* CLandingPad::FindClosestUFOLandingPad(const Qorv::Vector3& pos)
{
    return _findClosest("UFOLandingPositions", pos);
}

CLandingPad* CLandingPad::FindClosestGorboLandingPad(const Qorv::Vector3& pos)
{
    return _findClosest("GorboLandingPositions", pos);
}

// Searches the named group from end to end, passing over members that are disabled or not landing
// pads. Null when the registry, the group or a fitting pad is lacking.
CLandingPad* CLandingPad::_findClosest(const char* groupName, const Qorv::Vector3& pos)
{
    CNamedObject* named =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(groupName) : nullptr;
    const auto* group = named ? static_cast<CGroup*>(named->GetAs(&CGroup::s_ClassInfo)) : nullptr;
    if (!group)
        return nullptr;
    CLandingPad* closest = nullptr;
    float best = 0.0f;
    for (const CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node;
         node = CGroup::MemberList::GetNext(node))
    {
        auto* pad = static_cast<CLandingPad*>(node->data->GetAs(&CLandingPad::s_ClassInfo));
        if (!pad || !pad->IsEnabled())
            continue;
        const float dx = pad->mPosition.x - pos.x;
        const float dy = pad->mPosition.y - pos.y;
        const float dz = pad->mPosition.z - pos.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Squared distances order pads as distances do: 3 and 4 units compare as 9 and 16. best
        // means nothing until closest is set, hence the first test; on a tie the earlier member
        // stays.
        if (!closest || d2 < best)
        {
            closest = pad;
            best = d2;
        }
    }
    return closest;
}

uint32_t CLandingPad::_onPostStuff()
{
    const uint32_t result = CPlacedLocatable::_onPostStuff();
    if (result != 0)
        return result;
    Qorv::Vector3 scale;
    // The scale is dropped, so model and body are placed by position and rotation alone. _onInit
    // relies on both fields being set here.
    StuffedMatrixBreakdown(mPosition, scale, mRotation);
    return 0;
}

uint32_t CLandingPad::_onLink()
{
    const uint32_t result = CPlacedLocatable::_onLink();
    if (result != 0)
        return result;
    mpArchetype = ObjectReferenceAs<CLandingPadArchetype>(mpArchetype);
    if (mpArchetype)
        return 0;
    Qorv::Log::Warning("CLandingPad", "\"%s\": no landing pad archetype", GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CLandingPad::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    if (!mpArchetype || !mpArchetype->mpAnimObArchetype)
        return static_cast<uint32_t>(-1);
    CVisual* model = mpArchetype->mpAnimObArchetype->MakeVisual();
    mpPadModel = model ? static_cast<CMesh*>(model->GetAs(&CMesh::s_ClassInfo)) : nullptr;
    // A visual that is not a CMesh has no cones to show or hide. It is destroyed here because
    // model is the pad's last pointer to it.
    if (!mpPadModel)
    {
        CVisual::DestroyObject(model);
        Qorv::Log::Warning("CLandingPad", "\"%s\": its pad model archetype made no mesh", GetName());
        return static_cast<uint32_t>(-1);
    }
    mpPadModel->SetPosRot(mPosition, mRotation);
    _hideAllCones();
    if (mpArchetype->mpEffectArchetype)
    {
        mpEffect = mpArchetype->mpEffectArchetype->MakeVisual();
        if (mpEffect)
            mpEffect->SetControlPos(mPosition);
    }
    // The body is prepared here but not yet in the world. CLandingPadUFO adds it when enabled,
    // CLandingPadGorbo when activated, so a Gorbo pad is not solid before its first activation.
    if (mpArchetype->mpCollisionMesh)
    {
        CPhysicsParams params;
        params.muShapeKind = CPhysicsParams::kShapeCollisionMesh;
        params.muFlags = CPhysicsParams::kFlagSolid;
        params.mfFriction = kPadFriction;
        params.muMotionType = CPhysicsParams::kMotionKeyframed2;
        params.mpCollisionMesh = static_cast<const Qorv::CollisionObjectList*>(mpArchetype->mpCollisionMesh);
        mpBody.reset(new CPhysicsBody());
        if (!mpBody || !mpBody->SetupPhysicsBody(&params, kPadLayer, 0, this, CPhysicsBody::kOptionFixedOnly))
            mpBody.reset(); // a pad without its body still marks the spot
        else
            mpBody->SetPosRot(mPosition, mRotation);
    }
    return 0;
}

void CLandingPad::_onDisable()
{
    CPlacedLocatable::_onDisable();
    // Going through the virtual hook lets a derived pad drop its pillars as well. The model is
    // then disabled at once, without waiting for the Gorbo pad's fade.
    if (muPadFlags & kFlagActive)
        _onDeactivate();
    if (mpPadModel)
        mpPadModel->Disable();
    if (mpEffect)
        mpEffect->Disable();
    if (mpBody)
        mpBody->Remove();
}

void CLandingPad::Activate(bool summon)
{
    // An active pad ignores the call, whatever summon says; a deactivation already pending still
    // runs its course.
    if (muPadFlags & kFlagActive)
        return;
    _onActivate(summon);
}

void CLandingPad::Deactivate(float delay)
{
    if (!(muPadFlags & kFlagActive))
        return;
    // With a delay the pad stays active and _flashCones ends it later: 1.5 waits 1500 ms. Calling
    // again restarts the countdown, and a delay of 0 or less ends the pad now, pending or not.
    if (delay > 0.0f)
    {
        muPadFlags |= kFlagDeactivatePending;
        muDeactivateStart = Now();
        muDeactivateDelay = Milliseconds(delay);
        return;
    }
    _onDeactivate();
}

void CLandingPad::TriggerClearingExplosion()
{
    if (!mpArchetype || !mpArchetype->mpClearParams)
        return;
    const Qorv::Vector3 centre(mPosition.x, mPosition.y + 1.0f, mPosition.z);
    StunZoneManager::AddStunZone(centre, centre, kClearingZoneFlags, nullptr, true, mpArchetype->mpClearParams,
                                 static_cast<EInflictorType>(0), nullptr);
}

void CLandingPad::_onActivate(bool)
{
    // Interval 0 lets the first _flashCones pass its time test at once, and the dark flag set
    // below sends it to the branch that lights a cone, not the one that advances the index.
    muFlashInterval = 0;
    muFlashStart = Now();
    muPadFlags |= kFlagConeDark; // the first update lights cone 0
    muConeIndex = 0;
    if (mpPadModel && mpArchetype)
        mpPadModel->SetShaderAnimTimeScale(mpArchetype->mfPadAnimScale);
    _activateUpdates();
    muPadFlags |= kFlagActive;
}

// The pad stays in the update manager here: the Gorbo pad still needs ticks to fade out, and the
// saucer pad leaves by itself. Clearing the pending flag keeps an old countdown from ending a
// later activation.
void CLandingPad::_onDeactivate()
{
    _hideAllCones();
    if (mpPadModel)
        mpPadModel->SetShaderAnimTimeScale(1.0f);
    muPadFlags &= static_cast<uint8_t>(~(kFlagActive | kFlagDeactivatePending));
}

void CLandingPad::PreCollideUpdate(float)
{
    _flashCones();
}

// Steps one cone at a time through light and dark. With 3 cones, 0.3 s on and 0.1 s off, cone 0 is
// lit for 300 ms, then comes 100 ms of darkness, then cone 1, and after cone 2 it is cone 0 again.
// A phase lasts until the first tick past its interval, since the next one starts from now.
void CLandingPad::_flashCones()
{
    const uint32_t now = Now();
    // Tested first, so a delayed deactivation still happens on a pad whose cones are missing. The
    // hook hides the cones, so flashing must not go on in this tick.
    if (muPadFlags & kFlagDeactivatePending)
    {
        if (now - muDeactivateStart >= muDeactivateDelay)
        {
            _onDeactivate();
            return;
        }
    }
    if (!mpArchetype)
        return;
    if (now - muFlashStart >= muFlashInterval)
    {
        if (!_hasCone(muConeIndex))
            return; // a missing cone stops the flashing
        if (muPadFlags & kFlagConeDark)
        {
            _showCone(muConeIndex, true);
            muPadFlags &= static_cast<uint8_t>(~kFlagConeDark);
            muFlashStart = now;
            muFlashInterval = Milliseconds(mpArchetype->mfFlashTimeOn);
        }
        else
        {
            _showCone(muConeIndex, false);
            muPadFlags |= kFlagConeDark;
            muFlashStart = now;
            muFlashInterval = Milliseconds(mpArchetype->mfFlashTimeOff);
            if (++muConeIndex >= static_cast<unsigned int>(mpArchetype->miNumLightCones))
                muConeIndex = 0;
        }
        return;
    }
    if (!(muPadFlags & kFlagConeDark))
    {
        // Between switches a lit cone is hidden and shown on alternate ticks, so it flickers at
        // the tick rate. The dark branch above hides it whatever the flicker bit says.
        muPadFlags ^= kFlagFlicker;
        _showCone(muConeIndex, (muPadFlags & kFlagFlicker) != 0);
    }
}

// Cone tags run on from the archetype's first one: if that is 40, cone 2 has tag 42. A negative
// bone index means that the mesh has no such cone.
bool CLandingPad::_hasCone(unsigned int index) const
{
    return mpPadModel && mpArchetype &&
           mpPadModel->GetBoneIndex(mpArchetype->miLightConeTransformID + static_cast<int>(index)) >= 0;
}

void CLandingPad::_showCone(unsigned int index, bool show)
{
    if (!mpPadModel || !mpArchetype)
        return;
    const int tag = mpArchetype->miLightConeTransformID + static_cast<int>(index);
    if (show)
        mpPadModel->ShowMeshesAttachedToBone(tag);
    else
        mpPadModel->HideMeshesAttachedToBone(tag);
}

void CLandingPad::_hideAllCones()
{
    if (!mpArchetype)
        return;
    for (int i = 0; i < mpArchetype->miNumLightCones; ++i)
        _showCone(static_cast<unsigned int>(i), false);
}

std::unique_ptr<CPhysicsBody> CLandingPad::_makePillar(const Qorv::Vector3& dimensions)
{
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeBox;
    params.muFlags = CPhysicsParams::kFlagSolid;
    params.muMotionType = CPhysicsParams::kMotionFixed;
    params.mDimensions = dimensions;
    // Half the height lifts the box so that its foot is at the position given: a pillar 20 high
    // spans 0 to 20 above it.
    params.mOffset = Qorv::Vector3(0.0f, 0.5f * dimensions.y, 0.0f);
    std::unique_ptr<CPhysicsBody> body(new CPhysicsBody());
    // The result is neither placed nor in the world yet: the caller sets its position and calls
    // Add. A failed setup gives null, and callers then go on without the pillar.
    if (!body || !body->SetupPhysicsBody(&params, kPadLayer, muSummonedGroup, this, CPhysicsBody::kOptionFixedOnly))
        return nullptr;
    return body;
}

void CLandingPad::_activateUpdates()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CLandingPad::_deactivateUpdates()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

// ---- CLandingPadGorbo ----

CLandingPadGorbo::~CLandingPadGorbo() = default;

// Starts the fade-in at alpha 0, even if a fade-out was still under way. The body joins the world
// here, before the pad is fully visible.
void CLandingPadGorbo::_onActivate(bool summon)
{
    CLandingPad::_onActivate(summon);
    if (mpPadModel)
    {
        mpPadModel->Enable();
        mpPadModel->SetAlpha(0);
    }
    mbFadeIn = true;
    mfAlpha = 0.0f;
    if (mpEffect)
        mpEffect->Enable();
    if (mpBody)
        mpBody->Add();
    if (summon)
    {
        if (!mpSummoned)
            mpSummoned = _makePillar(Qorv::Vector3(4.0f, 20.0f, 4.0f));
        if (mpSummoned)
        {
            mpSummoned->SetPosRot(mPosition, Qorv::Quat());
            mpSummoned->Add();
        }
    }
    mbFinishedDeactivation = false;
}

// Pillar and effect stop at once, but the model stays for PreCollideUpdate to fade, so the pad
// must remain in the update manager. mfAlpha is left alone: a pad stopped halfway in, at 127.5,
// fades out from there in 0.25 s.
void CLandingPadGorbo::_onDeactivate()
{
    CLandingPad::_onDeactivate();
    if (mpEffect)
        mpEffect->Disable(); // stops its emission
    mpSummoned.reset();
    mbFadeIn = true;
    mbFinishedDeactivation = true;
}

void CLandingPadGorbo::PreCollideUpdate(float dt)
{
    // Cones must stay dark during the fade-out. When a delay runs out inside _flashCones, the
    // active flag is cleared there, and this same tick goes on to the fade-out below.
    if (!mbFinishedDeactivation)
        _flashCones();
    if (muPadFlags & kFlagActive)
    {
        if (!mbFadeIn)
            return;
        // At dt = 0.02 this adds 10.2, so full alpha takes about 25 ticks. The test against 255
        // comes before the cast because a float beyond the byte range must not be converted to
        // unsigned char.
        mfAlpha += kFadeRate * dt;
        if (mfAlpha < 255.0f)
        {
            if (mpPadModel)
                mpPadModel->SetAlpha(static_cast<unsigned char>(mfAlpha));
            return;
        }
        mfAlpha = 255.0f;
        if (mpPadModel)
            mpPadModel->SetAlpha(255);
        mbFadeIn = false;
        return;
    }
    mfAlpha -= kFadeRate * dt;
    if (mfAlpha > 0.0f)
    {
        if (mpPadModel)
            mpPadModel->SetAlpha(static_cast<unsigned char>(mfAlpha));
        return;
    }
    // Fully faded: the pad needs no more ticks until its next activation, and its body leaves the
    // world as late as this.
    _deactivateUpdates();
    if (mpPadModel)
        mpPadModel->Disable();
    if (mpEffect)
        mpEffect->Disable();
    if (mpBody)
        mpBody->Remove();
}

// ---- CLandingPadUFO ----

CLandingPadUFO::~CLandingPadUFO()
{
    if (mpDetectionZone)
    {
        // Both registrations carry this pad as their data, so they must end before it does. The
        // event ids come from the zone, so they have to be read before it is destroyed.
        Qorv::UnregisterForEvent(mpDetectionZone->GetEnterEventID(), EnterZoneCallback, this);
        Qorv::UnregisterForEvent(mpDetectionZone->GetLeaveEventID(), ExitZoneCallback, this);
        CGameObject::DestroyObject(mpDetectionZone);
        mpDetectionZone = nullptr;
    }
    for (auto& pillar : mapSummoned)
        pillar.reset();
}

void CLandingPadUFO::FlushLevel()
{
    Qorv::CallTrace::Record("CLandingPadUFO::FlushLevel");
    // Pads number themselves from this counter and the number picks the lock bit, so the next
    // level has to start from 0 again.
    suUFOLandingZoneIndex = 0;
}

void CLandingPadUFO::LogLevelPads()
{
    const CGameObject::ObjectList* placed = CGameObject::GetPlacedList();
    if (!placed)
        return;
    unsigned int count = 0;
    std::string indexes;
    for (const CGameObject::ObjectList::Node* node = placed->GetHead(); node;
         node = CGameObject::ObjectList::GetNext(node))
    {
        const auto* pad = static_cast<CLandingPadUFO*>(node->data->GetAs(&CLandingPadUFO::s_ClassInfo));
        if (!pad)
            continue;
        ++count;
        indexes += ' ';
        indexes += std::to_string(pad->muLandingZoneIndex);
    }
    if (count > 0)
        Qorv::Log::Debug("LandingPads", "%u saucer pad%s, indexes%s", count, count == 1 ? "" : "s", indexes.c_str());
}

uint32_t CLandingPadUFO::_onPostStuff()
{
    const uint32_t result = CLandingPad::_onPostStuff();
    if (result != 0)
        return result;
    // The order in which pads are set up decides the number, and with it the lock bit, so
    // reordering a level's pads swaps their locks. A seventh pad gets 6, which has no bit. A pad
    // whose base step failed takes no number.
    muLandingZoneIndex = suUFOLandingZoneIndex++;
    return 0;
}

uint32_t CLandingPadUFO::_onLink()
{
    const uint32_t result = CLandingPad::_onLink();
    if (result != 0)
        return result;
    mpGorboPad = ObjectReferenceAs<CLandingPadGorbo>(mpGorboPad);
    return 0;
}

uint32_t CLandingPadUFO::_onInit()
{
    const uint32_t result = CLandingPad::_onInit();
    if (result != 0)
        return result;
    mGorboPad.SetPointer(mpGorboPad);
    const Qorv::Vector3 centre(mPosition.x, mPosition.y + mfDetectionYOffset, mPosition.z);
    mpDetectionZone = new CTriggerZone(centre, mRotation, Qorv::Vector3(mfDetectionRadius, 0.0f, 0.0f),
                                       kTriggerZoneSphere, 15, kTriggerZoneFixed);
    if (mpDetectionZone)
    {
        Qorv::RegisterForEvent(mpDetectionZone->GetEnterEventID(), EnterZoneCallback, this);
        Qorv::RegisterForEvent(mpDetectionZone->GetLeaveEventID(), ExitZoneCallback, this);
    }
    // Adds one bit and keeps the others: map 2, zone 1 is bit 7, so 0x80 is set. This must precede
    // ResetForLock, which asks the same store whether the pad is unlocked.
    if (mbStartsUnlocked)
    {
        const int bit = LandingZoneBit(muLandingZoneIndex);
        CInventoryManager* store = CInventoryManager::Instance();
        if (bit >= 0)
            store->SetLandingZoneMask(store->GetLandingZoneMask() | (1u << bit));
    }
    ResetForLock();
    return 0;
}

bool CLandingPadUFO::IsUnlocked() const
{
    if (g_QexIniData.mbUnlockAllLandingZones)
        return true;
    // Not strict: a mission's temporary lock or unlock of the zone decides while it lasts.
    const int map = CMapID::GetCurrentMapID();
    // The bit test comes first, so the store is asked just about maps 1 to 4 and zones 0 to 5;
    // elsewhere the pad counts as locked.
    return LandingZoneBit(muLandingZoneIndex) >= 0 &&
           CInventoryManager::Instance()->IsLandingZoneUnlocked(static_cast<unsigned int>(map), muLandingZoneIndex,
                                                                false);
}

// Applies the lock state to this pad and its Gorbo pad together. The state is read once and not
// watched, so this has to be called again after a lock changes.
void CLandingPadUFO::ResetForLock()
{
    if (IsUnlocked())
    {
        UserEnable();
        if (CLandingPadGorbo* gorbo = mGorboPad.GetPointer())
            gorbo->UserEnable();
        return;
    }
    UserDisable();
    if (CLandingPadGorbo* gorbo = mGorboPad.GetPointer())
        gorbo->UserDisable();
}

// Unlike the Gorbo pad, whose model and body appear on activation, this one has them out for as
// long as it is enabled.
void CLandingPadUFO::_onEnable()
{
    CLandingPad::_onEnable();
    if (mpPadModel)
        mpPadModel->Enable();
    if (mpEffect)
        mpEffect->Enable();
    if (mpBody)
        mpBody->Add();
    if (mpDetectionZone)
        mpDetectionZone->Enable();
    if (CLandingPadGorbo* gorbo = mGorboPad.GetPointer())
        gorbo->Enable();
}

void CLandingPadUFO::_onDisable()
{
    CLandingPad::_onDisable();
    if (mpDetectionZone)
        mpDetectionZone->Disable();
    if (CLandingPadGorbo* gorbo = mGorboPad.GetPointer())
        gorbo->Disable();
    mpZethInZone = nullptr;
}

void CLandingPadUFO::_onActivate(bool summon)
{
    CLandingPad::_onActivate(summon);
    if (!summon || !mpPadModel || !mpArchetype)
        return;
    const Qorv::TransformHierarchy* hierarchy = mpPadModel->GetActiveTransformHierarchy();
    // Pillars stand at the cone transforms, found by the same tags that _hasCone uses; a tag the
    // model lacks gets no pillar. Without a hierarchy the pad still activates and flashes, with no
    // pillars.
    for (unsigned int i = 0; i < kPillarCount && hierarchy; ++i)
    {
        const int transform =
            hierarchy->LookupTransformIndex(mpArchetype->miLightConeTransformID + static_cast<int>(i));
        if (transform < 0)
            continue;
        if (!mapSummoned[i])
            mapSummoned[i] = _makePillar(Qorv::Vector3(2.0f, 20.0f, 2.0f));
        if (!mapSummoned[i])
            continue;
        // The cone's own offset, without the pad's rotation.
        const Qorv::Matrix4* local = hierarchy->GetTransform(static_cast<unsigned int>(transform))->GetLocalMatrix();
        const Qorv::Vector3 at(mPosition.x + (*local)(3, 0), mPosition.y + (*local)(3, 1),
                               mPosition.z + (*local)(3, 2));
        mapSummoned[i]->SetPosRot(at, Qorv::Quat());
        mapSummoned[i]->Add();
    }
}

void CLandingPadUFO::_onDeactivate()
{
    CLandingPad::_onDeactivate();
    // This pad has no fade, so it needs no ticks once inactive; the next _onActivate joins the
    // updates again.
    _deactivateUpdates();
    for (auto& pillar : mapSummoned)
        pillar.reset();
}

// The unchecked cast to CTriggerEvent holds because this callback is registered just for the
// zone's own enter event, with the pad as data. The body may have no owner, and actors other than
// Zeth are ignored.
void CLandingPadUFO::EnterZoneCallback(Qorv::Event& event, void* data)
{
    auto& trigger = static_cast<CTriggerEvent&>(event);
    auto* pad = static_cast<CLandingPadUFO*>(data);
    CGameOid* oid =
        trigger.mpBodyOwner ? static_cast<CGameOid*>(trigger.mpBodyOwner->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
    if (oid && oid->GetGameOidType() == CGameOid::kTagZeth)
    {
        pad->mpZethInZone = oid;
        if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(oid))
            zeth->SetZoneFlag(CGameOidLocalAvatar::kZoneSaucerPad, true);
    }
}

void CLandingPadUFO::ExitZoneCallback(Qorv::Event& event, void* data)
{
    auto& trigger = static_cast<CTriggerEvent&>(event);
    auto* pad = static_cast<CLandingPadUFO*>(data);
    CGameOid* oid =
        trigger.mpBodyOwner ? static_cast<CGameOid*>(trigger.mpBodyOwner->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
    // Compared with the remembered pointer, so another actor leaving does not clear it, and a
    // leave without a matching enter changes nothing.
    if (oid && oid == pad->mpZethInZone)
    {
        pad->mpZethInZone = nullptr;
        if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(oid))
            zeth->SetZoneFlag(CGameOidLocalAvatar::kZoneSaucerPad, false);
    }
}

// The classes have virtual functions but no virtual base: their field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CLandingPadArchetype::InitPropertyList()
{
    using Qorv::FloatProperty;
    using Qorv::IntProperty;
    using Qorv::Game::AssetProperty;
    using Qorv::Game::InstanceProperty;
    using A = CLandingPadArchetype;
    // The property is added before its object class is set, and both calls have to use the same
    // name to meet.
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Landing Pad AnimOb Archetype",
                                 offsetof(A, mpAnimObArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Landing Pad AnimOb Archetype",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewAssetProperty("Collision Mesh", offsetof(A, mpCollisionMesh), "COLLISIONMESH");
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Effect Archetype", offsetof(A, mpEffectArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Effect Archetype",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "StunAndDamage Landing Clear", offsetof(A, mpClearParams));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "StunAndDamage Landing Clear",
                                                 CParamBlockStunAndDamage::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Pad Animation Scale", offsetof(A, mfPadAnimScale));
    sPropertyList.AddNewProperty(IntProperty::kTypeId, "Light Cone Transform ID", offsetof(A, miLightConeTransformID));
    sPropertyList.AddNewProperty(IntProperty::kTypeId, "Number of Light Cones", offsetof(A, miNumLightCones));
    // Both times are in seconds; _flashCones turns them into milliseconds, and with 0 or less that
    // phase ends on the next tick.
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Light Cone Flash Time On", offsetof(A, mfFlashTimeOn));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Light Cone Flash Time Off", offsetof(A, mfFlashTimeOff));
}

void CLandingPad::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "LandingPad Archetype",
                                 offsetof(CLandingPad, mpArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "LandingPad Archetype",
                                                 CLandingPadArchetype::s_ClassInfo.GetName());
}

void CLandingPadUFO::InitPropertyList()
{
    using U = CLandingPadUFO;
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Big Gorbo Landing Zone",
                                 offsetof(U, mpGorboPad));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Big Gorbo Landing Zone",
                                                 CLandingPadGorbo::s_ClassInfo.GetName());
    // Radius and offset are used once, when _onInit builds the zone, so changing the fields later
    // does not move or resize it.
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Zeth Detection Zone Radius",
                                 offsetof(U, mfDetectionRadius));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Zeth Detection Zone Y Offset",
                                 offsetof(U, mfDetectionYOffset));
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Starts Unlocked", offsetof(U, mbStartsUnlocked));
}
#pragma GCC diagnostic pop
