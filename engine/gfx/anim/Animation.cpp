/*
 * Stores keyframe tracks, reads and writes them as a stream, and samples them into poses.
 * EvaluateAnim asks FindKeys for the two keys around a time, and the Interpolate overload for the
 * key type mixes them into the pose slot the track targets. Read and Write use ReadKey and
 * WriteKey overloads in the same way, so one template body serves both key types. AnimPlayState
 * evaluates nothing itself: it only moves the time that a caller can pass to EvaluateAnim.
 */
#include "engine/gfx/anim/Animation.h"

#include "engine/core/io/SerialData.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/device/GfxMemTokens.h"

#include <cmath>
#include <new>
#include <utility>

namespace Qorv {

Memory::Token Animation::sAnimationToken(Memory::kScope, "Animation", Memory::kCategoryNone, 1);

namespace KeyframeUtil {

SKeySpan FindKeys(const float* times, unsigned int count, float time)
{
    if (count == 1 || time <= times[0])
        return {0, 0, 0.0f};
    if (time >= times[count - 1])
        return {count - 1, count - 1, 0.0f};
    unsigned int lo = 0;
    unsigned int hi = count - 1;
    // Halves the range while keeping times[lo] < time < times[hi]. The end checks above set this
    // up and an exact hit returns early, so the division below never sees a zero span. With times
    // 0, 1, 2, 4 and time 3, lo moves to 1 and then 2, hi stays 3, and alpha is (3 - 2) / (4 - 2)
    // = 0.5.
    while (lo + 1 != hi)
    {
        const unsigned int mid = (lo + hi) / 2;
        if (time == times[mid])
            return {mid, mid, 0.0f};
        if (time < times[mid])
            hi = mid;
        else
            lo = mid;
    }
    return {lo, hi, (time - times[lo]) / (times[hi] - times[lo])};
}

Quat InterpolateRotation(const Quat& q0, const Quat& q1, float alpha)
{
    float d = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot product means the path to -q1 is shorter.
    // The sign goes into w1 instead of changing q1.
    if (d < 0.0f)
    {
        sign = -1.0f;
        d = -d;
    }
    float w0;
    float w1;
    // Close to d = 1 the sine below nears zero and could not be divided by. The branch also
    // catches a d that rounding pushed above 1, which acos does not accept.
    if (1.0f - d < 0.00001f)
    {
        w0 = 1.0f - alpha;
        w1 = sign * alpha;
    }
    else
    {
        const float theta = static_cast<float>(std::acos(static_cast<double>(d)));
        const float s = std::sin(theta);
        w0 = std::sin((1.0f - alpha) * theta) / s;
        w1 = sign * std::sin(alpha * theta) / s;
    }
    return Quat(w0 * q0.x + w1 * q1.x, w0 * q0.y + w1 * q1.y, w0 * q0.z + w1 * q1.z, w0 * q0.w + w1 * q1.w);
}

bool AdvanceTimeLoop(float& time, float duration, float delta)
{
    time += delta;
    // A time equal to the duration does not wrap yet. With a duration of 2, a step of 0.3 from 1.9
    // gives 2.2 and wraps to 0.2; a step of -0.3 from 0.1 gives -0.2 and wraps to 1.8.
    if (time > duration)
    {
        time -= duration;
        return true;
    }
    if (time < 0.0f)
    {
        time += duration;
        return true;
    }
    return false;
}

bool AdvanceTimeBounce(float& time, float duration, float delta)
{
    time += delta;
    if (time > duration)
    {
        time -= 2.0f * delta;
        return true;
    }
    if (time < 0.0f)
    {
        time = -time;
        return true;
    }
    return false;
}

} // namespace KeyframeUtil

namespace {

bool ReadKey(SerialData* data, AnimKeyframe& key)
{
    return data->ReadF32(key.mPosition.x) && data->ReadF32(key.mPosition.y) && data->ReadF32(key.mPosition.z) &&
           data->ReadF32(key.mRotation.x) && data->ReadF32(key.mRotation.y) && data->ReadF32(key.mRotation.z) &&
           data->ReadF32(key.mRotation.w);
}

bool ReadKey(SerialData* data, AnimSingleFloatKeyframe& key)
{
    return data->ReadF32(key.mfValue);
}

bool WriteF32(SerialData* data, float value)
{
    return data->_write(&value, 4, 1, nullptr) == 1;
}

bool WriteU32(SerialData* data, uint32_t value)
{
    return data->_write(&value, 4, 1, nullptr) == 1;
}

bool WriteKey(SerialData* data, const AnimKeyframe& key)
{
    return WriteF32(data, key.mPosition.x) && WriteF32(data, key.mPosition.y) && WriteF32(data, key.mPosition.z) &&
           WriteF32(data, key.mRotation.x) && WriteF32(data, key.mRotation.y) && WriteF32(data, key.mRotation.z) &&
           WriteF32(data, key.mRotation.w);
}

bool WriteKey(SerialData* data, const AnimSingleFloatKeyframe& key)
{
    return WriteF32(data, key.mfValue);
}

void Interpolate(const AnimKeyframe& a, const AnimKeyframe& b, float alpha, AnimKeyframe& out)
{
    out.mPosition = a.mPosition * (1.0f - alpha) + b.mPosition * alpha;
    out.mRotation = KeyframeUtil::InterpolateRotation(a.mRotation, b.mRotation, alpha);
}

void Interpolate(const AnimSingleFloatKeyframe& a, const AnimSingleFloatKeyframe& b, float alpha,
                 AnimSingleFloatKeyframe& out)
{
    out.mfValue = a.mfValue + alpha * (b.mfValue - a.mfValue);
}

} // namespace

unsigned int KeyframeUtil::NextCapacity(unsigned int capacity, unsigned int count)
{
    // Starts at 64 and doubles, but ends exactly on count: for 200 the sizes run 64, 128, 200. The
    // test against capacity catches a doubling that overflows, in which case count itself is
    // returned.
    const unsigned int next = capacity == 0 ? 64 : capacity * 2;
    return next < count && next > capacity ? next : count;
}

void* Animation::operator new(size_t size) noexcept
{
    // Because the operator is noexcept, a null from here makes the new expression yield null
    // without running the constructor.
    return Memory::Malloc(size, &sAnimationToken, 16);
}

void Animation::operator delete(void* block)
{
    Memory::Free(block);
}

Animation* Animation::Create(unsigned int type)
{
    return AnimFactory::CreateAnimation(type);
}

// The count starts at 1 for the creator, so that first reference needs a RemoveRef of its own. The
// object may be gone when this returns.
void Animation::RemoveRef()
{
    if (--muRefCount == 0)
        delete this;
}

// Looks at the targets rather than the track count, since tracks may skip slots: targets 0, 4 and
// 2 need 5 results. Without tracks the span is 0.
unsigned int Animation::GetResultSpan()
{
    unsigned int span = 0;
    for (unsigned int i = 0; i < GetNumTracks(); ++i)
        if (GetTrack(i)->muTargetIndex + 1 > span)
            span = GetTrack(i)->muTargetIndex + 1;
    return span;
}

// The field order has to match WriteCommon. The track count is handed back instead of stored,
// because muTrackCount may only count tracks that have been constructed.
bool Animation::ReadCommon(SerialData* data, unsigned int& trackCount)
{
    uint32_t count = 0;
    if (!data->ReadF32(mfDuration) || !data->ReadU32(muReserved) || !data->ReadU32(muPoseOffset) ||
        !data->ReadU32(count))
        return false;
    trackCount = count;
    return true;
}

bool Animation::WriteCommon(SerialData* data) const
{
    return WriteF32(data, mfDuration) && WriteU32(data, muReserved) && WriteU32(data, muPoseOffset) &&
           WriteU32(data, const_cast<Animation*>(this)->GetNumTracks());
}

template <class K>
AnimTrackImpl<K>::~AnimTrackImpl()
{
    Memory::Free(mpTimes);
    Memory::Free(mpKeys);
    muKeyCount = 0;
}

template <class K>
Animation* AnimationImpl<K>::CreatorCB()
{
    return new AnimationImpl<K>();
}

template <class K>
bool AnimationImpl<K>::AllocateTracks(unsigned int count)
{
    FreeTracks();
    if (count == 0)
        return true;
    // The block is raw memory, so each track is built in place here and FreeTracks must run each
    // destructor by hand before releasing the block.
    void* block = Memory::Malloc(sizeof(Track) * count, &sAnimationToken, 16);
    if (!block)
        return false;
    mpTracks = static_cast<Track*>(block);
    for (unsigned int i = 0; i < count; ++i)
        new (&mpTracks[i]) Track();
    muTrackCount = count;
    return true;
}

template <class K>
void AnimationImpl<K>::FreeTracks()
{
    for (unsigned int i = 0; i < muTrackCount; ++i)
        mpTracks[i].~Track();
    Memory::Free(mpTracks);
    mpTracks = nullptr;
    muTrackCount = 0;
}

template <class K>
bool AnimationImpl<K>::SetTrackKeys(unsigned int index, unsigned int target, const float* times, const K* keys,
                                    unsigned int count)
{
    if (index >= muTrackCount || count == 0)
        return false;
    // FindKeys searches by halving and relies on sorted times. Equal neighbours are accepted.
    for (unsigned int i = 1; i < count; ++i)
        if (times[i] < times[i - 1])
            return false;
    Track& track = mpTracks[index];
    // Destroying and rebuilding the track releases its old arrays, so times and keys must not
    // point into this same track. If an allocation below fails, the key count is still 0 and
    // evaluation passes the track over.
    track.~Track();
    new (&track) Track();
    track.muTargetIndex = target;
    track.mpTimes = static_cast<float*>(Memory::Malloc(sizeof(float) * count, &GfxOsMemTokenDefault, 16));
    track.mpKeys = static_cast<K*>(Memory::Malloc(sizeof(K) * count, &GfxOsMemTokenDefault, 16));
    if (!track.mpTimes || !track.mpKeys)
        return false;
    for (unsigned int i = 0; i < count; ++i)
    {
        track.mpTimes[i] = times[i];
        new (&track.mpKeys[i]) K(keys[i]);
    }
    track.muKeyCount = count;
    return true;
}

template <class K>
void AnimationImpl<K>::EvaluateAnim(AnimPose* pose, float time) const
{
    // The cast is unchecked: a pose built for another key type would have its results written with
    // the wrong layout.
    auto* out = static_cast<AnimPoseImpl<K>*>(pose);
    K* results = out->Results();
    for (unsigned int i = 0; i < muTrackCount; ++i)
    {
        const Track& track = mpTracks[i];
        if (track.muKeyCount == 0 || track.muTargetIndex >= out->GetCapacity())
            continue;
        // On an exact hit, or outside the track, both indices name the same key and alpha is 0, so
        // the result is that key unchanged.
        const KeyframeUtil::SKeySpan span = KeyframeUtil::FindKeys(track.mpTimes, track.muKeyCount, time);
        Interpolate(track.mpKeys[span.muLo], track.mpKeys[span.muHi], span.mfAlpha, results[track.muTargetIndex]);
    }
    out->SetEvaluated(muPoseOffset, muTrackCount);
}

template <class K>
bool AnimationImpl<K>::Read(SerialData* data)
{
    unsigned int count = 0;
    FreeTracks();
    if (!ReadCommon(data, count))
        return false;
    // The counts come from the data: the arrays grow as records arrive, so a
    // count beyond the data fails at the stream's end instead of reserving it.
    unsigned int capacity = 0;
    for (unsigned int t = 0; t < count; ++t)
    {
        // Grows only when the next track has no room: a count of 100 allocates 64 tracks first and
        // 100 once t reaches 64.
        if (t == capacity && !_growTracks(capacity = KeyframeUtil::NextCapacity(capacity, count)))
            return false;
        new (&mpTracks[t]) Track();
        // Raised as soon as the track is constructed, so that after a failed read FreeTracks
        // destroys exactly the tracks that exist.
        muTrackCount = t + 1;
        Track& track = mpTracks[t];
        uint32_t keys = 0;
        if (!data->ReadU32(track.muTargetIndex) || !data->ReadU32(keys) || keys == 0)
            return false;
        if (!KeyframeUtil::ReadGrowing(data, keys, track.mpTimes,
                                       [](SerialData* in, float& time) { return in->ReadF32(time); }) ||
            !KeyframeUtil::ReadGrowing(data, keys, track.mpKeys,
                                       [](SerialData* in, K& key) { return ReadKey(in, key); }))
            return false;
        // Set only once both arrays are complete; a track cut short keeps a count of 0 and is not
        // evaluated.
        track.muKeyCount = keys;
    }
    return true;
}

template <class K>
bool AnimationImpl<K>::_growTracks(unsigned int capacity)
{
    auto* grown = static_cast<Track*>(Memory::Malloc(sizeof(Track) * capacity, &sAnimationToken, 16));
    if (!grown)
        return false;
    for (unsigned int i = 0; i < muTrackCount; ++i)
    {
        // Swapping with a fresh track leaves the old one with null arrays, so its destructor
        // cannot release the arrays that grown now owns. A plain byte or member copy would leave
        // two owners.
        Track* moved = new (&grown[i]) Track();
        std::swap(moved->muTargetIndex, mpTracks[i].muTargetIndex);
        std::swap(moved->muKeyCount, mpTracks[i].muKeyCount);
        std::swap(moved->mpTimes, mpTracks[i].mpTimes);
        std::swap(moved->mpKeys, mpTracks[i].mpKeys);
        mpTracks[i].~Track();
    }
    Memory::Free(mpTracks);
    mpTracks = grown;
    return true;
}

template <class K>
bool AnimationImpl<K>::Write(SerialData* data) const
{
    if (!WriteCommon(data))
        return false;
    for (unsigned int t = 0; t < muTrackCount; ++t)
    {
        const Track& track = mpTracks[t];
        if (!WriteU32(data, track.muTargetIndex) || !WriteU32(data, track.muKeyCount))
            return false;
        // All times come before all keys, not in pairs, because Read fills the two arrays one
        // after the other.
        for (unsigned int k = 0; k < track.muKeyCount; ++k)
            if (!WriteF32(data, track.mpTimes[k]))
                return false;
        for (unsigned int k = 0; k < track.muKeyCount; ++k)
            if (!WriteKey(data, track.mpKeys[k]))
                return false;
    }
    return true;
}

// These specialisations must stay above the explicit instantiations below, which would otherwise
// use the member before it is specialised.
template <>
unsigned int AnimationImpl<AnimKeyframe>::GetAnimType() const
{
    return 1;
}

template <>
unsigned int AnimationImpl<AnimSingleFloatKeyframe>::GetAnimType() const
{
    return 2;
}

// The template bodies live in this source file, so other files can link only against the key types
// instantiated here. A new key type also needs its own ReadKey, WriteKey, Interpolate and
// GetAnimType.
template class AnimTrackImpl<AnimKeyframe>;
template class AnimTrackImpl<AnimSingleFloatKeyframe>;
template class AnimationImpl<AnimKeyframe>;
template class AnimationImpl<AnimSingleFloatKeyframe>;

// Hands out raw memory: no field has a value until InitAnimation has set all four.
AnimPlayState* AnimPlayState::Create()
{
    return static_cast<AnimPlayState*>(Memory::Malloc(sizeof(AnimPlayState), &GfxOsMemTokenDefault, 16));
}

void AnimPlayState::Delete(AnimPlayState* state)
{
    Memory::Free(state);
}

void AnimPlayState::InitAnimation(const Animation* animation, unsigned int mode)
{
    mpAnimation = animation;
    mfTime = 0.0f;
    mfSpeed = 1.0f;
    // The low 16 bits hold the mode and the high bits report what the last step did, so a mode
    // cannot bring in a report flag.
    muFlags = mode & 0xFFFFu;
}

void AnimPlayState::AdvanceTime(float dt)
{
    const float delta = dt * mfSpeed;
    const float duration = mpAnimation ? mpAnimation->GetDuration() : 0.0f;
    // Dropping the old reports makes the flags describe this step alone; a caller has to read them
    // before the next one.
    muFlags &= 0xFFFFu;
    // Loop wins when both mode bits are set.
    if (muFlags & kModeLoop)
    {
        if (KeyframeUtil::AdvanceTimeLoop(mfTime, duration, delta))
            muFlags |= kFlagWrapped;
    }
    else if (muFlags & kModeBounce)
    {
        if (KeyframeUtil::AdvanceTimeBounce(mfTime, duration, delta))
        {
            // The helper only corrects the time, so the direction is turned here and lasts into
            // later steps.
            mfSpeed = -mfSpeed;
            muFlags |= kFlagBounced;
        }
    }
    else
    {
        mfTime += delta;
        // The time is held at the end, so further forward steps report the end again. With a
        // duration of 2, a step of 0.2 from 1.9 stops at 2.
        if (mfTime >= duration)
        {
            mfTime = duration;
            muFlags |= kFlagEnded;
        }
    }
}

void AnimPlayState::SetTime(float t)
{
    mfTime = t;
    // A jump clears the reports too, so an earlier end or wrap is not taken for one at the new
    // time. The time itself is not clamped.
    muFlags &= 0xFFFFu;
}

} // namespace Qorv
