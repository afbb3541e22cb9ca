#pragma once
// The demo's cameras for the players' views, until players have avatars with
// cameras of their own: a fixed camera for each of views 0 and 1, placed by
// its properties, and a look-at camera on "Look-at Target" from view 1's eye
// that scripts can hand view 1 over to. With "View 0 Boom Subject" and
// "View 0 Boom" set, view 0 follows that subject with a boom camera instead,
// as the player's avatar camera will. The views are the players' (the player
// manager makes them, the screen layout sizes them); a view that does not
// exist gets no camera. The cameras go when the object does (at the flush).
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CCameraFollowBoom;
class CCameraLookat;

class CDemoCameras : public CNamedObject
{
public:
    static constexpr unsigned int kViewCount = 2;
    // Camera ids: view n's fixed camera is n; the look-at camera and the boom follow.
    static constexpr unsigned int kLookatCameraId = 2;
    static constexpr unsigned int kBoomCameraId = 3;

    CDemoCameras();
    QORV_PLACEABLE_CLASS(CDemoCameras)
    ~CDemoCameras() override;

    void DeInit() override;
    CCameraLookat* GetLookatCamera() const { return mpLookat; }
    CCameraFollowBoom* GetBoomCamera() const { return mpBoom; }

    QORV_CLASS_PROPERTY_LIST(CDemoCameras)

    Qorv::Vector3 maEye[kViewCount];    // "View 0 Eye", "View 1 Eye"
    Qorv::Vector3 maLookAt[kViewCount]; // "View 0 Look At", "View 1 Look At"
    void* mpTarget = nullptr;           // "Look-at Target", a placed locatable
    void* mpBoomSubject = nullptr;      // "View 0 Boom Subject", a placed locatable
    void* mpBoomBlock = nullptr;        // "View 0 Boom", a placed CParamBlockCameraBoom

protected:
    uint32_t _onLink() override;
    uint32_t _onInit() override;

private:
    void _release();

    CCameraLookat* mapCameras[kViewCount] = {};
    CCameraLookat* mpLookat = nullptr;
    CCameraFollowBoom* mpBoom = nullptr;
    bool mbRegistered = false;
};
