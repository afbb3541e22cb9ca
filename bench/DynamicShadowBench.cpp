// Sixteen projected shadows in one frame, the worst case: every caster moves
// more than the rebuild distance, so each shadow probes the ground, rebuilds
// its 120 receiver triangles, redraws and copies its raster and draws its
// receivers. Commands go to a counting backend (the CPU side of the frame);
// compare with BM_EmptyFrame of the same run (a frame's budget is 33.4 ms;
// the shadows may take at most a quarter of it).
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/DynamicShadow.h"
#include "engine/gfx/render/DynamicShadowPhysicsInterface.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"
#include "platform/gx/Gx.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Qorv;

constexpr unsigned kShadows = 16;
// Used for the ground proxy's count, the shadow resources and the shadows themselves, which have
// to agree. The proxy lays the triangles out as 12 columns by 10 rows.
constexpr unsigned kTriangles = 120;

// Drops each command after counting it. The benchmark reads muSent after a frame and sets it back
// to 0.
class CountingBackend : public Gx::Backend
{
public:
    void Execute(const Gx::Command&) override { ++muSent; }
    uint64_t muSent = 0;
};

// 120 ground triangles in a strip under the caster, always reported changed.
struct GroundProxy : DynamicShadowPhysicsInterface
{
    unsigned int GetTriangleCollisionCount() const override { return kTriangles; }
    void SetPositionKeyframe(float, const Vector3&) override {}
    void SetPosition(const Vector3&) override {}
    void ResetVelocity() override {}
    void SetRotation(const Quat&) override {}
    void SetDimensions(const Vector3&) override {}
    void SetMaxAngle(float) override {}
    bool CastRay(const Vector3& start, const Vector3& direction, float, Vector3& hit) override
    {
        // For a ray straight down with direction (0, -1, 0) this lands on the ground at y = 0:
        // from (3, 3, 0.2) the hit is (3, 0, 0.2). The distance limit is ignored and a hit is
        // always reported.
        hit = start + direction * start.y;
        return true;
    }
    // Writes three corners of four floats (x, 0, z, 1) for each triangle, placed by the caller's
    // strides, and stops at maxTriangles. Triangle 13 is column 1, row 1, with corners (1, 0, 1),
    // (2, 0, 1) and (1, 0, 2).
    void DumpCollisionTriangles(void* buffer, unsigned int vertexStride, unsigned int triangleStride,
                                unsigned int maxTriangles) override
    {
        for (unsigned int t = 0; t < kTriangles && t < maxTriangles; ++t)
            for (unsigned int c = 0; c < 3; ++c)
            {
                // Both strides are in bytes, hence the char pointer. vertexStride must leave room
                // for the 16 bytes written per corner.
                float* v = reinterpret_cast<float*>(static_cast<char*>(buffer) + t * triangleStride + c * vertexStride);
                v[0] = float(t % 12) + (c == 1 ? 1.0f : 0.0f);
                v[1] = 0.0f;
                v[2] = float(t / 12) + (c == 2 ? 1.0f : 0.0f);
                v[3] = 1.0f;
            }
    }
    bool TriListChanged() const override { return true; }
    void Update() override {}
    void Enable() override {}
    void Disable() override {}
    bool StartCollection() override { return true; }
    void EndCollection() override {}
};

// Builds the box the way a level file would supply it: each record is written with the tools'
// writer, then read back through the engine's loader. Returns null if either read fails. The
// loading managers must exist during the call, and the caller releases the mesh with RemoveRef.
Mesh* MakeBox()
{
    Tools::SVertexBufferSource vertices;
    // The attribute flagged false is absent and adds nothing to a vertex, so each row below has 3
    // + 1 = 4 numbers: the position and one packed colour.
    vertices.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}, {0, 3, false}, {VERTEX_DATA_RGBA8, 1, true}};
    // The bits of i choose the signs of x, y and z: i = 5 is binary 101 and gives (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        vertices.maVertices.push_back(
            {i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0, double(0xFFFFFFFFu)});
    Tools::BigEndianWriter vertexRecord;
    Tools::WriteVertexBufferRecord(vertexRecord, vertices);
    std::vector<uint8_t> bytes = vertexRecord.Data();
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    if (!buffer->Read(&stream, nullptr))
        return nullptr;
    // Registered before the mesh is read, because the mesh record names its vertex buffer by
    // number and not by pointer.
    VertexBuffer::LoadingManager.PushBack(buffer);
    Tools::SDisplayListDraw draw;
    draw.muPrimitive = 4;
    // Six faces of four corners, each walked round its edge. The first, 0 1 3 2, has bit 2 clear
    // in every index and so is the side at z = -1.
    const uint16_t faces[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
    // One index for the position and one for the colour; both arrays run in step, so the two are
    // equal.
    for (uint16_t i : faces)
        draw.maVertices.push_back({i, i});
    Tools::SMeshSource source;
    source.muVertexBuffer = 1;
    source.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2});
    Tools::BigEndianWriter meshRecord;
    Tools::WriteMeshRecord(meshRecord, source);
    bytes = meshRecord.Data();
    MemSerialData meshStream;
    meshStream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    Mesh* mesh = Mesh::Create();
    return mesh->Read(&meshStream, nullptr) ? mesh : nullptr;
}

