#pragma once
// One screen view. It looks through a current camera of the camera manager
// (not owned) and, each tick, copies that camera's data, or the blend of a
// running hand-off, into its view camera data, hands that to its own render
// camera and turns the render camera by this tick's camera shake. Its context
// id is its slot in the view manager, the number that marks the cameras active
// for it; 0xFFFFFFFF while unregistered.
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "framework/camera/CCameraHandoff.h"
#include "framework/camera/LCamera.h"
#include "framework/camera/SCameraData.h"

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
    // Told the view's context whenever the view switches cameras (the fades
    // start over there); null: nobody.
    using CameraChangeHook = void (*)(unsigned int context);

    CView();
    ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // Switches at once; an id that names no camera leaves the view without one,
    // holding its last camera data.
    void SetCamera(unsigned int cameraId);
    // Blends to the camera over the time through the hand-off handler (flags as
    // CCameraHandoff's). An id that names no camera is refused: the blend would
    // read it every tick.
    void HandoffCamera(unsigned int cameraId, float seconds, unsigned int flags, void* userData);
    // Null reinstalls the built-in handler; a custom handler is not owned.
    void SetCustomHandoffHandler(CCameraHandoff* handler);
    void Manage(float dt);
    void OnCameraRemove(CCamera* camera);
    // Leaving the view manager (kNoContext) drops the camera from the old context.
    void SetContextID(unsigned int context);

    CCamera* GetCamera() const { return mpCamera; }
    bool CameraChanged() const { return (muFlags & kFlagCameraChanged) != 0; }
    bool IsHandingOff() const { return (muFlags & kFlagHandoff) != 0; }
    unsigned int GetContextID() const { return muContext; }
    const SCameraData& GetCameraData() const { return mData; }
    LCamera* GetLCamera() const { return mpRenderCamera; }

    const Qorv::Vector3& GetPositionRef() const { return _engine()->GetPosition(); }
    const Qorv::Vector3& GetForwardRef() const { return _engine()->GetAt(); }
    const Qorv::Vector3& GetLeftRef() const { return _engine()->GetLeft(); }
    const Qorv::Vector3& GetUpRef() const { return _engine()->GetUp(); }
    void GetPosition(Qorv::Vector3& position) const { position = _engine()->GetPosition(); }
    float GetYaw() const { return mpRenderCamera->GetYaw(); }
    bool GetWorldCoords(const Qorv::Vector3& screen, Qorv::Vector3& world) const
    {
        return mpRenderCamera->GetWorldCoords(world, screen);
    }
    bool GetScreenCoords(Qorv::Vector3& screen, const Qorv::Vector3& world) const
    {
        return mpRenderCamera->GetScreenCoords(screen, world);
    }
    // x, y, width, height in frame-buffer pixels.
    void SetViewport(const Qorv::Vector4& viewport) { _engine()->SetViewport(viewport); }
    const Qorv::Vector4& GetViewport() const { return _engine()->GetViewport(); }
    void SetAspectRatio(float ratio) { _engine()->SetAspectRatio(ratio); }

    // Pitch, yaw and roll the shake turned the view by in its last Manage.
    const Qorv::Vector3& GetShakeAngles() const { return mShake; }
    static void SetShakeSource(ShakeSource source) { spShakeSource = source; }
    static void SetCameraChangeHook(CameraChangeHook hook) { spCameraChangeHook = hook; }

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

private:
    Qorv::Camera* _engine() const { return mpRenderCamera->GetEngineCamera(); }
    void _endHandoff(unsigned int context);

    uint32_t muFlags = 0;
    CCamera* mpCamera = nullptr;
    LCamera* mpRenderCamera;
    SCameraData mData;
    unsigned int muContext = kNoContext;
    CCameraHandoff* mpHandoff = &mBuiltInHandoff;
    CCameraHandoff mBuiltInHandoff;
    Qorv::Vector3 mShake;

    static ShakeSource spShakeSource;
    static CameraChangeHook spCameraChangeHook;
};
