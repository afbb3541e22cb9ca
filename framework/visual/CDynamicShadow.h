#pragma once
// The framework's projected shadow: a renderable of the render world (phase 3)
// and an update object, owning an engine shadow of up to 8 caster render
// objects. Per view after culling it asks the manager to be drawn when it is
// visible and near enough, fading between 25 and 35 units; the manager lends
// it a shadow resource and redraws its shadow map once per frame. Its
// physics proxy, made at Enable, keeps the world triangles under it.
#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "framework/update/CUpdateObject.h"
#include "framework/visual/CRenderable.h"

namespace Qorv {
class DynamicShadow;
class RenderObject;
} // namespace Qorv

class CDynamicShadow : public CRenderable, public CUpdateObject
{
public:
    static constexpr unsigned int kMaxCasters = 8;
    static constexpr float VERY_FAR_DISTANCE_SQUARED = 3.4028235e38f;
    static constexpr int kRenderPhase = 3;

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    CDynamicShadow();
    ~CDynamicShadow() override;

    static bool PlatformIsSupported() { return sbSupported; }
    // Per tick, before the physics poll: every registered shadow's proxy moves.
    static void PrePhysicsUpdate(float dt);

    void Initialize(unsigned int rasterSize, unsigned int receiverCapacity);
    // False for a ninth caster or one already set.
    bool AddShadowCaster(Qorv::RenderObject* caster);
    bool RemoveShadowCaster(Qorv::RenderObject* caster);
    void RemoveAllShadowCasters();
    bool HasShadowCaster(const Qorv::RenderObject* caster) const;
    void SetFrameSkip(unsigned int frames);
    unsigned int GetFrameSkip() const;
    void SetShadowDistance(float distance);
    // Makes the physics proxy, takes the manager's light, registers and activates.
    void Enable();
    void Disable();
    bool IsEnabled() const;
    // Names the shadow in the log line of its proxy's first collection; the text must outlive the shadow.
    void SetOwnerName(const char* name) { mpOwnerName = name; }
    void SetAlphaMod(float alpha) { mfAlphaMod = alpha; } // 0 to 1
    float GetAlphaMod() const { return mfAlphaMod; }

    void UpdateShadowMap();
    void AcquireResource();
    void ReleaseResource();

    int GetRenderPhase() override { return kRenderPhase; }
    void Render() override;
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override;
    void PostCull(const Qorv::Camera& camera) override;
    void PostCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    Qorv::DynamicShadow* GetEngineShadow() const { return mpShadow; }
    float GetNearestDistanceSquared() const { return mfNearestDistSquared; }
    float GetFade(unsigned int view) const { return view < kNumViews ? mafFade[view] : 0.0f; }
    bool IsQueued() const { return mbQueued; }

    static bool sbSupported; // tests may turn support off

private:
    friend class DynamicShadowManager;

    Qorv::DynamicShadow* mpShadow = nullptr;
    float mfNearestDistSquared = VERY_FAR_DISTANCE_SQUARED;
    float mafFade[kNumViews] = {1.0f, 1.0f};
    float mfAlphaMod = 1.0f;
    const char* mpOwnerName = nullptr;
    bool mbQueued = false;
    bool mbCollectionLogged = false;
};
