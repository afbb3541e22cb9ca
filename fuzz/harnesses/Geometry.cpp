// Reads a vertex-buffer record and then an index-buffer record from one
// input; when both are read, the buffers are resolved and drawn (every index
// through the vertex count) and released again.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"

#include <cstdlib>

namespace QorvFuzz {

bool Geometry(const uint8_t* data, size_t size)
{
    // Formats others hold (a game started in the same process) stay; the buffers' own must go.
    const auto formatsBefore = Qorv::VertexFormatManager::GetNumFormats();
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    Qorv::VertexBuffer* vertices = Qorv::VertexBuffer::Create(Qorv::VertexBuffer::kStatic);
    Qorv::IndexBuffer* indices = Qorv::IndexBuffer::Create();
    if (!vertices || !indices)
        std::abort();
    const bool accepted = vertices->Read(&stream, nullptr) && indices->Read(&stream, nullptr);
    if (accepted && indices->GetIndices())
    {
        Qorv::VertexFormatManager::ResolveAllFormats();
        // Indices past the vertex count draw nothing sensible but read no memory here.
        vertices->RenderIndexedPrimitive(Qorv::PRIMITIVE_TRIANGLES, indices, 0, static_cast<int>(indices->GetCount()));
        vertices->RenderPrimitive(Qorv::PRIMITIVE_POINTS, 0, static_cast<int>(vertices->GetNumVertices()));
    }
    vertices->RemoveRef();
    indices->RemoveRef();
    Qorv::WiiDmaResourceManager::FlushAllDmaResources();
    Qorv::VertexFormatManager::FlushVAT();
    if (Qorv::VertexFormatManager::GetNumFormats() > formatsBefore)
        std::abort();
    return accepted;
}

std::vector<SSeed> GeometrySeeds()
{
    using namespace Qorv::Tools;
    SVertexBufferSource mesh;
    mesh.maAttributes = {{0, 3, true}, {4, 3, true}, {10, 1, true}, {3, 2, true}};
    mesh.maVertices = {{0, 0, 0, 0, 0, 1, 255, 0, 0}, {1, 0, 0, 0, 0, 1, 65535, 1, 0}, {0, 1, 0, 0, 0, 1, 1, 0, 1}};
    SIndexBufferSource wide;
    wide.maIndices = {0, 1, 2};
    SIndexBufferSource narrow = wide;
    narrow.muSizeWord = 1;
    SVertexBufferSource external = mesh;
    external.mbExternal = true;
    external.muExternalCount = 3;

    std::vector<SSeed> seeds;
    const struct
    {
        const char* mpName;
        const SVertexBufferSource* mpVertices;
        const SIndexBufferSource* mpIndices;
    } cases[] = {{"mesh-16", &mesh, &wide}, {"mesh-8", &mesh, &narrow}, {"external", &external, &wide}};
    for (const auto& c : cases)
    {
        BigEndianWriter out;
        WriteVertexBufferRecord(out, *c.mpVertices);
        WriteIndexBufferRecord(out, *c.mpIndices);
        seeds.push_back({c.mpName, out.Data()});
    }
    return seeds;
}

} // namespace QorvFuzz
