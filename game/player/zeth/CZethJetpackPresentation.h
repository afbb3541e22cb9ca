#pragma once
// What the on-foot alien's jetpack looks and sounds like: a model on the
// alien's back that folds out and in, two flames and a shimmer while it
// thrusts, its looping sound, and, while an EMP holds the alien, an EMP effect
// on the pack and a fizzle (two sparks and a click, at most one a second) for
// every attempt to ignite it. Embedded in the alien, which drives it. Every
// archetype may be missing: that part is then simply absent.
#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "game/state/CGameClockTimer.h"

class CAnimObject;
class CEffect;
class CEffectArchetype;
class CParamBlockZeth;
class CSound;
class CSoundArchetype;
class CVisual;

class CZethJetpackPresentation
{
public:
    enum EState : int
    {
        kStateStowed = 0,
        kStateOut = 2,
    };
    // The jetpack model's flame bones.
    static constexpr int kFlameBone1 = 150;
    static constexpr int kFlameBone2 = 151;
    static constexpr uint32_t kFizzleIntervalMs = 1000;
    static constexpr float kFoldBlendTime = 0.2f;

    CZethJetpackPresentation();
    CZethJetpackPresentation(const CZethJetpackPresentation&) = delete;
    CZethJetpackPresentation& operator=(const CZethJetpackPresentation&) = delete;

    void Init(const CParamBlockZeth* block);
    // Destroys every object it made; harmless when repeated.
    void Destroy();
    // Shows the model on the alien's back.
    void Enable(CAnimObject* alien);
    void Disable();
    // Only a change acts: on silences and hides everything.
    void SetEMPEffect(bool on);
    // Each only from the other state.
    void TakeOut();
    void PutAway();
    void TurnOnEffects();
    void TurnOffEffects();
    // Under EMP only asks for a fizzle.
    void PlaySounds();
    void StopSounds();
    // Every tick, after the alien has moved.
    void Update(float dt, CAnimObject* alien, const Qorv::Vector3& position);
    void SnapToZethAnimOb(CAnimObject* alien);

    int GetState() const { return miState; }
    bool IsOut() const { return miState == kStateOut; }
    bool IsEMPMode() const { return muEMPMode != 0; }
    bool IsFizzlePending() const { return muFizzlePending != 0; }
    int GetAttachBone() const { return miAttachBone; }
    CAnimObject* GetModel() const { return mpModel; }
    CVisual* GetFlame1() const { return mpFlame1; }
    CVisual* GetFlame2() const { return mpFlame2; }
    CVisual* GetShimmer() const { return mpShimmer; }
    CEffect* GetEMPEffect() const { return mpEMPEffect; }
    CSound* GetSound() const { return mpSound; }
    const Qorv::Matrix4& GetAttachMatrix() const { return mAttachMatrix; }
    const CGameClockTimer& GetFizzleTimer() const { return mFizzleTimer; }

private:
    void _createEMPEffect();
    void _killEMPEffect();

    int miAttachBone = -1;
    CAnimObject* mpModel = nullptr; // owned
    CVisual* mpFlame1 = nullptr;    // owned
    CVisual* mpFlame2 = nullptr;    // owned
    CVisual* mpShimmer = nullptr;   // owned
    CEffect* mpEMPEffect = nullptr; // owned until killed
    Qorv::Matrix4 mAttachMatrix = Qorv::Matrix4::IDENTITY;
    CSound* mpSound = nullptr; // owned
    CEffectArchetype* mpFizzleArchetype = nullptr;
    CEffectArchetype* mpEMPArchetype = nullptr;
    CSoundArchetype* mpClickSound = nullptr;
    CGameClockTimer mFizzleTimer;
    int miState = kStateStowed;
    uint8_t muEMPMode = 0;
    uint8_t muFizzlePending = 0;
};
