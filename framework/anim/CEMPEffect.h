#pragma once
// The electric discharge crawling over a vehicle hit by an electromagnetic
// pulse: small engine effects (arcs) run between the vertices of collision
// meshes that follow bones of the vehicle's animated model, each living a
// short random time and replaced while the pulse lasts. The owner makes one
// from a placed CEMPEffectArchetype, binds it to its model and starts and
// stops it; once stopped it leaves the render world and the update manager
// by itself when its last arc has faded.
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/effect/CZapColorCalculator.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "framework/visual/CRenderable.h"

#include <cstdint>

namespace Qorv {
class CollisionMeshPart;
}

class CAnimObject;
class CRenderWorld;
class CEffectArchetype;
class CEMPEffect;

class CEMPEffectArchetype : public CObjectArchetype
{
public:
    static constexpr unsigned int kMaxMeshes = 6;
    static constexpr int32_t kMaxEffects = 32; // arcs one EMP draws at once

    QORV_PLACEABLE_CLASS(CEMPEffectArchetype)
    QORV_CLASS_PROPERTY_LIST(CEMPEffectArchetype)

    uint32_t GetMeshCount() const { return muMeshCount; }
    const Qorv::CollisionMeshPart* GetMeshPart(unsigned int mesh) const
    {
        return mesh < muMeshCount ? mapMeshParts[mesh] : nullptr;
    }
    const CEffectArchetype* GetEffectArchetype() const { return mpEffectArchetype; }

    CGameObject* mpEffectArchetypeRef = nullptr; // "Effect Archetype", checked at link
    int32_t miNumEffects = 0;                    // "Number of Effects"
    float mfEffectSpeed = 0.0f;                  // "Effect Speed": units per second, 1 when not above 0
    float mfParticleLifetime = 0.0f;             // "Particle Lifetime"
    float mfParticleLifetimeRange = 0.0f;        // "Particle Lifetime Range"
    bool mbContinuousMotion = false;             // "Continuous Particle Motion"
    bool mbUseZapEffect = false;                 // "Use Zap Effect"
    float mfZapTime = 0.0f;                      // "Zap Time"
    float mfZapBrightness = 0.0f;                // "Zap Brightness"
    float mfZapNoiseBrightness = 0.0f;           // "Zap Noise Brightness"
    float mfZapNoiseMinInterval = 0.0f;          // "Zap Noise Min Interval"
    float mfZapNoiseIntervalRange = 0.0f;        // "Zap Noise Interval Range"
    float mfCollisionMeshScale = 0.0f;           // "Collision Mesh Scale"
    const void* mapMeshAssets[kMaxMeshes] = {};  // "01- Collision Mesh" ..
    int32_t maiAttachTags[kMaxMeshes] = {-1, -1, -1, -1, -1, -1}; // bone ids; -1 none

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    CGameObject* _makeObject() override;

private:
    const CEffectArchetype* mpEffectArchetype = nullptr;
    uint32_t muMeshCount = 0;
    const Qorv::CollisionMeshPart* mapMeshParts[kMaxMeshes] = {};
};

class CEMPEffect : public CGameObject, public CRenderable, public CUpdateObject
{
public:
    // One arc: it travels from start to destination (mesh space), drawn at current (world space).
    struct SEffect
    {
        QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)
        enum : uint8_t
        {
            kHasDestination = 0x80,
            kKilled = 0x40,
        };
        Qorv::Vector3 mStart;
        Qorv::Vector3 mDestination;
        Qorv::Vector3 mCurrent;
        int32_t miMesh = -1;
        int32_t miBone = -1;
        uint16_t muFromVertex = 0;
        uint16_t muToVertex = 0;
        float mfTravelTime = 1.0f;
        float mfProgress = 0.0f;
        float mfLife = 1.0f;
        uint32_t muEffect = 0; // engine instance id; 0 none
        uint8_t muFlags = 0;
    };

    CEMPEffect() = default;
    ~CEMPEffect() override;
    QORV_RUNTIME_CLASS(CEMPEffect)

    void SetArchetype(CObjectArchetype& archetype) override;
    void SetAnimOb(CAnimObject* object);
    void BeginEffect();
    void StopEffect();

    bool IsRunning() const { return mbRunning; }
    uint32_t GetArcCount() const { return muArcCount; }
    const SEffect& GetArc(unsigned int i) const { return mpArcs[i]; }
    int GetBoneIndex(unsigned int mesh) const { return mesh < CEMPEffectArchetype::kMaxMeshes ? maiBones[mesh] : -1; }
    const CZapColorCalculator& GetZapColor() const { return mZapColor; }
    float GetZapTimer() const { return mfZapTimer; }

    // Renderable: effects phase.
    int GetRenderPhase() override { return 4; }
    void PreRenderUpdate(float dt) override;
    // Update object
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

protected:
    uint32_t _onInit() override;

private:
    void _initializeEffect(SEffect& arc);
    void _newDestination(SEffect& arc);
    void _teleportEffect(SEffect& arc);
    void _continuousMotion(SEffect& arc);
    void _killEffect(SEffect& arc);
    bool _updateZapEffect(float dt);
    void _setEnds(SEffect& arc, const Qorv::CollisionMeshPart& part, uint16_t from, uint16_t to);
    void _join();
    void _leaveRenderWorld();
    void _leaveUpdates();

    uint32_t muArcCount = 0;
    SEffect* mpArcs = nullptr;
    float mfZapTimer = 0.0f; // time left before the flash is released; -1 when not timing
    CAnimObject* mpAnimObject = nullptr;
    CEMPEffectArchetype* mpArchetype = nullptr;
    CRenderWorld* mpRenderWorld = nullptr; // the world joined; null when in none
    bool mbRunning = false;
    CZapColorCalculator mZapColor;
    int32_t maiBones[CEMPEffectArchetype::kMaxMeshes] = {-1, -1, -1, -1, -1, -1};
};
