#pragma once
// The third-person camera that follows a player's avatar: a boom camera tuned
// by a player camera block, which adds to the boom's tuning the field of view,
// the hand-off into this camera, and the pointer, tilt and altitude settings
// the avatar's angle rules read. The statics hold the camera control mode and
// the sizes of the pointer's active zones.
#include "engine/core/math/Vector3.h"
#include "framework/camera/CCameraBoom.h"
#include "framework/camera/CParamBlockCameraBoom.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CPlayer.h"

class CGameOidLocalAvatar;
class CGameOidUfo;
class CLocalPlayer;

// The settings a player camera block adds to the boom's. Pitches in radians;
// the field of view in degrees, turned into radians when a camera takes it.
struct SCameraPlayerTuning
{
    float mfBlendLowAltitude = 1.75f;   // below the saucer's reference altitude: blend 0
    float mfBlendHighAltitude = 17.25f; // below the reference altitude: blend 1
    float mfFieldOfView = 80.0f;        // degrees
    bool mbLockBehindTarget = false;
    float mfTransitionTime = 0.0f; // s: hand-off time into this camera
    bool mbDampenTransition = true;
    bool mbLinearSpeedIncrease = false;
    float mfHorizontalActiveZoneSize = 0.0f;
    float mfHorizontalTurnFactor = 0.0f;
    float mfUpperDeadZoneSize = 0.0f;
    float mfVerticalActiveZoneSize = 0.0f;
    float mfLowerDeadZoneSize = 0.0f;
    float mfMaxPitch = 0.0f;
    float mfMinPitch = 0.0f;
    float mfMaxCameraPitch = 0.0f;
    float mfMinCameraPitch = 0.0f;
    float mfMaxBoomLength = 0.0f;
    float mfMinBoomLength = 0.0f;
    Qorv::Vector3 mMaxAnchorOffset;
    Qorv::Vector3 mMinAnchorOffset;
};

class CParamBlockCameraPlayer : public CParamBlockCameraBoom
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockCameraPlayer)
    QORV_CLASS_PROPERTY_LIST(CParamBlockCameraPlayer)

    SCameraPlayerTuning mPlayer;
};

class CCameraAvatar : public CCameraBoom
{
public:
    // How the pointer steers the alien's camera: the basic or advanced fixed
    // zone sizes, or the sizes of the camera's own block. Saved games keep
    // the value; other values are passed on as they are.
    enum ECameraControlMode : int
    {
        kCameraControlBasic = 0,
        kCameraControlBlockZones = 1,
        kCameraControlAdvanced = 2,
    };
    // Where its probe rays run: level geometry and what blocks the camera.
    static constexpr unsigned int kCollisionLayer = 26;
    // The most the pointer turns the alien's camera in one update.
    static constexpr float kMaxYawStep = 3.14059f;
    // Within this height above the water the camera is lifted to the lift height.
    static constexpr float kWaterClearance = 2.0f;
    static constexpr float kWaterLift = 1.9f;
    // Seconds a pointer off the screen keeps steering; longer while carrying.
    static constexpr float kPointerLossTime = 2.0f;
    static constexpr float kPointerLossTimeCarrying = 3.0f;
    // Control weight regained per second after a freeze.
    static constexpr float kControlWeightRate = 0.5f;
    // On the ground the top (and bottom) dead band is this share of the
    // distance to its active edge.
    static constexpr float kDeadEdgeShare = 0.33f;

    CCameraAvatar();
    ~CCameraAvatar() override;

