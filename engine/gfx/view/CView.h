#pragma once
// One screen view. It looks through a current camera of the camera manager
// (not owned) and, each tick, copies that camera's data, or the blend of a
// running hand-off, into its own view camera data; then it takes this tick's
// camera shake. Its context id is its slot in the view manager, the number
// that marks the cameras active for it; 0xFFFFFFFF while unregistered.
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/view/CCameraHandoff.h"
#include "engine/gfx/view/LCamera.h"
#include "engine/gfx/view/SCameraData.h"

#include <cstddef>
#include <cstdint>

class CCamera;

class CView
{
public:
    static constexpr unsigned int kNoContext = 0xFFFFFFFF;
    static constexpr uint32_t kFlagHandoff = 0x1;       // a hand-off is running
    static constexpr uint32_t kFlagCameraChanged = 0x2; // switched since the last Manage

    // Turns the render camera by this tick's shake and gives its angles (pitch,
    // yaw, roll in radians); false when there is none.
    using ShakeSource = bool (*)(LCamera* camera, Qorv::Vector3& angles);

    CView() = default;
    virtual ~CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // Switches at once; an id that names no camera leaves the view without one,
    // holding its last camera data.
    void SetCamera(unsigned int cameraId);
    // Blends to the camera over the time through the hand-off handler (flags as
    // CCameraHandoff's). An id that names no camera is refused.
    void HandoffCamera(unsigned int cameraId, float seconds, unsigned int flags, void* userData);
    // Null reinstalls the built-in handler; a custom handler is not owned.
    void SetCustomHandoffHandler(CCameraHandoff* handler);
    void Manage(float dt);
    void OnCameraRemove(CCamera* camera);
    void SetContextID(unsigned int context);

    CCamera* GetCamera() const { return mpCamera; }
    bool CameraChanged() const { return (muFlags & kFlagCameraChanged) != 0; }
    bool IsHandingOff() const { return (muFlags & kFlagHandoff) != 0; }
    unsigned int GetContextID() const { return muContext; }
    const SCameraData& GetCameraData() const { return mData; }
    // The render camera, set from the camera data at each Manage.
    LCamera& GetLCamera() { return mLCamera; }
    void GetPosition(Qorv::Vector3& position) const { position = mData.mPosition; }
    // Pitch, yaw and roll the shake turned the view by in its last Manage.
    const Qorv::Vector3& GetShakeAngles() const { return mShake; }

    // x, y, width, height in frame-buffer pixels; all 0 = the whole frame.
    void SetViewport(const Qorv::Vector4& viewport) { mViewport = viewport; }
    const Qorv::Vector4& GetViewport() const { return mViewport; }
    void SetAspectRatio(float ratio) { mfAspectRatio = ratio; }
    float GetAspectRatio() const { return mfAspectRatio; }

    static void SetShakeSource(ShakeSource source) { spShakeSource = source; }

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

private:
    void _endHandoff(unsigned int context);

    uint32_t muFlags = 0;
    CCamera* mpCamera = nullptr;
    SCameraData mData;
    unsigned int muContext = kNoContext;
    CCameraHandoff* mpHandoff = &mBuiltInHandoff;
    CCameraHandoff mBuiltInHandoff;
    Qorv::Vector3 mShake;
    Qorv::Vector4 mViewport;
    float mfAspectRatio = 0.0f;
    LCamera mLCamera;

    static ShakeSource spShakeSource;
};
