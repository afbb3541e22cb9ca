#pragma once
// Blends a view from its camera to another over a number of seconds. Every view
// owns one; a custom handler derives from it and calls the base operations.
// Position, look-at point, field of view, near and far are blended; the up
// vector keeps the start snapshot's until the hand-off finishes.
#include "framework/camera/SCameraData.h"

class CCamera;

class CCameraHandoff
{
public:
    static constexpr unsigned int kFlagEaseInOut = 0x1;        // t becomes 0.5 * (1 - cos(pi * t))
    static constexpr unsigned int kFlagKeepOldLive = 0x2;      // blend from the live old camera
    static constexpr unsigned int kFlagInterrupt = 0x10000000; // replaces a running hand-off

    CCameraHandoff() = default;
    virtual ~CCameraHandoff() = default;
    CCameraHandoff(const CCameraHandoff&) = delete;
    CCameraHandoff& operator=(const CCameraHandoff&) = delete;

    // viewData is the view's camera data now: the blend's starting point.
    virtual void StartCameraHandoff(unsigned int context, float seconds, unsigned int flags, CCamera* from, CCamera* to,
                                    const SCameraData& viewData, void* userData);
    // False once the blend has finished; the output then holds the new camera's data.
    virtual bool UpdateCameraHandoff(float dt);
    // nextFlags: 0 for a plain end, else the flags of the hand-off that follows at once.
    virtual void EndCameraHandoff(unsigned int context, unsigned int nextFlags);
    // True when the camera takes part in the running hand-off.
    virtual bool OnCameraRemove(const CCamera* camera) const;

    const SCameraData& GetOutput() const { return mOutput; }
    bool IsRunning() const { return mfDuration >= 0.0f; }
    unsigned int GetFlags() const { return muFlags; }
    float GetElapsed() const { return mfElapsed; }
    float GetDuration() const { return mfDuration; }

protected:
    SCameraData mOutput;
    unsigned int muFlags = 0;
    float mfElapsed = -1.0f;
    float mfDuration = -1.0f;
    SCameraData mStart;
    CCamera* mpFrom = nullptr; // not owned
    CCamera* mpTo = nullptr;   // not owned

private:
    void _finish();
};
