#pragma once
// A destructible building placed in a level. Standing, it shows its intact
// model and collision, flashes red while hit and lights more fires as its
// health falls below a threshold. When its health runs out it collapses: the
// intact model sinks and tilts (or breaks into chunks that fall and tumble)
// and fades while the rubble, placed below the ground, rises into place; the
// collapse effect and sound fire, a group of objects dies and the script is
// told. Then it rests as rubble. A building whose intact collision body
// cannot be made stays inert: it keeps standing and takes no damage.
#include <cstdint>
#include <memory>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionContacts.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/CColorInterpolator.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "framework/visual/CRenderable.h"
#include "game/actors/CGameOid.h"

namespace Qorv {
class CollisionObjectList;
class GfxObject;
class RenderObject;
class Transform;
class TransformHierarchy;
} // namespace Qorv

class CLocatableBundleArchetype;
class CObGroup;
class CPersistEffectBundle;
class CPersistEffectBundleArchetype;
class CPhysicsBody;
class CPhysicsParams;
class CSoundArchetype;

class CBuilding : public CGameOid, public CUpdateObject, public CRigidBodyOwner, public CRenderable
{
public:
    enum EActivityState : int32_t
    {
        kStateStanding = 0,
        kStateCollapsing = 1,
        kStateCollapsed = 2,
    };
    enum : uint32_t
    {
        kFlagHit = 0x1,       // hit since the last update
        kFlagHitBefore = 0x2, // hit during the previous update
        kFlagPlaced = 0x4,    // the initial placement is done
    };
    static constexpr uint32_t kMaxDamageSteps = 8;
    static constexpr uint32_t kMaxFireParts = 20;
    static constexpr uint32_t kCollisionLayer = 13;
    static constexpr float kFlashSeconds = 0.3f;

    struct SBuildingParams
    {
        float mfHealth = 0.0f;
        float mfFallRate = 2.5f;
        float mfPitchRate = 20.0f; // degrees in the stream, radians per second once loaded
        float mfRollRate = 5.0f;   // likewise
        float mfOrientationDuration = 5.0f;
        float mfFadeOutTime = 7.5f;
        float mfStartingDepthOffset = 0.0f;
        float mfRiseDelay = 0.75f;
        float mfRiseDuration = 1.0f;
        float mfFadeInTime = 1.5f;
        Qorv::RenderObject* mpIntactModel = nullptr;
        Qorv::RenderObject* mpRubbleModel = nullptr;
        Qorv::RenderObject* mpFarModel = nullptr;
        float mfLod2StartDist = 80.0f;
        float mfLod2StartDistSquared = 0.0f;
        Qorv::CollisionObjectList* mpIntactCollision = nullptr;
        Qorv::CollisionObjectList* mpRubbleCollision = nullptr;
        CLocatableBundleArchetype* mpCollapseBundle = nullptr;
        CObGroup* mpDestroyGroup = nullptr;
        CSoundArchetype* mpCollapseSound = nullptr;
        CPersistEffectBundleArchetype* mpFireBundle = nullptr;
        float mfStartFireHealthThreshold = 0.0f;
        uint32_t muDamageSteps = 4;
        float mfHeatAdditionDestroyed = 20.0f;
        bool mbSplitOnDestroy = false;
    };

    struct SBuildingChunk
    {
        float mfFall = 0.0f;
        float mfPitch = 0.0f;
        float mfRoll = 0.0f;
        Qorv::Transform* mpTransform = nullptr;
    };

    // One model with its collision: the intact building or its rubble.
    struct SBuilding
    {
        SBuilding();
        ~SBuilding();
        Qorv::Matrix4 mMatrix;
        std::unique_ptr<Qorv::GfxObject> mpModel;
        Qorv::TransformHierarchy* mpOwnHierarchy = nullptr;   // held while the split copy is in use
        Qorv::TransformHierarchy* mpSplitHierarchy = nullptr; // held
        std::unique_ptr<SBuildingChunk[]> mpChunks;
        unsigned int muChunkCount = 0;
        std::unique_ptr<CPhysicsBody> mpBody;
        CColorInterpolator mColour;
        Qorv::Color mRGBA{255, 255, 255, 255};
        bool mbEnabled = false;
    };

    CBuilding();
    QORV_PLACEABLE_CLASS(CBuilding)
    QORV_CLASS_PROPERTY_LIST(CBuilding)
    ~CBuilding() override;

