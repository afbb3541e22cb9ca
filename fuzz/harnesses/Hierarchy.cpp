// Reads a transform hierarchy (its transform and tag counts as two bytes,
// then its record) and a bounding-volume hierarchy from one input; when both
// are read, the volumes follow the transforms, both are cloned and updated,
// and everything is released with the loading lists.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <cstdlib>

namespace QorvFuzz {

bool Hierarchy(const uint8_t* data, size_t size)
{
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    uint8_t transforms = 0, tags = 0;
    if (!stream.ReadU8(transforms) || !stream.ReadU8(tags))
        return false;
    Qorv::GfxFileUtil::CreateLoadingManagers();
    Qorv::TransformHierarchy* hierarchy = Qorv::TransformHierarchy::Create(transforms, tags);
    Qorv::BoundingHierarchy* volumes = Qorv::BoundingHierarchy::Create();
    if (!hierarchy || !volumes)
        std::abort();
    const bool accepted = hierarchy->Read(&stream, nullptr) && volumes->Read(&stream, nullptr);
    if (accepted)
    {
        volumes->SetTransformHierarchy(hierarchy);
        volumes->UpdateAll();
        Qorv::TransformHierarchy* copy = Qorv::TransformHierarchy::Clone(hierarchy);
        Qorv::BoundingHierarchy* volumeCopy = Qorv::BoundingHierarchy::Clone(volumes);
        volumeCopy->SetTransformHierarchy(copy);
        volumeCopy->UpdateAll();
        copy->RemoveRef();
        volumeCopy->RemoveRef();
    }
    hierarchy->RemoveRef();
    volumes->RemoveRef();
    Qorv::GfxFileUtil::DestroyLoadingManagers();
    return accepted;
}

std::vector<SSeed> HierarchySeeds()
{
    using namespace Qorv::Tools;
    BigEndianWriter out;
    out.U8(3).U8(2);
    WriteTransformHierarchyRecord(
        out, {{TranslationMatrix(0, 1, 0), 0}, {TranslationMatrix(1, 0, 0), 1}, {IdentityMatrix(), 2}},
        {{10, 0}, {12, 2}});
    WriteBoundingHierarchyRecord(out, {{false, {}, 0, 0}, {true, {0, 0, 0, 1}, 1, 1}, {true, {1, 0, 0, 2}, 2, 1}});
    return {{"three-bones", out.Data()}};
}

} // namespace QorvFuzz
