#pragma once
// Writes render-world files ("_RTW") and sector streaming files. Within a
// world file, each sector's index buffers, vertex buffers and meshes are
// numbered from 1 again, while textures, shader data, property animations,
// transform hierarchies and bounding volumes keep one numbering over the
// file; hierarchy 0 is the world's own, which sectors normally name.
#include "tools/lib/gfx/RenderObjectFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SSectorSource
{
    std::string mName;
    SRenderObjectSource mObject; // miHierarchy 0 for the world's hierarchy
    SBoundingVolumeSource mBounds;
};

struct SStreamerSource
{
    uint32_t muFirstSector = 0;
    std::string mPath;
};

struct SRenderWorldSource
{
    std::vector<SSectorSource> maSectors;
    std::vector<SStreamerSource> maStreamers;
};

void WriteRenderWorldBody(BigEndianWriter& out, const SRenderWorldSource& source);
// Header ("QORV", "_RTW", 0, 6 unless told otherwise) and the body.
std::vector<uint8_t> WriteRenderWorldFile(const SRenderWorldSource& source, uint32_t version1 = 0,
                                          uint32_t version2 = 6);
// Count, value, then the three per-sector tables (one entry per sector).
std::vector<uint8_t> WriteSectorStreamingFile(uint32_t value, const std::vector<uint32_t> tables[3]);

} // namespace Tools
} // namespace Qorv
