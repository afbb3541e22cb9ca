// The sun measured headless: its occlusion shape is counted against the
// depth of what was drawn, the result arrives with the next flush and is read
// a frame later, and only a visible sun draws its lens-flare squares.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/2d/Sprite.h"
#include "framework/visual/CSun.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;

namespace {


// A white square from (-1, -1) to (1, 1) in its xy plane.
Mesh* MakeSquare()
{
    Tools::SVertexBufferSource source;
    source.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}, {0, 3, false}, {VERTEX_DATA_RGBA8, 1, true}};
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
        source.maVertices.push_back({c[0], c[1], 0.0, double(0xFFFFFFFFu)});
    Tools::BigEndianWriter vertices;
    Tools::WriteVertexBufferRecord(vertices, source);
    auto read = [](const Tools::BigEndianWriter& out, auto reader) {
        std::vector<uint8_t> bytes = out.Data();
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        return reader(&stream);
    };
    GfxFileUtil::CreateLoadingManagers();
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    EXPECT_TRUE(read(vertices, [buffer](SerialData* s) { return buffer->Read(s, nullptr); }));
    EXPECT_TRUE(VertexBuffer::LoadingManager.PushBack(buffer));
    Tools::SDisplayListDraw draw;
    draw.muPrimitive = 4;
    for (uint16_t i = 0; i < 4; ++i)
        draw.maVertices.push_back({i, i});
    Tools::SMeshSource mesh;
    mesh.muVertexBuffer = 1;
    mesh.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2});
    Tools::BigEndianWriter record;
    Tools::WriteMeshRecord(record, mesh);
    Mesh* square = Mesh::Create();
    EXPECT_TRUE(read(record, [square](SerialData* s) { return square->Read(s, nullptr); }));
    GfxFileUtil::DestroyLoadingManagers();
    VertexFormatManager::ResolveAllFormats();
    return square;
}

struct SunImageTest : QorvTest::RenderImageTest
{
    QorvTest::CameraPtr mpCamera;
    Mesh* mpSquare = nullptr;
    RenderObject* mpSunObject = nullptr;
    CSun* mpSun = nullptr;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        // The sun's queries pass their tokens through the frame protocol; one
        // that an earlier test left on another FIFO would never pass them.
        Qorv::WiiFrameSync::Shutdown();
        StartRenderContext();
        Gx::SetCurrentMtx(0);
        Gx::SetCullMode(Gx::kCullNone);
        mpSquare = MakeSquare();
        mpSunObject = new RenderObject();
        mpSunObject->AllocateMeshes(1);
        mpSunObject->GetMeshInstance(0)->SetMesh(mpSquare);
        mpCamera.reset(Camera::Create());
        mpCamera->SetPosition(Vector3(0, 0, 0));
        mpCamera->SetHorizFov(1.0471976f);
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetClipPlane(Camera::Near, 1.0f);
        mpCamera->SetClipPlane(Camera::Far, 100.0f);
        mpCamera->SetViewport(Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));

        mpSun = new CSun();
        mpSun->mpSunObject = mpSunObject;
        mpSun->mfYaw = -10.0f; // to the viewer's right
        mpSun->mfPitch = 8.0f;
        mpSun->mfDistance = 40.0f;
        mpSun->mfOccluderScale = 1.0f;
        mpSun->mfFullyOccluded = 0.1f;
        mpSun->mfFullyInView = 0.5f;
        mpSun->mbLensFlare = true;
        const float distances[2] = {1.0f, -1.0f};
        for (unsigned int i = 0; i < 2; ++i)
        {
            mpSun->maLensFlares[i].miSpriteIndex = static_cast<int32_t>(i);
            mpSun->maLensFlares[i].mfSize = 30.0f;
            mpSun->maLensFlares[i].mfDistance = distances[i];
            mpSun->maLensFlares[i].mColor = Color(255, 0, 0, 255);
        }
        ASSERT_EQ(mpSun->Init(), 0u);
        mpSun->Enable();
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        delete mpSun;
        delete mpSunObject;
        if (mpSquare)
            mpSquare->RemoveRef();
        mpCamera.reset();
        RestoreStartUpStage();
        Gx::SetCopyClear(0, 0, 0, 255);
        StopRenderContext();
    }

    // One frame: the wall when asked (a square 10 ahead, big enough to cover
    // the sun), then the sun's visibility, its occlusion test and its lens flare.
    std::vector<uint8_t> Frame(bool wall)
    {
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        mpCamera->Begin();
        if (wall)
        {
            Matrix4 place;
            MatrixScale(place, 20.0f, 20.0f, 1.0f);
            place(3, 2) = 10.0f;
            mpContext->SetWorldMatrix(place);
            // Through the render internals, whose cached depth mode the query's set-up compares with.
            RenderInternals::sbZTest = true;
            RenderInternals::seZCompareFunc = Gx::kCompareLEqual;
            RenderInternals::sbZUpdate = true;
            RenderInternals::UpdateZMode();
            mpSquare->Render(false);
        }
        CSun::SetCurrentView(0);
        mpSun->ComputeVisibility(*mpCamera);
        CSun::RenderOcclusionTest();
        CSun::RenderLensFlare();
        mpCamera->End();
        Gx::Flush(); // the GPU passes the query's token
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    unsigned int Red(const std::vector<uint8_t>& frame, const Sprite* sprite) const
    {
        return QorvTest::PixelAt(frame, QorvTest::kFrameWidth, unsigned(sprite->GetX()), unsigned(sprite->GetY())) >> 24;
    }
};

