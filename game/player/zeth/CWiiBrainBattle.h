#pragma once
// The brain battle: the pointer game the on-foot alien must win before a
// transmogrify, hypnotise or body-snatch power takes hold. Up to 15 targets
// (the victim's brain particles) swarm on a plane between the camera and the
// victim, each pulled toward one of five cluster points on a circle; a shot
// destroys at most one, the lowest-indexed under the pointer, and destroyed
// targets come back one at a time after the victim's regeneration time while
// any is left. The battle is won when none is left.
//
// The alien makes one battle at its initialisation and owns it; the battle
// makes its 45 meshes (15 targets by three powers) and its loop sound then, so
// engaging and playing allocate nothing but fire-and-forget effects. Tuning
// comes from two placed blocks: CWiiBrainBattleParams here (meshes, radius,
// effects, sounds) and CWiiBrainBattleParamsPerHud (plane and motion by
// upgrade level), which the former finds by name at link. Main thread only.
#include <cstdint>

#include "engine/core/containers/RandomListPicker.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CBrainBattleMesh;
class CEffectArchetype;
class CGameOidProp;
class CGameOidZeth;
class CMeshArchetype;
class CSound;
class CSoundArchetype;
class CVibration;
class CView;
class CWiiBrainBattleParamsPerHud;

class CWiiBrainBattleParams : public CNamedObject
{
public:
    static constexpr const char* kPerHudParamsName = "PerHudBrainBattleParams";

    CWiiBrainBattleParams() = default;
    QORV_PLACEABLE_CLASS(CWiiBrainBattleParams)
    QORV_CLASS_PROPERTY_LIST(CWiiBrainBattleParams)
    ~CWiiBrainBattleParams() override;

    // Kind 0 transmogrify, 1 hypnotise, 2 body snatch; null past them.
    const CMeshArchetype* GetTargetMeshArchetype(unsigned int kind) const;

    CWiiBrainBattleParamsPerHud* mpPerHudParams = nullptr; // the object named "PerHudBrainBattleParams"
    CMeshArchetype* mpTargetMeshTransmogrify = nullptr;    // "Target Mesh Arch- Transmogrify"
    CMeshArchetype* mpTargetMeshHypnotize = nullptr;       // "Target Mesh Arch- Hypnotize"
    CMeshArchetype* mpTargetMeshBodysnatch = nullptr;      // "Target Mesh Arch- Bodysnatch"
    float mfTargetRadius = 0.0f;                           // "Target Radius": metres as read, squared once loaded
    CEffectArchetype* mpTargetDestructionEffect = nullptr; // "Effect Arch- Target Destruction"
    CSoundArchetype* mpLoopSound = nullptr;                // "Sound Arch- Brain Battle Loop"
    CSoundArchetype* mpTargetDestructionSound = nullptr;   // "Sound Arch- Target Destruction"
    CSoundArchetype* mpTargetMissSound = nullptr;          // "Sound Arch- Target Miss"
    CVibration* mpTargetHitVib = nullptr;                  // "Target Hit Vib."

protected:
    uint32_t _onPostStuff() override;
    // Fails (-1, logged) without the three target meshes or a
    // "PerHudBrainBattleParams" of its class; other references of another
    // class count as unset.
    uint32_t _onLink() override;
};

class CWiiBrainBattle
{
public:
    static constexpr unsigned int kMaxTargets = 15; // as many as a prop block may ask for
    static constexpr unsigned int kNumMeshKinds = 3;
    static constexpr unsigned int kNumClusters = 5;
    static constexpr unsigned int kMaxUpgradeLevel = 2;
    // One fifth of a turn: the cluster points lie 72 degrees apart, the first straight up.
    static constexpr float kClusterStep = 1.256637f;
    static constexpr float kStartRadiusScale = 0.9f; // targets start inside the cluster circle
    static constexpr float kStartSpeedScale = 0.5f;  // at half the speed limit
    static constexpr float kLeastPull = 0.000001f;   // a pull shorter than this is taken whole

    enum EMeshKind : uint8_t
    {
        kMeshTransmogrify = 0,
        kMeshHypnotize = 1,
        kMeshBodySnatch = 2,
    };

