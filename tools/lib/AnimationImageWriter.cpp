/*
 * Flattens keyframe tracks into one byte image: track count and duration, then for each track its
 * key count and keys.
 */
#include "tools/lib/AnimationImageWriter.h"

#include "tools/lib/DiscBytes.h"

namespace Qorv {
namespace Tools {

std::vector<uint8_t> WriteAnimationImage(const std::vector<std::vector<SAnimKey>>& tracks, float duration)
{
    DiscBytes out;
    out.PutU32(static_cast<uint32_t>(tracks.size()));
    out.PutF32(duration);
    for (const std::vector<SAnimKey>& keys : tracks)
    {
        out.PutU32(static_cast<uint32_t>(keys.size()));
        // A key is eight floats: time, three for position, four for rotation. A track without keys
        // leaves just its zero count.
        for (const SAnimKey& key : keys)
        {
            out.PutF32(key.time);
            for (float value : key.position)
                out.PutF32(value);
            for (float value : key.rotation)
                out.PutF32(value);
        }
    }
    return out.Bytes();
}

} // namespace Tools
} // namespace Qorv
