// The level render world's cull of one frame, beside its plain baseline
// (target: at most 2x): 2,000 renderables with bounding spheres culled in two
// views together with a render world of 500 sectors, against a plain loop of
// the same sphere and box tests.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderWorld.h"
#include "engine/gfx/render/RenderWorldFile.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "framework/camera/LCamera.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CRenderable.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times the culling of a synthetic level and, separately, the bare geometry tests such a cull
// needs. Both benchmarks build their own SCullFrame, whose fixed layout and fixed random seed give
// them the same sectors, spheres and two cameras. The first runs the render world's Cull for each
// view; the second calls the frustum tests directly and stores the results in a flat array. The
// frame also borrows the global current render world and puts it back when it is destroyed.
constexpr int kRenderables = 2000;
constexpr int kSectors = 500;

// Hands back a stored sphere and reports success, so the bounds cost no computation during the
// cull.
struct SphereRenderable : CRenderable
{
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override
    {
        sphere = mSphere;
        return true;
    }
    Qorv::Sphere mSphere;
};

// Describes one sector holding a single flat triangle at height 0, with its corner at (x, z) and
// legs 4 units long.
Qorv::Tools::SSectorSource Sector(float x, float z)
{
    using namespace Qorv::Tools;
    SSectorSource sector;
    sector.mObject.miHierarchy = 0;
    SVertexBufferSource vertices;
    vertices.maAttributes = {{Qorv::VERTEX_DATA_FLOAT, 3, true}};
    vertices.maVertices = {{x, 0, z}, {x + 4, 0, z}, {x, 0, z + 4}};
    sector.mObject.maVertexBuffers = {vertices};
    SShaderDataSource material;
    material.muShaderId = Qorv::LambertShader::kId;
    material.mProperties = LambertProperties(SLambertParams());
    sector.mObject.maShaderData = {material};
    SMeshSource mesh;
    mesh.muVertexBuffer = 1;
    SDisplayListDraw draw;
    draw.maVertices = {{0}, {1}, {2}};
    mesh.maDisplayList = EncodeDisplayList({draw}, {2});
    mesh.mbBox = true;
    // Given by hand, and taller than the flat triangle: it runs from -1 to 3 in height.
    const float box[6] = {x, -1, z, x + 4, 3, z + 4};
    std::copy(box, box + 6, mesh.mafBox);
    // The hypotenuse of the triangle, 4 times the square root of 2 or about 5.66, rounded up.
    mesh.mfLongestEdge = 5.7f;
    sector.mObject.maMeshes = {mesh};
    sector.mObject.maInstances = {{1, 0, 0, 1, ""}};
    return sector;
}

