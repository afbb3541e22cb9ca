// The sun measured headless: its occlusion shape is counted against the
// depth of what was drawn, the result arrives with the next flush and is read
// a frame later, and only a visible sun draws its lens-flare squares.
#include "engine/2d/Sprite.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "framework/visual/CSun.h"
#include "platform/gx/PngFile.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/HeadlessFrame.h"
#include "tests/support/SourcePath.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;

namespace {


// A white square from (-1, -1) to (1, 1) in its xy plane.
Mesh* MakeSquare()
{
    // Writes the square as file records in memory and reads them back with the engine's own
    // readers, so that it gets a mesh and vertex buffer like loaded ones. The caller owns a
    // reference and has to give it back with RemoveRef.
    Tools::SVertexBufferSource source;
    // Position and colour are present and the attribute between them is not, so a vertex has four
    // values: three coordinates and one packed white.
    source.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}, {0, 3, false}, {VERTEX_DATA_RGBA8, 1, true}};
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
        source.maVertices.push_back({c[0], c[1], 0.0, double(0xFFFFFFFFu)});
    Tools::BigEndianWriter vertices;
    Tools::WriteVertexBufferRecord(vertices, source);
    // `bytes` is declared before the stream that reads from it and lives until the reader has
    // returned.
    auto read = [](const Tools::BigEndianWriter& out, auto reader) {
        std::vector<uint8_t> bytes = out.Data();
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        return reader(&stream);
    };
    // The loading managers exist for the length of the read. The buffer must be pushed before the
    // mesh is read, as the mesh names its buffer by number.
    GfxFileUtil::CreateLoadingManagers();
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    EXPECT_TRUE(read(vertices, [buffer](SerialData* s) { return buffer->Read(s, nullptr); }));
    EXPECT_TRUE(VertexBuffer::LoadingManager.PushBack(buffer));
    Tools::SDisplayListDraw draw;
    draw.muPrimitive = 4;
    // A vertex here is a pair of indices, one for each attribute present. Positions and colours
    // were stored together, so both are i.
    for (uint16_t i = 0; i < 4; ++i)
        draw.maVertices.push_back({i, i});
    Tools::SMeshSource mesh;
    // The number by which the mesh finds the one buffer pushed above.
    mesh.muVertexBuffer = 1;
    mesh.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2});
    Tools::BigEndianWriter record;
    Tools::WriteMeshRecord(record, mesh);
    Mesh* square = Mesh::Create();
    EXPECT_TRUE(read(record, [square](SerialData* s) { return square->Read(s, nullptr); }));
    // Done after both reads, since the mesh looks its buffer up while it loads. The formats are
    // resolved last, before the square is first drawn.
    GfxFileUtil::DestroyLoadingManagers();
    VertexFormatManager::ResolveAllFormats();
    return square;
}

