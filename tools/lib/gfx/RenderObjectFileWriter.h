#pragma once
// Writes render-object records and "_RTF" render-object files from readable
// sources, over the buffer, scene and shader-data record writers. References
// between records are 1-based positions within the file (0 for none), except
// the transform-hierarchy reference: -1 writes the hierarchy in place,
// otherwise it is the 0-based position of a hierarchy written earlier.
#include "tools/lib/gfx/AnimFileWriter.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"
#include "tools/lib/gfx/ShaderDataRecordWriter.h"
#include "tools/lib/io/BigEndianWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct STextureSource
{
    std::string mName;
    std::string mRasterName; // a raster of a loaded texture dictionary
    uint32_t muMinFilter = 1;
    uint32_t muMagFilter = 1;
    uint32_t muWrapS = 0; // 0 repeat, 1 clamp
    uint32_t muWrapT = 0;
};

struct SPropertyAnimSource
{
    std::vector<std::string> maTargets; // property names, cut at 31 characters
    SAnimSource mAnim;                  // written as a single-float body whatever its type
};

struct SRenderObjectSource
{
    int32_t miHierarchy = -1;
    std::vector<STransformSource> maTransforms; // with -1
    std::vector<STagSource> maTags;
    bool mbBounds = false;
    std::vector<SBoundingVolumeSource> maVolumes;
    std::vector<SVertexBufferSource> maVertexBuffers;
    std::vector<SIndexBufferSource> maIndexBuffers;
    std::vector<STextureSource> maTextures;
    std::vector<SPropertyAnimSource> maPropertyAnims;
    std::vector<SShaderDataSource> maShaderData;
    int32_t miUniqueShaderData = -1; // below 0: the distinct shader data the instances name
    std::vector<SMeshSource> maMeshes;
    std::vector<SMeshInstanceSource> maInstances;
};

void WriteTextureRecord(BigEndianWriter& out, const STextureSource& texture);
void WritePropertyAnimRecord(BigEndianWriter& out, const SPropertyAnimSource& anim);
void WriteRenderObjectRecord(BigEndianWriter& out, const SRenderObjectSource& source);
// Header ("QORV", "_RTF", 0, 21), the unused word and the record.
std::vector<uint8_t> WriteRenderObjectFile(const SRenderObjectSource& source, uint32_t unused = 0);
// The least valid model: one root transform and nothing to draw.
std::vector<uint8_t> WriteBareRenderObjectFile();

} // namespace Tools
} // namespace Qorv
