/*
 * Runs the battle as a small particle simulation on a 2D plane that is re-laid in front of the
 * camera at every step. The parameter block is prepared first: its radius is squared and its
 * references are class-checked, and the battle reads it from then on. Construction makes the
 * meshes, Engage fills the target records, and Update moves them, resolves the shot and revives
 * the dead. Meshes are only enabled and disabled between battles. The alive count links the parts:
 * kills lower it, regeneration raises it, and zero ends both regeneration and the fight.
 */
#include "game/player/zeth/CWiiBrainBattle.h"

#include <cmath>
#include <cstddef>

#include "engine/collision/maths/Intersection.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/system/CallTrace.h"
#include "framework/camera/CView.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CBrainBattleMesh.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CWiiBrainBattleParamsPerHud.h"
#include "game/props/CGameOidProp.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CWiiBrainBattleParams, CNamedObject)
QORV_SHARED_DEFINITION(CWiiBrainBattleParams)
QORV_REGISTER_PROPERTY_LIST(CWiiBrainBattleParams)

namespace {

// Indexed by mesh kind, so the order must follow EMeshKind. The texts repeat the property names,
// letting a log line point at the exact property that is unset.
constexpr const char* kBrainBattleMeshLabels[CWiiBrainBattle::kNumMeshKinds] = {
    "Target Mesh Arch- Transmogrify", "Target Mesh Arch- Hypnotize", "Target Mesh Arch- Bodysnatch"};
// Also in EMeshKind order; used only for the debug line in Engage.
constexpr const char* kBrainBattleAbilityNames[CWiiBrainBattle::kNumMeshKinds] = {"transmogrify", "hypnotise",
                                                                                  "body snatch"};

float brainBattleLength(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

} // namespace

// ---- the parameters ----

CWiiBrainBattleParams::~CWiiBrainBattleParams() = default;

// The link check and _makeMeshes both walk the kinds through this switch, so a kind without a case
// here reads as a mesh that was never set.
const CMeshArchetype* CWiiBrainBattleParams::GetTargetMeshArchetype(unsigned int kind) const
{
    switch (kind)
    {
        case CWiiBrainBattle::kMeshTransmogrify:
            return mpTargetMeshTransmogrify;
        case CWiiBrainBattle::kMeshHypnotize:
            return mpTargetMeshHypnotize;
        case CWiiBrainBattle::kMeshBodySnatch:
            return mpTargetMeshBodysnatch;
        default:
            return nullptr;
    }
}

// The radius is squared in place, so this must run once per load: 0.5 becomes 0.25, and a second
// pass would make it 0.0625. If the base class fails, the radius stays as read.
uint32_t CWiiBrainBattleParams::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Hits compare squared distances.
    mfTargetRadius *= mfTargetRadius;
    return 0;
}

uint32_t CWiiBrainBattleParams::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Each reference is narrowed to its class and stored back over itself, so later code has only
    // null to test for.
    mpTargetMeshTransmogrify = ObjectReferenceAs<CMeshArchetype>(mpTargetMeshTransmogrify);
    mpTargetMeshHypnotize = ObjectReferenceAs<CMeshArchetype>(mpTargetMeshHypnotize);
    mpTargetMeshBodysnatch = ObjectReferenceAs<CMeshArchetype>(mpTargetMeshBodysnatch);
    mpTargetDestructionEffect = ObjectReferenceAs<CEffectArchetype>(mpTargetDestructionEffect);
    mpLoopSound = ObjectReferenceAs<CSoundArchetype>(mpLoopSound);
    mpTargetDestructionSound = ObjectReferenceAs<CSoundArchetype>(mpTargetDestructionSound);
    mpTargetMissSound = ObjectReferenceAs<CSoundArchetype>(mpTargetMissSound);
    mpTargetHitVib = ObjectReferenceAs<CVibration>(mpTargetHitVib);

    // Failures are collected rather than returned at once, so a single load logs each missing mesh
    // and a missing per-HUD block together.
    bool complete = true;
    for (unsigned int kind = 0; kind < CWiiBrainBattle::kNumMeshKinds; ++kind)
    {
        if (GetTargetMeshArchetype(kind))
            continue;
        Qorv::Log::Error("CWiiBrainBattleParams", "\"%s\": \"%s\" is not set", GetName(), kBrainBattleMeshLabels[kind]);
        complete = false;
    }
    // The lookup happens only here, so the per-HUD object must already be registered under its
    // name when this block links.
    const CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* named = registry ? registry->GetObjectByName(kPerHudParamsName) : nullptr;
    mpPerHudParams = ObjectReferenceAs<CWiiBrainBattleParamsPerHud>(named);
    if (!mpPerHudParams)
    {
        Qorv::Log::Error("CWiiBrainBattleParams", "\"%s\": no \"%s\" of class CWiiBrainBattleParamsPerHud", GetName(),
                         kPerHudParamsName);
        complete = false;
    }
    // The cast gives 0xFFFFFFFF, which is nonzero and so counts as failure in the same kind of
    // test made on the base result above.
    return complete ? 0 : static_cast<uint32_t>(-1);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Binds each property name to the byte offset of its member, so a member can move freely but a