TEST_F(SunImageTest, AnOpenSkyShowsTheLensFlaresOnceTheQueryIsRead)
{
    Frame(false);
    EXPECT_TRUE(mpSun->IsHidden()) << "no result yet";
    EXPECT_NE(mpSun->GetQuery(0), CSun::kNoQuery);
    Frame(false); // reads the result
    EXPECT_FLOAT_EQ(mpSun->GetVisibility(0), 1.0f);
    const std::vector<uint8_t> frame = Frame(false);
    ASSERT_FALSE(mpSun->IsHidden());
    const Sprite* onSun = mpSun->GetLensFlare(0).mpSprite;
    const Sprite* mirrored = mpSun->GetLensFlare(1).mpSprite;
    EXPECT_GT(onSun->GetX(), 330.0f) << "the sun is to the right";
    EXPECT_LT(onSun->GetY(), 230.0f) << "and above the centre";
    EXPECT_NEAR(mirrored->GetX(), 640.0f - onSun->GetX(), 0.01f);
    EXPECT_GE(Red(frame, onSun), 200u);
    EXPECT_GE(Red(frame, mirrored), 200u);
    EXPECT_EQ(QorvTest::PixelAt(frame, QorvTest::kFrameWidth, 320, 240) >> 24, 0u) << "nothing between them";
}

TEST_F(SunImageTest, AWallInFrontHidesTheLensFlares)
{
    for (int i = 0; i < 3; ++i)
        Frame(false);
    ASSERT_FALSE(mpSun->IsHidden());
    Frame(true); // reads the open sky's last result
    Frame(true); // a query with the wall
    Frame(true); // its result is read
    EXPECT_FLOAT_EQ(mpSun->GetVisibility(0), 0.0f);
    const std::vector<uint8_t> frame = Frame(true);
    EXPECT_TRUE(mpSun->IsHidden());
    const Sprite* onSun = mpSun->GetLensFlare(0).mpSprite;
    EXPECT_EQ(QorvTest::PixelAt(frame, QorvTest::kFrameWidth, unsigned(onSun->GetX()), unsigned(onSun->GetY())), 0xFFFFFFFFu)
        << "the white wall, no red flare over it";
}

} // namespace