    struct STarget
    {
        CBrainBattleMesh* mapMeshes[kNumMeshKinds] = {}; // one per kind, made up front; null when one could not be
        uint8_t muMeshKind = kMeshTransmogrify;
        bool mbAlive = false;
        Qorv::Vector2 mPosition; // metres on the plane
        Qorv::Vector2 mVelocity;
        unsigned int muCluster = 0; // 0 to 4
        Qorv::Vector3 mWorld;       // where its mesh was last placed
    };

    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    // Makes the 45 meshes (those of a missing archetype stay null) and the
    // persistent loop sound. Either argument may be null: without parameters
    // nothing is drawn, heard or hit, and without an owner nothing rumbles.
    CWiiBrainBattle(const CWiiBrainBattleParams* params, CGameOidZeth* owner);
    ~CWiiBrainBattle();
    CWiiBrainBattle(const CWiiBrainBattle&) = delete;
    CWiiBrainBattle& operator=(const CWiiBrainBattle&) = delete;

    // Starts a battle over the victim for a psychokinesis ability
    // (CGameOidZeth::EPKAbility, 3 to 5); nothing while one is engaged. A null
    // victim has no particles; more than 15 are taken as 15.
    void Engage(const CGameOidProp* victim, int ability);
    // Stops the loop and kills every target; nothing when not engaged.
    void Disengage();
    // One step: the plane, the targets' motion, the shot, regeneration and
    // cluster switching. Nothing when not engaged or without a view.
    void Update(float dt, CView* view, const Qorv::Vector3& victimPoint, bool shoot, const Qorv::Vector3& pointerPoint);

    unsigned GetNumTargetsAlive() const { return muAliveCount; }
    bool IsBrainBattleWon() const { return muAliveCount == 0; }
    bool IsEngaged() const { return mbEngaged; }

    const CWiiBrainBattleParams* GetParams() const { return mpParams; }
    CGameOidZeth* GetOwner() const { return mpOwner; }
    unsigned int GetTargetCount() const { return muTargetCount; }
    const STarget& GetTarget(unsigned int index) const { return maTargets[index % kMaxTargets]; }
    const Qorv::Vector2& GetClusterPoint(unsigned int index) const { return maClusterPoints[index % kNumClusters]; }
    float GetRegenTime() const { return mfRegenTime; }
    float GetRegenCountdown() const { return mfRegenCountdown; }
    float GetClusterSwitchCountdown() const { return mfClusterSwitchCountdown; }
    const Qorv::Vector3& GetPlaneCentre() const { return mPlaneCentre; }
    CSound* GetLoopSound() const { return mpLoopSound; }

private:
    // The inventory's brain-battle upgrade level, 0 to 2.
    static unsigned short _getBrainBattleUpgradeLevel();
    void _makeMeshes();
    void _placePlane(const CView& view, const Qorv::Vector3& victimPoint);
    Qorv::Vector3 _plane2DToWorld3D(const Qorv::Vector2& point) const;
    void _moveTargets(float dt, unsigned int level);
    void _shoot(const Qorv::Vector3& eye, const Qorv::Vector3& pointerPoint);
    void _killTarget(STarget& target);
    void _regenerate(float dt);
    void _switchClusters(float dt, unsigned int level);
    CBrainBattleMesh* _meshOf(const STarget& target) const { return target.mapMeshes[target.muMeshKind]; }
    // The per-level motion tuning; 0 without the per-HUD block.
    float _speedClip(unsigned int level) const;
    float _accelNormalizer(unsigned int level) const;
    float _velocityMod(unsigned int level) const;
    float _clusterRadius(unsigned int level) const;
    float _switchInterval(unsigned int level) const;

    bool mbEngaged = false;
    const CWiiBrainBattleParams* mpParams;
    CGameOidZeth* mpOwner;
    STarget maTargets[kMaxTargets];
    unsigned int muTargetCount = 0;
    unsigned int muAliveCount = 0;
    float mfRegenTime = 0.0f;
    float mfRegenCountdown = 0.0f;
    float mfClusterSwitchCountdown = 0.0f;
    Qorv::Vector2 maClusterPoints[kNumClusters];
    Qorv::RandomListPicker mClusterPicker;
    CSound* mpLoopSound = nullptr;
    // The plane of the last update: its centre and its right and up axes.
    Qorv::Vector3 mPlaneCentre;
    Qorv::Vector3 mPlaneRight = Qorv::Vector3(1.0f, 0.0f, 0.0f);
    Qorv::Vector3 mPlaneUp = Qorv::Vector3(0.0f, 1.0f, 0.0f);
};
