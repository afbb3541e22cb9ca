// A skinned bar drawn headless: its bottom follows bone 0 and its top bone 1.
// The pose goes through the skinning queue into the arena, and the mesh draws
// its positions and normals from there while its colours stay in its vertex
// buffer.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/DeferredSkinning.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;
using namespace Qorv;

namespace {

constexpr uint32_t kSkinWhite = 0xFFFFFFFFu;

// Corners of a 1 x 2 bar: bottom left, top left, top right, bottom right.
const float kCorners[4][2] = {{-0.5f, -1.0f}, {-0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, -1.0f}};

Matrix4 gPalette[2];

void SetPalette(MeshInstance*)
{
    std::memcpy(Mesh::sgBoneMatrixArray, gPalette, sizeof(gPalette));
}

Matrix4 TranslationX(float x)
{
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    m.m[12] = x;
    return m;
}

// A turn about the vertical axis: a normal facing the camera, (0, 0, -1),
// turns to (-sin, 0, -cos).
Matrix4 TurnAboutY(float radians)
{
    Matrix4 m = TranslationX(0.0f);
    m(0, 0) = m(2, 2) = std::cos(radians);
    m(0, 2) = -std::sin(radians);
    m(2, 0) = std::sin(radians);
    return m;
}

uint32_t Red(uint32_t rgba)
{
    return rgba >> 24;
}

struct SkinImageTest : QorvTest::RenderImageTest
{
    Mesh* mpBar = nullptr;
    QorvTest::CameraPtr mpCamera;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        StartRenderContext();
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(true, Gx::kCompareLEqual, true);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetTexture(nullptr);
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::CopyDisp(true);

        GfxFileUtil::CreateLoadingManagers();
        // The buffer's positions are far away: only the skinning output may place the bar.
        Tools::SVertexBufferSource vertices;
        vertices.maAttributes = {
            {VERTEX_DATA_FLOAT, 3, true}, {VERTEX_DATA_FLOAT, 3, true}, {VERTEX_DATA_RGBA8, 1, true}};
        for (int i = 0; i < 4; ++i)
            vertices.maVertices.push_back({100.0, 100.0, 100.0, 1.0, 0.0, 0.0, double(kSkinWhite)});
        Tools::BigEndianWriter out;
        Tools::WriteVertexBufferRecord(out, vertices);
        VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
        ASSERT_TRUE(QorvTest::ReadWritten(out, [buffer](SerialData* s) { return buffer->Read(s, nullptr); }));
        ASSERT_TRUE(VertexBuffer::LoadingManager.PushBack(buffer));

        std::vector<Tools::SSkinVertex> skin(4);
        for (int i = 0; i < 4; ++i)
        {
            skin[i].mafPosition[0] = kCorners[i][0];
            skin[i].mafPosition[1] = kCorners[i][1];
            skin[i].mafNormal[2] = -1.0f; // facing the camera
            skin[i].mauBones[0] = kCorners[i][1] > 0.0f ? 1 : 0;
        }
        Tools::SMeshSource mesh;
        mesh.muFlags = Mesh::kFlagSkinned;
        mesh.muVertexBuffer = 1;
        mesh.maBoneMatrices.assign(2, Tools::IdentityMatrix());
        mesh.mSkin = Tools::BuildSkinSource(skin, 1, true);
        Tools::SDisplayListDraw draw;
        draw.muPrimitive = 4;
        for (uint16_t i = 0; i < 4; ++i)
            draw.maVertices.push_back({i, i, i});
        mesh.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2, 2});
        Tools::BigEndianWriter record;
        Tools::WriteMeshRecord(record, mesh);
        mpBar = Mesh::Create();
        ASSERT_TRUE(QorvTest::ReadWritten(record, [this](SerialData* s) { return mpBar->Read(s, nullptr); }));
        GfxFileUtil::DestroyLoadingManagers();
        VertexFormatManager::ResolveAllFormats();
        ASSERT_TRUE(WiiDmaResourceManager::AllocArena(8192));
        WiiDeferredSkinningManager::SetSetupMatrices(&SetPalette);

        mpCamera = QorvTest::LookingAtTheOrigin(5.0f);
        mpCamera->SetViewport(Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        WiiDeferredSkinningManager::SetSetupMatrices(nullptr);
        Gx::SetChanCtrl(Gx::kChannelColor0, false, Gx::kSrcRegister, Gx::kSrcVertex, 0, Gx::kDiffuseNone,
                        Gx::kAttnNone);
        if (mpBar)
            mpBar->RemoveRef();
        mpCamera.reset();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Gx::SetProjection(identity);
        const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Gx::LoadPosMtxImm(rows, 0);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::CopyDisp(true); // other tests find the frame black
        Gx::Flush();
        RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        Platform::GpuMakeCurrent();
        WiiDmaResourceManager::FreeArena();
        WiiDmaResourceManager::FlushAllDmaResources();
        VertexFormatManager::FlushVAT();
        Gx::Shutdown();
        RenderInternals::Reset();
    }

    // Skins the bar with bone 1 moved sideways by shift, then draws it.
    std::vector<uint8_t> DrawPosed(float shift) { return DrawPosed(TranslationX(shift)); }
    std::vector<uint8_t> DrawPosed(const Matrix4& top)
    {
        gPalette[0] = TranslationX(0.0f);
        gPalette[1] = top;
        MeshInstance* instance = MeshInstance::Create();
        instance->SetMesh(mpBar);
        float* output = WiiDeferredSkinningManager::AddDeferredSkin(instance, mpBar->GetSkinOutputBytes());
        EXPECT_NE(output, nullptr);
        WiiDeferredSkinningManager::ProcessDeferredSkinning();
        instance->RemoveRef();
        mpBar->SetSkinResults(output);
        mpContext->SetWorldMatrix(Matrix4::IDENTITY);
        mpCamera->Begin();
        mpBar->Render(false);
        mpCamera->End();
        Gx::CopyDisp(true);
        mpBar->SetSkinResults(nullptr);
        WiiDmaResourceManager::FlushArena();
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // The pixel at world (x, y) on the bar's plane, 5 ahead of the camera.
    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        const float halfWidth = 5.0f * 0.57735027f;
        const float halfHeight = halfWidth * 0.75f;
        return QorvTest::PixelAtClip(rgba, QorvTest::kFrameWidth, QorvTest::kFrameHeight, x / halfWidth,
                                     y / halfHeight);
    }
};

} // namespace

