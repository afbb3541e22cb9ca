/*
 * Builds two stacked player views at init, each with a fixed look-at camera, plus a camera that
 * follows a placed target and, if the level gives a subject and a boom block, a follow boom that
 * takes over view 0. This object owns them through raw pointers and registers them by ID with
 * ViewManager and CameraManager, so _release unregisters each camera and view before deleting it.
 * mbRegistered tells whether this object holds the registrations: one that found the player views
 * taken leaves it false and later releases nothing.
 */
#include "game/world/CSplitScreenViews.h"

#include <cstddef>

#include "engine/core/math/Vector4.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/camera/CCameraLookat.h"
#include "framework/camera/CParamBlockCameraBoom.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/world/CCameraFollowBoom.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CSplitScreenViews, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CSplitScreenViews)

namespace {

// Looks at a placed object wherever it is.
class CTargetLookatCamera : public CCameraLookat
{
public:
    explicit CTargetLookatCamera(CLocatable* target) : mpTarget(target) {}
    void Manage(float dt) override
    {
        // With no target the camera goes on looking at the point it already has.
        if (mpTarget)
        {
            Qorv::Vector3 position;
            mpTarget->GetProvidedPos(position);
            // Moved before the base class runs, so that the base works with this tick's target
            // position and not the previous one.
            GetTarget().SetControlPos(position);
        }
        CCameraLookat::Manage(dt);
    }

private:
    CLocatable* mpTarget; // not owned; lives as long as the level, like the camera
};

} // namespace

CSplitScreenViews::CSplitScreenViews() = default;

CSplitScreenViews::~CSplitScreenViews()
{
    // Covers an object destroyed without DeInit. After a DeInit the flag is already false and this
    // does nothing.
    _release();
}

uint32_t CSplitScreenViews::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    const void* named = mpTarget;
    // _onInit casts this pointer to CLocatable with no check of its own, so a reference of another
    // class has to become null here.
    mpTarget = ObjectReferenceAs<CLocatable>(mpTarget);
    if (named && !mpTarget)
        Qorv::Log::Warning("CSplitScreenViews", "\"%s\": \"Look-at Target\" is not a placed locatable", GetName());
    const void* subject = mpBoomSubject;
    const void* block = mpBoomBlock;
    mpBoomSubject = ObjectReferenceAs<CLocatable>(mpBoomSubject);
    mpBoomBlock = ObjectReferenceAs<CParamBlockCameraBoom>(mpBoomBlock);
    // Only a reference of the wrong class warns. A boom that is half filled in, such as a subject
    // with no block, passes silently and _onInit makes no boom.
    if ((subject && !mpBoomSubject) || (block && !mpBoomBlock))
        Qorv::Log::Warning("CSplitScreenViews", "\"%s\": view 0's boom needs a placed subject and boom block",
                           GetName());
    return 0;
}

uint32_t CSplitScreenViews::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // One set of player views at a time.
    if (mbRegistered || ViewManager::GetView(0) || ViewManager::GetView(1))
    {
        Qorv::Log::Warning("CSplitScreenViews", "\"%s\": the player views exist already", GetName());
        // Not a failure: the object stays in the level without views, and the existing ones are
        // left alone.
        return 0;
    }
    // With two views each is as wide as the screen and half as high, view 0 at y 0 and view 1 at y
    // half. The aspect ratio is therefore twice that of the whole screen.
    const float half = kScreenHeight / kViewCount;
    for (unsigned int n = 0; n < kViewCount; ++n)
    {
        mapViews[n] = new CView();
        mapCameras[n] = new CCameraLookat();
        mapCameras[n]->GetEye().SetControlPos(maEye[n]);
        mapCameras[n]->GetTarget().SetControlPos(maLookAt[n]);
        ViewManager::RegisterView(n, mapViews[n]);
        mapViews[n]->SetViewport(Qorv::Vector4(0.0f, half * n, kScreenWidth, half));
        mapViews[n]->SetAspectRatio(kScreenWidth / half);
        CameraManager::RegisterCamera(n, mapCameras[n]);
        // View n starts on camera n, so that camera has to be registered under the number first.
        ViewManager::SetViewCamera(n, n);
    }
    // Only registered here, not given to a view. It looks from view 1's eye, and its target may be
    // null.
    mpLookat = new CTargetLookatCamera(static_cast<CLocatable*>(mpTarget));
    mpLookat->GetEye().SetControlPos(maEye[1]);
    CameraManager::RegisterCamera(kLookatCameraId, mpLookat);
    // The boom needs both references. It replaces view 0's fixed camera, which stays registered
    // under ID 0.
    if (mpBoomSubject && mpBoomBlock)
    {
        mpBoom = new CCameraFollowBoom(static_cast<CLocatable*>(mpBoomSubject),
                                       static_cast<const CParamBlockCameraBoom*>(mpBoomBlock));
        CameraManager::RegisterCamera(kBoomCameraId, mpBoom);
        ViewManager::SetViewCamera(0, kBoomCameraId);
    }
    // Set only once the views and cameras exist, because _release uses them without testing for
    // null.
    mbRegistered = true;
    return 0;
}

void CSplitScreenViews::DeInit()
{
    _release();
    CNamedObject::DeInit();
}

// The built-in hand-off handlers first, then the cameras, then the views.
void CSplitScreenViews::_release()
{
    if (!mbRegistered)
        return;
    mbRegistered = false;
    for (CView* view : mapViews)
        view->SetCustomHandoffHandler(nullptr);
    // The boom is optional and so is tested; the look-at camera was made by every init that set
    // the flag.
    if (mpBoom)
    {
        CameraManager::UnregisterCamera(kBoomCameraId);
        delete mpBoom;
        mpBoom = nullptr;
    }
    CameraManager::UnregisterCamera(kLookatCameraId);
    delete mpLookat;
    mpLookat = nullptr;
    for (unsigned int n = 0; n < kViewCount; ++n)
    {
        CameraManager::UnregisterCamera(n);
        delete mapCameras[n];
        mapCameras[n] = nullptr;
    }
    for (unsigned int n = 0; n < kViewCount; ++n)
    {
        ViewManager::UnregisterView(n);
        delete mapViews[n];
        mapViews[n] = nullptr;
    }
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSplitScreenViews::InitPropertyList()
{
    const char* eyes[kViewCount] = {"View 0 Eye", "View 1 Eye"};
    const char* targets[kViewCount] = {"View 0 Look At", "View 1 Look At"};
    for (unsigned int n = 0; n < kViewCount; ++n)
    {
        // Each array element is a property of its own, placed n vectors past the start of the
        // array: "View 1 Eye" writes straight into maEye[1].
        sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, eyes[n],
                                     offsetof(CSplitScreenViews, maEye) + n * sizeof(Qorv::Vector3));
        sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, targets[n],
                                     offsetof(CSplitScreenViews, maLookAt) + n * sizeof(Qorv::Vector3));
    }
    // These three properties name no object class, so the casts in _onLink are what turns away a
    // reference of the wrong kind.
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Look-at Target",
                                 offsetof(CSplitScreenViews, mpTarget));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "View 0 Boom Subject",
                                 offsetof(CSplitScreenViews, mpBoomSubject));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "View 0 Boom",
                                 offsetof(CSplitScreenViews, mpBoomBlock));
}
#pragma GCC diagnostic pop
