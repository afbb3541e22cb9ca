/*
 * Serialises a render world and its sector streaming data to big-endian bytes. The body puts both
 * counts first, then the streamer tables, then one record per sector, which reuses the
 * render-object and bounding-volume writers.
 */
#include "tools/lib/gfx/RenderWorldFileWriter.h"

#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/render/RenderWorldFile.h"

namespace Qorv {
namespace Tools {

void WriteRenderWorldBody(BigEndianWriter& out, const SRenderWorldSource& source)
{
    out.U32(uint32_t(source.maSectors.size())).U32(uint32_t(source.maStreamers.size()));
    // The first sectors of all streamers form a table of their own ahead of the paths, so the two
    // loops cannot be merged.
    for (const SStreamerSource& streamer : source.maStreamers)
        out.U32(streamer.muFirstSector);
    for (const SStreamerSource& streamer : source.maStreamers)
        out.U32(uint32_t(streamer.mPath.size())).Text(streamer.mPath);
    for (const SSectorSource& sector : source.maSectors)
    {
        out.U32(uint32_t(sector.mName.size())).Text(sector.mName);
        WriteRenderObjectRecord(out, sector.mObject);
        WriteBoundingVolumeRecord(out, sector.mBounds);
    }
}

std::vector<uint8_t> WriteRenderWorldFile(const SRenderWorldSource& source, uint32_t version1, uint32_t version2)
{
    BigEndianWriter out;
    out.Text(GfxFileUtil::kMagic).Text(RenderWorldFile::kType).U32(version1).U32(version2);
    WriteRenderWorldBody(out, source);
    return out.Data();
}

std::vector<uint8_t> WriteSectorStreamingFile(uint32_t value, const std::vector<uint32_t> tables[3])
{
    BigEndianWriter out;
    // The count comes from tables[0] alone, so the other two tables must have the same length or
    // the file will not match its count.
    out.U32(uint32_t(tables[0].size())).U32(value);
    for (int t = 0; t < 3; ++t)
        for (uint32_t entry : tables[t])
            out.U32(entry);
    return out.Data();
}

} // namespace Tools
} // namespace Qorv
