// A sphere read from written vertex and mesh records, drawn headless through
// the Lambert shader with a light list of an ambient and a directional light,
// and through the environment-map shader from two headings;
// a textured cube compiled from a model source, read from its render-object
// file and drawn through the mesh renderer's object loop under the same light.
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
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectFile.h"
#include "engine/gfx/shader/EnvMapShader.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/ModelSource.h"
#include "tools/lib/gfx/SceneRecordWriter.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;
using namespace Qorv;

namespace {

constexpr int kRings = 24;
constexpr int kSegments = 32;

// A unit sphere: float positions and normals, white RGBA8 colours.
Tools::SVertexBufferSource SphereVertices()
{
    Tools::SVertexBufferSource source;
    source.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}, {VERTEX_DATA_FLOAT, 3, true}, {VERTEX_DATA_RGBA8, 1, true}};
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s <= kSegments; ++s)
        {
            const double theta = 3.14159265358979 * r / kRings, phi = 2.0 * 3.14159265358979 * s / kSegments;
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
            const auto at = static_cast<uint16_t>(r * (kSegments + 1) + s);
            const auto below = static_cast<uint16_t>(at + kSegments + 1);
            for (uint16_t i : {at, below, uint16_t(at + 1), uint16_t(at + 1), below, uint16_t(below + 1)})
                draw.maVertices.push_back({i, i, i});
        }
    return Tools::EncodeDisplayList({draw}, {2, 2, 2});
}

struct LambertImageTest : QorvTest::RenderImageTest
{
    Mesh* mpSphere = nullptr;
    QorvTest::CameraPtr mpCamera;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        QorvTest::InitModelReading();
        StartRenderContext();
        LightManager::Init();
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(true, Gx::kCompareLEqual, true);
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);

        Tools::SMeshSource mesh;
        mesh.maDisplayList = SphereList();
        mpSphere = QorvTest::ReadTestMesh(SphereVertices(), mesh);
        ASSERT_NE(nullptr, mpSphere);

        mpCamera = QorvTest::LookingAtTheOrigin(5.0f);
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        if (mpSphere)
            mpSphere->RemoveRef();
        mpCamera.reset();
        RasterManager::DestroyInstance();
        LightManager::Init();
        RestoreStartUpStage();
        StopRenderContext();
    }

    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        return QorvTest::PixelAtClip(rgba, QorvTest::kFrameWidth, QorvTest::kFrameHeight, x, y);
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
    QorvTest::AddAmbientAndSun(list, 255);

    LambertShaderData data;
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
    Gx::CopyDisp(true);
    const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);

    const uint32_t upperRight = At(frame, 0.12f, 0.15f);
    const uint32_t lowerLeft = At(frame, -0.2f, -0.25f);
    EXPECT_GT(upperRight >> 24, (lowerLeft >> 24) + 100);
    EXPECT_EQ(0x000000FFu, At(frame, -0.9f, 0.9f));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "lambert_sphere.png", frame, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}

