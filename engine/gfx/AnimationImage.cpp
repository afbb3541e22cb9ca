/*
 * Decodes a big-endian image into an animation: a track count and a duration, then for each track
 * a key count and its keys. Reader checks the remaining bytes before each read, and a failure at
 * any level ends the decoding with false.
 */
#include "engine/gfx/AnimationImage.h"

#include "engine/core/Memory.h"
#include "engine/gfx/Animation.h"

#include <cstdio>
#include <cstring>

namespace Qorv {

namespace {

class Reader
{
public:
    Reader(const uint8_t* bytes, uint32_t size) : mpBytes(bytes), muLeft(size) {}

    bool U32(uint32_t& value)
    {
        if (muLeft < 4)
            return false;
        // Built byte by byte, so the host's byte order does not matter: 00 00 01 02 gives 258.
        value = (uint32_t(mpBytes[0]) << 24) | (uint32_t(mpBytes[1]) << 16) | (uint32_t(mpBytes[2]) << 8) | mpBytes[3];
        mpBytes += 4;
        muLeft -= 4;
        return true;
    }
    bool F32(float& value)
    {
        uint32_t bits = 0;
        if (!U32(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    uint32_t Left() const { return muLeft; }

private:
    const uint8_t* mpBytes;
    uint32_t muLeft;
};

bool DecodeKey(Reader& in, Animation::SKey& key)
{
    // The && chain fixes the reading order and stops at the first value that is cut short.
    return in.F32(key.mfTime) && in.F32(key.mPosition.x) && in.F32(key.mPosition.y) && in.F32(key.mPosition.z) &&
           in.F32(key.mRotation.x) && in.F32(key.mRotation.y) && in.F32(key.mRotation.z) && in.F32(key.mRotation.w);
}

bool DecodeTrack(Reader& in, Animation& animation)
{
    uint32_t count = 0;
    // Dividing the bytes left, instead of multiplying count, keeps a huge count from overflowing
    // the test and reaching the allocation.
    if (!in.U32(count) || count > in.Left() / AnimationImage::kKeySize) {
        std::fprintf(stderr, "AnimationImage: %u keys do not fit in the %u bytes left\n", count, in.Left());
        return false;
    }
    Animation::SKey* keys = nullptr;
    if (count > 0) {
        keys = static_cast<Animation::SKey*>(Memory::Malloc(sizeof(Animation::SKey) * count, &Memory::NewToken, 16));
        if (!keys)
            return false;
    }
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        keys[i] = Animation::SKey();
        ok = DecodeKey(in, keys[i]);
    }
    ok = ok && animation.AddTrack(keys, count);
    // Freed whether or not AddTrack succeeded, so the track must not keep this pointer.
    Memory::Free(keys);
    return ok;
}

} // namespace

bool AnimationImage::Decode(const uint8_t* bytes, uint32_t size, Animation& animation)
{
    // A null pointer counts as zero bytes, so the first read fails.
    Reader in(bytes, bytes ? size : 0);
    uint32_t tracks = 0;
    float duration = 0.0f;
    if (!in.U32(tracks) || !in.F32(duration))
        return false;
    if (tracks > Animation::kMaxTracks) {
        std::fprintf(stderr, "AnimationImage: %u tracks, at most %u\n", tracks, Animation::kMaxTracks);
        return false;
    }
    // Tracks added before a failure stay in the animation, so the caller must discard it on false.
    for (uint32_t t = 0; t < tracks; ++t)
        if (!DecodeTrack(in, animation))
            return false;
    // A duration of zero or less leaves the animation's own value in place.
    if (duration > 0.0f)
        animation.SetDuration(duration);
    return true;
}

} // namespace Qorv
