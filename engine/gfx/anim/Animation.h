#pragma once
// Keyframe animations. An animation is a set of tracks; each track is a
// time-sorted key list that drives one result slot of a pose. Kinds by type
// number: 1 transform keys, 2 single-float keys, 3 split-component transform
// keys (SplitComponentAnimation). The factory makes them; the "ANIM" handler
// attaches the event track.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"

namespace Qorv {

class AnimEventTrack;
class AnimPose;
class SerialData;

// Also a pose result of kinds 1 and 3.
struct AnimKeyframe
{
    Vector3 mPosition;
    Quat mRotation;
};

// Key and pose result of kind 2.
struct AnimSingleFloatKeyframe
{
    float mfValue = 0.0f;
};

class AnimTrack
{
public:
    virtual ~AnimTrack() = default;
    unsigned int muTargetIndex = 0; // the pose result slot the track writes
};

template <class K>
class AnimTrackImpl : public AnimTrack
{
public:
    ~AnimTrackImpl() override;
    unsigned int muKeyCount = 0;
    float* mpTimes = nullptr; // ascending seconds
    K* mpKeys = nullptr;
};

namespace KeyframeUtil {

struct SKeySpan
{
    unsigned int muLo;
    unsigned int muHi;
    float mfAlpha;
};

// The two keys around time and the fraction between them; the end keys hold
// outside the track. count must be at least 1.
SKeySpan FindKeys(const float* times, unsigned int count, float time);
// Shortest-arc interpolation; nearly equal keys are mixed linearly.
Quat InterpolateRotation(const Quat& q0, const Quat& q1, float alpha);

// Each steps once: a step longer than the duration may leave the time
// outside [0, duration]. True when the time wrapped or bounced.
bool AdvanceTimeLoop(float& time, float duration, float delta);
bool AdvanceTimeBounce(float& time, float duration, float delta);

// The next size of an array that grows towards count as records arrive.
unsigned int NextCapacity(unsigned int capacity, unsigned int count);

// Reads count elements with readOne into a fresh array (graphics default
// token) that grows with the data read; false, with the array freed, when
// the stream ends or memory runs out.
template <class T, class ReadOne>
bool ReadGrowing(SerialData* data, unsigned int count, T*& out, ReadOne readOne)
{
    out = nullptr;
    unsigned int capacity = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (i == capacity)
        {
            capacity = NextCapacity(capacity, count);
            void* grown = Memory::Realloc(out, sizeof(T) * capacity, &GfxOsMemTokenDefault, 16);
            if (!grown)
                break;
            out = static_cast<T*>(grown);
        }
        out[i] = T();
        if (!readOne(data, out[i]))
            break;
        if (i + 1 == count)
            return true;
    }
    Memory::Free(out);
    out = nullptr;
    return false;
}

} // namespace KeyframeUtil

class Animation
{
public:
    static Memory::Token sAnimationToken;

    // Null for a type the factory does not know.
    static Animation* Create(unsigned int type);

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    unsigned int GetRefCount() const { return muRefCount; }

    virtual bool AllocateTracks(unsigned int count) = 0;
    virtual void FreeTracks() = 0;
    virtual AnimTrack* GetTrack(unsigned int index) = 0;
    virtual unsigned int GetNumTracks() const = 0;
    // The pose must be of the animation's kind; tracks whose target lies
    // beyond the pose's capacity are skipped.
    virtual void EvaluateAnim(AnimPose* pose, float time) const = 0;
    // The body after the file's header and type byte.
    virtual bool Write(SerialData* data) const = 0;
    // False (the animation keeps what was read) on a short body or a track
    // without keys.
    virtual bool Read(SerialData* data) = 0;
    virtual unsigned int GetAnimType() const = 0;
    virtual ~Animation() = default;

    float GetDuration() const { return mfDuration; }
    void SetDuration(float seconds) { mfDuration = seconds; }
    unsigned int GetPoseOffset() const { return muPoseOffset; }
    void SetPoseOffset(unsigned int offset) { muPoseOffset = offset; }
    // The highest target index + 1: the results a pose needs.
    unsigned int GetResultSpan();

    // Not owned: whoever attaches the track releases it.
    void SetEventTrack(AnimEventTrack* track) { mpEventTrack = track; }
    AnimEventTrack* GetEventTrack() const { return mpEventTrack; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

protected:
    Animation() = default;
    bool ReadCommon(SerialData* data, unsigned int& trackCount);
    bool WriteCommon(SerialData* data) const;

    unsigned int muRefCount = 1;
    float mfDuration = 0.0f;
    unsigned int muReserved = 0;
    unsigned int muPoseOffset = 0;
    AnimEventTrack* mpEventTrack = nullptr;
};

template <class K>
class AnimationImpl : public Animation
{
public:
    using Track = AnimTrackImpl<K>;

    static Animation* CreatorCB();
    ~AnimationImpl() override { FreeTracks(); }

    bool AllocateTracks(unsigned int count) override;
    void FreeTracks() override;
    AnimTrack* GetTrack(unsigned int index) override { return &mpTracks[index]; }
    unsigned int GetNumTracks() const override { return muTrackCount; }
    void EvaluateAnim(AnimPose* pose, float time) const override;
    bool Write(SerialData* data) const override;
    bool Read(SerialData* data) override;
    unsigned int GetAnimType() const override;

    Track* GetTrackImpl(unsigned int index) { return &mpTracks[index]; }
    // Copies the keys into track index (times must not fall); false when
    // memory runs out or the times fall.
    bool SetTrackKeys(unsigned int index, unsigned int target, const float* times, const K* keys, unsigned int count);

private:
    bool _growTracks(unsigned int capacity);

    unsigned int muTrackCount = 0;
    Track* mpTracks = nullptr;
};

using KeyframeAnimation = AnimationImpl<AnimKeyframe>;
using SingleFloatAnimation = AnimationImpl<AnimSingleFloatKeyframe>;

// One play position over an animation.
class AnimPlayState
{
public:
    static constexpr unsigned int kModeLoop = 0x1;
    static constexpr unsigned int kModeBounce = 0x2;
    static constexpr unsigned int kFlagWrapped = 0x10000;
    static constexpr unsigned int kFlagBounced = 0x20000;
    static constexpr unsigned int kFlagEnded = 0x40000;

    static AnimPlayState* Create();
    static void Delete(AnimPlayState* state);

    void InitAnimation(const Animation* animation, unsigned int mode);
    void AdvanceTime(float dt);
    void SetTime(float t);

    unsigned int muFlags;
    float mfSpeed;
    float mfTime;
    const Animation* mpAnimation; // not referenced
};

} // namespace Qorv
