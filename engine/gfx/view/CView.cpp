/*
 * Keeps a view's camera data current, either from its camera or from a running hand-off, and keeps
 * the camera manager's active marks in step. SetCamera and HandoffCamera change the source and run
 * Manage with a time of 0, so the new data is there at once. The hand-off flag decides which
 * source Manage reads.
 */
#include "engine/gfx/view/CView.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/view/CCamera.h"
#include "engine/gfx/view/CameraManager.h"
#include "platform/Log.h"

CView::ShakeSource CView::spShakeSource = nullptr;

namespace {

constexpr uint32_t kViewAlignment = 16;

} // namespace

void* CView::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, kViewAlignment);
}

void CView::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

// Does nothing when no hand-off is running. The context is a parameter because SetContextID has
// already overwritten the member when it calls this.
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
    // Deactivating comes before activating, so choosing the current camera again leaves it active.
    if (mpCamera)
        CameraManager::SetInactiveInContext(mpCamera, muContext);
    mpCamera = camera;
    if (camera)
        CameraManager::SetActiveInContext(camera, muContext);
    Manage(0.0f);
    // Set after Manage, which clears this flag; it then lasts until the next Manage.
    muFlags |= kFlagCameraChanged;
}

void CView::HandoffCamera(unsigned int cameraId, float seconds, unsigned int flags, void* userData)
{
    CCamera* camera = CameraManager::GetCamera(cameraId);
    if (!camera)
    {
        Qorv::Log::Warning("CView", "no camera %u to hand off to", cameraId);
        return;
    }
    // A running hand-off is ended first. The interrupt flag goes to that end call and also to the
    // start call below.
    if (muFlags & kFlagHandoff)
    {
        flags |= CCameraHandoff::kFlagInterrupt;
        mpHandoff->EndCameraHandoff(muContext, flags);
        muFlags &= ~kFlagHandoff;
    }
    mpHandoff->StartCameraHandoff(muContext, seconds, flags, mpCamera, camera, mData, userData);
    // The target counts as the current camera from the start of the blend, so GetCamera returns it
    // while the picture is still moving there.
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
        // On the tick the hand-off ends, its output is still used; the camera's own data takes
        // over at the next Manage.
        if (!mpHandoff->UpdateCameraHandoff(dt))
            _endHandoff(muContext);
        mData = mpHandoff->GetOutput();
    }
    else if (mpCamera)
    {
        mData = mpCamera->mData;
    }
    muFlags &= ~kFlagCameraChanged;
    // The render camera is set before the shake source runs, because the source turns it and this
    // call would undo the turn.
    mLCamera.SetPosLookAtUp(mData.mPosition, mData.mLookAt, mData.mUp);
    if (!spShakeSource || !spShakeSource(&mLCamera, mShake))
        mShake = Qorv::Vector3::ZERO;
}

void CView::OnCameraRemove(CCamera* camera)
{
    if (!CameraManager::IsActiveInContext(camera, muContext))
        return;
    if ((muFlags & kFlagHandoff) && mpHandoff->OnCameraRemove(camera))
        _endHandoff(muContext);
    if (camera == mpCamera)
    {
        CameraManager::SetInactiveInContext(camera, muContext);
        mpCamera = nullptr;
    }
}

// Unregistering has to clean up under the old number, the one the camera was marked active with.
// Any other number is only stored.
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
