/*
 * Turns a keyframe image in memory into the tracks of an Animation. Decode reads the track count
 * and the duration, then runs DecodeTrack once per track on the same stream, so each track begins
 * where the one before it ended. DecodeTrack gathers the keys in a temporary array and hands them
 * to the animation. The first failure ends the work, and tracks added before it stay in the
 * animation.
 */
#include "engine/gfx/anim/AnimationImage.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/Animation.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

uint32_t BytesLeft(const MemSerialData& in)
{
    return in.GetSize() - in.GetPosition();
}

bool DecodeKey(MemSerialData& in, Animation::SKey& key)
{
    return in.ReadF32(key.mfTime) && in.ReadF32(key.mPosition.x) && in.ReadF32(key.mPosition.y) &&
           in.ReadF32(key.mPosition.z) && in.ReadF32(key.mRotation.x) && in.ReadF32(key.mRotation.y) &&
           in.ReadF32(key.mRotation.z) && in.ReadF32(key.mRotation.w);
}

bool DecodeTrack(MemSerialData& in, Animation& animation)
{
    uint32_t count = 0;
    // Dividing the bytes left, instead of multiplying the count, cannot overflow: with 100 bytes
    // left, a count above 3 is refused before it can size the allocation.
    if (!in.ReadU32(count) || count > BytesLeft(in) / AnimationImage::kKeySize)
    {
        Log::Warning("AnimationImage", "%u keys do not fit in the %u bytes left", count, BytesLeft(in));
        return false;
    }
    // A count of 0 keeps this null, and AddTrack then receives null with 0 keys.
    Animation::SKey* keys = nullptr;
    if (count > 0)
    {
        keys = static_cast<Animation::SKey*>(Memory::Malloc(sizeof(Animation::SKey) * count, &Memory::NewToken, 16));
        if (!keys)
            return false;
    }
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i)
    {
        keys[i] = Animation::SKey();
        ok = DecodeKey(in, keys[i]);
    }
    ok = ok && animation.AddTrack(keys, count);
    Memory::Free(keys);
    return ok;
}

} // namespace

bool AnimationImage::Decode(const uint8_t* bytes, uint32_t size, Animation& animation)
{
    // The stream only reads: the image is not changed.
    MemSerialData in;
    in.Open(const_cast<uint8_t*>(bytes), size, nullptr);
    uint32_t tracks = 0;
    float duration = 0.0f;
    if (!in.ReadU32(tracks) || !in.ReadF32(duration))
        return false;
    if (tracks > Animation::kMaxTracks)
    {
        Log::Warning("AnimationImage", "%u tracks, at most %u", tracks, Animation::kMaxTracks);
        return false;
    }
    for (uint32_t t = 0; t < tracks; ++t)
        if (!DecodeTrack(in, animation))
            return false;
    // A duration of zero, below zero or NaN fails this test and leaves the one the animation has
    // after its tracks were added.
    if (duration > 0.0f)
        animation.SetDuration(duration);
    return true;
}

} // namespace Qorv
