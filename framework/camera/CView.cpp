/*
 * Chooses what a view looks through and feeds its render camera. SetCamera and HandoffCamera
 * change the current camera and keep its active mark in CameraManager in step, then call Manage
 * with dt 0 so the new picture is there at once. Manage takes mData from the running hand-off or
 * else from the current camera, and with neither it keeps the last data. The shake comes last, on
 * top of the finished render camera.
 */
#include "framework/camera/CView.h"

#include "engine/core/math/QuatMath.h"
#include "engine/core/memory/Memory.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CameraManager.h"
#include "platform/Log.h"

#include <new>

// Both hooks are shared by all views; while the shake source is null, Manage sets the shake angles
// to zero.
CView::ShakeSource CView::spShakeSource = nullptr;
CView::CameraChangeHook CView::spCameraChangeHook = nullptr;

namespace {

constexpr uint32_t kCameraAlignment = 16;

} // namespace

void* CView::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, kCameraAlignment);
}

void CView::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

CView::CView()
{
    void* block = Qorv::Memory::Malloc(sizeof(LCamera), &Qorv::Memory::DefaultToken, kCameraAlignment);
    // The memory regions are sized for every view the game makes.
    if (!block)
        std::abort();
    // Built in place in the aligned block, so the destructor has to destroy and free it in two
    // steps.
    mpRenderCamera = new (block) LCamera();
    mpRenderCamera->Init();
}

CView::~CView()
{
    mpRenderCamera->~LCamera();
    Qorv::Memory::Free(mpRenderCamera);
}

// The context is a parameter because SetContextID has already overwritten muContext when it ends a
// hand-off for the old one.
void CView::_endHandoff(unsigned int context)
{
    if (!(muFlags & kFlagHandoff))
        return;
    mpHandoff->EndCameraHandoff(context, 0);
    muFlags &= ~kFlagHandoff;
}

void CView::SetCamera(unsigned int cameraId)
{
    CCamera* camera = CameraManager::GetCamera(cameraId);
    _endHandoff(muContext);
    if (mpCamera)
        CameraManager::SetInactiveInContext(mpCamera, muContext);
    mpCamera = camera;
    if (camera)
        CameraManager::SetActiveInContext(camera, muContext);
    Manage(0.0f);
    // Set after Manage, which clears this flag; the other way round the switch would never be
    // seen.
    muFlags |= kFlagCameraChanged;
    if (spCameraChangeHook)
        spCameraChangeHook(muContext);
}

void CView::HandoffCamera(unsigned int cameraId, float seconds, unsigned int flags, void* userData)
{
    CCamera* camera = CameraManager::GetCamera(cameraId);
    if (!camera)
    {
        Qorv::Log::Warning("CView", "no camera %u to hand off to", cameraId);
        return;
    }
    if (muFlags & kFlagHandoff)
    {
        // The changed flags also go to StartCameraHandoff below, so the new blend is told that it
        // cut off another.
        flags |= CCameraHandoff::kFlagInterrupt;
        mpHandoff->EndCameraHandoff(muContext, flags);
        muFlags &= ~kFlagHandoff;
    }
    // mpCamera must still be the outgoing camera here, and mData the picture last shown, so the
    // switch follows this call.
    mpHandoff->StartCameraHandoff(muContext, seconds, flags, mpCamera, camera, mData, userData);
    mpCamera = camera;
    muFlags |= kFlagHandoff;
    CameraManager::SetActiveInContext(camera, muContext);
    Manage(0.0f);
}

void CView::SetCustomHandoffHandler(CCameraHandoff* handler)
{
    mpHandoff = handler ? handler : &mBuiltInHandoff;
}

void CView::Manage(float dt)
{
    if (muFlags & kFlagHandoff)
    {
        if (!mpHandoff->UpdateCameraHandoff(dt))
        {
            mpHandoff->EndCameraHandoff(muContext, 0);
            muFlags &= ~kFlagHandoff;
        }
        // Read even when the hand-off has just ended, so its final output is still shown this
        // tick.
        mData = mpHandoff->GetOutput();
    }
    else if (mpCamera)
    {
        mData = mpCamera->mData;
    }
    mpRenderCamera->SetPosLookAtUp(mData.mPosition, mData.mLookAt, mData.mUp);
    mpRenderCamera->SetHorizFOV(mData.mfFieldOfView);
    mpRenderCamera->SetNearClipPlane(mData.mfNear);
    mpRenderCamera->SetFarClipPlane(mData.mfFar);
    muFlags &= ~kFlagCameraChanged;
    // The axes were rebuilt from mData just above, so shakes do not add up from tick to tick.
    if (!spShakeSource || !spShakeSource(mpRenderCamera, mShake))
        mShake = Qorv::Vector3::ZERO;
}

void CView::OnCameraRemove(CCamera* camera)
{
    if (!CameraManager::IsActiveInContext(camera, muContext))
        return;
    // The hand-off is asked first, since it may be using a camera that is no longer mpCamera.
    if ((muFlags & kFlagHandoff) && mpHandoff->OnCameraRemove(camera))
        _endHandoff(muContext);
    if (camera == mpCamera)
    {
        CameraManager::SetInactiveInContext(camera, muContext);
        mpCamera = nullptr;
    }
}

void CView::SetContextID(unsigned int context)
{
    const unsigned int old = muContext;
    muContext = context;
    if (context != kNoContext)
        return;
    _endHandoff(old);
    if (mpCamera)
        CameraManager::SetInactiveInContext(mpCamera, old);
    mpCamera = nullptr;
}
