/*
 * Drives an EMP effect's arcs in two passes. PreCollideUpdate moves an arc along a mesh edge and
 * turns the result into a world position; PreRenderUpdate hands that position to the engine
 * instance and notices when the instance is gone. An arc whose engine id is 0 is free and is set
 * up anew while the effect runs. Linking the archetype fills the mesh parts and their count, so it
 * comes first, then SetArchetype, then SetAnimOb, which looks up bones through the archetype's
 * tags. A colour flash on the model runs beside the arcs on its own timer.
 */
#include "framework/object/CountCap.h"
#include "framework/anim/CEMPEffect.h"

#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectsManager.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/BonePosRot.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/CEffectShaders.h"
#include "framework/state/GameRandom.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CRenderWorld.h"
#include "platform/Log.h"

#include <cmath>
#include <cstddef>
#include <new>

QORV_REGISTER_PLACEABLE(CEMPEffectArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CEMPEffectArchetype)
QORV_DEFINE_RUNTIME_CLASS(CEMPEffect)
QORV_DEFINE_GETAS(CEMPEffect, CGameObject)

namespace {

// Compares vertex indices, not positions: two vertices at the same place with different indices
// count as different.
bool Contains(const uint16_t* triangle, uint16_t vertex)
{
    return triangle[0] == vertex || triangle[1] == vertex || triangle[2] == vertex;
}

} // namespace

// ---- archetype

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CEMPEffectArchetype::InitPropertyList()
{
    using A = CEMPEffectArchetype;
    constexpr uint32_t kFloat = Qorv::FloatProperty::kTypeId;
    constexpr uint32_t kBool = Qorv::BoolProperty::kTypeId;
    constexpr uint32_t kInt = Qorv::IntProperty::kTypeId;
    Qorv::PropertyList& l = sPropertyList;
    // An entry ties a name in the level data to a byte offset, so the type id has to match the
    // member's C++ type. C++ supports offsetof only conditionally on a class with virtual
    // functions, hence the warning switched off around this method.
    l.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Effect Archetype", offsetof(A, mpEffectArchetypeRef));
    l.AddNewProperty(kInt, "Number of Effects", offsetof(A, miNumEffects));
    l.AddNewProperty(kFloat, "Effect Speed", offsetof(A, mfEffectSpeed));
    l.AddNewProperty(kFloat, "Particle Lifetime", offsetof(A, mfParticleLifetime));
    l.AddNewProperty(kFloat, "Particle Lifetime Range", offsetof(A, mfParticleLifetimeRange));
    l.AddNewProperty(kBool, "Continuous Particle Motion", offsetof(A, mbContinuousMotion));
    l.AddNewProperty(kBool, "Use Zap Effect", offsetof(A, mbUseZapEffect));
    l.AddNewProperty(kFloat, "Zap Time", offsetof(A, mfZapTime));
    l.AddNewProperty(kFloat, "Zap Brightness", offsetof(A, mfZapBrightness));
    l.AddNewProperty(kFloat, "Zap Noise Brightness", offsetof(A, mfZapNoiseBrightness));
    l.AddNewProperty(kFloat, "Zap Noise Min Interval", offsetof(A, mfZapNoiseMinInterval));
    l.AddNewProperty(kFloat, "Zap Noise Interval Range", offsetof(A, mfZapNoiseIntervalRange));
    l.AddNewProperty(kFloat, "Collision Mesh Scale", offsetof(A, mfCollisionMeshScale));
    static const char* const kMeshes[kMaxMeshes] = {"01- Collision Mesh", "02- Collision Mesh", "03- Collision Mesh",
                                                    "04- Collision Mesh", "05- Collision Mesh", "06- Collision Mesh"};
    static const char* const kTags[kMaxMeshes] = {"01- Collision Mesh Attach Tag", "02- Collision Mesh Attach Tag",
                                                  "03- Collision Mesh Attach Tag", "04- Collision Mesh Attach Tag",
                                                  "05- Collision Mesh Attach Tag", "06- Collision Mesh Attach Tag"};
    for (unsigned int i = 0; i < kMaxMeshes; ++i)
    {
        // The offset steps by the size of one element, so mesh i + 1 and its tag land in element i
        // of their arrays. _onLink and SetAnimOb rely on that shared index.
        l.AddNewAssetProperty(kMeshes[i], offsetof(A, mapMeshAssets) + i * sizeof(const void*), "COLLISIONMESH");
        l.AddNewProperty(kInt, kTags[i], offsetof(A, maiAttachTags) + i * sizeof(int32_t));
    }
    if (!l.AllAdded())
        Qorv::Log::Warning("CEMPEffectArchetype", "a property type is not registered or a name repeats; not all "
                                                  "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Effect Archetype", "CEffectArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CEMPEffectArchetype", takes);
}
#pragma GCC diagnostic pop