// changed name no longer matches the data. The class has virtual functions and is not standard
// layout, which is why the offsetof warning is silenced around this function.
void CWiiBrainBattleParams::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    auto instanceAt = [](const char* name, size_t offset) {
        sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, name, static_cast<unsigned int>(offset));
    };
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Target Radius", offsetof(CWiiBrainBattleParams, mfTargetRadius));
    instanceAt("Target Mesh Arch- Transmogrify", offsetof(CWiiBrainBattleParams, mpTargetMeshTransmogrify));
    instanceAt("Target Mesh Arch- Hypnotize", offsetof(CWiiBrainBattleParams, mpTargetMeshHypnotize));
    instanceAt("Target Mesh Arch- Bodysnatch", offsetof(CWiiBrainBattleParams, mpTargetMeshBodysnatch));
    instanceAt("Effect Arch- Target Destruction", offsetof(CWiiBrainBattleParams, mpTargetDestructionEffect));
    instanceAt("Sound Arch- Brain Battle Loop", offsetof(CWiiBrainBattleParams, mpLoopSound));
    instanceAt("Sound Arch- Target Destruction", offsetof(CWiiBrainBattleParams, mpTargetDestructionSound));
    instanceAt("Sound Arch- Target Miss", offsetof(CWiiBrainBattleParams, mpTargetMissSound));
    instanceAt("Target Hit Vib.", offsetof(CWiiBrainBattleParams, mpTargetHitVib));
    // One check after the last addition covers the whole list; a failure is only warned about and
    // the class stays usable with the properties that were added.
    if (!l.AllAdded())
        Qorv::Log::Warning("CWiiBrainBattleParams", "a property type is not registered or a name repeats; not all "
                                                    "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Effect Arch- Target Destruction", "CEffectArchetype"},
        {"Sound Arch- Brain Battle Loop", "CSoundArchetype"},
        {"Sound Arch- Target Destruction", "CSoundArchetype"},
        {"Sound Arch- Target Miss", "CSoundArchetype"},
        {"Target Hit Vib.", "CVibration"},
        {"Target Mesh Arch- Transmogrify", "CMeshArchetype"},
        {"Target Mesh Arch- Hypnotize", "CMeshArchetype"},
        {"Target Mesh Arch- Bodysnatch", "CMeshArchetype"},
    };
    // The names in the table must match those added above letter for letter, since the name is all
    // that ties a class to its property.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CWiiBrainBattleParams", takes);
}
#pragma GCC diagnostic pop

// ---- the battle: life ----

CWiiBrainBattle::CWiiBrainBattle(const CWiiBrainBattleParams* params, CGameOidZeth* owner)
    : mpParams(params), mpOwner(owner)
{
    // Every pick is a fresh draw, so the picker's starting entry is never read:
    // no draw is spent on it, and the alien's initialisation leaves the default
    // generator's sequence to the rest of the level.
    mClusterPicker.SetSize(kNumClusters);
    _makeMeshes();
    // The sound is created here but stays silent until Engage plays it.
    if (mpParams && mpParams->mpLoopSound)
        mpLoopSound = SoundManager::CreatePersistent(mpParams->mpLoopSound);
}

// Releases what the constructor made, whether or not a battle is engaged.
CWiiBrainBattle::~CWiiBrainBattle()
{
    for (STarget& target : maTargets)
        for (CBrainBattleMesh*& mesh : target.mapMeshes)
        {
            CVisual::DestroyObject(mesh);
            mesh = nullptr;
        }
    SoundManager::DestroySound(mpLoopSound);
    mpLoopSound = nullptr;
}

