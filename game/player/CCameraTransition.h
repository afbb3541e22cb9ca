#pragma once
// A fixed camera that stays where its user puts it and keeps looking at a
// target avatar: the player's views that should not follow the boom (beside
// a landing pad, over a death) look through one.
#include "framework/camera/CCamera.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CGameOidAvatar;

struct SCameraTransitionTuning
{
    float mfTransitionTime = 0.0f; // s: hand-off time into the camera
    bool mbDampenTransition = true;
};

class CParamBlockCameraTransition : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockCameraTransition)
    QORV_CLASS_PROPERTY_LIST(CParamBlockCameraTransition)

    SCameraTransitionTuning mTuning;
};

class CCameraTransition : public CCamera
{
public:
    static CRuntimeTypeInfo s_ClassInfo;
    const CRuntimeTypeInfo* GetClassID() const override;
    // Looks at the target when there is one; the position stays as set.
    void Manage(float dt) override;
    void* GetAs(const void* classInfo) override;
    // Stays where it is put: it does not take over another camera's view.
    virtual void SnapBehindCamera(CCamera* other);

    // Copies the block; null changes nothing.
    void SetCameraParams(const CParamBlockCameraTransition* block);
    // The transition block of that name in the current level; false, and
    // nothing changed, when there is none.
    bool SetCameraParamsByName(const char* name);
    void SetCameraTarget(CGameOidAvatar* target) { mpTarget = target; }
    CGameOidAvatar* GetCameraTarget() const { return mpTarget; }
    void SetFieldOfView(float radians) { mData.mfFieldOfView = radians; }

    float GetTransitionTime() const { return mTuning.mfTransitionTime; }
    bool GetDampenTransition() const { return mTuning.mbDampenTransition; }

private:
    SCameraTransitionTuning mTuning;
    CGameOidAvatar* mpTarget = nullptr; // not owned
};