uint32_t CEMPEffectArchetype::_onPostStuff()
{
    const uint32_t result = CObjectArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // The speed divides an edge's length in _newDestination: 0 would give an endless trip, a
    // negative speed would run the progress backwards.
    if (mfEffectSpeed <= 0.0f)
        mfEffectSpeed = 1.0f;
    return 0;
}

// Resolves what the archetype refers to. A missing effect or an empty first mesh slot fails the
// link; a mesh of the wrong kind only leaves the archetype without meshes, and the link succeeds.
uint32_t CEMPEffectArchetype::_onLink()
{
    if (const uint32_t result = CObjectArchetype::_onLink())
        return result;
    // Level data may name an object of any class here.
    mpEffectArchetype = ObjectReferenceAs<CEffectArchetype>(mpEffectArchetypeRef);
    if (!mpEffectArchetype)
    {
        Qorv::Log::Warning("CEMPEffectArchetype", "\"%s\": \"Effect Archetype\" names no effect archetype", GetName());
        return static_cast<uint32_t>(-1);
    }
    muMeshCount = 0;
    // Counting stops at the first empty slot: with slots 1, 2 and 4 filled the count is 2 and slot
    // 4 goes unused.
    while (muMeshCount < kMaxMeshes && mapMeshAssets[muMeshCount])
        ++muMeshCount;
    if (muMeshCount == 0)
    {
        Qorv::Log::Warning("CEMPEffectArchetype", "\"%s\": no collision mesh", GetName());
        return static_cast<uint32_t>(-1);
    }
    for (unsigned int i = 0; i < muMeshCount; ++i)
    {
        const auto* list = static_cast<const Qorv::CollisionObjectList*>(mapMeshAssets[i]);
        const Qorv::CollisionObject* object = list->GetObject(0);
        const Qorv::CollisionMeshPart* part =
            object && object->GetType() == Qorv::CollisionObject::kTypeMopp ? object->GetMesh().GetPart(0) : nullptr;
        if (!part)
        {
            // The arcs then stay at the model's position.
            Qorv::Log::Warning("CEMPEffectArchetype", "\"%s\": collision mesh %u is no MOPP object", GetName(), i + 1);
            // One unusable mesh drops the others too: GetMeshPart checks the count, so parts
            // stored by earlier turns of the loop can no longer be reached.
            muMeshCount = 0;
            return 0;
        }
        mapMeshParts[i] = part;
    }
    return 0;
}

CGameObject* CEMPEffectArchetype::_makeObject()
{
    return new CEMPEffect();
}

// ---- effect

CEMPEffect::~CEMPEffect()
{
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    // Instances are removed outright instead of being killed and left to fade, since no later
    // update of this object will move them. The manager may be null here.
    for (uint32_t i = 0; i < muArcCount && manager; ++i)
        if (mpArcs[i].muEffect != 0)
            manager->RemoveEffect(mpArcs[i].muEffect);
    delete[] mpArcs;
    // The model must not keep drawing with the colour of a flash that is gone.
    Qorv::GfxObject* gfx = mpAnimObject ? mpAnimObject->GetGfxObject() : nullptr;
    // The model's shader data points into this object, as set in _updateZapEffect. Comparing the
    // pointer first leaves alone a shader that something else has set since.
    if (mZapColor.GetState() != CZapColorCalculator::kIdle && gfx &&
        gfx->GetEffectShaderData() == &mZapColor.GetCurrentColor())
        gfx->ClearEffectShader();
    _leaveRenderWorld();
    _leaveUpdates();
}

