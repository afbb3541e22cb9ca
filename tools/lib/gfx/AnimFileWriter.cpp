/*
 * Serialises animation tracks into one byte buffer: a header, then each track in source order. The
 * track layout depends on the source type, which is written in the header so that a reader can
 * tell the layouts apart. The overload taking bare key lists wraps them in a source and hands it
 * to the main writer.
 */
#include "tools/lib/gfx/AnimFileWriter.h"

#include "tools/lib/io/DiscBytes.h"

namespace Qorv {
namespace Tools {

namespace {

// Looks only at the last key of each list, so keys must be in ascending time order. Without keys
// the result is 0.
float LastKeyTime(const SAnimSource& source)
{
    float last = 0.0f;
    for (const SAnimSourceTrack& track : source.tracks)
    {
        if (!track.keys.empty() && track.keys.back().time > last)
            last = track.keys.back().time;
        if (!track.rotationKeys.empty() && track.rotationKeys.back().time > last)
            last = track.rotationKeys.back().time;
    }
    return last;
}

void PutTimes(DiscBytes& out, const std::vector<SAnimKey>& keys)
{
    for (const SAnimKey& key : keys)
        out.PutF32(key.time);
}

void PutPositions(DiscBytes& out, const std::vector<SAnimKey>& keys)
{
    for (const SAnimKey& key : keys)
        for (float value : key.position)
            out.PutF32(value);
}

void PutRotations(DiscBytes& out, const std::vector<SAnimKey>& keys)
{
    for (const SAnimKey& key : keys)
        for (float value : key.rotation)
            out.PutF32(value);
}

} // namespace

std::vector<uint8_t> WriteAnimFile(const SAnimSource& source)
{
    DiscBytes out;
    out.PutBytes("QORV", 4);
    out.PutBytes("ANIM", 4);
    out.PutU32(1);
    out.PutU32(0);
    out.PutU8(source.type);
    // A negative duration means "derive it": position keys ending at 0.5 and rotation keys ending
    // at 0.8 give 0.8. An explicit 0 is kept.
    out.PutF32(source.duration >= 0.0f ? source.duration : LastKeyTime(source));
    out.PutU32(source.reserved);
    out.PutU32(source.poseOffset);
    out.PutU32(static_cast<uint32_t>(source.tracks.size()));
    for (const SAnimSourceTrack& track : source.tracks)
    {
        out.PutU32(track.target);
        if (source.type == 3)
        {
            // Both counts precede the data because the two key lists may differ in length and
            // timing.
            out.PutU32(static_cast<uint32_t>(track.keys.size()));
            out.PutU32(static_cast<uint32_t>(track.rotationKeys.size()));
            PutTimes(out, track.keys);
            PutPositions(out, track.keys);
            PutTimes(out, track.rotationKeys);
            PutRotations(out, track.rotationKeys);
            continue;
        }
        out.PutU32(static_cast<uint32_t>(track.keys.size()));
        PutTimes(out, track.keys);
        for (const SAnimKey& key : track.keys)
        {
            // Type 2 stores a single float per key, taken from the first position component.
            if (source.type == 2)
            {
                out.PutF32(key.position[0]);
                continue;
            }
            for (float value : key.position)
                out.PutF32(value);
            for (float value : key.rotation)
                out.PutF32(value);
        }
    }
    return out.Bytes();
}

std::vector<uint8_t> WriteAnimFile(const std::vector<std::vector<SAnimKey>>& tracks, float duration)
{
    SAnimSource source;
    source.duration = duration;
    // The index in the outer vector becomes the track's target, so an empty track must stay in
    // place to keep later targets unchanged.
    for (size_t i = 0; i < tracks.size(); ++i)
        source.tracks.push_back({static_cast<uint32_t>(i), tracks[i], {}});
    return WriteAnimFile(source);
}

} // namespace Tools
} // namespace Qorv
