/*
 * Sets up and empties the per-class lists that hold records while a graphics file is read, and
 * decodes the file's header. CreateLoadingManagers comes before reading and DestroyLoadingManagers
 * after it, since the lists' references keep the records alive in between.
 */
#include "engine/gfx/device/GfxFileUtil.h"

#include "engine/core/io/SerialData.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/texture/Texture.h"

namespace Qorv {

bool GfxFileUtil::CreateLoadingManagers()
{
    bool created = CreateManager(Mesh::LoadingManager, 1024);
    // The call stands before the && so that it runs even when an earlier list failed; every list
    // is thus initialised, and one failure still makes the result false.
    created = CreateManager(VertexBuffer::LoadingManager, 1024) && created;
    created = CreateManager(IndexBuffer::LoadingManager, 256) && created;
    created = CreateManager(ShaderData::LoadingManager, 1024) && created;
    created = CreateManager(Texture::LoadingManager, 1024) && created;
    created = CreateManager(PropertyAnim::LoadingManager, 256) && created;
    created = CreateManager(Transform::LoadingManager, 256) && created;
    created = CreateManager(TransformHierarchy::LoadingManager, 128) && created;
    created = CreateManager(BoundingVolume::LoadingManager, 1024) && created;
    return created;
}

void GfxFileUtil::DestroyLoadingManagers()
{
    CleanupManager(BoundingVolume::LoadingManager);
    CleanupManager(TransformHierarchy::LoadingManager);
    CleanupManager(Transform::LoadingManager);
    CleanupManager(PropertyAnim::LoadingManager);
    CleanupManager(Texture::LoadingManager);
    CleanupManager(ShaderData::LoadingManager);
    CleanupManager(IndexBuffer::LoadingManager);
    CleanupManager(VertexBuffer::LoadingManager);
    CleanupManager(Mesh::LoadingManager);
}

bool GfxFileUtil::ReadHeader(SerialData& data, char type[4], uint32_t& version1, uint32_t& version2, bool& magicMatches)
{
    uint32_t magic = 0, kind = 0;
    if (!data.ReadU32(magic) || !data.ReadU32(kind) || !data.ReadU32(version1) || !data.ReadU32(version2))
        return false;
    // A wrong magic is not a failed read: the result stays true, so the caller must test
    // magicMatches as well. On a short stream magicMatches and type are not written.
    magicMatches = magic == FourCC(kMagic);
    // The highest byte comes first: 0x4D455348 gives M, E, S, H. No terminating zero is added, so
    // type is not a C string.
    for (int i = 0; i < 4; ++i)
        type[i] = static_cast<char>(kind >> (24 - 8 * i));
    return true;
}

} // namespace Qorv
