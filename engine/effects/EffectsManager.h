#pragma once
// The engine's effects service. It keeps the table of effect definitions
// (named recipes of components, filled by the framework's effect archetypes)
// and up to 150 live instances made from them. An instance owns the
// components its definition produced; the service moves them together,
// switches their emission, keeps per-view visibility, updates them once per
// rendered frame and removes an instance by itself once all of its components
// have ended. Its id then finds nothing, which is how owners learn that it
// ended. Instances are addressed by id (never 0); ids of ended instances are
// ignored by every call. Main thread only.
#include <cstdint>

#include "engine/core/containers/InlineList.h"
#include "engine/core/memory/Memory.h"
#include "engine/effects/EffectMap.h"
#include "engine/effects/EffectsContainer.h"

namespace Qorv {

class Camera;
class EffectDefinition;
class EffectInstance;
struct Quat;
struct Vector3;

class EffectsManager
{
public:
    static constexpr unsigned int kMaxInstances = 150;
    static constexpr unsigned int kMaxViews = 2;

    QORV_TOKEN_NEW(&Memory::NewToken)

    // The singleton for that many views (at most 2); the existing one when
    // there is one. The shared effects vertex buffer is made at the first draw.
    static EffectsManager* CreateInstance(unsigned int views);
    static EffectsManager* GetInstance() { return spInstance; }
    // Releases every definition and drops every instance.
    static void DestroyInstance();

    // Definitions: a cleared definition, null when all 700 slots are used.
    EffectDefinition* AllocateEffectDef() { return mContainer.create(); }
    void FreeEffectDef(EffectDefinition* definition);
    int GetEffectID(const char* name) const { return mContainer.getEffectId(name); }
    EffectDefinition* GetEffectDef(int id) { return mContainer.getEffectInfo(id); }

    // A new instance of the definition at the position, its private particle
    // systems not yet enabled; 0 when the id names no definition, no record or
    // id is free, or no component could start.
    uint32_t AddEffect(int effectId, const Vector3& position);
    // 1 when the instance was live and is now removed with all of its components, else 0.
    int RemoveEffect(uint32_t id);
    int EnableEffect(uint32_t id);    // 1 when found
    int DisableEmission(uint32_t id); // 1 when found live
    int EnableEmission(uint32_t id);
    void SetEffectPosRot(uint32_t id, const Vector3& position, const Quat& rotation);
    void SetEffectAlpha(uint32_t id, unsigned char alpha); // particle systems only
    void SetEffectVisible(uint32_t id, unsigned int view, bool visible);
    bool IsEffectVisible(uint32_t id, unsigned int view) const;
    void SetEffectWasRendered(uint32_t id, bool rendered);

    // Once per rendered frame, before any RenderEffects.
    void UpdateEffects(float dt);
    // Passes each instance's visibility in the view to its components, then
    // draws particles, sprites and geometry effects, in that order.
    void RenderEffects(Camera* camera, unsigned int view);

    unsigned int GetActiveCount() const { return mActive.GetCount(); }
    unsigned int GetViewCount() const { return muViews; }

    EffectMap mEffectMap;

private:
    explicit EffectsManager(unsigned int views);
    ~EffectsManager();
    EffectsManager(const EffectsManager&) = delete;
    EffectsManager& operator=(const EffectsManager&) = delete;

    EffectInstance* _findLive(uint32_t id) const;
    void _addComponents(EffectInstance& instance, const EffectDefinition& definition);
    void _applyTransform(EffectInstance& instance);
    void _retire(EffectInstance& instance); // unlinks, unmaps and frees the record
    int _setEmission(uint32_t id, bool on);
    void _setVisibleBit(uint32_t index, unsigned int view, bool visible);
    bool _visibleBit(uint32_t index, unsigned int view) const;

    InlineList mActive;
    EffectInstance* mpInstances = nullptr; // kMaxInstances records
    uint32_t mauFreeStack[kMaxInstances];
    uint32_t muFreeCount = 0;
    EffectsContainer mContainer;
    uint32_t mauVisible[kMaxViews][(kMaxInstances + 31) / 32] = {};
    unsigned int muViews = 0;

    static EffectsManager* spInstance;
};

} // namespace Qorv
