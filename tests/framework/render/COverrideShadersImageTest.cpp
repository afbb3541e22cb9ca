// The zombie and UV-animation override shaders drawn headless on a textured,
// lit cube through the mesh renderer's object loop, against the same cube
// drawn by its own shader.
#include "framework/render/COverrideShaders.h"
#include "tests/support/HeadlessFrame.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectFile.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tools/lib/gfx/ModelSource.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::Color;

namespace {

// A cube of side 2 about the origin, each face with the whole texture, drawn by the given shader.
nlohmann::json CubeSource(const char* shader)
{
    nlohmann::json vertices = nlohmann::json::array();
    nlohmann::json triangles = nlohmann::json::array();
    // Each row is a face's outward normal, then the direction in which u grows, then the one in
    // which the picture's up runs.
    const int faces[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (int f = 0; f < 6; ++f)
    {
        for (int corner = 0; corner < 4; ++corner)
        {
            // Corners 0 to 3 run round the face as (-1,-1), (1,-1), (1,1), (-1,1) in su and sv, so
            // that corners 0 and 2 form the diagonal the two triangles share.
            const int su = corner == 1 || corner == 2 ? 1 : -1, sv = corner >= 2 ? 1 : -1;
            nlohmann::json vertex = nlohmann::json::array();
            // The position is normal + su * second row + sv * third row. For face 0, corner 0 that
            // is (1,0,0) - (0,0,-1) - (0,1,0) = (1,-1,1).
            for (int a = 0; a < 3; ++a)
                vertex.push_back(faces[f][0][a] + su * faces[f][1][a] + sv * faces[f][2][a]);
            // The face normal serves all four corners, which keeps the shading flat across a face
            // and is why the cube needs 24 vertices and not 8 shared ones.
            for (int a = 0; a < 3; ++a)
                vertex.push_back(faces[f][0][a]);
            vertex.push_back(su > 0 ? 1 : 0);
            // v runs downwards: the upper corners, where sv is 1, get 0 and the lower ones 1.
            vertex.push_back(sv > 0 ? 0 : 1);
            vertices.push_back(vertex);
        }
        // Face f owns vertices 4f to 4f + 3; face 2, for example, gives 8, 9, 10 and 8, 10, 11.
        triangles.push_back({4 * f, 4 * f + 1, 4 * f + 2});
        triangles.push_back({4 * f, 4 * f + 2, 4 * f + 3});
    }
    // The bounding radius of 1.8 must reach past the cube's corners, which lie at the square root
    // of 3, about 1.73, from the centre.
    return {{"bounds", {{{"transform", 0}, {"centre", {0, 0, 0}}, {"radius", 1.8}}}},
            {"materials", {{{"texture", "Checker"}, {"shader", shader}, {"diffuse", {255, 255, 255, 255}}}}},
            {"meshes",
             {{{"name", "Cube"},
               {"material", 0},
               {"transform", 0},
               {"bound", 0},
               {"vertices", vertices},
               {"triangles", triangles}}}}};
}

using QorvTest::RenderObjectPtr;

// SetUp brings up rendering, the checker texture, two lights, the world matrix and the camera; a
// test then builds its model with Cube and turns it into pixels with Draw. Cubes point at the
// fixture's matrix and lights, so they are kept as locals of the test body, which end before the
// fixture does.
struct COverrideShadersImageTest : QorvTest::RenderImageTest
{
    QorvTest::CameraPtr mpCamera;
    Qorv::LightList mLights;
    Qorv::Matrix4 mWorld = Qorv::Matrix4::IDENTITY;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be asked for
        // here before any rendering call.
        if (IsSkipped())
            return;
        QorvTest::InitModelReading();
        RegisterOverrideShaders();
        StartRenderContext();
        Qorv::LightManager::Init();
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(true, Gx::kCompareLEqual, true);
        Gx::SetCopyClear(0, 0, 0, 255);
        // The clear colour takes effect when a copy clears the frame, so this copy is what
        // blackens the buffer for the first drawing.
        Gx::CopyDisp(true);
        ASSERT_TRUE(StartMeshQueues());

        Qorv::Tools::TextureDictionaryWriter textures;
        ASSERT_TRUE(textures.AddRaster(QorvTest::CheckerRaster()));
        std::vector<uint8_t> dictionary = textures.Bytes();
        Qorv::MemSerialData stream;
        stream.Open(dictionary.data(), static_cast<unsigned int>(dictionary.size()), nullptr);
        ASSERT_NE(0u, Qorv::RasterDictionaryFile::Read(stream, nullptr));

        Qorv::Light* ambient = Qorv::Light::Create(Qorv::LightType::kGlobalAmbient);
        ambient->SetColor(Color(40, 40, 40, 255));
        mLights.AddLight(ambient);
        // Gives up the reference from Create, and so comes only after the list has been handed the
        // light. The sun below follows the same order.
        ambient->RemoveRef();
        Qorv::Light* sun = Qorv::Light::Create(Qorv::LightType::kDirectional);
        sun->SetColor(Color(200, 200, 200, 255));
        // Kept at unit length: 3 * 0.577 * 0.577 is about 0.999. The field is written directly,
        // without a setter, hence the MarkChanged call after it.
        sun->mState.mDirection = Qorv::Vector3(0.577f, -0.577f, 0.577f);
        sun->MarkChanged();
        mLights.AddLight(sun);
        sun->RemoveRef();

        // Turned 35 degrees about y and tilted 25 about x so that the top and two sides show.
        const float yaw = 0.61086524f, pitch = -0.43633231f;
        const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
        // The product of the yaw and then the pitch for row vectors, which is why the translation
        // goes into row 3 below.
        const float rows[3][3] = {{cy, sy * sp, -sy * cp}, {0.0f, cp, sp}, {sy, -cy * sp, cy * cp}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mWorld(r, c) = rows[r][c];
        // Moves the cube's centre to z = 1, six units from the camera at z = -5. Its nearest point
        // is then more than four units away, well inside the clip planes at 1 and 100.
        mWorld(3, 2) = 1.0f;

        mpCamera.reset(Qorv::Camera::Create());
        mpCamera->SetPosition(Qorv::Vector3(0, 0, -5));
        // 60 degrees in radians.
        mpCamera->SetHorizFov(1.0471976f);
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetClipPlane(Qorv::Camera::Near, 1.0f);
        mpCamera->SetClipPlane(Qorv::Camera::Far, 100.0f);
        mpCamera->SetViewport(Qorv::Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));
    }
    void TearDown() override
    {
        // After a skipped SetUp there may be no device, and then nothing was started that needs
        // stopping.
        if (!Qorv::Platform::GpuIsUp())
            return;
        mpCamera.reset();
        StopObjectRendering();
    }

    // Compiles the source to model bytes in memory and reads them back as a render object. A
    // compile error is only reported, not fatal, and the result can be null, so callers check it
    // before drawing.
    RenderObjectPtr Cube(const char* shader)
    {
        std::string error;
        std::vector<uint8_t> file = Qorv::Tools::CompileModel(CubeSource(shader), error);
        EXPECT_FALSE(file.empty()) << error;
        Qorv::MemSerialData stream;
        stream.Open(file.data(), static_cast<unsigned int>(file.size()), nullptr);
        RenderObjectPtr cube(Qorv::RenderObjectFile::Read(stream, nullptr));
        Qorv::VertexFormatManager::ResolveAllFormats();
        if (cube)
        {
            cube->SetMatrix(&mWorld);
            cube->SetLightList(&mLights);
        }
        return cube;
    }
    // The cube drawn alone, through the effect shader when one is given.
    std::vector<uint8_t> Draw(Qorv::RenderObject& cube, Qorv::SurfaceShader* effect = nullptr, void* data = nullptr)
    {
        // The effect keeps the caller's data pointer only for this drawing: it is cleared again at
        // the end, so the cube can be drawn next by its own shader and holds no pointer to a tint
        // that has gone.
        cube.SetEffectShader(effect, data);
        // Clears whatever is left in the frame before drawing. The copy after the camera's End
        // shows the finished picture, and only then can it be read back.
        Gx::CopyDisp(true);
        mpContext->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
        mpCamera->Begin();
        cube.Render();
        // Render puts the meshes in the queues and this call draws them; both masks are given so
        // that the cube appears whichever queue it went into.
        Qorv::MeshRenderer::RenderQueued(Qorv::MeshRenderer::kMaskOpaque | Qorv::MeshRenderer::kMaskTransparent,
                                         Qorv::MeshRenderer::ObjectLoop);
        mpCamera->End();
        Gx::CopyDisp(true);
        cube.SetEffectShader(nullptr, nullptr);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // Red sits in the top byte: c = 0 shifts by 24, 1 by 16 and 2 by 8. Alpha, the lowest byte, is
    // not reached by the callers, which use c from 0 to 2.
    static int Channel(uint32_t pixel, int c) { return int(pixel >> (24 - 8 * c)) & 0xFF; }
    // Allows each colour channel to differ by 3 for rounding, ignores alpha, and goes on after a
    // failure so that all the points are reported.
    static void ExpectClose(uint32_t expected, uint32_t got, const char* where)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(Channel(expected, c) - Channel(got, c)), 3)
                << where << " channel " << c << std::hex << ": " << expected << " against " << got;
    }
};

