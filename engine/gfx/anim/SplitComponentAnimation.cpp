/*
 * Loads, saves and evaluates animations whose tracks hold separate key lists for position and
 * rotation. Read builds the track array while the stream delivers records, and Write puts the
 * fields out in the order Read takes them. EvaluateAnim samples both channels of a track at one
 * time and stores the result in the pose slot named by the track's target index. The track array
 * is raw memory with objects built in place, so muTrackCount must always equal the number of
 * constructed tracks.
 */
#include "engine/gfx/anim/SplitComponentAnimation.h"

#include "engine/core/io/SerialData.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/device/GfxMemTokens.h"

#include <new>
#include <utility>

namespace Qorv {

namespace {

bool ReadPosition(SerialData* data, Vector3& v)
{
    return data->ReadF32(v.x) && data->ReadF32(v.y) && data->ReadF32(v.z);
}

bool ReadRotation(SerialData* data, Quat& q)
{
    return data->ReadF32(q.x) && data->ReadF32(q.y) && data->ReadF32(q.z) && data->ReadF32(q.w);
}

bool ReadTime(SerialData* data, float& time)
{
    return data->ReadF32(time);
}

// Succeeds only when _write reports all the elements as written; the result is compared in
// elements of 4 bytes, not in bytes.
bool Put(SerialData* data, const float* values, unsigned int count)
{
    return data->_write(values, 4, count, nullptr) == count;
}

bool PutU32(SerialData* data, uint32_t value)
{
    return data->_write(&value, 4, 1, nullptr) == 1;
}

} // namespace

// The track owns its four arrays. Code that moves a track must therefore leave null pointers in
// the old one, as the growing step in Read does.
SplitComponentTrack::~SplitComponentTrack()
{
    Memory::Free(mpPositionTimes);
    Memory::Free(mpPositions);
    Memory::Free(mpRotationTimes);
    Memory::Free(mpRotations);
    muPositionCount = 0;
    muRotationCount = 0;
}

void* SplitComponentAnimation::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &GfxOsMemTokenDefault, 16);
}

void SplitComponentAnimation::operator delete(void* block)
{
    Memory::Free(block);
}

Animation* SplitComponentAnimation::CreatorCB()
{
    return new SplitComponentAnimation();
}

bool SplitComponentAnimation::AllocateTracks(unsigned int count)
{
    FreeTracks();
    if (count == 0)
        return true;
    void* block = Memory::Malloc(sizeof(SplitComponentTrack) * count, &GfxOsMemTokenDefault, 16);
    if (!block)
        return false;
    // Memory::Malloc gives raw bytes, so each track is constructed in place. The count is set once
    // all of them exist, because FreeTracks runs that many destructors.
    mpTracks = static_cast<SplitComponentTrack*>(block);
    for (unsigned int i = 0; i < count; ++i)
        new (&mpTracks[i]) SplitComponentTrack();
    muTrackCount = count;
    return true;
}

// Undoes the in-place construction by hand: the destructors release the key arrays first, then the
// block itself goes. Resetting the pointer and the count lets AllocateTracks, Read and the
// destructor call this at any time, also twice in a row.
void SplitComponentAnimation::FreeTracks()
{
    for (unsigned int i = 0; i < muTrackCount; ++i)
        mpTracks[i].~SplitComponentTrack();
    Memory::Free(mpTracks);
    mpTracks = nullptr;
    muTrackCount = 0;
}

