// The object draw loop over a frame's queues: 1,200 opaque and 300
// transparent instances of 60 render objects (60 shader data over the eight
// registered shaders, each object's instances queued together), beside a loop
// that makes the same matrix loads and mesh draws without any shader set-up,
// in the same run. The loop should cost at most twice the bare draws; the
// commands sent per frame are reported.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "platform/gx/Gx.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Qorv;

// Together with the per-object counts these give 60 x 20 = 1,200 and 60 x 5 = 300 instances.
// Scene's AllocQueues call takes literals, so raise them too when raising any of these.
constexpr unsigned kObjects = 60;
constexpr unsigned kOpaquePerObject = 20;     // 1,200
constexpr unsigned kTransparentPerObject = 5; // 300
// Object i takes entry i % 8, so 60 objects give the first four ids 8 objects each and the last
// four 7 each.
constexpr uint32_t kShaderIds[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Stands in for the GPU: each command is counted and dropped, so the timings hold only the CPU's
// work. RunFrames zeroes the count after set-up.
class CountingBackend : public Gx::Backend
{
public:
    void Execute(const Gx::Command&) override { ++muSent; }
    uint64_t muSent = 0;
};

// The bytes and the stream last only for this call, so read has to finish its work before
// returning. If Open fails, read is not run and the result is false.
template <class F>
bool ReadRecord(const Tools::BigEndianWriter& out, F read)
{
    std::vector<uint8_t> bytes = out.Data();
    MemSerialData stream;
    return stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr) && read(&stream);
}

// A quad of two triangles drawn through its display list.
Mesh* MakeQuad()
{
    Tools::SVertexBufferSource vertices;
    // The middle attribute's flag is false and the vertices carry no values for it: each has 3
    // position numbers and 1 packed colour, 4 in all.
    vertices.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}, {0, 3, false}, {VERTEX_DATA_RGBA8, 1, true}};
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
        vertices.maVertices.push_back({c[0], c[1], 0.0, double(0xFFFFFFFFu)});
    Tools::BigEndianWriter vertexRecord;
    Tools::WriteVertexBufferRecord(vertexRecord, vertices);
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    if (!ReadRecord(vertexRecord, [buffer](SerialData* s) { return buffer->Read(s, nullptr); }))
        return nullptr;
    // The mesh record below names its vertex buffer by number, so the buffer must be in the
    // loading manager before mesh->Read runs. The caller must have created the loading managers.
    VertexBuffer::LoadingManager.PushBack(buffer);
    Tools::SDisplayListDraw draw;
    draw.muPrimitive = 4;
    // Two indices per vertex, one for the position and one for the colour; both are i, so corner i
    // takes its own entry from each.
    for (uint16_t i = 0; i < 4; ++i)
        draw.maVertices.push_back({i, i});
    Tools::SMeshSource source;
    source.muVertexBuffer = 1;
    source.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2});
    Tools::BigEndianWriter meshRecord;
    Tools::WriteMeshRecord(meshRecord, source);
    Mesh* mesh = Mesh::Create();
    if (!ReadRecord(meshRecord, [mesh](SerialData* s) { return mesh->Read(s, nullptr); }))
        return nullptr;
    return mesh;
}

