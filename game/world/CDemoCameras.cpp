/*
 * Makes a level's cameras from placed properties and registers each with the camera manager under
 * a fixed id. _onLink turns the object references in the properties into typed pointers and
 * _onInit builds the cameras from them, so linking has to come first. Views refer to cameras by
 * id, not by pointer. mbRegistered marks that the set exists: it keeps a second _onInit from
 * building it again and lets _release run from both DeInit and the destructor.
 */
#include "game/world/CDemoCameras.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/camera/CCameraLookat.h"
#include "framework/camera/CParamBlockCameraBoom.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/world/CCameraFollowBoom.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CDemoCameras, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CDemoCameras)

namespace {

// Looks at a placed object wherever it is.
class CTargetLookatCamera : public CCameraLookat
{
public:
    explicit CTargetLookatCamera(CLocatable* target) : mpTarget(target) {}
    void Manage(float dt) override
    {
        // Without a target the camera still runs the base update and keeps the look-at position it
        // was given last.
        if (mpTarget)
        {
            Qorv::Vector3 position;
            mpTarget->GetProvidedPos(position);
            GetTarget().SetControlPos(position);
        }
        CCameraLookat::Manage(dt);
    }

private:
    CLocatable* mpTarget; // not owned; lives as long as the level, like the camera
};

} // namespace

CDemoCameras::CDemoCameras() = default;

CDemoCameras::~CDemoCameras()
{
    _release();
}

uint32_t CDemoCameras::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // The old pointer is kept only to tell two nulls apart: a property left unset passes quietly,
    // while one that named something other than a locatable warns. Either way linking goes on.
    const void* named = mpTarget;
    mpTarget = ObjectReferenceAs<CLocatable>(mpTarget);
    if (named && !mpTarget)
        Qorv::Log::Warning("CDemoCameras", "\"%s\": \"Look-at Target\" is not a placed locatable", GetName());
    const void* subject = mpBoomSubject;
    const void* block = mpBoomBlock;
    mpBoomSubject = ObjectReferenceAs<CLocatable>(mpBoomSubject);
    mpBoomBlock = ObjectReferenceAs<CParamBlockCameraBoom>(mpBoomBlock);
    // Only a reference that was set and failed to convert warns; with just one of the two set,
    // nothing is logged and _onInit makes no boom.
    if ((subject && !mpBoomSubject) || (block && !mpBoomBlock))
        Qorv::Log::Warning("CDemoCameras", "\"%s\": view 0's boom needs a placed subject and boom block", GetName());
    return 0;
}

uint32_t CDemoCameras::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    if (mbRegistered)
        return 0;
    for (unsigned int n = 0; n < kViewCount; ++n)
    {
        mapCameras[n] = new CCameraLookat();
        mapCameras[n]->GetEye().SetControlPos(maEye[n]);
        mapCameras[n]->GetTarget().SetControlPos(maLookAt[n]);
        CameraManager::RegisterCamera(n, mapCameras[n]);
        // The camera is registered even when view n is absent; only the binding is skipped.
        if (ViewManager::GetView(n))
            ViewManager::SetViewCamera(n, n);
    }
    // The cast from void adjusts nothing, so it relies on _onLink having stored a CLocatable
    // pointer. A null target is fine: Manage checks for it.
    mpLookat = new CTargetLookatCamera(static_cast<CLocatable*>(mpTarget));
    mpLookat->GetEye().SetControlPos(maEye[1]);
    CameraManager::RegisterCamera(kLookatCameraId, mpLookat);
    if (mpBoomSubject && mpBoomBlock)
    {
        mpBoom = new CCameraFollowBoom(static_cast<CLocatable*>(mpBoomSubject),
                                       static_cast<const CParamBlockCameraBoom*>(mpBoomBlock));
        CameraManager::RegisterCamera(kBoomCameraId, mpBoom);
        // Replaces the binding to camera 0 made in the loop; that camera stays registered.
        if (ViewManager::GetView(0))
            ViewManager::SetViewCamera(0, kBoomCameraId);
    }
    mbRegistered = true;
    return 0;
}

void CDemoCameras::DeInit()
{
    _release();
    CNamedObject::DeInit();
}

void CDemoCameras::_release()
{
    if (!mbRegistered)
        return;
    mbRegistered = false;
    // Only the boom is optional; the others exist whenever the flag is set. Each id is
    // unregistered before its camera is deleted, so the manager is not left with a freed pointer.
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
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CDemoCameras::InitPropertyList()
{
    const char* eyes[kViewCount] = {"View 0 Eye", "View 1 Eye"};
    const char* targets[kViewCount] = {"View 0 Look At", "View 1 Look At"};
    for (unsigned int n = 0; n < kViewCount; ++n)
    {
        // Each array element is a property of its own: view 1's eye lies one Vector3 past the
        // start of maEye.
        sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, eyes[n],
                                     offsetof(CDemoCameras, maEye) + n * sizeof(Qorv::Vector3));
        sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, targets[n],
                                     offsetof(CDemoCameras, maLookAt) + n * sizeof(Qorv::Vector3));
    }
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Look-at Target",
                                 offsetof(CDemoCameras, mpTarget));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "View 0 Boom Subject",
                                 offsetof(CDemoCameras, mpBoomSubject));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "View 0 Boom",
                                 offsetof(CDemoCameras, mpBoomBlock));
}
#pragma GCC diagnostic pop
