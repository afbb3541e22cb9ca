// A sphere read from written vertex and mesh records, drawn headless through
// the Lambert shader with a light list of an ambient and a directional light.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/LambertShader.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/ShaderFactory.h"
#include "engine/gfx/render/Shaders.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/GeometryRecordWriter.h"
#include "tools/lib/SceneRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;
using namespace Qorv;

namespace {

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
// Rings run from pole to pole and segments go round the y axis. The grid has (24 + 1) * (32 + 1) =
// 825 vertices, so an index fits in 16 bits.
constexpr int kRings = 24;
constexpr int kSegments = 32;

// A unit sphere: float positions and normals, white RGBA8 colours.
Tools::SVertexBufferSource SphereVertices()
{
    Tools::SVertexBufferSource source;
    source.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}, {VERTEX_DATA_FLOAT, 3, true}, {VERTEX_DATA_RGBA8, 1, true}};
    // Both loops include their end value. The last segment repeats the positions of the first, so
    // that the cells at the seam can use the same index steps as the others.
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s <= kSegments; ++s)
        {
            const double theta = 3.14159265358979 * r / kRings, phi = 2.0 * 3.14159265358979 * s / kSegments;
            // On a unit sphere about the origin the position is also the outward normal, so n is
            // written twice per vertex. Ring 0 is the top pole, (0, 1, 0).
            const double n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            source.maVertices.push_back({n[0], n[1], n[2], n[0], n[1], n[2], double(0xFFFFFFFFu)});
        }
    return source;
}

std::vector<uint8_t> SphereList()
{
    Tools::SDisplayListDraw draw;
    draw.muPrimitive = 1;
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s)
        {
            // A row holds 33 vertices, so the vertex below is 33 further on. Ring 1, segment 2
            // gives at = 35 and below = 68, and the cell becomes the triangles 35, 68, 36 and 36,
            // 68, 69.
            const auto at = static_cast<uint16_t>(r * (kSegments + 1) + s);
            const auto below = static_cast<uint16_t>(at + kSegments + 1);
            for (uint16_t i : {at, below, uint16_t(at + 1), uint16_t(at + 1), below, uint16_t(below + 1)})
                draw.maVertices.push_back({i, i, i});
        }
    return Tools::EncodeDisplayList({draw}, {2, 2, 2});
}

// Cameras are reference counted, so the unique_ptr gives back its reference instead of deleting
// the object.
struct CameraDeleter
{
    void operator()(Camera* camera) const { camera->RemoveRef(); }
};

struct LambertImageTest : QorvTest::HeadlessGxTest<>
{
    std::unique_ptr<RenderContext> mpContext;
    // The context that was current before the test. It is put back before mpContext is destroyed,
    // so the current pointer does not outlive its object.
    RenderContext* mpPrevious = nullptr;
    Mesh* mpSphere = nullptr;
    std::unique_ptr<Camera, CameraDeleter> mpCamera;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it touches the device.
        if (IsSkipped())
            return;
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        // The shader registry outlasts a single test, so the shaders are registered only if an
        // earlier test has not done it.
        if (!ShaderFactory::IsRegistered(LambertShader::kId))
            Shaders::Init(nullptr);
        RenderInternals::Reset();
        VertexFormatManager::FlushVAT();
        mpPrevious = RenderContext::GetCurrent();
        mpContext = std::make_unique<RenderContext>();
        RenderContext::SetCurrent(mpContext.get());
        LightManager::Init();
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(true, Gx::kCompareLEqual, true);
        Gx::SetCopyClear(0, 0, 0, 255);
        // Copying with clear empties the drawing buffer to the opaque black set just above, which
        // is the background the test later expects beside the sphere.
        Gx::CopyDisp(true);

        // A mesh record names its vertex buffer by its place in the loading list. The managers
        // must therefore exist, and the buffer must be read and pushed, before the mesh is read;
        // afterwards the lists can go.
        GfxFileUtil::CreateLoadingManagers();
        Tools::BigEndianWriter vertices;
        Tools::WriteVertexBufferRecord(vertices, SphereVertices());
        VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
        ASSERT_TRUE(Read(vertices, [buffer](SerialData* s) { return buffer->Read(s, nullptr); }));
        ASSERT_TRUE(VertexBuffer::LoadingManager.PushBack(buffer));
        Tools::SMeshSource mesh;
        // Numbers in the loading list start at 1, and the only buffer pushed is the first.
        mesh.muVertexBuffer = 1;
        mesh.maDisplayList = SphereList();
        Tools::BigEndianWriter record;
        Tools::WriteMeshRecord(record, mesh);
        mpSphere = Mesh::Create();
        ASSERT_TRUE(Read(record, [this](SerialData* s) { return mpSphere->Read(s, nullptr); }));
        GfxFileUtil::DestroyLoadingManagers();
        VertexFormatManager::ResolveAllFormats();