void BM_SixteenDynamicShadows(benchmark::State& state)
{
    std::vector<uint32_t> fifo(256 * 1024);
    CountingBackend gpu;
    RenderContext context;
    // Init takes the size in bytes: 262,144 words of 4 bytes are 1 MiB. The buffer is a local, so
    // Gx::Shutdown has to run before this function returns.
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    Gx::SetBackend(&gpu);
    RenderInternals::Reset();
    RenderContext* previous = RenderContext::GetCurrent();
    RenderContext::SetCurrent(&context);
    LightManager::Init();
    GfxFileUtil::CreateLoadingManagers();
    Mesh* box = MakeBox();
    GfxFileUtil::DestroyLoadingManagers();
    VertexFormatManager::ResolveAllFormats();
    DynamicShadowResManager::Initialize();
    DynamicShadowResManager::Allocate(kShadows);
    // Three resources of size 256 and thirteen of 128, the same mix the shadows are initialized
    // with below. Change both expressions together.
    for (unsigned i = 0; i < kShadows; ++i)
        DynamicShadowResManager::InitializeRes(i, i < 3 ? 256 : 128, kTriangles);

    // The object is given the address of world and the shadow the address of object, so a Caster
    // must stay where it was built; that is why each sits behind a unique_ptr. shadow is declared
    // last and so is destroyed before the object it refers to.
    struct Caster
    {
        RenderObject object;
        Matrix4 world = Matrix4::IDENTITY;
        DynamicShadow shadow;
    };
    std::vector<std::unique_ptr<Caster>> casters;
    for (unsigned i = 0; box && i < kShadows; ++i)
    {
        auto caster = std::make_unique<Caster>();
        caster->object.AllocateMeshes(1);
        caster->object.GetMeshInstance(0)->SetMesh(box);
        BoundingHierarchy* bounds = BoundingHierarchy::Create();
        bounds->Allocate(1);
        Sphere sphere;
        // Just encloses the box, whose corners lie sqrt(3), about 1.732, from its centre.
        sphere.mfRadius = 1.75f;
        bounds->GetBoundingVolume(0)->SetLocalSphere(sphere);
        bounds->GetBoundingVolume(0)->SetValidLocalSphere(true);
        bounds->UpdateAll();
        caster->object.SetBoundingHierarchy(bounds);
        bounds->RemoveRef();
        // Row 3 holds the translation. Casters stand 3 units apart in x, which leaves a gap of 1
        // between boxes 2 units wide.
        caster->world(3, 0) = float(i) * 3.0f;
        caster->world(3, 1) = 3.0f;
        caster->object.SetMatrix(&caster->world);
        DynamicShadow& shadow = caster->shadow;
        shadow.Initialize(i < 3 ? 256 : 128, kTriangles);
        shadow.AddShadowCaster(&caster->object);
        shadow.SetPhysicsInterface(new GroundProxy());
        shadow.SetLightDirection(Vector3(0.6f, -0.8f, 0.0f));
        shadow.SetFrameSkip(1);
        shadow.Enable();
        shadow.AcquireRes();
        casters.push_back(std::move(caster));
    }
    // Without a mesh the loop above makes no casters. After SkipWithError the timed loop does not
    // run its body, but the clean-up below still does.
    if (casters.size() != kShadows)
        state.SkipWithError("no caster mesh");
    Camera* view = Camera::Create();
    view->SetPosition(Vector3(0, 20, -20));
    view->SetViewport(Vector4(0, 0, 640, 480));
    uint64_t commands = 0;
    float step = 0.2f;
    for (auto _ : state)
    {
        for (auto& caster : casters)
        {
            // step changes sign after every frame, so z goes from 0 to 0.2 and back: each caster
            // moves every frame yet never drifts away.
            caster->world(3, 2) += step;
            caster->shadow.PrePhysicsUpdate(1.0f / 30.0f);
            caster->shadow.PostPhysicsUpdate();
            caster->shadow.PostCullUpdate();
        }
        view->Begin();
        for (auto& caster : casters)
            caster->shadow.Render();
        view->End();
        // Flushed before the count is read, so that this frame's commands are counted in this
        // frame.
        Gx::Flush();
        step = -step;
        // Overwritten each time, so the reported counter is the last frame's count and not a sum
        // or an average.
        commands = gpu.muSent;
        gpu.muSent = 0;
    }
    state.counters["commands"] = static_cast<double>(commands);
    view->RemoveRef();
    // The shadows acquired their resources from the manager, so they are destroyed before it shuts
    // down.
    casters.clear();
    if (box)
        box->RemoveRef();
    DynamicShadowResManager::Shutdown();
    RenderContext::SetCurrent(previous);
    // gpu is a local, so the global backend pointer must be cleared before it goes out of scope.
    Gx::SetBackend(nullptr);
    Gx::Shutdown();
    RenderInternals::Reset();
}
BENCHMARK(BM_SixteenDynamicShadows)->Unit(benchmark::kMicrosecond);

} // namespace