bool SplitComponentAnimation::Read(SerialData* data)
{
    unsigned int count = 0;
    // Done before the common part is read, so a failure there does not leave the tracks of an
    // earlier load behind.
    FreeTracks();
    if (!ReadCommon(data, count))
        return false;
    // Track records are small: the array grows with the records read, so a
    // count beyond the data fails at the stream's end.
    unsigned int capacity = 0;
    for (unsigned int t = 0; t < count; ++t)
    {
        if (t == capacity)
        {
            capacity = KeyframeUtil::NextCapacity(capacity, count);
            auto* grown = static_cast<SplitComponentTrack*>(
                Memory::Malloc(sizeof(SplitComponentTrack) * capacity, &GfxOsMemTokenDefault, 16));
            if (!grown)
                return false;
            // Each field is swapped with a fresh track, so the old one is left with null arrays
            // and its destructor releases nothing that the new one uses. A field added to
            // SplitComponentTrack needs a swap here too, or its value is lost whenever the array
            // grows.
            for (unsigned int i = 0; i < muTrackCount; ++i)
            {
                SplitComponentTrack* moved = new (&grown[i]) SplitComponentTrack();
                std::swap(moved->muTargetIndex, mpTracks[i].muTargetIndex);
                std::swap(moved->muPositionCount, mpTracks[i].muPositionCount);
                std::swap(moved->mpPositionTimes, mpTracks[i].mpPositionTimes);
                std::swap(moved->mpPositions, mpTracks[i].mpPositions);
                std::swap(moved->muRotationCount, mpTracks[i].muRotationCount);
                std::swap(moved->mpRotationTimes, mpTracks[i].mpRotationTimes);
                std::swap(moved->mpRotations, mpTracks[i].mpRotations);
                mpTracks[i].~SplitComponentTrack();
            }
            Memory::Free(mpTracks);
            mpTracks = grown;
        }
        SplitComponentTrack& track = *new (&mpTracks[t]) SplitComponentTrack();
        // Counted before its fields are read, so that FreeTracks also destroys a track whose
        // reading fails halfway.
        muTrackCount = t + 1;
        uint32_t positions = 0;
        uint32_t rotations = 0;
        if (!data->ReadU32(track.muTargetIndex) || !data->ReadU32(positions) || !data->ReadU32(rotations) ||
            positions == 0 || rotations == 0)
            return false;
        if (!KeyframeUtil::ReadGrowing(data, positions, track.mpPositionTimes, ReadTime) ||
            !KeyframeUtil::ReadGrowing(data, positions, track.mpPositions, ReadPosition))
            return false;
        // Set only after both the times and the positions have been read. A track cut short keeps
        // a count of 0 here or for its rotations, and EvaluateAnim skips it.
        track.muPositionCount = positions;
        if (!KeyframeUtil::ReadGrowing(data, rotations, track.mpRotationTimes, ReadTime) ||
            !KeyframeUtil::ReadGrowing(data, rotations, track.mpRotations, ReadRotation))
            return false;
        track.muRotationCount = rotations;
    }
    return true;
}

// The order is target index, both counts, position times, positions, rotation times, rotations.
// Read depends on it, so the two have to change together. False can leave part of the data already
// written.
bool SplitComponentAnimation::Write(SerialData* data) const
{
    if (!WriteCommon(data))
        return false;
    for (unsigned int t = 0; t < muTrackCount; ++t)
    {
        const SplitComponentTrack& track = mpTracks[t];
        if (!PutU32(data, track.muTargetIndex) || !PutU32(data, track.muPositionCount) ||
            !PutU32(data, track.muRotationCount) || !Put(data, track.mpPositionTimes, track.muPositionCount))
            return false;
        for (unsigned int k = 0; k < track.muPositionCount; ++k)
            if (!Put(data, &track.mpPositions[k].x, 1) || !Put(data, &track.mpPositions[k].y, 1) ||
                !Put(data, &track.mpPositions[k].z, 1))
                return false;
        if (!Put(data, track.mpRotationTimes, track.muRotationCount))
            return false;
        for (unsigned int k = 0; k < track.muRotationCount; ++k)
        {
            const Quat& q = track.mpRotations[k];
            const float values[4] = {q.x, q.y, q.z, q.w};
            if (!Put(data, values, 4))
                return false;
        }
    }
    return true;
}

// The pose must be an AnimPoseImpl of AnimKeyframe, since the cast does not check it.
void SplitComponentAnimation::EvaluateAnim(AnimPose* pose, float time) const
{
    auto* out = static_cast<AnimPoseImpl<AnimKeyframe>*>(pose);
    AnimKeyframe* results = out->Results();
    for (unsigned int i = 0; i < muTrackCount; ++i)
    {
        const SplitComponentTrack& track = mpTracks[i];
        // Read stores the target index as it comes, so it is compared with the pose's capacity
        // here, before it is used as an index. A skipped track leaves its pose slot as it was.
        if (track.muPositionCount == 0 || track.muRotationCount == 0 || track.muTargetIndex >= out->GetCapacity())
            continue;
        AnimKeyframe& result = results[track.muTargetIndex];
        const KeyframeUtil::SKeySpan p = KeyframeUtil::FindKeys(track.mpPositionTimes, track.muPositionCount, time);
        // A plain linear blend: x going from 4 to 8 with an alpha of 0.25 gives 4 * 0.75 + 8 *
        // 0.25 = 5. Rotation gets its own search below because its keys have other times.
        result.mPosition = track.mpPositions[p.muLo] * (1.0f - p.mfAlpha) + track.mpPositions[p.muHi] * p.mfAlpha;
        const KeyframeUtil::SKeySpan r = KeyframeUtil::FindKeys(track.mpRotationTimes, track.muRotationCount, time);
        result.mRotation =
            KeyframeUtil::InterpolateRotation(track.mpRotations[r.muLo], track.mpRotations[r.muHi], r.mfAlpha);
    }
    out->SetEvaluated(muPoseOffset, muTrackCount);
}

} // namespace Qorv