// The environment map is four bands of intensity 0, 85, 170 and 255 around
// the horizon; turning the view a quarter round moves the reflection a
// band on, and the splay lookup bends it across the sphere.
TEST_F(LambertImageTest, AnEnvironmentMappedSphereFollowsTheHeading)
{
    Raster* raster = Raster::Create();
    ASSERT_TRUE(raster->Allocate(64, 4, 1, ColorFormat::kI8, 0, Raster::kPoolDefault));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 64; ++x) // 8 x 4 tiles of 32 bytes
            raster->GetPixels(0)[(x / 8) * 32 + y * 8 + x % 8] = static_cast<uint8_t>(85 * (x / 16));
    Texture* env = Texture::Create();
    env->SetRaster(raster);
    raster->RemoveRef();
    env->SetWrap(1, 1); // the record's wraps: the map's own are forced

    LightList list; // a dim ambient term under the reflection; the sun adds nothing
    QorvTest::AddAmbientAndSun(list, 0);
    DualTextureEnvMapShaderData data;
    data.GetMaterial().mAmbient = Color(255, 255, 255, 255);
    data.GetMaterial().mDiffuse = Color(0, 0, 0, 255);
    data.mpEnvMap = env; // the data takes the reference
    data.mfShininess = 0.75f;
    data.PostRead();
    ShaderPassInfo info;
    info.mpShaderData = &data;
    info.mpLightList = &list;
    info.muRenderFlags = ShaderPassInfo::kFlagDepthTest | ShaderPassInfo::kFlagDepthWrite;
    const SurfaceShader* shader = ShaderFactory::GetSurfaceShader(DualTextureEnvMapShader::kId);
    ASSERT_NE(nullptr, shader);

    // From the front, then a quarter round: from +x, looking down -x.
    auto drawFrom = [&](const Vector3& position, const Vector3& at, const Vector3& left) {
        mpCamera->SetPosition(position);
        mpCamera->SetAt(at);
        mpCamera->SetUp(Vector3(0, 1, 0));
        mpCamera->SetLeft(left);
        mpContext->SetWorldMatrix(Matrix4::IDENTITY);
        mpCamera->Begin();
        shader->Setup();
        shader->SetupPass(0, &info);
        mpSphere->Render(false);
        shader->Cleanup();
        mpCamera->End();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    };
    const std::vector<uint8_t> front = drawFrom(Vector3(0, 0, -5), Vector3(0, 0, 1), Vector3(1, 0, 0));
    const float frontHeading = DualTextureEnvMapShader::sRecenterMatrix[0][3];
    const std::vector<uint8_t> side = drawFrom(Vector3(5, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1));
    const float sideHeading = DualTextureEnvMapShader::sRecenterMatrix[0][3];
    EXPECT_NEAR(0.25f, std::fabs(std::fmod(sideHeading - frontHeading + 1.0f, 0.5f)), 1e-4f);

    EXPECT_EQ(0x000000FFu, At(front, -0.9f, 0.9f)) << "the sphere alone is drawn";
    const int centreFront = static_cast<int>(At(front, 0.15f, 0.0f) >> 24);
    const int centreSide = static_cast<int>(At(side, 0.15f, 0.0f) >> 24);
    EXPECT_GE(std::abs(centreFront - centreSide), 60) << "a band further round";
    EXPECT_EQ(0u, env->GetWrapS()) << "repeat";
    EXPECT_EQ(1u, env->GetWrapT()) << "clamp";
    QorvTest::ExpectLikeReferenceImage(__FILE__, "envmap_sphere_front.png", front, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
    QorvTest::ExpectLikeReferenceImage(__FILE__, "envmap_sphere_side.png", side, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}

namespace {

// A cube of side 2 about the origin, each face its own four vertices with
// the face's normal and the whole texture.
nlohmann::json CubeSource()
{
    nlohmann::json vertices = nlohmann::json::array();
    nlohmann::json triangles = nlohmann::json::array();
    const int faces[6][3][3] = {
        // normal, u axis, v axis
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (int f = 0; f < 6; ++f)
    {
        const auto& n = faces[f][0];
        const auto& u = faces[f][1];
        const auto& v = faces[f][2];
        for (int corner = 0; corner < 4; ++corner)
        {
            const int su = corner == 1 || corner == 2 ? 1 : -1, sv = corner >= 2 ? 1 : -1;
            nlohmann::json vertex = nlohmann::json::array();
            for (int a = 0; a < 3; ++a)
                vertex.push_back(n[a] + su * u[a] + sv * v[a]);
            for (int a = 0; a < 3; ++a)
                vertex.push_back(n[a]);
            vertex.push_back(su > 0 ? 1 : 0);
            vertex.push_back(sv > 0 ? 0 : 1);
            vertices.push_back(vertex);
        }
        triangles.push_back({4 * f, 4 * f + 1, 4 * f + 2});
        triangles.push_back({4 * f, 4 * f + 2, 4 * f + 3});
    }
    return {{"bounds", {{{"transform", 0}, {"centre", {0, 0, 0}}, {"radius", 1.8}}}},
            {"materials", {{{"texture", "Checker"}, {"diffuse", {255, 255, 255, 255}}}}},
            {"meshes",
             {{{"name", "Cube"},
               {"material", 0},
               {"transform", 0},
               {"bound", 0},
               {"vertices", vertices},
               {"triangles", triangles}}}}};
}

} // namespace

// The cube is turned so that its top and two of its sides show. The light
// comes from world -x, above and in front: the top and the side turned to
// the right face it, the side on the left faces away and keeps the ambient
// term alone. Every face shows the checker's white and orange squares.
TEST_F(LambertImageTest, ATexturedModelFromItsFileThroughTheObjectLoop)
{
    Tools::TextureDictionaryWriter textures;
    ASSERT_TRUE(textures.AddRaster(QorvTest::CheckerRaster()));
    std::vector<uint8_t> dictionary = textures.Bytes();
    MemSerialData dictionaryStream;
    dictionaryStream.Open(dictionary.data(), static_cast<unsigned int>(dictionary.size()), nullptr);
    ASSERT_NE(0u, RasterDictionaryFile::Read(dictionaryStream, nullptr));

    QorvTest::RenderObjectPtr cube = QorvTest::ReadModel(CubeSource());
    ASSERT_NE(nullptr, cube);

    LightList list;
    QorvTest::AddAmbientAndSun(list, 200);

    // Turned 35 degrees about y (the -x face towards the camera's right),
    // then tilted 25 degrees about x so the top shows; 6 units away.
    const float yaw = 0.61086524f, pitch = -0.43633231f;
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    Matrix4 world = Matrix4::IDENTITY;
    const float rows[3][3] = {{cy, sy * sp, -sy * cp}, {0.0f, cp, sp}, {sy, -cy * sp, cy * cp}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            world(r, c) = rows[r][c];
    world(3, 2) = 1.0f;
    cube->SetMatrix(&world);
    cube->SetLightList(&list);

    ASSERT_TRUE(MeshRenderer::AllocQueues(16, 16, 16));
    mpContext->SetWorldMatrix(Matrix4::IDENTITY);
    mpCamera->Begin();
    cube->Render();
    MeshRenderer::RenderQueued(MeshRenderer::kMaskOpaque, MeshRenderer::ObjectLoop);
    mpCamera->End();
    Gx::CopyDisp(true);
    const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    MeshRenderer::FreeQueues();

    EXPECT_EQ(0x000000FFu, At(frame, -0.9f, 0.9f)) << "the clear colour round the cube";
    const uint32_t lit = At(frame, 0.2f, -0.2f), top = At(frame, 0.0f, 0.45f), shaded = At(frame, -0.3f, -0.2f);
    EXPECT_GT(lit >> 24, 90u) << std::hex << lit;
    EXPECT_GT(top >> 24, 150u) << std::hex << top;
    EXPECT_LT(shaded >> 24, 60u) << std::hex << shaded;
    EXPECT_GT(shaded >> 24, 0u) << "ambient light reaches the side turned away";
    QorvTest::ExpectLikeReferenceImage(__FILE__, "lambert_textured_cube.png", frame, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}