TEST_F(SkinImageTest, BarTopFollowsItsBoneAndTheBottomStays)
{
    std::vector<uint8_t> frame = DrawPosed(0.0f);
    for (float x : {-0.4f, 0.4f})
    {
        EXPECT_EQ(kSkinWhite, At(frame, x, 0.9f)) << "bind pose, top at " << x;
        EXPECT_EQ(kSkinWhite, At(frame, x, -0.9f)) << "bind pose, bottom at " << x;
        EXPECT_EQ(QorvTest::kBlackPixel, At(frame, 3.0f * x + (x > 0 ? 0.2f : -0.2f), 0.9f))
            << "bind pose, beside the top";
    }

    // Bone 1 moved 1.5 sideways: the top slides clear of where it was, the
    // bottom stays; the bar leans to one side only.
    frame = DrawPosed(1.5f);
    for (float x : {-0.4f, 0.4f})
    {
        EXPECT_EQ(QorvTest::kBlackPixel, At(frame, x, 0.9f)) << "posed, the old top at " << x;
        EXPECT_EQ(kSkinWhite, At(frame, x, -0.9f)) << "posed, bottom at " << x;
    }
    const bool right = At(frame, 1.4f, 0.9f) == kSkinWhite;
    const bool left = At(frame, -1.4f, 0.9f) == kSkinWhite;
    EXPECT_NE(right, left) << "the top is on one side of where it was";
}

// One light far off to the front left, a dim ambient and white vertices: the
// shade at each end follows the normal its bone gives it. Turning the top
// towards the light brightens only the top, turning it away darkens it, so
// the normals come from this frame's skinning and not from the buffer.
TEST_F(SkinImageTest, ALitBarShadesEachEndByItsSkinnedNormal)
{
    Matrix4 view;
    mpCamera->GetViewMatrix(view);
    Vector3 light;
    MatrixTransformPoint(light, Vector3(-1.0e4f, 0.0f, -1.0e4f), view);
    Gx::LightObj object;
    Gx::InitLightPos(object, light.x, light.y, light.z);
    Gx::InitLightDir(object, 0.0f, 0.0f, 1.0f);
    Gx::InitLightColor(object, 255, 255, 255, 255);
    Gx::InitLightSpot(object, 0.0f, Gx::kSpotOff);
    Gx::InitLightDistAttn(object, 0.0f, 0.0f, Gx::kDistAttnOff);
    Gx::LoadLightObjImm(object, 1u << 0);
    Gx::SetNumChans(1);
    Gx::SetChanAmbColor(Gx::kChannelColor0A0, 32, 32, 32, 255);
    Gx::SetChanCtrl(Gx::kChannelColor0, true, Gx::kSrcRegister, Gx::kSrcVertex, 1u << 0, Gx::kDiffuseClamp,
                    Gx::kAttnSpot);

    const float quarter = 0.78539816f;
    // Ambient plus the light at 45 degrees: 32 + 255 cos 45 = 212.
    std::vector<uint8_t> frame = DrawPosed(0.0f);
    const int bottom = int(Red(At(frame, 0.0f, -0.97f)));
    EXPECT_NEAR(bottom, 212, 8);
    EXPECT_NEAR(int(Red(At(frame, 0.0f, 0.95f))), bottom, 3) << "bind pose: one shade";

    frame = DrawPosed(TurnAboutY(quarter));
    EXPECT_NEAR(int(Red(At(frame, 0.0f, -0.97f))), bottom, 3) << "the bottom's bone did not move";
    EXPECT_GT(int(Red(At(frame, 0.0f, 0.95f))), bottom + 25) << "the top faces the light";

    frame = DrawPosed(TurnAboutY(-quarter));
    EXPECT_NEAR(int(Red(At(frame, 0.0f, -0.97f))), bottom, 3);
    EXPECT_LT(int(Red(At(frame, 0.0f, 0.95f))), 80) << "the top is edge-on to the light: ambient only";
}