// Installs itself in static state (the Gx FIFO and backend, the current RenderContext, the mesh
// queues), so only one Scene may exist at a time.
struct Scene
{
    Scene()
    {
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        // The benchmark library may call a benchmark function several times, each with a new
        // Scene. The destructor leaves the shaders registered, so they are set up only the first
        // time.
        if (!ShaderFactory::IsRegistered(1))
            Shaders::Init(nullptr);
        // The size is in bytes: 262,144 words x 4 = 1,048,576. Gx keeps working in this member's
        // memory until the destructor shuts it down.
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        Gx::SetBackend(&mGpu);
        RenderInternals::Reset();
        RenderContext::SetCurrent(&mContext);
        LightManager::Init();
        MeshRenderer::AllocQueues(1200, 600, 300);
        // The loading managers are needed only while MakeQuad reads its records, where the mesh
        // finds its vertex buffer through them.
        GfxFileUtil::CreateLoadingManagers();
        mpMesh = MakeQuad();
        GfxFileUtil::DestroyLoadingManagers();
        // Comes after the quad is read, so that its vertex format is there to be resolved.
        VertexFormatManager::ResolveAllFormats();
        mpPose = TransformHierarchy::Create(1, 0);
        for (unsigned i = 0; i < kObjects; ++i)
        {
            ShaderData* data = ShaderFactory::CreateShaderData(kShaderIds[i % 8]);
            RenderObject* object = new RenderObject();
            object->SetHierarchy(mpPose);
            object->SetMatrix(&mWorld);
            // Odd objects have a light list and even ones none, so the lighting input changes from
            // each object to the next in the queue.
            object->SetLightList(i % 2 ? &mLights : nullptr);
            object->AllocateMeshes(kOpaquePerObject + kTransparentPerObject);
            for (unsigned m = 0; m < kOpaquePerObject + kTransparentPerObject; ++m)
            {
                MeshInstance* instance = object->GetMeshInstance(m);
                instance->SetMesh(mpMesh);
                instance->SetShaderData(data);
                instance->SetShader(ShaderFactory::GetSurfaceShader(data->GetId()));
            }
            // Gives up the reference from CreateShaderData. The object's 25 instances go on using
            // the data, so their own references must keep it alive.
            data->RemoveRef();
            mObjects.push_back(object);
        }
    }
    // The objects go first, as their instances still refer to the mesh and the pose. The static
    // pointers to mContext and mGpu are cleared before those members are destroyed.
    ~Scene()
    {
        for (RenderObject* object : mObjects)
            delete object;
        mpPose->RemoveRef();
        mpMesh->RemoveRef();
        MeshRenderer::FlushQueue(SurfaceShader::Opaque);
        MeshRenderer::FlushQueue(SurfaceShader::Transparent);
        RenderContext::SetCurrent(nullptr);
        Gx::SetBackend(nullptr);
        Gx::Shutdown();
        RenderInternals::Reset();
    }
    // Called once per frame. Instances 0-19 of each object go to the opaque queue and 20-24 to the
    // transparent one, so 20 draws in a row share one object and its shader data.
    void Queue()
    {
        for (RenderObject* object : mObjects)
            for (unsigned m = 0; m < kOpaquePerObject; ++m)
                MeshRenderer::QueueMesh(object->GetMeshInstance(m), SurfaceShader::Opaque);
        for (RenderObject* object : mObjects)
            for (unsigned m = kOpaquePerObject; m < kOpaquePerObject + kTransparentPerObject; ++m)
                MeshRenderer::QueueMesh(object->GetMeshInstance(m), SurfaceShader::Transparent);
    }

    std::vector<uint32_t> mFifo = std::vector<uint32_t>(256 * 1024);
    CountingBackend mGpu;
    RenderContext mContext;
    Matrix4 mWorld = Matrix4::IDENTITY;
    LightList mLights;
    Mesh* mpMesh = nullptr;
    TransformHierarchy* mpPose = nullptr;
    std::vector<RenderObject*> mObjects;
};

// The same draws with no shader set-up, pass set-up or clean-up.
void BareLoop(SurfaceShader::RenderMode mode, MeshRenderer::RenderQueue* queue)
{
    // Has the signature of MeshRenderer::DrawLoop, so RenderQueued runs it in place of ObjectLoop
    // and both benchmarks share everything around the loop.
    for (uint32_t i = 0; i < queue->muCount; ++i)
    {
        MeshInstance* instance = queue->mppItems[i];
        if (instance->TransformRenderSetup())
            instance->GetMesh()->Render(true);
    }
    // Empties the queue just drawn; otherwise the next frame's instances would be added behind
    // these.
    MeshRenderer::FlushQueue(mode);
}

void RunFrames(benchmark::State& state, MeshRenderer::DrawLoop loop)
{
    Scene scene;
    uint64_t frames = 0;
    // Pushes out the commands left from set-up before the count is zeroed, so that they are not
    // charged to the first frame.
    Gx::Flush();
    scene.mGpu.muSent = 0;
    for (auto _ : state)
    {
        // Queueing is timed as well, at the same cost in both benchmarks, so the ratio of their
        // times understates the ratio of the loops alone.
        scene.Queue();
        MeshRenderer::RenderQueued(MeshRenderer::kMaskOpaque | MeshRenderer::kMaskTransparent, loop);
        // Flushing inside the timed loop makes each frame's commands reach the counting backend
        // within that frame.
        Gx::Flush();
        ++frames;
    }
    state.counters["commands/frame"] = frames ? double(scene.mGpu.muSent) / double(frames) : 0.0;
}

void BM_ObjectLoop1200Opaque300Transparent(benchmark::State& state)
{
    RunFrames(state, MeshRenderer::ObjectLoop);
}
BENCHMARK(BM_ObjectLoop1200Opaque300Transparent)->Unit(benchmark::kMicrosecond);

// Baseline for the loop above.
void BM_BareDraws1200Opaque300Transparent(benchmark::State& state)
{
    RunFrames(state, BareLoop);
}
BENCHMARK(BM_BareDraws1200Opaque300Transparent)->Unit(benchmark::kMicrosecond);

} // namespace