void CEMPEffect::SetArchetype(CObjectArchetype& archetype)
{
    mpArchetype = static_cast<CEMPEffectArchetype*>(archetype.GetAs(&CEMPEffectArchetype::s_ClassInfo));
}

// Copies the flash settings and allocates the arcs. A count of 0 or less is accepted: the effect
// then has no arcs, but its flash still works.
uint32_t CEMPEffect::_onInit()
{
    if (const uint32_t result = CGameObject::_onInit())
        return result;
    if (!mpArchetype)
        return static_cast<uint32_t>(-1);
    const float flash = mpArchetype->mfZapBrightness;
    const float noise = mpArchetype->mfZapNoiseBrightness;
    mZapColor.SetZapBrightness(flash, flash, flash);
    mZapColor.SetZapNoiseBrightness(noise, noise, noise);
    mZapColor.SetZapNoiseMinInterval(mpArchetype->mfZapNoiseMinInterval);
    mZapColor.SetZapNoiseIntervalRange(mpArchetype->mfZapNoiseIntervalRange);
    // The count is read back from the archetype after this call, so the order of the two lines
    // matters.
    CapCount(*mpArchetype, "Number of Effects", mpArchetype->miNumEffects, CEMPEffectArchetype::kMaxEffects);
    const int32_t count = mpArchetype->miNumEffects;
    muArcCount = count > 0 ? static_cast<uint32_t>(count) : 0;
    if (muArcCount == 0)
        return 0;
    mpArcs = new SEffect[muArcCount];
    if (!mpArcs)
    {
        // With the count back at 0, the loops over the arcs do not touch the null array.
        muArcCount = 0;
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

// Binds the effect to a model, or to none when null. Bones are reset first, so a mesh without a
// tag, or beyond the mesh count, keeps -1 and its arcs follow the model's position instead of a
// bone. An archetype set or linked after this call needs another call.
void CEMPEffect::SetAnimOb(CAnimObject* object)
{
    mpAnimObject = object;
    for (unsigned int i = 0; i < CEMPEffectArchetype::kMaxMeshes; ++i)
        maiBones[i] = -1;
    if (!mpArchetype || !object)
        return;
    for (unsigned int i = 0; i < mpArchetype->GetMeshCount(); ++i)
        if (mpArchetype->maiAttachTags[i] != -1)
            maiBones[i] = object->GetBoneIndex(mpArchetype->maiAttachTags[i]);
}

// Gives an arc a fresh life and a new engine instance at the model's position. If no instance can
// be made, muEffect stays 0 and PreCollideUpdate tries again on its next run while the effect is
// on.
void CEMPEffect::_initializeEffect(SEffect& arc)
{
    arc.mfLife = mpArchetype->mfParticleLifetime + gLclRandom.frand(mpArchetype->mfParticleLifetimeRange);
    arc.mStart = arc.mDestination = arc.mCurrent = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    arc.miMesh = arc.miBone = -1;
    arc.mfProgress = 0.0f;
    arc.mfTravelTime = 1.0f;
    // Clears kKilled, so that the new instance can be killed in its turn, and kHasDestination, so
    // that its first leg starts at a random place.
    arc.muFlags = 0;
    arc.muEffect = 0;
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    const CEffectArchetype* effect = mpArchetype->GetEffectArchetype();
    if (!manager || !effect)
        return;
    Qorv::Vector3 origin(0.0f, 0.0f, 0.0f);
    if (mpAnimObject)
        mpAnimObject->GetProvidedPos(origin);
    arc.muEffect = manager->AddEffect(effect->GetEffectId(), origin);
    if (arc.muEffect == 0)
        return;
    manager->EnableEffect(arc.muEffect);
    // An arc is a bare engine instance, which no effect object culls: a new
    // instance is hidden in every view until something shows it.
    for (unsigned int view = 0; view < Qorv::EffectsManager::kMaxViews; ++view)
        manager->SetEffectVisible(arc.muEffect, view, true);
}

// Picks the arc's next edge and times the trip. Continuous motion needs an edge to go on from, so
// the first leg of a life is a teleport in either mode.
void CEMPEffect::_newDestination(SEffect& arc)
{
    if ((arc.muFlags & SEffect::kHasDestination) && mpArchetype->mbContinuousMotion)
        _continuousMotion(arc);
    else
        _teleportEffect(arc);
    const Qorv::Vector3 d = arc.mDestination - arc.mStart;
    // The ends are already scaled, so the speed applies to the scaled mesh: an edge of (3, 4, 0)
    // is 5 long and takes 0.5 s at speed 10.
    arc.mfTravelTime = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / mpArchetype->mfEffectSpeed;
    // Both ends coincide when no mesh is in use. The travel time is a divisor in PreCollideUpdate,
    // so it must not stay 0; the arc then looks for a new destination every half second.
    if (arc.mfTravelTime == 0.0f)
        arc.mfTravelTime = 0.5f;
    arc.mfProgress = 0.0f;
    arc.muFlags |= SEffect::kHasDestination;
}

// Keeps the vertex indices as well as the positions: _continuousMotion finds the next edge by
// index. Positions stay in the mesh's own space, since the bone may move during the trip.
void CEMPEffect::_setEnds(SEffect& arc, const Qorv::CollisionMeshPart& part, uint16_t from, uint16_t to)
{
    const float scale = mpArchetype->mfCollisionMeshScale;
    arc.muFromVertex = from;
    arc.muToVertex = to;
    part.GetVertex(from, arc.mStart);
    part.GetVertex(to, arc.mDestination);
    arc.mStart = arc.mStart * scale;
    arc.mDestination = arc.mDestination * scale;
    arc.mCurrent = arc.mStart;
}

// Puts the arc on a random edge of a random triangle of a random mesh. Without a usable mesh both
// indices become -1 and the ends stay as they were.
void CEMPEffect::_teleportEffect(SEffect& arc)
{
    const uint32_t meshes = mpArchetype->GetMeshCount();
    if (meshes == 0)
    {
        arc.miMesh = arc.miBone = -1;
        return;
    }
    const uint32_t mesh = gLclRandom.urand(meshes);
    const Qorv::CollisionMeshPart* part = mpArchetype->GetMeshPart(mesh);
    if (!part || part->GetTriangleCount() == 0)
    {
        arc.miMesh = arc.miBone = -1;
        return;
    }
    arc.miMesh = static_cast<int32_t>(mesh);
    arc.miBone = maiBones[mesh];
    const uint16_t* triangle = part->GetTriangle(static_cast<int>(gLclRandom.urand(part->GetTriangleCount())));
    const uint32_t a = gLclRandom.urand(3);
    // Adds 1 or 2 modulo 3, so b differs from a: with a = 2 the draw gives 0 or 1.
    const uint32_t b = (a + 1 + gLclRandom.urand(2)) % 3;
    _setEnds(arc, *part, triangle[a], triangle[b]);
}

// Continues from the vertex just reached along an edge of a triangle that contains it, avoiding
// the way back where the mesh allows. The scan covers the whole triangle list, so its cost grows
// with the mesh.
void CEMPEffect::_continuousMotion(SEffect& arc)
{
    const Qorv::CollisionMeshPart* part =
        arc.miMesh >= 0 ? mpArchetype->GetMeshPart(static_cast<unsigned int>(arc.miMesh)) : nullptr;
    if (!part)
    {
        arc.miMesh = arc.miBone = -1;
        return;
    }
    const uint16_t reached = arc.muToVertex;
    const uint16_t came = arc.muFromVertex;
    const uint16_t* candidate = nullptr;
    for (uint32_t i = 0; i < part->GetTriangleCount(); ++i)
    {
        const uint16_t* triangle = part->GetTriangle(static_cast<int>(i));
        if (!Contains(triangle, reached))
            continue;
        // The first triangle at the vertex is taken whatever it contains, so that a vertex with no
        // better triangle still has a way on.
        if (!candidate)
        {
            candidate = triangle;
            continue;
        }
        if (Contains(triangle, came))
            continue;
        // A candidate that contains the vertex the arc came from gives way to the first one that
        // does not. After that a coin decides each time, which favours later triangles: of three
        // suitable ones the chances are 1/4, 1/4 and 1/2.
        const bool backwards = Contains(candidate, came);
        const bool coin = gLclRandom.urand(2) != 0;
        if (backwards || coin)
            candidate = triangle;
    }
    if (!candidate)
    {
        _teleportEffect(arc);
        return;
    }
    uint32_t k = 0;
    // Ends within three steps, because a candidate was accepted only if it contains the reached
    // vertex.
    while (candidate[k] != reached)
        ++k;
    // Takes one of the other two corners at random. If that is where the arc came from, the step
    // moves on to the remaining corner, skipping k: with k = 0 and next = 2, it goes to 0 and then
    // to 1.
    uint32_t next = (k + 1 + gLclRandom.urand(2)) % 3;
    if (candidate[next] == came)
    {
        next = (next + 1) % 3;
        if (next == k)
            next = (next + 1) % 3;
    }
    _setEnds(arc, *part, reached, candidate[next]);
}

// Tells the instance to end but keeps its id, so the arc goes on moving while it fades.
// PreRenderUpdate clears the id once the instance is gone. A second call does nothing.
void CEMPEffect::_killEffect(SEffect& arc)
{
    if (arc.muEffect == 0 || (arc.muFlags & SEffect::kKilled))
        return;
    arc.muFlags |= SEffect::kKilled;
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (Qorv::EffectInstance* instance = manager ? manager->mEffectMap.GetEffectInstance(arc.muEffect) : nullptr)
        instance->KillEffects();
}

// Starts the effect; a call while it runs is ignored. It may come before the arcs of an earlier
// run have faded.
void CEMPEffect::BeginEffect()
{
    if (mbRunning || !mpArchetype)
        return;
    for (uint32_t i = 0; i < muArcCount; ++i)
    {
        SEffect& arc = mpArcs[i];
        // A leftover instance is killed and its id dropped, so it fades where it is while the arc
        // gets a new one.
        if (arc.muEffect != 0)
        {
            _killEffect(arc);
            arc.muEffect = 0;
        }
        _initializeEffect(arc);
        _newDestination(arc);
    }
    if (mpArchetype->mbUseZapEffect)
    {
        mfZapTimer = mpArchetype->mfZapTime;
        mZapColor.Attack(true);
    }
    mbRunning = true;
    _join();
}

// Only starts the fading. The object stays registered, and PreCollideUpdate takes it out when the
// arcs and the flash are over.
void CEMPEffect::StopEffect()
{
    if (!mbRunning)
        return;
    for (uint32_t i = 0; i < muArcCount; ++i)
        _killEffect(mpArcs[i]);
    if (mpArchetype->mbUseZapEffect)
        mZapColor.Release();
    mbRunning = false;
}

void CEMPEffect::PreCollideUpdate(float dt)
{
    Qorv::Vector3 origin(0.0f, 0.0f, 0.0f);
    if (mpAnimObject)
        mpAnimObject->GetProvidedPos(origin);
    bool alive = false;
    for (uint32_t i = 0; i < muArcCount; ++i)
    {
        SEffect& arc = mpArcs[i];
        if (arc.muEffect == 0)
        {
            // A free arc is refilled only while the effect runs; after StopEffect it stays free,
            // which lets the object leave in the end.
            if (mbRunning)
            {
                _initializeEffect(arc);
                _newDestination(arc);
            }
            continue;
        }
        // Progress is the fraction of the trip done: a step of 0.1 s on a trip of 0.5 s adds 0.2.
        // On arrival it restarts from 0 and the overshoot is dropped.
        arc.mfProgress += dt / arc.mfTravelTime;
        if (arc.mfProgress >= 1.0f)
            _newDestination(arc);
        arc.mCurrent = arc.mStart * (1.0f - arc.mfProgress) + arc.mDestination * arc.mfProgress;
        // On a bone the point is first turned by the bone's rotation and then moved to its
        // position. Without one it is only shifted by the model's position.
        if (arc.miBone >= 0)
        {
            Qorv::Vector3 position;
            Qorv::Quat rotation;
            _getBonePosRot(mpAnimObject, arc.miBone, position, rotation);
            Qorv::Vector3 turned;
            Qorv::QuatTransformVector(turned, arc.mCurrent, rotation);
            arc.mCurrent = turned + position;
        }
        else
            arc.mCurrent = arc.mCurrent + origin;
        // An expired arc is killed but still counts as alive, since its id remains until the
        // instance has gone.
        arc.mfLife -= dt;
        if (arc.mfLife < 0.0f)
            _killEffect(arc);
        alive = true;
    }
    const bool flashing = _updateZapEffect(dt);
    if (!mbRunning && !flashing && !alive)
    {
        _leaveRenderWorld();
        _leaveUpdates();
    }
}

// Advances the flash and returns whether it is still showing, which keeps the object in the
// updates after the last arc.
bool CEMPEffect::_updateZapEffect(float dt)
{
    if (!mpArchetype->mbUseZapEffect)
        return false;
    if (mfZapTimer != -1.0f)
    {
        // The attack is released once the time is used up: with 0.2 s left, steps of 0.15 s leave
        // 0.05 and then -0.1, which releases it and sets -1 so that this happens once.
        mfZapTimer -= dt;
        if (mfZapTimer <= 0.0f)
        {
            mZapColor.Release();
            mfZapTimer = -1.0f;
        }
    }
    mZapColor.Update(dt);
    Qorv::GfxObject* gfx = mpAnimObject ? mpAnimObject->GetGfxObject() : nullptr;
    if (mZapColor.GetState() == CZapColorCalculator::kIdle)
    {
        if (gfx)
            gfx->ClearEffectShader();
        return false;
    }
    // The model gets a pointer to the colour inside mZapColor, not a copy, so this object must
    // clear the shader before it goes.
    if (gfx)
        gfx->SetEffectShader(&CColorAddShader::GetInstance(), const_cast<Qorv::Color*>(&mZapColor.GetCurrentColor()));
    return true;
}

// Moves the instances to the positions found by PreCollideUpdate and frees arcs whose instance the
// engine no longer knows.
void CEMPEffect::PreRenderUpdate(float)
{
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    bool alive = false;
    for (uint32_t i = 0; i < muArcCount; ++i)
    {
        SEffect& arc = mpArcs[i];
        if (arc.muEffect == 0)
            continue;
        if (manager && manager->mEffectMap.GetEffectInstance(arc.muEffect))
        {
            manager->SetEffectPosRot(arc.muEffect, arc.mCurrent, Qorv::Quat());
            alive = true;
        }
        else
            arc.muEffect = 0;
    }
    // With nothing left to draw the render world is left at once, while the updates may go on
    // until the flash ends.
    if (!mbRunning && !alive)
        _leaveRenderWorld();
}

// Either registration may still stand from an earlier run, so each is checked on its own. The
// world joined is remembered, so that leaving addresses the same one even if the current world has
// changed.
void CEMPEffect::_join()
{
    if (!mpRenderWorld && CRenderWorld::spCurrent)
    {
        mpRenderWorld = CRenderWorld::spCurrent;
        mpRenderWorld->RegisterObject(this);
    }
    if (!IsActive() && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CEMPEffect::_leaveRenderWorld()
{
    if (mpRenderWorld)
        mpRenderWorld->UnRegisterObject(this);
    mpRenderWorld = nullptr;
}

void CEMPEffect::_leaveUpdates()
{
    if (IsActive() && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}
