// Reads a vertex-buffer record, an index-buffer record and a mesh record
// (with its skin part and display list) from one input, the buffers listed
// for the mesh as a graphics file lists them; an accepted mesh is drawn, then
// everything is released with the loading lists.
#include "engine/gfx/render/Mesh.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <cstdlib>
#include <vector>

namespace QorvFuzz {

bool Mesh(const uint8_t* data, size_t size)
{
    // Formats others hold (a game started in the same process) stay; the mesh's own must go.
    const auto formatsBefore = Qorv::VertexFormatManager::GetNumFormats();
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    Qorv::GfxFileUtil::CreateLoadingManagers();
    Qorv::VertexBuffer* vertices = Qorv::VertexBuffer::Create(Qorv::VertexBuffer::kStatic);
    Qorv::IndexBuffer* indices = Qorv::IndexBuffer::Create();
    Qorv::Mesh* mesh = Qorv::Mesh::Create();
    if (!vertices || !indices || !mesh)
        std::abort();
    // The lists take the creation references.
    Qorv::VertexBuffer::LoadingManager.PushBack(vertices);
    Qorv::IndexBuffer::LoadingManager.PushBack(indices);
    const bool accepted =
        vertices->Read(&stream, nullptr) && indices->Read(&stream, nullptr) && mesh->Read(&stream, nullptr);
    if (accepted)
    {
        Qorv::VertexFormatManager::ResolveAllFormats();
        mesh->Render(true);
        // The skinning routines trust what the reader accepted: they must
        // write exactly the mesh's output and no more.
        std::vector<float> output(mesh->GetSkinOutputBytes() / 4);
        float* out = output.data();
        if (mesh->DoSkin(out) != mesh->GetSkinOutputBytes())
            std::abort();
    }
    mesh->RemoveRef();
    Qorv::GfxFileUtil::DestroyLoadingManagers();
    Qorv::WiiDmaResourceManager::FlushAllDmaResources();
    Qorv::VertexFormatManager::FlushVAT();
    if (Qorv::VertexFormatManager::GetNumFormats() > formatsBefore)
        std::abort();
    return accepted;
}

std::vector<SSeed> MeshSeeds()
{
    using namespace Qorv::Tools;
    SVertexBufferSource quad;
    quad.maAttributes = {{0, 3, true}, {4, 3, false}, {10, 1, true}};
    quad.maVertices = {{0, 0, 0, 255}, {1, 0, 0, 65535}, {1, 1, 0, 1}, {0, 1, 0, 7}};
    SIndexBufferSource indices;
    indices.maIndices = {0, 1, 2, 0, 2, 3};

    SDisplayListDraw draw;
    draw.muPrimitive = 4;
    draw.maVertices = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    SMeshSource listed;
    listed.muVertexBuffer = 1;
    listed.maBatches = {{0, 0, 6}};
    listed.mbTexCoordTransform = true;
    listed.maDisplayList = EncodeDisplayList({draw}, {2, 2});
    SMeshSource batched;
    batched.muVertexBuffer = 1;
    batched.muIndexBuffer = 1;
    batched.maBatches = {{0, 0, 6}};
    batched.mbBox = true;
    batched.mafBox[3] = batched.mafBox[4] = 1.0f;
    SMeshSource skinned = listed;
    skinned.muFlags = 1;
    skinned.maBoneMatrices = {IdentityMatrix(), TranslationMatrix(0, 1, 0)};
    skinned.maBoneTransforms = {0, 1};
    skinned.mSkin.muVertexCount = 4;
    skinned.mSkin.muWeights = 2;
    skinned.mSkin.mbNormals = true;
    skinned.mSkin.maVertices.assign(4, {0, 0, 0, 0, 1, 0, 0.5f, 0.5f});
    skinned.mSkin.maRuns = {{0, 4}, {1, 4}};

    std::vector<SSeed> seeds;
    const struct
    {
        const char* mpName;
        const SMeshSource* mpMesh;
    } cases[] = {{"display-list", &listed}, {"batches", &batched}, {"skinned", &skinned}};
    for (const auto& c : cases)
    {
        BigEndianWriter out;
        WriteVertexBufferRecord(out, quad);
        WriteIndexBufferRecord(out, indices);
        WriteMeshRecord(out, *c.mpMesh);
        seeds.push_back({c.mpName, out.Data()});
    }
    return seeds;
}

} // namespace QorvFuzz