// A sun whose occlusion shape is one white square, seen from a camera at the origin. The same
// square serves as the wall, so the fixture keeps its own reference to it beside the one in the
// sun's mesh instance.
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
        // Without culling, the square shows whichever way its corners wind.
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

        // The fields are filled in before Init, which gets the sun ready from them; 0 is its
        // success value.
        mpSun = new CSun();
        mpSun->mpSunObject = mpSunObject;
        mpSun->mfYaw = -10.0f; // to the viewer's right
        mpSun->mfPitch = 8.0f;
        mpSun->mfDistance = 40.0f;
        mpSun->mfOccluderScale = 1.0f;
        // The seen fraction becomes a visibility between these two limits: up to 0.1 counts as
        // hidden and from 0.5 as fully seen, so 0.3 would give 0.5.
        mpSun->mfFullyOccluded = 0.1f;
        mpSun->mfFullyInView = 0.5f;
        mpSun->mbLensFlare = true;
        // Places along the line from the sun through the middle of the screen: 1 is on the sun and
        // -1 is its mirror image on the far side.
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
        // Also reached after a skipped SetUp, with none of the members made.
        if (!Platform::GpuIsUp())
            return;
        // The sun goes before the render object it points to, and the fixture's own reference to
        // the square is dropped after that.
        delete mpSun;
        delete mpSunObject;
        // Null when SetUp stopped before making the square.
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
            // The square reaches 1 to each side, so the wall reaches 20. The line to the sun, 10
            // degrees aside and 8 up, crosses the wall's distance at about 1.8 and 1.4, well
            // inside it.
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
        // Visibility and queries are kept per view; the tests read those of view 0.
        CSun::SetCurrentView(0);
        mpSun->ComputeVisibility(*mpCamera);
        CSun::RenderOcclusionTest();
        CSun::RenderLensFlare();
        mpCamera->End();
        Gx::Flush(); // the GPU passes the query's token
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // The pixel under the sprite's place, cut down to whole coordinates. Red is the top byte.
    unsigned int Red(const std::vector<uint8_t>& frame, const Sprite* sprite) const
    {
        return QorvTest::PixelAt(frame, QorvTest::kFrameWidth, unsigned(sprite->GetX()), unsigned(sprite->GetY())) >> 24;
    }
};

TEST_F(SunImageTest, AnOpenSkyShowsTheLensFlaresOnceTheQueryIsRead)
{
    // The first frame sends a query, the second reads it and the third is the one to look at. The
    // query number is checked as well, because a sun that never asked would also be hidden.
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
    // Mirroring through the middle column, 320, turns x into 640 - x.
    EXPECT_NEAR(mirrored->GetX(), 640.0f - onSun->GetX(), 0.01f);
    EXPECT_GE(Red(frame, onSun), 200u);
    EXPECT_GE(Red(frame, mirrored), 200u);
    // The wide gap between the two flares proves that they are separate squares and not one large
    // one.
    EXPECT_EQ(QorvTest::PixelAt(frame, QorvTest::kFrameWidth, 320, 240) >> 24, 0u) << "nothing between them";
}

TEST_F(SunImageTest, AWallInFrontHidesTheLensFlares)
{
    // Starts from a visible sun, so that the hidden one at the end is due to the wall.
    for (int i = 0; i < 3; ++i)
        Frame(false);
    ASSERT_FALSE(mpSun->IsHidden());
    Frame(true); // reads the open sky's last result
    Frame(true); // a query with the wall
    Frame(true); // its result is read
    // No pixel of the sun passes the depth test, and a fraction of 0 lies below the limit of 0.1.
    EXPECT_FLOAT_EQ(mpSun->GetVisibility(0), 0.0f);
    const std::vector<uint8_t> frame = Frame(true);
    EXPECT_TRUE(mpSun->IsHidden());
    const Sprite* onSun = mpSun->GetLensFlare(0).mpSprite;
    // The whole pixel is compared, since white has full red too and the Red helper could not tell
    // the wall from a flare. The sprite still has its place while the sun is hidden.
    EXPECT_EQ(QorvTest::PixelAt(frame, QorvTest::kFrameWidth, unsigned(onSun->GetX()), unsigned(onSun->GetY())), 0xFFFFFFFFu)
        << "the white wall, no red flare over it";
}

// The demo's sun and flare, read from their sources, over a backdrop of one
// colour standing for whatever is in front of the sun (a wall, a mech).
struct SunFlareImageTest : QorvTest::RenderImageTest
{
    // No channel is 0 or 255, so both a darker and a brighter pixel can show. In hex it is the
    // 0x467828 checked below.
    static constexpr uint8_t kBackdrop[3] = {70, 120, 40};
    QorvTest::CameraPtr mpCamera;
    QorvTest::RenderObjectPtr mpSunModel;
    QorvTest::RenderObjectPtr mpFlareModel;
    CSun* mpSun = nullptr;