// Sample points: the lit side, the top and the side turned away from the light.
const float kPoints[3][2] = {{0.2f, -0.2f}, {0.0f, 0.45f}, {-0.3f, -0.2f}};

} // namespace

// An opaque black tint leaves the real texture colours lit as by the cube's
// own shader; a blue tint adds half itself, lit, to the blue of the orange
// squares (the white ones are full already) and nothing to red or green.
TEST_F(COverrideShadersImageTest, TheZombieTintAddsHalfItselfToTheLitTexture)
{
    RenderObjectPtr cube = Cube("lambert");
    ASSERT_NE(nullptr, cube);
    const std::vector<uint8_t> own = Draw(*cube);
    Color black(0, 0, 0, 255);
    const std::vector<uint8_t> untinted = Draw(*cube, &CZombieShader::GetInstance(), &black);
    // With black there is nothing to add, so this checks the texture and lighting path by itself
    // before a visible tint is tried.
    for (const auto& p : kPoints)
        ExpectClose(QorvTest::PixelAtClip(own, QorvTest::kFrameWidth, QorvTest::kFrameHeight, p[0], p[1]),
                    QorvTest::PixelAtClip(untinted, QorvTest::kFrameWidth, QorvTest::kFrameHeight, p[0], p[1]),
                    "black tint");

    Color blue(0, 0, 200, 255);
    const std::vector<uint8_t> tinted = Draw(*cube, &CZombieShader::GetInstance(), &blue);
    unsigned int bluer = 0, otherwise = 0;
    for (size_t i = 0; i + 3 < own.size(); i += 4)
    {
        // The bytes promote to int, so the differences can go negative without wrapping. Blue is
        // tested in one direction only: it may rise, but not fall by more than 3.
        if (std::abs(own[i] - tinted[i]) > 3 || std::abs(own[i + 1] - tinted[i + 1]) > 3 ||
            tinted[i + 2] + 3 < own[i + 2])
            ++otherwise;
        // Half of 200 is 100 under full light, so a rise above 20 is clearly the tint and not
        // rounding.
        if (tinted[i + 2] > own[i + 2] + 20)
            ++bluer;
    }
    EXPECT_EQ(0u, otherwise) << "red and green stay, blue never falls";
    EXPECT_GT(bluer, 5000u) << "the orange squares of the lit faces";
    // A point beside the cube must stay the opaque black of the clear colour: the tint may touch
    // only the model.
    EXPECT_EQ(0x000000FFu, QorvTest::PixelAtClip(tinted, QorvTest::kFrameWidth, QorvTest::kFrameHeight, -0.9f, 0.9f));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "zombie_blue_tint.png", tinted, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}