// Works kind by kind, so a missing archetype costs only its own power's meshes. Slots left null
// are tolerated later: a target without a mesh still moves and can be hit.
void CWiiBrainBattle::_makeMeshes()
{
    if (!mpParams)
        return;
    for (unsigned int kind = 0; kind < kNumMeshKinds; ++kind)
    {
        const CMeshArchetype* archetype = mpParams->GetTargetMeshArchetype(kind);
        if (!archetype)
            continue;
        for (STarget& target : maTargets)
        {
            auto* mesh = new (&Qorv::Memory::DefaultToken) CBrainBattleMesh();
            // A mesh that fails to initialise is deleted and nulled, so it shares the error path
            // below with a failed allocation.
            if (mesh && mesh->InitTarget(*archetype) != 0)
            {
                delete mesh;
                mesh = nullptr;
            }
            if (!mesh)
            {
                Qorv::Log::Error("BrainBattle", "\"%s\": no target mesh of %s could be made", mpParams->GetName(),
                                 kBrainBattleMeshLabels[kind]);
                // Leaves only the inner loop. If target 6 fails, targets 0 to 5 keep their mesh of
                // this kind, 6 to 14 have none, and the next kind is still tried.
                break;
            }
            target.mapMeshes[kind] = mesh;
        }
    }
}

// Clamps the level so that it can index the per-level tuning arrays: an inventory level of 5 is
// played as 2.
unsigned short CWiiBrainBattle::_getBrainBattleUpgradeLevel()
{
    const unsigned int level =
        CInventoryManager::Instance()->GetUpgradeLevel(CInventoryManager::kUpgradeablePKBrainBattle, 0);
    return static_cast<unsigned short>(level < kMaxUpgradeLevel ? level : kMaxUpgradeLevel);
}

// ---- engaging ----

void CWiiBrainBattle::Engage(const CGameOidProp* victim, int ability)
{
    Qorv::CallTrace::Record("CWiiBrainBattle::Engage", ability);
    if (mbEngaged)
        return;
    const unsigned int level = _getBrainBattleUpgradeLevel();
    const float clusterRadius = _clusterRadius(level);
    for (unsigned int i = 0; i < kNumClusters; ++i)
    {
        // Sine goes to x and cosine to y, so the points run clockwise from the top. With radius 1,
        // point 0 is (0, 1) and point 1 is about (0.95, 0.31).
        const float angle = static_cast<float>(i) * kClusterStep;
        maClusterPoints[i] = Qorv::Vector2(clusterRadius * std::sin(angle), clusterRadius * std::cos(angle));
    }

    // The records hold 15 targets: a victim tuned with more fights with 15.
    const int particles = victim ? victim->GetNumBrainBattleParticles() : 0;
    // Negative counts become 0 before the cast; cast directly, -1 would turn into a huge unsigned
    // number and be cut to 15 instead.
    unsigned int count = particles > 0 ? static_cast<unsigned int>(particles) : 0u;
    if (count > kMaxTargets)
    {
        // A count above zero can only come from a victim, so the pointer is not null here.
        Qorv::Log::Warning("BrainBattle", "\"%s\" has %u brain particles; %u are fought", victim->GetDebugName(), count,
                           kMaxTargets);
        count = kMaxTargets;
    }
    // The target count stays fixed for the battle while the alive count varies. With no particles
    // both are 0 and IsBrainBattleWon holds at once.
    muTargetCount = count;
    muAliveCount = count;
    // Only the duration is stored; the countdown is loaded from it by the first kill.
    mfRegenTime = victim ? victim->GetBrainBattleParticleRegenRate(level) : 0.0f;

    // Any ability other than the two tested below is played with the transmogrify meshes.
    uint8_t kind = kMeshTransmogrify;
    if (ability == CGameOidZeth::kPKAbilityHypnotize)
        kind = kMeshHypnotize;
    else if (ability == CGameOidZeth::kPKAbilityBodySnatch)
        kind = kMeshBodySnatch;

    const float speedClip = _speedClip(level);
    for (unsigned int i = 0; i < count; ++i)
    {
        STarget& target = maTargets[i];
        target.muMeshKind = kind;
        target.mbAlive = true;
        // The angle is random but the distance is not: targets start on a ring at 0.9 of the
        // cluster radius, so 1.8 for a radius of 2.
        const float a = gLclRandom.frand(Qorv::kTwoPi);
        target.mPosition = Qorv::Vector2(kStartRadiusScale * clusterRadius * std::sin(a),
                                         kStartRadiusScale * clusterRadius * std::cos(a));
        // A second draw makes the starting direction independent of the starting place.
        const float b = gLclRandom.frand(Qorv::kTwoPi);
        target.mVelocity =
            Qorv::Vector2(kStartSpeedScale * speedClip * std::sin(b), kStartSpeedScale * speedClip * std::cos(b));
        target.muCluster = mClusterPicker.GetNext();
        target.mWorld = _plane2DToWorld3D(target.mPosition);
        if (CBrainBattleMesh* mesh = _meshOf(target))
        {
            // Placed on the last plane until the first update moves it.
            mesh->SetControlPos(target.mWorld);
            mesh->Enable();
        }
    }
    // GetTarget can reach all 15 records, so those outside this battle must read as dead.
    for (unsigned int i = count; i < kMaxTargets; ++i)
        maTargets[i].mbAlive = false;

    mfClusterSwitchCountdown = _switchInterval(level);
    if (mpLoopSound)
        mpLoopSound->Play();
    mbEngaged = true;
    Qorv::Log::Debug("BrainBattle", "engaged, %s, %u targets", kBrainBattleAbilityNames[kind], count);
}