    // Actor
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return mfHealth; }
    float GetMaxHealth() const override { return mParams.mfHealth; }
    bool IsProvidingOrientation() const override { return false; }
    void Die(EInflictorType inflictor) override;
    void Kill() override;

    // Locatable: the intact model's place while it is shown, else the rubble's.
    void GetProvidedPos(Qorv::Vector3& pos) const override;
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = Qorv::Quat(); }

    // Updates
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerBuilding; }

    // Rendering
    void PreRenderUpdate(float dt) override;
    void PerCameraPreRender(Qorv::Camera& camera) override;
    void Render() override;
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override;

    // Read by tests and tools.
    EActivityState GetState() const { return meState; }
    uint32_t GetFlags() const { return muFlags; }
    float GetCollapseTime() const { return mfCollapseTime; }
    bool IsInert() const { return mbInert; }
    const SBuildingParams& GetParams() const { return mParams; }
    const SBuilding& GetIntact() const { return mIntact; }
    const SBuilding& GetRubble() const { return mRubble; }
    const Qorv::Vector3& GetBasePosition() const { return mBasePosition; }
    const Qorv::Quat& GetBaseRotation() const { return mBaseRotation; }
    uint32_t GetFirePartCount() const { return muFireParts; }
    uint32_t GetFiresStarted() const { return muFiresStarted; }
    float GetFireThreshold(uint32_t step) const { return step < kMaxDamageSteps ? mafFireThresholds[step] : 0.0f; }
    CPersistEffectBundle* GetFireBundle() const { return mpFireBundle; }
    bool IsLit() const { return mbLit; }

    SBuildingParams mParams;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    uint32_t _onLink() override { return 0; }
    void _onEnable() override;
    void _onDisable() override;
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;

private:
    // While collapsing, every contact of the intact body knocks loose the props it touches.
    class CBuildingCollisionListener : public CollisionContactListener
    {
    public:
        bool OnContactAdded(const CollisionContactPoint& point) override;
        void OnContactRemoved(const CollisionContactPoint& point) override;

    private:
        static void _jostle(const CollisionContactPoint& point);
    };

    bool _initializeBuilding(SBuilding& record, Qorv::RenderObject* nearModel, Qorv::RenderObject* farModel,
                             Qorv::CollisionObjectList* collision);
    // The record's fixed collision body, placed where its model is; false when it cannot be made.
    bool _makeBody(SBuilding& record, Qorv::CollisionObjectList* collision);
    void _setInitialTranslation();
    void _setBuildingTranslation(SBuilding& record, const Qorv::Vector3& position, const Qorv::Quat& rotation);
    void _enableBuilding(SBuilding& record);
    void _disableBuilding(SBuilding& record);
    void _changeState(EActivityState state);
    void _startCollapseEffect();
    void _stopCollapseEffect();
    void _checkForFires();
    void _startAFire();
    void _stopAllFires();
    void _updateDamageShader(SBuilding& record, float dt);
    void _attachListener(bool attach);
    void _renderRecord(SBuilding& record);

    Qorv::Vector3 mBasePosition;
    Qorv::Quat mBaseRotation;
    Qorv::Vector3 mScale{1.0f, 1.0f, 1.0f};
    EActivityState meState = kStateStanding;
    uint32_t muFlags = 0;
    float mfHealth = 0.0f;
    float mfCollapseTime = 0.0f;
    SBuilding mIntact;
    SBuilding mRubble;
    CPersistEffectBundle* mpFireBundle = nullptr; // owned
    uint32_t muFireParts = 0;
    uint32_t muPartsPerStep = 0;
    uint32_t muFiresStarted = 0;
    float mafFireThresholds[kMaxDamageSteps] = {};
    bool mabFireStarted[kMaxFireParts] = {};
    void* mpSpatialRecord = nullptr;
    CBuildingCollisionListener mListener;
    bool mbListenerAttached = false;
    bool mbLit = false;
    bool mbInert = false;
};

// The collapse settings block of the level tools; streams carry it, the game reads nothing of it.
class CParamBlockBuilding : public CNamedObject
{
public:
    CParamBlockBuilding() = default;
    QORV_PLACEABLE_CLASS(CParamBlockBuilding)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBuilding)
    ~CParamBlockBuilding() override;

    char macEventScript[32] = {};
    float mfDebugRadius = 3.0f;
    float mfDebugHeight = 5.0f;
    float mfFallRate = 1.8f;
    float mfPitchRate = 40.0f;
    float mfRollRate = 0.0f;
    float mfOrientationDuration = 5.0f;
    float mfFadeOutTime = 5.0f;
    float mfStartingDepthOffset = 1.5f;
    float mfRiseDelay = 3.0f;
    float mfRiseDuration = 2.0f;
    float mfFadeInTime = 5.0f;
};