// A tint with alpha 0 draws the texture's green as grey, lit as by the
// cube's own shader: the orange squares turn the grey of their green, the
// white ones stay white; half the tint is then added on top.
TEST_F(COverrideShadersImageTest, ATransparentZombieTintDrawsTheTextureGreenAsGrey)
{
    RenderObjectPtr cube = Cube("lambert");
    ASSERT_NE(nullptr, cube);
    const std::vector<uint8_t> own = Draw(*cube);
    // The same black as in the test before but with alpha 0, so any change in the picture comes
    // from the alpha.
    Color clear(0, 0, 0, 0);
    const std::vector<uint8_t> grey = Draw(*cube, &CZombieShader::GetInstance(), &clear);
    unsigned int orange = 0, wrong = 0;
    for (size_t i = 0; i + 3 < own.size(); i += 4)
    {
        // Red well above green marks an orange pixel; white squares and the black background have
        // equal channels and do not count. This proves that the picture holds colour to be turned
        // grey.
        if (own[i] > own[i + 1] + 40)
            ++orange;
        // Counts channels, not pixels, each against the green of the cube's own drawing.
        // Background pixels pass as well, being 0 in both pictures.
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(grey[i + c]) - int(own[i + 1])) > 3)
                ++wrong;
    }
    EXPECT_GT(orange, 5000u) << "the orange squares show";
    EXPECT_EQ(0u, wrong) << "every channel is the lit green of the cube's own colours";
    QorvTest::ExpectLikeReferenceImage(__FILE__, "zombie_grey.png", grey, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);

    // Alpha stays 0, so the base is still the grey picture, and that, not the cube's own colours,
    // is what the result is compared with. Half of 120 adds at most 60 to red.
    Color red(120, 0, 0, 0);
    const std::vector<uint8_t> tinted = Draw(*cube, &CZombieShader::GetInstance(), &red);
    unsigned int redder = 0, otherwise = 0;
    for (size_t i = 0; i + 3 < grey.size(); i += 4)
    {
        // Green and blue must hold within 3 either way, while red may only rise.
        if (std::abs(grey[i + 1] - tinted[i + 1]) > 3 || std::abs(grey[i + 2] - tinted[i + 2]) > 3 ||
            tinted[i] + 3 < grey[i])
            ++otherwise;
        if (tinted[i] > grey[i] + 20)
            ++redder;
    }
    EXPECT_EQ(0u, otherwise) << "half the tint is added to red only";
    EXPECT_GT(redder, 5000u) << "the grey squares of the lit faces";
}

