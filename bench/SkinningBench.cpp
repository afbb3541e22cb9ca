// CPU skinning of 32 characters of 2,000 vertices (two weights, normals)
// through the deferred skinning queue, beside a plain loop of the same maths
// over the same vertices. The target: the queue at most 2x the plain loop.
// The arena high-water mark is reported with the queue's figure.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/render/DeferredSkinning.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Times the same CPU skinning work two ways so the figures can be set side by side. The first
// benchmark builds a skinned mesh record in memory, reads it back as the engine would, gives one
// mesh to every character, then queues, processes and flushes in each iteration. The second walks
// the vertices directly and writes to a plain array. Both take their input from the same vertex
// generator and the same pose function, so a change to either shifts both figures together.
constexpr int kCharacters = 32;
constexpr int kVertices = 2000;
constexpr int kBones = 24;

// Vertex 1000 gets bones 1000 / 30 % 24 = 9 and (1000 / 45 + 1) % 24 = 23. The weights sum to 1,
// so the blend needs no rescaling. The normals are not unit length (at f = 0.5 the length is about
// 0.71), which gives the normalisation real work.
std::vector<Qorv::Tools::SSkinVertex> Vertices()
{
    std::vector<Qorv::Tools::SSkinVertex> out(kVertices);
    for (int i = 0; i < kVertices; ++i)
    {
        Qorv::Tools::SSkinVertex& v = out[i];
        const float f = static_cast<float>(i) / kVertices;
        v.mafPosition[0] = f;
        v.mafPosition[1] = 2.0f * f;
        v.mafPosition[2] = 1.0f - f;
        v.mafNormal[0] = 0.0f;
        v.mafNormal[1] = f;
        v.mafNormal[2] = 1.0f - f;
        // A bone changes every 30 vertices in slot 0, every 45 in slot 1.
        v.mauBones[0] = static_cast<uint16_t>((i / 30) % kBones);
        v.mauBones[1] = static_cast<uint16_t>((i / 45 + 1) % kBones);
        v.mafWeights[0] = 0.7f;
        v.mafWeights[1] = 0.3f;
    }
    return out;
}

// Fills kBones matrices, each a turn about Y by 0.1 * b radians and a shift along X of 0.5 * b.
// Translation sits in elements 12 to 14, which is the layout the plain loop reads. Bone 2 turns by
// 0.2 and shifts by 1.0.
void Pose(Qorv::Matrix4* palette)
{
    for (int b = 0; b < kBones; ++b)
    {
        const float a = 0.1f * b, c = std::cos(a), s = std::sin(a);
        float* m = palette[b].m;
        // The size is taken from the array member, because m is only a pointer here and sizeof(m)
        // would clear just a few bytes.
        std::memset(m, 0, sizeof(palette[b].m));
        m[0] = c;
        m[2] = -s;
        m[5] = 1.0f;
        m[8] = s;
        m[10] = c;
        m[12] = 0.5f * b;
        m[15] = 1.0f;
    }
}

// The callback ignores its instance, so the pose does not depend on the character, just as in the
// plain loop.
void SetupPalette(Qorv::MeshInstance*)
{
    Pose(Qorv::Mesh::sgBoneMatrixArray);
}

// Returns a mesh whose reference the caller must release, or null when the record is refused. In
// that case the half-read mesh is released here.
Qorv::Mesh* ReadMesh()
{
    using namespace Qorv;
    Tools::SMeshSource source;
    source.muFlags = Mesh::kFlagSkinned;
    source.maBoneMatrices.assign(kBones, Tools::IdentityMatrix());
    source.mSkin = Tools::BuildSkinSource(Vertices(), 2, true);
    Tools::BigEndianWriter out;
    Tools::WriteMeshRecord(out, source);
    // Kept in a local because the stream is opened on this buffer and must be closed before it
    // goes away.
    std::vector<uint8_t> bytes = out.Data();
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    Mesh* mesh = Mesh::Create();
    if (!mesh->Read(&stream, nullptr))
    {
        mesh->RemoveRef();
        mesh = nullptr;
    }
    stream.Close(nullptr);
    return mesh;
}

