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

class CGameOidAvatar;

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
    // 0 basic, 1 advanced, 2 the third scheme; other values are passed on as they are.
    enum ECameraControlMode : int
    {
        kCameraControlBasic = 0,
        kCameraControlAdvanced = 1,
        kCameraControlClassic = 2,
    };
    // Where its probe rays run: level geometry and what blocks the camera.
    static constexpr unsigned int kCollisionLayer = 26;

    CCameraAvatar();
    ~CCameraAvatar() override;

    static CRuntimeTypeInfo s_ClassInfo;
    const CRuntimeTypeInfo* GetClassID() const override;
    // Runs the boom only while its avatar is active.
    void Manage(float dt) override;
    void* GetAs(const void* classInfo) override;
    // Keeps the boom's current angles while turning is disallowed.
    void ComputeBaseBoomAngles(float& yaw, float& pitch) override;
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
    void SetPlayerAvatar(CGameOidAvatar* avatar);
    CGameOidAvatar* GetPlayerAvatar() const { return mpAvatar; }
    // Looks at the avatar from one unit behind it, the boom turned to its yaw.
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

private:
    SCameraPlayerTuning mPlayer;
    CGameOidAvatar* mpAvatar = nullptr; // not owned
    Qorv::Vector3 mLastLookAt{0.0f, 1.0f, 0.0f};
    bool mbTurningDisallowed = false;
    bool mbCameraLock = false;

    static float sfBasicHorizontalAZSize;
    static float sfBasicVerticalAZSize;
    static float sfAdvancedHorizontalAZSize;
    static float sfAdvancedVerticalAZSize;
    static inline ECameraControlMode seCameraControlMode = kCameraControlBasic;
};
