#pragma once
// The hand-off handler of the players' views. It blends like the built-in
// handler, but a new hand-off may interrupt a running one: the interrupted
// blend is not ended, and a hand-off back to the camera the running one came
// from continues from the mirrored point instead of starting over.
#include "framework/camera/CCameraHandoff.h"

class CCameraHandoffQex : public CCameraHandoff
{
public:
    void StartCameraHandoff(unsigned int context, float seconds, unsigned int flags, CCamera* from, CCamera* to,
                            const SCameraData& viewData, void* userData) override;
    bool UpdateCameraHandoff(float dt) override;
    // Does nothing when the next hand-off interrupts this one.
    void EndCameraHandoff(unsigned int context, unsigned int nextFlags) override;
    bool OnCameraRemove(const CCamera* camera) const override;
};