    static CRuntimeTypeInfo s_ClassInfo;
    const CRuntimeTypeInfo* GetClassID() const override;
    // Only while its avatar is active: the control weight and the saucer's
    // anchor, the boom, the avatar's attention point, then the camera kept
    // above the water the avatar is in.
    void Manage(float dt) override;
    void* GetAs(const void* classInfo) override;
    // The boom angles by the player's avatar: the pointer (or the camera stick)
    // for the alien, the remote's tilt for the saucer and the mech. The
    // current angles while turning is disallowed; nothing written for a
    // subject without a player.
    void ComputeBaseBoomAngles(float& yaw, float& pitch) override;
    // The saucer's boom length and camera pitch blend with its altitude; the
    // others' are the boom's own.
    float GetBoomLength() override;
    float GetCameraPitch() override;
    // The closest hit that should stop the camera: props that do not collide
    // with it and the invisible wall and boundary materials let it pass.
    void CameraCastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, SCameraRayOutput& out, unsigned int groupKey,
                       unsigned int layer) override;

    // Takes a player camera block: the boom's tuning, the field of view and
    // the hand-off settings. False, and nothing changed, for null or a block
    // of another class.
    virtual bool SetCameraParams(CParamBlockCameraBoom* block);
    // The player camera block of that name in the current level; false when none.
    bool SetCameraParamsByName(const char* name);
    const SCameraPlayerTuning& GetCameraParams() const { return mPlayer; }

    // The avatar becomes the subject and the camera snaps behind it; null: none.
    void SetPlayerAvatar(CGameOidLocalAvatar* avatar);
    // The avatar followed, or null when there is none or it was destroyed.
    CGameOidLocalAvatar* GetPlayerAvatar() const;
    // Looks at the avatar's camera point from one unit behind it along its
    // camera yaw, the boom turned to that yaw.
    void SnapBehindAvatar();
    const Qorv::Vector3& GetLastLookAt() const { return mLastLookAt; }

    void SetCameraLock(bool locked) { mbCameraLock = locked; }
    bool GetCameraLock() const { return mbCameraLock; }
    void DisallowTurningControls() { mbTurningDisallowed = true; }
    void AllowTurningControls() { mbTurningDisallowed = false; }

    float GetTransitionTime() const { return mPlayer.mfTransitionTime; }
    bool GetDampenTransition() const { return mPlayer.mbDampenTransition; }

    static void SetCameraControlMode(ECameraControlMode mode) { seCameraControlMode = mode; }
    static ECameraControlMode GetCameraControlMode() { return seCameraControlMode; }
    static void SetCameraControlModeParameters(float basicHorizontal, float basicVertical, float advancedHorizontal,
                                               float advancedVertical);
    static float GetBasicHorizontalAZSize() { return sfBasicHorizontalAZSize; }
    static float GetBasicVerticalAZSize() { return sfBasicVerticalAZSize; }
    static float GetAdvancedHorizontalAZSize() { return sfAdvancedHorizontalAZSize; }
    static float GetAdvancedVerticalAZSize() { return sfAdvancedVerticalAZSize; }

    // The turn of a screen-like position s (0 to 1) near the edges: positive
    // in the low zone, negative in the high one, 0 between them and for a
    // zone of 0 or less; linear or square in the depth into the zone.
    static float EdgeSteering(float s, float zone, float factor, float weight, bool linear);
    // The alien's pitch on the ground for a pointer height y (0 at the top):
    // the maximum above the upper dead edge, falling to 0 at the upper active
    // edge, 0 down to the lower active edge, the minimum below the lower dead
    // edge. The edges follow the current pitch; a maximum or minimum pitch of
    // 0 keeps them at the zone size V and 1 - V.
    struct SGroundPitchEdges
    {
        float mfUpperDead;
        float mfUpperActive;
        float mfLowerActive;
        float mfLowerDead;
    };
    static SGroundPitchEdges GroundPitchEdges(float currentPitch, float verticalZone,
                                              const SCameraPlayerTuning& tuning);
    static float GroundPitch(float y, const SGroundPitchEdges& edges, const SCameraPlayerTuning& tuning, float weight);
    // 0 at the reference altitude less the low distance (and above), 1 at it
    // less the high distance (and below), linear between.
    static float AltitudeBlend(float height, float referenceAltitude, float lowDistance, float highDistance);

protected:
    // The pointer's place on the player's view (0 to 1 across and down), and
    // whether the pointer device trusts its values; false when the pointer
    // gives no position.
    virtual bool _readPointer(const CLocalPlayer& player, float& x, float& y, bool& valuesValid) const;
    // The turn value (-1 to 1) of the camera stick (mode 0), the saucer's
    // tilt (1) or the mech's (2).
    virtual float _readTurnValue(const CLocalPlayer& player, CPlayer::EAvatarMode mode) const;

    void _computeAnglesForZeth(CLocalPlayer& player, float& yaw, float& pitch);
    void _computeAnglesForUFO(CLocalPlayer& player, float& yaw, float& pitch);
    void _computeAnglesForGorbo(CLocalPlayer& player, float& yaw, float& pitch);
    void _manageControlWeight(float dt);
    void _manageAnchorOffset();

private:
    // The subject as the saucer, or null.
    const CGameOidUfo* _ufo() const;
    float _ufoAltitudeBlend(const CGameOidUfo& ufo) const;
    void _keepAboveWater();

    SCameraPlayerTuning mPlayer;
    uint32_t muAvatarHandle = 0; // the avatar's: not owned, and it may go first
    Qorv::Vector3 mLastLookAt{0.0f, 1.0f, 0.0f};
    bool mbTurningDisallowed = false;
    bool mbCameraLock = false;

    static float sfBasicHorizontalAZSize;
    static float sfBasicVerticalAZSize;
    static float sfAdvancedHorizontalAZSize;
    static float sfAdvancedVerticalAZSize;
    static inline ECameraControlMode seCameraControlMode = kCameraControlBasic;
};
