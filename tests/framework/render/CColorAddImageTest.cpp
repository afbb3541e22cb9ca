// The colour-add effect shader drawn headless against the plain Lambert pass
// it wraps: the same model drawn both ways, through the object loop, differs
// on the model by the added colour, saturating, and nowhere else.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/render/CEffectShaders.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;

namespace {

// The checker loaded from a dictionary the tools wrote.
void LoadChecker()
{
    Tools::TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRaster(QorvTest::CheckerRaster()));
    std::vector<uint8_t> bytes = writer.Bytes();
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    ASSERT_NE(0u, RasterDictionaryFile::Read(stream, nullptr));
}

// Two tiles facing the camera, the one on the left of the picture textured
// with the checker, the other plain; their normals lean out to the sides so
// the light falls off across each.
QorvTest::RenderObjectPtr Tiles()
{
    auto tile = [](float x0, float x1) {
        nlohmann::json vertices = nlohmann::json::array();
        for (const auto& corner : {std::array<float, 2>{x0, -1.0f}, {x1, -1.0f}, {x1, 1.0f}, {x0, 1.0f}})
        {
            const float lean = corner[0] == x0 ? -0.7f : 0.7f;
            vertices.push_back({corner[0], corner[1], 0.0f, lean, 0.0f, -0.7f, corner[0] == x0 ? 0.0f : 1.0f,
                                corner[1] < 0.0f ? 1.0f : 0.0f});
        }
        return vertices;
    };
    const nlohmann::json triangles = {{0, 1, 2}, {0, 2, 3}};
    const nlohmann::json source = {
        {"bounds", {{{"transform", 0}, {"centre", {0, 0, 0}}, {"radius", 3.0}}}},
        {"materials",
         {{{"texture", "Checker"}, {"diffuse", {255, 255, 255, 255}}}, {{"diffuse", {220, 120, 60, 255}}}}},
        {"meshes",
         {{{"name", "Textured"},
           {"material", 0},
           {"transform", 0},
           {"bound", 0},
           {"vertices", tile(0.2f, 2.2f)},
           {"triangles", triangles}},
          {{"name", "Plain"},
           {"material", 1},
           {"transform", 0},
           {"bound", 0},
           {"vertices", tile(-2.2f, -0.2f)},
           {"triangles", triangles}}}}};
    return QorvTest::ReadModel(source);
}

struct CColorAddImageTest : QorvTest::RenderImageTest
{
    QorvTest::CameraPtr mpCamera;
    QorvTest::RenderObjectPtr mpTiles;
    LightList mLights;
    Matrix4 mWorld = Matrix4::IDENTITY;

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
        ASSERT_TRUE(StartMeshQueues());
        LoadChecker();
        mpTiles = Tiles();
        ASSERT_NE(nullptr, mpTiles);

        QorvTest::AddAmbientAndSun(mLights, 255);
        mpTiles->SetMatrix(&mWorld);
        mpTiles->SetLightList(&mLights);

        mpCamera = QorvTest::LookingAtTheOrigin(5.0f);
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        mpTiles.reset();
        mpCamera.reset();
        StopObjectRendering();
    }

    // The tiles drawn through the object loop, with or without an effect shader.
    std::vector<uint8_t> Draw(SurfaceShader* effect, void* data)
    {
        mpTiles->SetEffectShader(effect, data);
        mpContext->SetWorldMatrix(Matrix4::IDENTITY);
        mpCamera->Begin();
        mpTiles->Render();
        MeshRenderer::RenderQueued(MeshRenderer::kMaskOpaque | MeshRenderer::kMaskTransparent,
                                   MeshRenderer::ObjectLoop);
        mpCamera->End();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
};

} // namespace

// Over every pixel: where the plain pass drew the tiles, the colour-add pass
// shows the plain colour plus the added one, clamped at 255; elsewhere the
// same black. Added black changes nothing.
TEST_F(CColorAddImageTest, TheModelShowsThePlainPassPlusTheAddedColourSaturating)
{
    const std::vector<uint8_t> plain = Draw(nullptr, nullptr);
    size_t covered = 0;
    for (size_t i = 0; i < plain.size(); i += 4)
        covered += (plain[i] | plain[i + 1] | plain[i + 2]) != 0;
    ASSERT_GT(covered, size_t(QorvTest::kFrameWidth * QorvTest::kFrameHeight / 20)) << "the tiles are drawn";

    const Color adds[] = {Color(0, 0, 0, 255), Color(90, 0, 200, 255)};
    for (Color add : adds)
    {
        const std::vector<uint8_t> added = Draw(&CColorAddShader::GetInstance(), &add);
        const uint8_t k[3] = {add.r, add.g, add.b};
        size_t wrong = 0, saturated = 0;
        for (size_t i = 0; i < plain.size(); i += 4)
        {
            const bool onModel = (plain[i] | plain[i + 1] | plain[i + 2]) != 0;
            for (int c = 0; c < 3; ++c)
            {
                const int expected = onModel ? std::min(plain[i + c] + k[c], 255) : plain[i + c];
                saturated += onModel && plain[i + c] + k[c] > 255;
                wrong += std::abs(added[i + c] - expected) > 2;
            }
        }
        EXPECT_EQ(wrong, 0u) << "added " << int(add.r) << ", " << int(add.g) << ", " << int(add.b);
        if (add.b != 0)
        {
            EXPECT_GT(saturated, covered / 4) << "much of the blue saturates";
            QorvTest::ExpectLikeReferenceImage(__FILE__, "color_add_tiles.png", added, QorvTest::kFrameWidth,
                                               QorvTest::kFrameHeight);
        }
    }
}
