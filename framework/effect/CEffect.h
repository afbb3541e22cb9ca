#pragma once
// The game's handle on one running engine effect instance. An effect is made
// disabled by its archetype; Enable starts a new engine instance at its
// position, Disable removes it. While enabled it is a renderable of the
// effects phase: once per rendered frame it passes its position to the engine
// and checks that its instance still runs. When the instance has ended (its
// emitters are done and its particles dead, or it was killed), a
// fire-and-forget effect destroys itself and any other effect turns dormant:
// it leaves the render world and waits for its owner to disable, re-enable or
// destroy it. Fire-and-forget effects belong to the global fire-and-forget
// list and go at the latest at the level flush. Main thread only.
#include <cstdint>

#include "engine/core/containers/LinkedList.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/FadeState.h"

class CEffectArchetype;
class CRenderWorld;

class CEffect : public CVisual
{
public:
    enum : uint8_t
    {
        kFlagFireAndForget = 0x80, // on the fire-and-forget list; destroyed when its instance ends
        kFlagEmitting = 0x40,      // wants its emitters on
        kFlagDormant = 0x20,       // its instance ended while it was not fire-and-forget
    };

    CEffect();
    ~CEffect() override;
    QORV_RUNTIME_CLASS(CEffect)

    // Records the archetype; 0.
    uint32_t Init(const CEffectArchetype& archetype);

    // Placement: stored only; the engine instance follows at the next pre-render update.
    void SetPos(const Qorv::Vector3& pos) { mPosition = pos; }
    void SetRot(const Qorv::Quat& rot) { mRotation = rot; }
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }
    void SetControlPos(const Qorv::Vector3& pos) override { mPosition = pos; }
    void SetControlRot(const Qorv::Quat& rot) override { mRotation = rot; }
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;
    // Enables the effect and hands it to the fire-and-forget list.
    void DoFireAndForget() override;

    void StopEmission();   // live particles run out
    void ResumeEmission(); // a dormant, enabled effect joins the render world again
    // Ends the instance the natural way and hands the effect to the
    // fire-and-forget list: it is destroyed once the instance is gone.
    void Kill();
    // Nothing when the request equals the current state.
    void SetFireAndForget(bool on);

    void SetAlpha(unsigned char alpha) override { muAlpha = alpha; }
    unsigned char GetAlpha() const override { return muAlpha; }

    // Renderable
    int GetRenderPhase() override { return 4; }
    void Render() override;
    // May destroy the effect (fire-and-forget, instance ended).
    void PreRenderUpdate(float dt) override;
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override;
    bool GetFadeData(FadeState** states, const FadeObjectParams** params) override;
    void PostCull(const Qorv::Camera& camera) override;

    uint32_t GetInstanceId() const { return muInstanceId; }
    uint8_t GetEffectFlags() const { return muFlags; }
    bool IsFireAndForget() const { return (muFlags & kFlagFireAndForget) != 0; }
    bool IsDormant() const { return (muFlags & kFlagDormant) != 0; }
    bool IsEmitting() const { return (muFlags & kFlagEmitting) != 0; }
    bool IsInRenderWorld() const { return mpRenderWorld != nullptr; }
    const CEffectArchetype* GetArchetype() const { return mpArchetype; }
    FadeState* GetFadeStates() { return maFadeStates; }

    // The list of fire-and-forget effects: made once at start-up, purged at every level flush.
    // The effect a visual is, or null (also for null).
    static CEffect* FromVisual(CVisual* visual)
    {
        return visual ? static_cast<CEffect*>(visual->GetAs(&s_ClassInfo)) : nullptr;
    }
    static void InitGlobalLists();
    static void PurgeFireAndForgets();
    static unsigned int GetFireAndForgetCount();
    static unsigned int GetEffectCount() { return suEffectCount; }

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    void _register();
    void _unregister();
    void _list();

    Qorv::Quat mRotation;
    Qorv::Vector3 mPosition;
    uint32_t muInstanceId = 0;
    const CEffectArchetype* mpArchetype = nullptr;
    FadeState maFadeStates[kNumViews];
    // The render world it is listed in, so that it is never listed twice nor left listed.
    CRenderWorld* mpRenderWorld = nullptr;
    uint8_t muAlpha = 255;
    uint8_t muFlags = kFlagEmitting;

    static unsigned int suEffectCount;
    static Qorv::LinkedList<CEffect>* spFireAndForgetList;
};
