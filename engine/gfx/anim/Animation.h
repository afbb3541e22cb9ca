#pragma once
// A keyframe animation: per track (bone or scene object) keys of position and
// rotation at rising times. Evaluation interpolates between the two keys
// around a time and holds the first and last key outside them. The file's
// image carries the keys (AnimationImage); the stream loader attaches the
// event track.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/GfxBlobResource.h"

namespace Qorv {

class AnimEventTrack;
class AnimPose;

class Animation : public GfxBlobResource
{
public:
    static constexpr unsigned int kMaxTracks = 64;

    struct SKey
    {
        float mfTime = 0.0f;
        Vector3 mPosition;
        Quat mRotation;
    };

    Animation() = default;
    ~Animation() override;

    // Takes the keys from the image read from the file. An image that holds
    // no keyframes (or a damaged one, logged) leaves the animation without
    // tracks; false then.
    bool DecodeKeyframes();

    // Copies the keys (times must not fall). False when the track table is
    // full, the keys are out of order or memory runs out.
    bool AddTrack(const SKey* keys, unsigned int count);
    unsigned int GetNumTracks() const { return muTrackCount; }
    // Seconds: the time of the last key of any track, unless set.
    float GetDuration() const { return mfDuration; }
    void SetDuration(float seconds) { mfDuration = seconds; }
    unsigned int GetNumKeys(unsigned int track) const;
    // The key times of a track; null for a track that does not exist.
    const SKey* GetKeys(unsigned int track) const;
    // Writes the tracks that the pose has room for.
    void Evaluate(float time, AnimPose& pose) const;

    // The track is not owned here: whoever attaches it releases it.
    void SetEventTrack(AnimEventTrack* track) { mpEventTrack = track; }
    AnimEventTrack* GetEventTrack() const { return mpEventTrack; }

private:
    void _clearTracks();

    struct STrack
    {
        SKey* mpKeys;
        unsigned int muCount;
    };

    STrack maTracks[kMaxTracks] = {};
    unsigned int muTrackCount = 0;
    float mfDuration = 0.0f;
    AnimEventTrack* mpEventTrack = nullptr;
};

} // namespace Qorv
