#include "engine/gfx/anim/Animation.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimationImage.h"
#include "platform/Log.h"

#include <cmath>
#include <new>

namespace Qorv {

namespace {

Quat Nlerp(const Quat& a, const Quat& b, float t)
{
    const float sign = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0.0f ? -1.0f : 1.0f;
    Quat q(a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
           a.w + (sign * b.w - a.w) * t);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length > 0.0f)
        q = Quat(q.x / length, q.y / length, q.z / length, q.w / length);
    return q;
}

void EvaluateTrack(const Animation::SKey* keys, unsigned int count, float time, AnimPose::SResult& out)
{
    if (count == 0)
        return;
    if (time <= keys[0].mfTime || count == 1)
    {
        out.mPosition = keys[0].mPosition;
        out.mRotation = keys[0].mRotation;
        return;
    }
    unsigned int next = 1;
    while (next < count && keys[next].mfTime < time)
        ++next;
    if (next == count)
    {
        out.mPosition = keys[count - 1].mPosition;
        out.mRotation = keys[count - 1].mRotation;
        return;
    }
    const Animation::SKey& a = keys[next - 1];
    const Animation::SKey& b = keys[next];
    const float span = b.mfTime - a.mfTime;
    const float t = span > 0.0f ? (time - a.mfTime) / span : 1.0f;
    out.mPosition = a.mPosition + (b.mPosition - a.mPosition) * t;
    out.mRotation = Nlerp(a.mRotation, b.mRotation, t);
}

} // namespace

Animation::~Animation()
{
    _clearTracks();
}

void Animation::_clearTracks()
{
    for (unsigned int i = 0; i < muTrackCount; ++i)
        Memory::Free(maTracks[i].mpKeys);
    muTrackCount = 0;
    mfDuration = 0.0f;
}

bool Animation::DecodeKeyframes()
{
    _clearTracks();
    if (AnimationImage::Decode(GetImage(), GetImageSize(), *this))
        return true;
    Log::Error("Animation", "the %u-byte image holds no keyframes", GetImageSize());
    _clearTracks();
    return false;
}

bool Animation::AddTrack(const SKey* keys, unsigned int count)
{
    if (muTrackCount >= kMaxTracks || (count > 0 && !keys))
        return false;
    for (unsigned int i = 1; i < count; ++i)
        if (keys[i].mfTime < keys[i - 1].mfTime)
            return false;
    SKey* copy = nullptr;
    if (count > 0)
    {
        copy = static_cast<SKey*>(Memory::Malloc(sizeof(SKey) * count, &Memory::NewToken, 16));
        if (!copy)
            return false;
        for (unsigned int i = 0; i < count; ++i)
            new (&copy[i]) SKey(keys[i]);
        if (keys[count - 1].mfTime > mfDuration)
            mfDuration = keys[count - 1].mfTime;
    }
    maTracks[muTrackCount++] = STrack{copy, count};
    return true;
}

unsigned int Animation::GetNumKeys(unsigned int track) const
{
    return track < muTrackCount ? maTracks[track].muCount : 0;
}

const Animation::SKey* Animation::GetKeys(unsigned int track) const
{
    return track < muTrackCount ? maTracks[track].mpKeys : nullptr;
}

void Animation::Evaluate(float time, AnimPose& pose) const
{
    const unsigned int count = pose.GetNumResults() < muTrackCount ? pose.GetNumResults() : muTrackCount;
    for (unsigned int i = 0; i < count; ++i)
        EvaluateTrack(maTracks[i].mpKeys, maTracks[i].muCount, time, pose.GetResults()[i]);
}

} // namespace Qorv
