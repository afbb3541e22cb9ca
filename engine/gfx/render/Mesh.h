#pragma once
// The geometry a mesh instance draws. A skinned mesh (flag 1) is bound to the
// transforms listed in its bone-index table.
#include <cstdint>

namespace Qorv {

struct Mesh
{
    static constexpr uint32_t kFlagSkinned = 0x1;

    uint32_t muFlags = 0;
    const int* mpBoneIndices = nullptr; // transform indices; not owned
    uint32_t muBoneIndexCount = 0;
};

} // namespace Qorv