// The alive count is left as it was, so IsBrainBattleWon and GetNumTargetsAlive still report the
// outcome until the next Engage.
void CWiiBrainBattle::Disengage()
{
    Qorv::CallTrace::Record("CWiiBrainBattle::Disengage");
    if (!mbEngaged)
        return;
    if (mpLoopSound)
        mpLoopSound->Stop();
    for (STarget& target : maTargets)
    {
        for (CBrainBattleMesh* mesh : target.mapMeshes)
            if (mesh)
                mesh->Disable();
        target.mbAlive = false;
    }
    mbEngaged = false;
}

// ---- playing ----

void CWiiBrainBattle::Update(float dt, CView* view, const Qorv::Vector3& victimPoint, bool shoot,
                             const Qorv::Vector3& pointerPoint)
{
    if (!mbEngaged || !view)
        return;
    const Qorv::Vector3 eye = view->GetPositionRef();
    // The order matters. The plane comes first because moving projects onto it, and the shot
    // follows the motion so that it tests the positions just placed. Regeneration comes after the
    // shot, so a target revived in this step cannot be hit before the next one.
    _placePlane(*view, victimPoint);
    const unsigned int level = _getBrainBattleUpgradeLevel();
    _moveTargets(dt, level);
    if (shoot)
        _shoot(eye, pointerPoint);
    _regenerate(dt);
    _switchClusters(dt, level);
}

// Puts the centre a fraction of the way from eye to victim, but no nearer than the minimum. With
// the victim 10 away, a fraction of 0.3 and a minimum of 4, the distance 3 is scaled by 4/3 to 4.
// Without the per-HUD block both values are 0 and the centre falls on the eye.
void CWiiBrainBattle::_placePlane(const CView& view, const Qorv::Vector3& victimPoint)
{
    const CWiiBrainBattleParamsPerHud* perHud = mpParams ? mpParams->mpPerHudParams : nullptr;
    const float fraction = perHud ? perHud->mfCamToTargPlaneDist : 0.0f;
    const float minDist = perHud ? perHud->mfPlaneMinDist : 0.0f;
    const Qorv::Vector3& eye = view.GetPositionRef();
    Qorv::Vector3 toPlane = (victimPoint - eye) * fraction;
    float length = std::sqrt(Qorv::Dot(toPlane, toPlane));
    if (length < minDist)
    {
        // A victim at the camera gives no direction: push the plane straight ahead along z.
        if (length < kLeastPull)
        {
            toPlane = Qorv::Vector3(0.0f, 0.0f, 1.0f);
            length = 1.0f;
        }
        toPlane = toPlane * (minDist / length);
    }
    mPlaneCentre = eye + toPlane;
    // The view gives its left axis, so it is negated to make positive x point right. Both axes
    // come from the camera, not from the line to the victim, which keeps the plane parallel to the
    // screen.
    mPlaneRight = -view.GetLeftRef();
    mPlaneUp = view.GetUpRef();
}

Qorv::Vector3 CWiiBrainBattle::_plane2DToWorld3D(const Qorv::Vector2& point) const
{
    return mPlaneCentre + mPlaneRight * point.x + mPlaneUp * point.y;
}

