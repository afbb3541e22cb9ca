#pragma once
// A skinned skeleton model for tests, written with the data tools: one
// transform per joint (each translated from its parent, no rotation), and
// skinned meshes with one vertex per bone whose bind matrices take model
// space into the bone's space. Each mesh lists the transforms its bones
// follow, in its own bone order.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/gfx/RenderObjectFileWriter.h"

namespace QorvTest {

struct SSkinnedSkeleton
{
    std::vector<std::array<float, 3>> maBindPositions; // model space, per transform
    std::vector<int> maParents;                        // per transform, -1 for the root
    std::vector<std::vector<uint32_t>> maMeshBones;    // per skinned mesh: bone -> transform
    bool mbRigidMesh = false;                          // adds an unskinned instance on transform 0
};

Qorv::Tools::SRenderObjectSource SkinnedSkeletonModel(const SSkinnedSkeleton& skeleton);

} // namespace QorvTest