// A scrolling-texture cube is drawn in the flat colour; a Lambert cube
// is drawn exactly as by its own shader.
TEST_F(COverrideShadersImageTest, TheOverrideFlattensScrollingTextureMeshesOnly)
{
    Color green(0, 220, 0, 255);
    RenderObjectPtr scrolling = Cube("uvanim");
    ASSERT_NE(nullptr, scrolling);
    const std::vector<uint8_t> flat = Draw(*scrolling, &CUVAnimOverrideShader::GetInstance(), &green);
    for (const auto& p : kPoints)
    {
        const uint32_t pixel = QorvTest::PixelAtClip(flat, QorvTest::kFrameWidth, QorvTest::kFrameHeight, p[0], p[1]);
        // Exact zeros, without the usual tolerance: the flat colour has no red or blue, whereas
        // the texture's white and orange squares would both show red. Green need only be present
        // here, as its brightness differs with the drawing and is left to the reference image.
        EXPECT_EQ(0, Channel(pixel, 0)) << std::hex << pixel;
        EXPECT_EQ(0, Channel(pixel, 2)) << std::hex << pixel;
        EXPECT_GT(Channel(pixel, 1), 0) << std::hex << pixel;
    }
    QorvTest::ExpectLikeReferenceImage(__FILE__, "uvanim_override_flat.png", flat, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);

    RenderObjectPtr lambert = Cube("lambert");
    ASSERT_NE(nullptr, lambert);
    const std::vector<uint8_t> own = Draw(*lambert);
    // Passes the same green as above, so an override that wrongly took hold of a Lambert mesh
    // would show at the sample points as lost red and blue.
    const std::vector<uint8_t> kept = Draw(*lambert, &CUVAnimOverrideShader::GetInstance(), &green);
    for (const auto& p : kPoints)
        ExpectClose(QorvTest::PixelAtClip(own, QorvTest::kFrameWidth, QorvTest::kFrameHeight, p[0], p[1]),
                    QorvTest::PixelAtClip(kept, QorvTest::kFrameWidth, QorvTest::kFrameHeight, p[0], p[1]),
                    "Lambert under the override");
}