// Velocity is updated before position, so each step moves with the new velocity. Dead targets are
// skipped and keep their position, velocity and cluster for when they are revived.
void CWiiBrainBattle::_moveTargets(float dt, unsigned int level)
{
    const float pull = _accelNormalizer(level);
    // With the limit at 0 or more, the division by speed below runs only for a speed above zero.
    const float clip = std::fmax(0.0f, _speedClip(level));
    const float damping = _velocityMod(level);
    for (unsigned int i = 0; i < muTargetCount; ++i)
    {
        STarget& target = maTargets[i];
        if (!target.mbAlive)
            continue;
        const Qorv::Vector2& cluster = maClusterPoints[target.muCluster % kNumClusters];
        float ax = cluster.x - target.mPosition.x;
        float ay = cluster.y - target.mPosition.y;
        // The offset is scaled by the sum of its absolute parts, not its length, so distance does
        // not change the pull but direction does. With a pull of 14, an offset of (7, 0) gives
        // (14, 0), while (3, 4) gives (6, 8), whose length is 10.
        const float n = std::fabs(ax) + std::fabs(ay);
        // A target sitting on its cluster point has a sum of 0, which must not be divided by.
        if (n >= kLeastPull)
        {
            ax *= pull / n;
            ay *= pull / n;
        }
        Qorv::Vector2& v = target.mVelocity;
        v.x += ax * dt;
        v.y += ay * dt;
        const float speed = brainBattleLength(v.x, v.y);
        // Shortens the velocity without turning it: with a limit of 5, (6, 8) becomes (3, 4).
        if (speed > clip)
        {
            v.x *= clip / speed;
            v.y *= clip / speed;
        }
        // Damping follows the limit, so the top speed actually moved at is their product: a limit
        // of 10 with a factor of 0.9 gives 9.
        v.x *= damping;
        v.y *= damping;
        target.mPosition.x += v.x * dt;
        target.mPosition.y += v.y * dt;
        // Stored even when there is no mesh, because _shoot tests this point and the kill effects
        // play at it.
        target.mWorld = _plane2DToWorld3D(target.mPosition);
        if (CBrainBattleMesh* mesh = _meshOf(target))
            mesh->SetControlPos(target.mWorld);
    }
}

void CWiiBrainBattle::_shoot(const Qorv::Vector3& eye, const Qorv::Vector3& pointerPoint)
{
    const Qorv::Vector3 direction = pointerPoint - eye;
    // Already squared by _onPostStuff, so it goes to the sphere test as it is.
    const float radiusSquared = mpParams ? mpParams->mfTargetRadius : 0.0f;
    for (unsigned int i = 0; i < muTargetCount; ++i)
    {
        STarget& target = maTargets[i];
        if (!target.mbAlive || !Intersection::ray_v_sphere(eye, direction, target.mWorld, radiusSquared))
            continue;
        // One shot destroys one target, the lowest-indexed under the pointer.
        _killTarget(target);
        return;
    }
    // Reached only when no living target was hit, since a hit returns from the loop. Dead targets
    // do not stop a shot.
    if (mpParams && mpParams->mpTargetMissSound)
        SoundManager::PlayFireAndForget(mpParams->mpTargetMissSound, pointerPoint, 1.0f);
}

// The target must be alive: the alive count is unsigned and lowered without a check, so killing a
// dead one would throw it off or wrap it below zero.
void CWiiBrainBattle::_killTarget(STarget& target)
{
    if (CBrainBattleMesh* mesh = _meshOf(target))
        mesh->Disable();
    target.mbAlive = false;
    const Qorv::Vector3& at = target.mWorld;
    if (mpParams && mpParams->mpTargetDestructionSound)
        SoundManager::PlayFireAndForget(mpParams->mpTargetDestructionSound, at, 1.0f);
    if (CVisual* visual = mpParams && mpParams->mpTargetDestructionEffect
                              ? mpParams->mpTargetDestructionEffect->MakeVisual()
                              : nullptr)
    {
        // An archetype may yield a visual that is not a CEffect. Such a visual cannot be set to
        // fire-and-forget, so it is destroyed here, where the only pointer to it is held.
        if (auto* effect = static_cast<CEffect*>(visual->GetAs(&CEffect::s_ClassInfo)))
        {
            effect->SetPos(at);
            effect->Enable();
            effect->SetFireAndForget(true);
        }
        else
            CVisual::DestroyObject(visual);
    }
    const CLocalPlayer* player = mpOwner ? mpOwner->GetLocalPlayer() : nullptr;
    if (player && mpParams && mpParams->mpTargetHitVib)
        ProtoControls::PlayVibration(player->GetLocalPlayerIndex(), *mpParams->mpTargetHitVib);
    // With 15 targets, the first kill leaves 14 and 14 + 1 matches the total, so the countdown
    // starts; the second leaves 13 and does not match.
    --muAliveCount;
    // Only the first kill from a full swarm starts the countdown; later kills let it run.
    if (muAliveCount + 1 == muTargetCount)
        mfRegenCountdown = mfRegenTime;
}

