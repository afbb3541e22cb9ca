// A render world of four sectors (ground and three walls, each its own
// colour) read from a written file and drawn headless in two views, the top
// and the bottom half of the frame, through the sector cull and the world
// loop.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderWorld.h"
#include "engine/gfx/render/RenderWorldFile.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/ModelSource.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;
using namespace Qorv;

namespace {

// Builds one sector from four corners given in order round the edge. Each vertex is position,
// normal and texture coordinate; the normal is straight up for walls too, and the coordinates are
// all zero.
nlohmann::json Quad(const char* name, std::vector<int> colour, std::vector<std::vector<double>> corners)
{
    nlohmann::json vertices = nlohmann::json::array();
    for (const std::vector<double>& c : corners)
        vertices.push_back({c[0], c[1], c[2], 0, 1, 0, 0, 0});
    nlohmann::json mesh = nlohmann::json::object();
    mesh["material"] = 0;
    mesh["vertices"] = vertices;
    // The last two triangles repeat the first two with the opposite winding, so the quad can be
    // seen from either side, whichever side is culled.
    mesh["triangles"] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
    nlohmann::json material = nlohmann::json::object();
    material["diffuse"] = colour;
    material["ambient"] = colour;
    nlohmann::json sector = nlohmann::json::object();
    sector["name"] = name;
    // The array is spelled out because plain braces round a single json value may be taken as a
    // copy of that value instead of a list of one.
    sector["materials"] = nlohmann::json::array({material});
    sector["meshes"] = nlohmann::json::array({mesh});
    return sector;
}

using QorvTest::CameraPtr;

struct WorldImageTest : QorvTest::RenderImageTest
{
    RenderWorld* mpWorld = nullptr;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be asked
        // for here before anything touches the GPU.
        if (IsSkipped())
            return;
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        if (!ShaderFactory::IsRegistered(LambertShader::kId))
            Shaders::Init(nullptr);
        if (!AnimFactory::IsInitialized())
            AnimFactory::Init(nullptr);
        StartRenderContext();
        LightManager::Init();
        // Set before the copy, which clears the frame to this colour as it goes, so both views
        // start on black.
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);

        // The order of the quads fixes the sector indices: ground 0, east 1, north 2, west 3. The
        // test asks for the west wall by its index.
        const nlohmann::json source = {
            {"sectors",
             {Quad("Ground", {40, 200, 40, 255}, {{-30, 0, -30}, {30, 0, -30}, {30, 0, 30}, {-30, 0, 30}}),
              Quad("East", {220, 40, 40, 255}, {{26, 0, -20}, {26, 0, 20}, {26, 6, 20}, {26, 6, -20}}),
              Quad("North", {40, 40, 220, 255}, {{-20, 0, 20}, {26, 0, 20}, {26, 6, 20}, {-20, 6, 20}}),
              Quad("West", {220, 220, 40, 255}, {{-30, 0, -20}, {-30, 0, 20}, {-30, 4, 20}, {-30, 4, -20}})}}};
        std::string error;
        std::vector<uint8_t> bytes = Tools::CompileLevelGeometry(source, error);
        ASSERT_FALSE(bytes.empty()) << error;
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        mpWorld = RenderWorldFile::Read(stream, nullptr);
        ASSERT_NE(nullptr, mpWorld);
        VertexFormatManager::ResolveAllFormats();
    }
    // Also runs after a skipped or failed SetUp, hence the checks for the GPU and for a world that
    // was never read. The world is released before the render context stops.
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        if (mpWorld)
            mpWorld->RemoveRef();
        LightManager::Init();
        RestoreStartUpStage();
        // The views drew into halves: the next test draws into the whole frame.
        Gx::SetViewport(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight));
        Gx::SetScissor(0, 0, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        StopRenderContext();
    }

    // Here at is a direction and not a point to look at. It must be level and of unit length for
    // the cross product with the up axis to give a unit left vector: (0, 0, 1) gives (1, 0, 0).
    static CameraPtr View(const Vector3& eye, const Vector3& at, float top)
    {
        CameraPtr camera(Camera::Create());
        camera->SetPosition(eye);
        camera->SetAt(at);
        camera->SetLeft(Cross(Vector3(0, 1, 0), at));
        camera->SetUp(Vector3(0, 1, 0));
        camera->SetHorizFov(1.3962634f); // 80 degrees
        camera->SetAspectRatio(640.0f / 240.0f);
        camera->SetClipPlane(Camera::Near, 0.5f);
        camera->SetClipPlane(Camera::Far, 200.0f);
        // Each view takes 240 of the frame's rows, starting at top, which matches the aspect ratio
        // of 640 to 240 set above.
        camera->SetViewport(Vector4(0, top, 640, 240));
        return camera;
    }
    // The frustum has to be computed before the cull uses it, and the cull has to come before
    // Render. Nothing is copied out or cleared here, so two calls add up to one frame.
    void Draw(Camera& camera)
    {
        camera.Begin();
        camera.ComputeFrustum();
        mpWorld->CullSectors(&camera);
        mpWorld->Render();
        camera.End();
    }
};

} // namespace

// View 0 (top) stands west looking east at the red wall over the green
// ground; view 1 (bottom) stands south looking north at the blue wall. The
// yellow west wall is behind both.
TEST_F(WorldImageTest, FourSectorsInTwoViews)
{
    CameraPtr east = View(Vector3(-20, 1.6f, 0), Vector3(1, 0, 0), 0.0f);
    CameraPtr north = View(Vector3(4, 3, -14), Vector3(0, 0, 1), 240.0f);
    Draw(*east);
    Draw(*north);
    // The bits are those of the last cull, the north view's. From x = 4 the west wall is 34 units
    // to the side and at most 34 ahead, a ratio of at least 1, while half of 80 degrees reaches
    // only 0.84.
    EXPECT_EQ(0, mpWorld->GetSector(3)->mpObject->GetStateBits() & RenderObject::kStateVisible)
        << "the west wall is behind the last view";
    Gx::CopyDisp(true);
    const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    // Unlit, the sectors draw white over the black clear: sky above each
    // view's wall, the wall ahead, the ground below.
    auto pixel = [&](unsigned x, unsigned y) { return QorvTest::PixelAt(frame, QorvTest::kFrameWidth, x, y); };
    // The rows keep clear of the edges. In view 0 the wall is 46 units away and its top 4.4 above
    // the eye, which puts it near row 84, with its foot near row 133; in view 1 the wall spans
    // about rows 326 to 394.
    const struct
    {
        unsigned y;
        uint32_t rgba;
        const char* what;
    } rows[] = {
        {30, 0x000000FFu, "sky above the east wall (view 0)"},
        {100, 0xFFFFFFFFu, "the east wall"},
        {225, 0xFFFFFFFFu, "the ground of view 0"},
        {250, 0x000000FFu, "sky above the north wall (view 1)"},
        {340, 0xFFFFFFFFu, "the north wall"},
        {470, 0xFFFFFFFFu, "the ground of view 1"},
    };
    // The outer columns lie 120 pixels from the centre, about 14.5 units to the side at the east
    // wall, which reaches 20 either way.
    for (const auto& row : rows)
        for (unsigned x : {200u, 320u, 440u})
            EXPECT_EQ(row.rgba, pixel(x, row.y)) << row.what << " at " << x;
}