    static std::string DemoSource(const char* file)
    {
        // Cuts this file's path at its last "/tests/" to get the source root, so the working
        // directory does not matter.
        const std::string self = QorvTest::SourcePath(__FILE__);
        return self.substr(0, self.rfind("/tests/")) + "/data/disc/" + file;
    }
    static nlohmann::json Model(const char* file)
    {
        std::ifstream in(DemoSource(file));
        // With false as the last argument the parser throws nothing: a missing or broken file
        // gives a discarded value, and SetUp's checks on the models follow.
        return nlohmann::json::parse(in, nullptr, false);
    }

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        Qorv::WiiFrameSync::Shutdown();
        StartRenderContext();
        LightManager::Init();
        Gx::SetCurrentMtx(0);
        ASSERT_TRUE(StartMeshQueues());

        // The glow goes in before the two models are read, in the order the sky dome test uses for
        // its rasters.
        Tools::SRasterImage glow;
        glow.name = "SunGlow";
        glow.format = ColorFormat::kR8G8B8A8;
        ASSERT_TRUE(Platform::ReadPng(DemoSource("textures/sun_glow.png").c_str(), glow.rgba, glow.width, glow.height));
        Tools::TextureDictionaryWriter textures;
        ASSERT_TRUE(textures.AddRaster(glow));
        std::vector<uint8_t> dictionary = textures.Bytes();
        MemSerialData stream;
        stream.Open(dictionary.data(), static_cast<unsigned int>(dictionary.size()), nullptr);
        ASSERT_NE(0u, RasterDictionaryFile::Read(stream, nullptr));
        mpSunModel = QorvTest::ReadModel(Model("models/sun.model.json"));
        mpFlareModel = QorvTest::ReadModel(Model("models/sun_flare.model.json"));
        ASSERT_NE(nullptr, mpSunModel);
        ASSERT_NE(nullptr, mpFlareModel);

        mpCamera.reset(Camera::Create());
        mpCamera->SetPosition(Vector3(0, 0, 0));
        mpCamera->SetHorizFov(1.0471976f);
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetClipPlane(Camera::Near, 1.0f);
        mpCamera->SetClipPlane(Camera::Far, 70.0f); // the demo's far plane
        mpCamera->SetViewport(Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));

        mpSun = new CSun();
        // The sun gets bare pointers; the fixture owns both models and must delete the sun before
        // them.
        mpSun->mpSunObject = mpSunModel.get();
        mpSun->mpFlareObject = mpFlareModel.get();
        mpSun->mfPitch = 5.0f;
        // Just inside the far plane at 70: raised by 5 degrees, the sun's centre is about 67.7
        // deep.
        mpSun->mfDistance = 68.0f;
        // The limits lie 0.8 apart from 0.1, and Frame uses the same two numbers to work out the
        // fraction it passes in.
        mpSun->mfFullyOccluded = 0.1f;
        mpSun->mfFullyInView = 0.9f;
        ASSERT_EQ(mpSun->Init(), 0u);
        mpSun->Enable();
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        delete mpSun;
        mpSunModel.reset();
        mpFlareModel.reset();
        mpCamera.reset();
        Gx::SetCopyClear(0, 0, 0, 255);
        StopObjectRendering();
    }

    // The backdrop with the flare drawn after it, as the world's last phase
    // draws it, at the visibility a query's raw fraction gives.
    std::vector<uint8_t> Frame(float visibility)
    {
        // Hands the sun a result directly, with no query sent in this frame to change it. The
        // fraction undoes the limits set in SetUp: a visibility of 0.5 needs 0.1 + 0.8 * 0.5 =
        // 0.5.
        mpSun->TakeOcclusionResult(0, 0.1f + 0.8f * visibility);
        // The backdrop is the clear colour alone, so any pixel that differs from it was changed by
        // the flare.
        Gx::SetCopyClear(kBackdrop[0], kBackdrop[1], kBackdrop[2], 255);
        Gx::CopyDisp(true);
        mpContext->SetWorldMatrix(Matrix4::IDENTITY);
        mpCamera->Begin();
        CSun::SetCurrentView(0);
        mpSun->ComputeVisibility(*mpCamera);
        mpSun->RenderPostWorld();
        // Draws what RenderPostWorld queued. It has to come before the camera ends and the frame
        // is copied.
        MeshRenderer::RenderQueued(MeshRenderer::kMaskOpaque | MeshRenderer::kMaskTransparent,
                                   MeshRenderer::ObjectLoop);
        mpCamera->End();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
};