struct SCullFrame
{
    SCullFrame()
    {
        Qorv::PropertyFactory::Init();
        Qorv::CoreProperties::Init();
        Qorv::GfxProperties::Init();
        // A frame is built each time a benchmark function runs, so the shaders and the animation
        // factory are set up only if an earlier frame has not done it.
        if (!Qorv::ShaderFactory::IsRegistered(Qorv::LambertShader::kId))
            Qorv::Shaders::Init(nullptr);
        if (!Qorv::AnimFactory::IsInitialized())
            Qorv::AnimFactory::Init(nullptr);
        Qorv::Tools::SRenderWorldSource source;
        // Lays out 25 columns by 20 rows, 8 units apart, leaving 4-unit gaps. Sector 499 is column
        // 24, row 19, and lands at (92, 72).
        for (int i = 0; i < kSectors; ++i)
            source.maSectors.push_back(Sector(float(i % 25) * 8.0f - 100.0f, float(i / 25) * 8.0f - 80.0f));
        std::vector<uint8_t> bytes = Qorv::Tools::WriteRenderWorldFile(source);
        Qorv::MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        mpEngineWorld = Qorv::RenderWorldFile::Read(stream, nullptr);

        // Read before the new world exists and written back after it is destroyed, so the global
        // ends as it began whatever the world does to it.
        mpSaved = CRenderWorld::spCurrent;
        mpWorld = std::make_unique<CRenderWorld>();
        mpWorld->SetEngineWorld(mpEngineWorld);
        uint32_t seed = 777;
        auto next = [&seed] {
            // Wraps modulo 2^32. The top 24 bits divided by 2^24 give a value from 0 up to but not
            // including 1, which a float holds exactly.
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24);
        };
        // Sized once before registration, because the world is given the elements' addresses and a
        // later reallocation would leave them dangling.
        maRenderables = std::vector<SphereRenderable>(kRenderables);
        for (SphereRenderable& r : maRenderables)
        {
            r.mSphere.mCenter = Qorv::Vector3(next() * 200 - 100, next() * 10, next() * 200 - 100);
            r.mSphere.mfRadius = 0.5f + next();
            r.muRenderFlags = CRenderable::kRenderNoFade;
            mpWorld->RegisterObject(&r);
        }
        maViews[0].SetPosLookAtUp(Qorv::Vector3(0, 2, -90), Qorv::Vector3(0, 0, 0), Qorv::Vector3(0, 1, 0));
        maViews[1].SetPosLookAtUp(Qorv::Vector3(-90, 20, 0), Qorv::Vector3(0, 0, 0), Qorv::Vector3(0, 1, 0));
        for (LCamera& view : maViews)
        {
            // Beyond the far edge of the field: from z -90 to z 100 is 190 units, and the second
            // view reaches about as deep.
            view.SetFarClipPlane(200.0f);
            view.GetEngineCamera()->SetViewport(Qorv::Vector4(0, 0, 640, 240));
        }
    }
    ~SCullFrame()
    {
        // The renderables are members and die after this body, so the world must let go of them
        // first. The engine world's reference is dropped last, once its user is gone.
        mpWorld->PurgeAllObjects(false);
        mpWorld.reset();
        CRenderWorld::spCurrent = mpSaved;
        if (mpEngineWorld)
            mpEngineWorld->RemoveRef();
    }

    Qorv::RenderWorld* mpEngineWorld = nullptr;
    std::unique_ptr<CRenderWorld> mpWorld;
    CRenderWorld* mpSaved = nullptr;
    std::vector<SphereRenderable> maRenderables;
    LCamera maViews[2];
};

void BM_RenderWorldCullTwoViews(benchmark::State& state)
{
    SCullFrame frame;
    for (auto _ : state)
        for (unsigned int view = 0; view < 2; ++view)
        {
            // Cull receives just the camera, so the index of the view is set here beforehand; it
            // returns to 0 after the loop.
            RenderSys::uCurrentView = view;
            frame.mpWorld->Cull(frame.maViews[view]);
        }
    RenderSys::uCurrentView = 0;
    benchmark::DoNotOptimize(frame.maRenderables[0].mauViewFlags[0]);
}
BENCHMARK(BM_RenderWorldCullTwoViews);

// The same tests with nothing around them: one frustum test per sphere and
// one or two box tests per sector, per view.
void BM_RenderWorldCullPlainBaseline(benchmark::State& state)
{
    SCullFrame frame;
    std::vector<Qorv::AxisAlignedBox> boxes;
    // Copied out before timing, so the loop below does not pay for reaching each box through its
    // sector.
    for (uint32_t i = 0; i < frame.mpEngineWorld->GetNumSectors(); ++i)
        boxes.push_back(frame.mpEngineWorld->GetSector(i)->mpObject->GetBox());
    // Spheres use entries 0 to 1999 and sectors 2000 to 2499.
    std::vector<uint8_t> flags(kRenderables + kSectors);
    for (auto _ : state)
        for (LCamera& view : frame.maViews)
        {
            Qorv::Camera& camera = *view.GetEngineCamera();
            camera.ComputeFrustum();
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                int result = camera.GetFrustum().TestAxisAlignedBox(boxes[i]);
                // Only a box that straddles the frustum takes the second test, whose result
                // replaces the first. With two views, an iteration therefore makes between 5,000
                // and 6,000 tests.
                if (result == Qorv::Frustum::Intersecting)
                    result = camera.GetGuardBandFrustum().TestAxisAlignedBox(boxes[i]);
                flags[kRenderables + i] = uint8_t(result);
            }
            for (int i = 0; i < kRenderables; ++i)
                flags[i] = uint8_t(camera.GetFrustum().TestSphere(frame.maRenderables[i].mSphere));
        }
    benchmark::DoNotOptimize(flags.data());
}
BENCHMARK(BM_RenderWorldCullPlainBaseline);

} // namespace
