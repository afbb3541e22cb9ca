/*
 * Serialises a render object into big-endian bytes, either as a bare record or as a complete file
 * with a header. WriteRenderObjectRecord sets the layout: all counts first, then the hierarchy,
 * the bounds and the resource lists in the order of those counts. It hands each element to its own
 * record function, and they all append to one writer, so call order is file order.
 */
#include "tools/lib/gfx/RenderObjectFileWriter.h"

#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/render/RenderObjectFile.h"

#include <set>

namespace Qorv {
namespace Tools {

namespace {

// An "ANIM" file's header and type byte come before the body.
constexpr size_t kAnimBodyOffset = GfxFileUtil::kHeaderSize + 1;

} // namespace

void WriteTextureRecord(BigEndianWriter& out, const STextureSource& texture)
{
    out.Name32(texture.mName).Name32(texture.mRasterName);
    out.U32(texture.muMinFilter).U32(texture.muMagFilter).U32(texture.muWrapS).U32(texture.muWrapT);
}

void WritePropertyAnimRecord(BigEndianWriter& out, const SPropertyAnimSource& anim)
{
    out.U32(static_cast<uint32_t>(anim.maTargets.size()));
    for (const std::string& target : anim.maTargets)
        out.Name32(target);
    // Copied so that the type can be forced to 2 without touching the caller's animation.
    SAnimSource body = anim.mAnim;
    body.type = 2;
    const std::vector<uint8_t> file = WriteAnimFile(body);
    // Embeds just the body: the record has no room for the "ANIM" header and type byte, so they
    // are skipped.
    out.Bytes(file.data() + kAnimBodyOffset, file.size() - kAnimBodyOffset);
}

void WriteRenderObjectRecord(BigEndianWriter& out, const SRenderObjectSource& source)
{
    // The order of these counts must match the order in which the lists are written below.
    const size_t counts[] = {source.maVertexBuffers.size(), source.maIndexBuffers.size(), source.maTextures.size(),
                             source.maPropertyAnims.size(), source.maShaderData.size(),   source.maMeshes.size(),
                             source.maInstances.size()};
    for (size_t count : counts)
        out.U32(static_cast<uint32_t>(count));
    out.S32(source.miHierarchy);
    // -1 means the object carries its own transforms and tags. Any other value refers to a
    // hierarchy held elsewhere, and none are written, as for world sectors with 0.
    if (source.miHierarchy == -1)
    {
        out.U32(static_cast<uint32_t>(source.maTransforms.size())).U32(static_cast<uint32_t>(source.maTags.size()));
        WriteTransformHierarchyRecord(out, source.maTransforms, source.maTags);
    }
    out.U32(source.mbBounds ? 1 : 0);
    if (source.mbBounds)
        WriteBoundingHierarchyRecord(out, source.maVolumes);
    for (const SVertexBufferSource& buffer : source.maVertexBuffers)
        WriteVertexBufferRecord(out, buffer);
    for (const SIndexBufferSource& buffer : source.maIndexBuffers)
        WriteIndexBufferRecord(out, buffer);
    for (const STextureSource& texture : source.maTextures)
        WriteTextureRecord(out, texture);
    for (const SPropertyAnimSource& anim : source.maPropertyAnims)
        WritePropertyAnimRecord(out, anim);
    for (const SShaderDataSource& data : source.maShaderData)
        WriteShaderDataRecord(out, data);
    // A negative value asks for the number to be worked out; the cast result is then replaced
    // below.
    uint32_t unique = static_cast<uint32_t>(source.miUniqueShaderData);
    if (source.miUniqueShaderData < 0)
    {
        // Counts distinct shader data in use and leaves out 0, which means none: instances naming
        // 1, 2, 2 and 0 give 2.
        std::set<uint32_t> named;
        for (const SMeshInstanceSource& instance : source.maInstances)
            if (instance.muShaderData != 0)
                named.insert(instance.muShaderData);
        unique = static_cast<uint32_t>(named.size());
    }
    out.U16(static_cast<uint16_t>(unique));
    for (const SMeshSource& mesh : source.maMeshes)
        WriteMeshRecord(out, mesh);
    for (const SMeshInstanceSource& instance : source.maInstances)
        WriteMeshInstanceRecord(out, instance);
}

// unused is written as it stands, as the word after the two version numbers.
std::vector<uint8_t> WriteRenderObjectFile(const SRenderObjectSource& source, uint32_t unused)
{
    BigEndianWriter out;
    out.Text(GfxFileUtil::kMagic).Text(RenderObjectFile::kType);
    out.U32(RenderObjectFile::kVersion1).U32(RenderObjectFile::kVersion2).U32(unused);
    WriteRenderObjectRecord(out, source);
    return out.Data();
}

std::vector<uint8_t> WriteBareRenderObjectFile()
{
    SRenderObjectSource bare;
    // A single root, parent 0, with the identity matrix; the resource lists keep their defaults.
    bare.maTransforms = {{IdentityMatrix(), 0}};
    return WriteRenderObjectFile(bare);
}

} // namespace Tools
} // namespace Qorv