// From hidden to fully seen, the flare only ever adds light: no pixel of
// the backdrop gets darker than it is, none darker than at a lower
// visibility, and the sun's own place brightens with it (a flare that
// painted its fading colour would lay a grey, then black, disc over it).
TEST_F(SunFlareImageTest, AFadingFlareAddsLessLightAndNeverDarkens)
{
    // The screen place comes as fractions of the frame, hence the scaling to pixels. The sun's
    // position is row 3 of its matrix, read here before the first frame, so it must already be set
    // after SetUp.
    Vector3 s;
    const Vector3 sun(mpSun->GetSunMatrix()(3, 0), mpSun->GetSunMatrix()(3, 1), mpSun->GetSunMatrix()(3, 2));
    ASSERT_TRUE(mpCamera->GetScreenCoords(s, sun));
    const unsigned int cx = unsigned(s.x * QorvTest::kFrameWidth), cy = unsigned(s.y * QorvTest::kFrameHeight);

    std::vector<uint8_t> previous = Frame(0.0f);
    EXPECT_TRUE(mpSun->IsHidden());
    // The shift drops the alpha and leaves red, green and blue.
    unsigned int lastCentre = QorvTest::PixelAt(previous, QorvTest::kFrameWidth, cx, cy) >> 8;
    EXPECT_EQ(lastCentre, 0x467828u) << std::hex << "hidden: the backdrop alone";
    // The values must rise, as each frame is compared with the one before. Even 0.05 has to show
    // something, so the flare may not start with a threshold.
    for (const float v : {0.05f, 0.2f, 0.5f, 0.8f, 1.0f})
    {
        const std::vector<uint8_t> frame = Frame(v);
        EXPECT_FALSE(mpSun->IsHidden()) << v;
        size_t darker = 0, darkerThanBefore = 0;
        for (size_t i = 0; i < frame.size(); ++i)
        {
            // Skips the alpha byte, which also keeps the index into the three backdrop values in
            // range.
            if (i % 4 == 3)
                continue;
            // One step of rounding is allowed: where the backdrop has 70, 69 passes and 68 counts
            // as darker.
            darker += frame[i] + 1 < kBackdrop[i % 4] ? 1 : 0;
            darkerThanBefore += frame[i] + 1 < previous[i] ? 1 : 0;
        }
        EXPECT_EQ(0u, darker) << "at visibility " << v;
        EXPECT_EQ(0u, darkerThanBefore) << "at visibility " << v;
        const unsigned int centre = QorvTest::PixelAt(frame, QorvTest::kFrameWidth, cx, cy) >> 8;
        // Blue is the backdrop's lowest channel, 40, so it has the most room to rise before it
        // reaches 255.
        EXPECT_GT(centre & 0xFF, lastCentre & 0xFF) << std::hex << centre << " brighter at visibility " << v;
        lastCentre = centre;
        previous = frame;
    }
    EXPECT_GE(lastCentre & 0xFF, 230u) << std::hex << lastCentre << ": fully seen, the sun's place glows white";
    // A pixel near the lower left corner, while the sun stands in the middle column above the
    // centre. It shows that the flare's glow ends and does not tint the whole frame.
    EXPECT_EQ(QorvTest::PixelAt(previous, QorvTest::kFrameWidth, 5, QorvTest::kFrameHeight - 5) >> 8, 0x467828u)
        << "far from the sun the backdrop is untouched";
}

} // namespace