void BM_DeferredSkinning32Characters(benchmark::State& state)
{
    using namespace Qorv;
    // The managers come up before the mesh is read and go down last, on the failure path too.
    GfxFileUtil::CreateLoadingManagers();
    Mesh* mesh = ReadMesh();
    if (!mesh)
    {
        state.SkipWithError("mesh record refused");
        GfxFileUtil::DestroyLoadingManagers();
        return;
    }
    const uint32_t bytes = mesh->GetSkinOutputBytes();
    // Each output is rounded up to a multiple of 32 before it is multiplied: 100 bytes would count
    // as 128. The factor of 2 leaves room for two full sets of characters.
    WiiDmaResourceManager::AllocArena(2 * kCharacters * ((bytes + 31) / 32 * 32));
    WiiDeferredSkinningManager::SetSetupMatrices(&SetupPalette);
    std::vector<MeshInstance*> characters;
    for (int i = 0; i < kCharacters; ++i)
    {
        characters.push_back(MeshInstance::Create());
        characters.back()->SetMesh(mesh);
    }
    for (auto _ : state)
    {
        // One iteration is one whole frame of work: queue every character, process the queue, then
        // flush the arena before the next round asks it for space.
        for (MeshInstance* character : characters)
            benchmark::DoNotOptimize(WiiDeferredSkinningManager::AddDeferredSkin(character, bytes));
        WiiDeferredSkinningManager::ProcessDeferredSkinning();
        WiiDmaResourceManager::FlushArena();
        benchmark::ClobberMemory();
    }
    state.counters["arena_high_water_bytes"] = WiiDmaResourceManager::GetArenaMaxUsed();
    state.counters["arena_half_786432_fits_characters"] = 786432 / ((bytes + 31) / 32 * 32);
    WiiDeferredSkinningManager::SetSetupMatrices(nullptr);
    WiiDmaResourceManager::FreeArena();
    for (MeshInstance* character : characters)
        character->RemoveRef();
    mesh->RemoveRef();
    GfxFileUtil::DestroyLoadingManagers();
}
BENCHMARK(BM_DeferredSkinning32Characters)->Unit(benchmark::kMillisecond);

// The same blend, normal transform and normalisation, vertex by vertex.
void BM_PlainSkinningLoop32Characters(benchmark::State& state)
{
    const std::vector<Qorv::Tools::SSkinVertex> vertices = Vertices();
    Qorv::Matrix4 palette[kBones];
    // Six floats a vertex, position then normal: 32 * 2000 * 6 = 384,000 floats, allocated before
    // the timing starts.
    std::vector<float> output(size_t(kCharacters) * kVertices * 6);
    for (auto _ : state)
    {
        float* o = output.data();
        for (int c = 0; c < kCharacters; ++c)
        {
            // Rebuilt for each character although the result is the same, so that posing is part
            // of the measured cost.
            Pose(palette);
            for (const Qorv::Tools::SSkinVertex& v : vertices)
            {
                const float* a = palette[v.mauBones[0]].m;
                const float* b = palette[v.mauBones[1]].m;
                const float s = v.mafWeights[0], t = v.mafWeights[1];
                const float* p = v.mafPosition;
                const float* n = v.mafNormal;
                float r[6];
                for (int j = 0; j < 3; ++j)
                {
                    // Row-vector product: the position picks up the translation in elements 12 to
                    // 14, while the normal below leaves it out.
                    r[j] = s * (p[0] * a[j] + p[1] * a[4 + j] + p[2] * a[8 + j] + a[12 + j]) +
                           t * (p[0] * b[j] + p[1] * b[4 + j] + p[2] * b[8 + j] + b[12 + j]);
                    r[3 + j] = s * (n[0] * a[j] + n[1] * a[4 + j] + n[2] * a[8 + j]) +
                               t * (n[0] * b[j] + n[1] * b[4 + j] + n[2] * b[8 + j]);
                }
                // The length cannot reach zero with this data: turns about Y keep the normal's y
                // part, and a 0.7 to 0.3 blend keeps at least 0.4 of its z part.
                const float scale = 1.0f / std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
                o[0] = r[0];
                o[1] = r[1];
                o[2] = r[2];
                o[3] = r[3] * scale;
                o[4] = r[4] * scale;
                o[5] = r[5] * scale;
                o += 6;
            }
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainSkinningLoop32Characters)->Unit(benchmark::kMillisecond);

} // namespace