// Revives one target per expiry. With a time of 3 seconds and kills at 0 and 1, the targets return
// at about 3 and 6, not 3 and 4.
void CWiiBrainBattle::_regenerate(float dt)
{
    // Once the last target is gone the battle is won and nothing comes back.
    if (muAliveCount >= muTargetCount || muAliveCount == 0)
        return;
    mfRegenCountdown -= dt;
    if (mfRegenCountdown > 0.0f)
        return;
    for (unsigned int i = 0; i < muTargetCount; ++i)
    {
        STarget& target = maTargets[i];
        if (target.mbAlive)
            continue;
        // The lowest-indexed dead target reappears where it was shot and moves on from there in
        // the next step.
        if (CBrainBattleMesh* mesh = _meshOf(target))
            mesh->Enable();
        target.mbAlive = true;
        ++muAliveCount;
        break;
    }
    // Reloaded even if the swarm is full again; the next first kill simply overwrites it.
    mfRegenCountdown = mfRegenTime;
}

// Each living target draws its own cluster, so the swarm may split up. Dead ones keep their old
// cluster and, if revived, head for it until the next switch.
void CWiiBrainBattle::_switchClusters(float dt, unsigned int level)
{
    mfClusterSwitchCountdown -= dt;
    if (mfClusterSwitchCountdown > 0.0f)
        return;
    for (unsigned int i = 0; i < muTargetCount; ++i)
        if (maTargets[i].mbAlive)
            maTargets[i].muCluster = mClusterPicker.GetNext();
    // Restarts from the full interval, so time overshot is not carried over: after reaching -0.1,
    // an interval of 2 restarts at 2, not 1.9.
    mfClusterSwitchCountdown = _switchInterval(level);
}

// ---- tuning by level ----

float CWiiBrainBattle::_speedClip(unsigned int level) const
{
    const CWiiBrainBattleParamsPerHud* perHud = mpParams ? mpParams->mpPerHudParams : nullptr;
    // The level test keeps the index within the levels 0 to 2. A fallback of 0 holds the targets
    // still, as _moveTargets then cuts each velocity to nothing.
    return perHud && level <= kMaxUpgradeLevel ? perHud->mafSpeedClip[level] : 0.0f;
}

float CWiiBrainBattle::_accelNormalizer(unsigned int level) const
{
    const CWiiBrainBattleParamsPerHud* perHud = mpParams ? mpParams->mpPerHudParams : nullptr;
    // The strength of the pull toward a cluster, per second; at 0 targets coast on the velocity
    // they have.
    return perHud && level <= kMaxUpgradeLevel ? perHud->mafAccelNormalizer[level] : 0.0f;
}

float CWiiBrainBattle::_velocityMod(unsigned int level) const
{
    const CWiiBrainBattleParamsPerHud* perHud = mpParams ? mpParams->mpPerHudParams : nullptr;
    return perHud && level <= kMaxUpgradeLevel ? perHud->mafVelocityMod[level] : 0.0f;
}

float CWiiBrainBattle::_clusterRadius(unsigned int level) const
{
    const CWiiBrainBattleParamsPerHud* perHud = mpParams ? mpParams->mpPerHudParams : nullptr;
    // Read only by Engage, so the cluster circle keeps its size for the whole battle even if the
    // upgrade level changes, while the motion values are looked up again at each step.
    return perHud && level <= kMaxUpgradeLevel ? perHud->mafClusterRadius[level] : 0.0f;
}

float CWiiBrainBattle::_switchInterval(unsigned int level) const
{
    const CWiiBrainBattleParamsPerHud* perHud = mpParams ? mpParams->mpPerHudParams : nullptr;
    // Read by Engage and again at each switch. At 0 the countdown is always spent, so clusters are
    // redrawn at every step.
    return perHud && level <= kMaxUpgradeLevel ? perHud->mafSwitchInterval[level] : 0.0f;
}