        mpCamera.reset(Camera::Create());
        // The unit sphere at the origin lies 4 to 6 units ahead, well inside the clip range of 1
        // to 100. The horizontal field of view is 60 degrees in radians.
        mpCamera->SetPosition(Vector3(0, 0, -5));
        mpCamera->SetHorizFov(1.0471976f);
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetClipPlane(Camera::Near, 1.0f);
        mpCamera->SetClipPlane(Camera::Far, 100.0f);
        mpCamera->SetViewport(Vector4(0, 0, float(kWidth), float(kHeight)));
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        // An assertion in SetUp may have ended it before the mesh was made.
        if (mpSphere)
            mpSphere->RemoveRef();
        mpCamera.reset();
        LightManager::Init();
        // The backend outlives the suite: leave the start-up stage for the image tests after this one.
        Gx::SetNumTevStages(1);
        Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
        Gx::SetTevOp(0, Gx::kTevModulate);
        Gx::SetTevColor(Gx::kTevReg0, 0, 0, 0, 0);
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Gx::SetProjection(identity);
        const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Gx::LoadPosMtxImm(rows, 0);
        Gx::CopyDisp(true);
        // Sends the reset state set above to the backend before the context and the device layer
        // are taken down.
        Gx::Flush();
        RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        Platform::GpuMakeCurrent();
        WiiDmaResourceManager::FlushAllDmaResources();
        VertexFormatManager::FlushVAT();
        Gx::Shutdown();
        RenderInternals::Reset();
    }

    template <class F>
    static bool Read(const Tools::BigEndianWriter& out, F read)
    {
        // Open gets a writable pointer into this copy, which must stay alive until read has
        // returned.
        std::vector<uint8_t> bytes = out.Data();
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        return read(&stream);
    }
    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        return QorvTest::PixelAtClip(rgba, kWidth, kHeight, x, y);
    }
};

} // namespace

// The light comes from world -x, above and in front; the camera looks down +z,
// so world -x is on the right of the picture: the upper right is brightest,
// the lower left keeps little more than the ambient term (material ambient x
// ambient light).
TEST_F(LambertImageTest, ASphereUnderADirectionalLight)
{
    LightList list;
    Light* ambient = Light::Create(LightType::kGlobalAmbient);
    ambient->SetColor(Color(40, 40, 40, 255));
    list.AddLight(ambient);
    // The list holds its own reference, so the one from Create can be dropped here.
    ambient->RemoveRef();
    Light* sun = Light::Create(LightType::kDirectional);
    sun->SetColor(Color(255, 255, 255, 255));
    // This is the way the light travels, towards +x, down and away from the camera. The lit side
    // therefore faces the opposite way.
    sun->mState.mDirection = Vector3(0.577f, -0.577f, 0.577f);
    // The direction was written straight into the state, so the change has to be announced by
    // hand.
    sun->MarkChanged();
    list.AddLight(sun);
    sun->RemoveRef();

    LambertShaderData data;
    // With a white ambient material the ambient term is simply the ambient light's 40, which keeps
    // the dark side above black.
    data.GetMaterial().mAmbient = Color(255, 255, 255, 255);
    data.GetMaterial().mDiffuse = Color(220, 120, 60, 255);
    ShaderPassInfo info;
    info.mpShaderData = &data;
    info.mpLightList = &list;
    info.muRenderFlags = ShaderPassInfo::kFlagDepthTest | ShaderPassInfo::kFlagDepthWrite;

    mpContext->SetWorldMatrix(Matrix4::IDENTITY);
    mpCamera->Begin();
    const SurfaceShader* shader = ShaderFactory::GetSurfaceShader(LambertShader::kId);
    ASSERT_NE(nullptr, shader);
    shader->SetupPass(0, &info); // one pass: false says no other follows
    mpSphere->Render(false);
    shader->Cleanup();
    mpCamera->End();
    // Drawing ends in the back buffer; this copy makes it the shown frame that is read next.
    Gx::CopyDisp(true);
    const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(kWidth, kHeight);

    // At this point the sphere's normal meets the light with a cosine of about 0.85. At the
    // lower-left point it is about -0.12, so that point is turned away from the light.
    const uint32_t upperRight = At(frame, 0.12f, 0.15f);
    const uint32_t lowerLeft = At(frame, -0.2f, -0.25f);
    // The top byte is red, the strongest channel of the diffuse colour, so a margin of 100 can be
    // asked for.
    EXPECT_GT(upperRight >> 24, (lowerLeft >> 24) + 100);
    EXPECT_EQ(0x000000FFu, At(frame, -0.9f, 0.9f));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "lambert_sphere.png", frame, kWidth, kHeight);
}
