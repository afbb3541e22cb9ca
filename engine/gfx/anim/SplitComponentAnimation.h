#pragma once
// Animation type 3: transform tracks whose position and rotation keys are
// kept apart, each channel with its own key times, so a still channel needs
// one key. Evaluates into the same pose as type 1.
#include "engine/gfx/anim/Animation.h"

namespace Qorv {

class SplitComponentTrack : public AnimTrack
{
public:
    ~SplitComponentTrack() override;

    unsigned int muPositionCount = 0;
    float* mpPositionTimes = nullptr;
    Vector3* mpPositions = nullptr;
    unsigned int muRotationCount = 0;
    float* mpRotationTimes = nullptr;
    Quat* mpRotations = nullptr;
};

class SplitComponentAnimation : public Animation
{
public:
    static Animation* CreatorCB();
    ~SplitComponentAnimation() override { FreeTracks(); }

    bool AllocateTracks(unsigned int count) override;
    void FreeTracks() override;
    AnimTrack* GetTrack(unsigned int index) override { return &mpTracks[index]; }
    unsigned int GetNumTracks() const override { return muTrackCount; }
    void EvaluateAnim(AnimPose* pose, float time) const override;
    bool Write(SerialData* data) const override;
    bool Read(SerialData* data) override;
    unsigned int GetAnimType() const override { return 3; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    unsigned int muTrackCount = 0;
    SplitComponentTrack* mpTracks = nullptr;
};

} // namespace Qorv
