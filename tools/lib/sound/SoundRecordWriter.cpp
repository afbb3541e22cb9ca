/*
 * Builds the payloads for sample references and music markers, and adds the marker record to a
 * stream with the size word it needs.
 */
#include "tools/lib/sound/SoundRecordWriter.h"

#include "engine/sound/SoundRecordFormat.h"
#include "tools/lib/io/BigEndianWriter.h"
#include "tools/lib/stream/StreamWriter.h"

namespace Qorv {
namespace Tools {
namespace SoundRecords {

std::vector<uint8_t> SoundRef(uint32_t sampleIndex)
{
    BigEndianWriter out;
    out.U32(sampleIndex);
    return out.Data();
}

std::vector<uint8_t> AudioMarkers(const std::vector<SAudioMarker>& markers)
{
    // The payload carries no count of its own, so an empty list gives an empty payload.
    BigEndianWriter out;
    for (const SAudioMarker& marker : markers)
        out.U32(marker.muUp).U32(marker.muDown).U32(marker.muPosition);
    return out.Data();
}

void AddAudioMarkers(StreamWriter& writer, uint64_t id, const std::vector<SAudioMarker>& markers)
{
    // The size word differs from the payload's length: 3 markers take 36 bytes but are recorded as
    // 3.
    writer.AddAssetWithSize(id, Sound::kAudioMarkerTypeName, AudioMarkers(markers),
                            static_cast<uint32_t>(markers.size()));
}

} // namespace SoundRecords
} // namespace Tools
} // namespace Qorv
