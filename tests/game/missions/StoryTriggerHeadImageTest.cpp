// The story trigger's head drawn headless through the render world, from a
// small level read from a stream: the trigger's grey pad, the blue base on it
// and the yellow head above. Far from the player it swells, shrinks and
// hides; with the player near it grows, swells and shows. Six moments side by
// side in one strip.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset/AssetHandler.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "engine/gfx/texture/TextureDictionaryHandler.h"
#include "framework/camera/LCamera.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/FadeSystem.h"
#include "game/missions/CStoryMissionTrigger.h"
#include "game/state/CPlayerManager.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/HeadlessFrame.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/gfx/ModelSource.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Head = CStoryMissionTrigger;
using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;

// The trigger stands here; the camera looks at it from 10 m, level with the
// middle of the picture, 1.4 m up.
const Vector3 kTriggerAt(10.0f, 0.0f, 20.0f);
// Heights above the trigger's origin, handed to the archetype in LoadLevel. With the eye 1.4 m up,
// the head's centre lies 0.6 m above the line of sight and the base's centre 0.9 m below it.
constexpr float kHeadOffset = 2.0f;
constexpr float kBaseOffset = 0.5f;
constexpr float kEyeHeight = 1.4f;

// Each moment is this square of the frame round its middle.
constexpr unsigned int kPanel = 180;

// A 4 x 4 raster of one colour.
Qorv::Tools::SRasterImage Flat(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    // The image carries its own name because the models' materials refer to their texture by it.
    Qorv::Tools::SRasterImage image;
    image.name = name;
    image.width = image.height = 4;
    image.format = Qorv::ColorFormat::kR8G8B8A8;
    // Sixteen texels of four bytes make the 64 bytes that a 4 x 4 RGBA raster needs, with alpha
    // always 255.
    for (int i = 0; i < 16; ++i)
        for (uint8_t c : {r, g, b, uint8_t(255)})
            image.rgba.push_back(c);
    return image;
}

// A flat rectangle about the model's origin facing -z, in the raster's colour.
std::vector<uint8_t> Rectangle(const char* raster, float halfWidth, float halfHeight)
{
    // Each vertex is eight numbers: position, normal and texture coordinates. The coordinates are
    // all 0.5, which is enough because the raster has one colour throughout.
    nlohmann::json vertices = nlohmann::json::array();
    // The corners run round the rectangle, so the triangles 0 1 2 and 0 2 3 share the diagonal
    // from 0 to 2 and have the same winding. Reordering the corners would mean changing the
    // triangles too.
    const float corners[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : corners)
        vertices.push_back({c[0] * halfWidth, c[1] * halfHeight, 0, 0, 0, -1, 0.5, 0.5});
    // The bound's radius is the sum of the half sizes, which is never less than the half diagonal.
    // For the head that is 1.2 against about 0.85, so the sphere holds the whole rectangle and
    // culling by it cannot cut off a corner.
    const nlohmann::json source = {
        {"bounds", {{{"transform", 0}, {"centre", {0, 0, 0}}, {"radius", halfWidth + halfHeight}}}},
        {"materials", {{{"texture", raster}, {"diffuse", {255, 255, 255, 255}}, {"ambient", {0, 0, 0, 255}}}}},
        {"meshes",
         {{{"name", raster},
           {"material", 0},
           {"transform", 0},
           {"bound", 0},
           {"vertices", vertices},
           {"triangles", {{0, 1, 2}, {0, 2, 3}}}}}}};
    std::string error;
    // A failed compile is reported with the compiler's message but does not stop the caller, which
    // then goes on with the empty file.
    std::vector<uint8_t> file = Qorv::Tools::CompileModel(source, error);
    EXPECT_FALSE(file.empty()) << error;
    return file;
}

// Tells the head's pixels from the rest of the picture. The head's 230, 200, 40 passes with room
// for some darkening; the pad's 120 grey and the base's 40 red both fail on the first test, as
// does the black background.
bool HeadYellow(const uint8_t* p)
{
    return p[0] > 180 && p[1] > 150 && p[2] < 100;
}

// Joins the game world support with a headless graphics frame and a render world of its own. SetUp
// replaces several global pointers and TearDown puts them back, so a new global set in one needs
// its counterpart in the other.
class StoryTriggerHeadImageTest : public QorvTest::HeadlessGxTest<QorvTest::GameWorldTest>
{
protected:
    void SetUp() override
    {
        // The clock is reset between the two base set-ups, so the graphics part and the level
        // start from a fresh timer. The graphics base may skip the test, hence the check that
        // follows it.
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        // Set only once the test is really going ahead. TearDown reads it to know whether there is
        // a level, a context and a world to take down.
        mbStarted = true;
        QorvTest::InitModelReading();
        // Asset handlers outlive a single test, so each is registered only when a lookup by its
        // type name finds none.
        if (!Qorv::AssetHandler::FindHandler("RENDEROB"))
            Qorv::RenderObjectHandler::Init();
        if (!Qorv::AssetHandler::FindHandler("TEXTUREDICT"))
            Qorv::TextureDictionaryHandler::Init();
        QorvTest::StartLevelScope();
        ASSERT_TRUE(Qorv::InitStructRegistry::Init());
        ASSERT_TRUE(Qorv::PropertyObjectFactory::BuildPropertyListTable());

        Qorv::RenderInternals::Reset();
        Qorv::VertexFormatManager::FlushVAT();
        // The context current before the test is remembered so that TearDown can hand it back when
        // this test's own context goes.
        mpPreviousContext = Qorv::RenderContext::GetCurrent();
        mpContext = std::make_unique<Qorv::RenderContext>();
        Qorv::RenderContext::SetCurrent(mpContext.get());
        Qorv::LightManager::Init();
        Qorv::Gx::SetCurrentMtx(0);
        Qorv::Gx::SetZMode(true, Qorv::Gx::kCompareLEqual, true);
        // A capacity of 0 means nobody has allocated the mesh queues yet. The test then allocates
        // them and, through this flag, frees them again; queues that were already there are left
        // alone.
        mbOwnQueues = Qorv::MeshRenderer::GetQueueCapacity(Qorv::SurfaceShader::Opaque) == 0;
        ASSERT_TRUE(!mbOwnQueues || Qorv::MeshRenderer::AllocQueues(16, 16, 16));

        mpSavedWorld = CRenderWorld::spCurrent;
        mpWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpWorld;
        // Settled views, as after the first frame.
        FadeSystem::Init();
        // EndRenderPass takes no view argument, so the view is chosen through the global before
        // each call. Afterwards the global goes back to view 0, the one DrawPanel draws.
        for (unsigned int view = 0; view < FadeSystem::kNumViews; ++view)
        {
            RenderSys::uCurrentView = view;
            FadeSystem::EndRenderPass();
        }
        RenderSys::uCurrentView = 0;
        FadeSystem::InitWorld();

        // Player slot 0 gets the fixture's player, driving mZeth. Tick moves that actor, and this
        // is how the trigger comes to see a player near or far.
        CPlayerManager::smapLocalPlayerList[0] = &mPlayer;
        mPlayer.Drive(CPlayer::kAvatarModeZeth, &mZeth);

        // The eye is at (10, 1.4, 10) and looks along +z, straight at the side of the rectangles
        // that their normals face.
        const Vector3 eye = kTriggerAt + Vector3(0.0f, kEyeHeight, -10.0f);
        mView.SetPosLookAtUp(eye, eye + Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
        Qorv::Camera* camera = mView.GetEngineCamera();
        // 60 degrees in radians. At the trigger's 10 m the picture is then about 11.5 m wide,
        // since 2 x 10 x tan 30 is 11.55.
        camera->SetHorizFov(1.0471976f);
        camera->SetAspectRatio(4.0f / 3.0f);
        camera->SetClipPlane(Qorv::Camera::Near, 1.0f);
        camera->SetClipPlane(Qorv::Camera::Far, 100.0f);
        camera->SetViewport(Qorv::Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));
    }
    void TearDown() override
    {
        // The slot points at a member of this fixture, so it is cleared first, and also when the
        // test was skipped.
        CPlayerManager::smapLocalPlayerList[0] = nullptr;
        if (mbStarted)
        {
            CGameObject::LockDestructList(true);
            CGameObject::PurgeAllManagedObjects(); // the visuals leave the render world first
            CGameObject::LockDestructList(false);
            // The world is deleted only after the purge, because the visuals still have to leave
            // it; the global pointer then returns to the world that was current before SetUp.
            delete mpWorld;
            CRenderWorld::spCurrent = mpSavedWorld;
            Qorv::PropertyObjectFactory::FreePropertyListTable();
            Qorv::InitStructRegistry::Shutdown();
            QorvTest::StopLevelScope();
            if (mbOwnQueues)
                Qorv::MeshRenderer::FreeQueues();
            // The slot count is read before the raster manager is destroyed, since the new
            // instance has to be initialised with the same number. Destroying it also drops the
            // three rasters of this level.
            const unsigned int slots = Qorv::RasterManager::GetInstance()->GetSlotCount();
            Qorv::RasterManager::DestroyInstance();
            Qorv::RasterManager::GetInstance()->Init(slots);
            Qorv::LightManager::Init();
            QorvTest::RenderImageTest::RestoreStartUpStage();
            QorvTest::RenderImageTest::StopOwnRenderContext(mpContext, mpPreviousContext);
        }
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }

    // The level: the colours, three models, their mesh archetypes, the story
    // archetype and the trigger; the trigger loaded, enabled and returned.
    CStoryMissionTrigger* LoadLevel()
    {
        Qorv::Tools::TextureDictionaryWriter textures;
        EXPECT_TRUE(textures.AddRaster(Flat("Pad", 120, 120, 120)));
        EXPECT_TRUE(textures.AddRaster(Flat("Base", 40, 60, 220)));
        EXPECT_TRUE(textures.AddRaster(Flat("Head", 230, 200, 40)));
        Qorv::Tools::StreamWriter writer;
        writer.AddAsset(0x1, "TEXTUREDICT", textures.Bytes());
        // Sizes are half extents: the pad is 3 m by 0.2 m, the base 1 m square and the head 1.2 m
        // square.
        writer.AddAsset(0x2, "RENDEROB", Rectangle("Pad", 1.5f, 0.1f));
        writer.AddAsset(0x3, "RENDEROB", Rectangle("Base", 0.5f, 0.5f));
        writer.AddAsset(0x4, "RENDEROB", Rectangle("Head", 0.6f, 0.6f));
        const char* meshes[3] = {"PadMesh", "BaseMesh", "HeadMesh"};
        // Mesh i gets object id 0x10 + i and model asset 0x2 + i, so PadMesh is 0x10 with asset
        // 0x2, and HeadMesh is 0x12 with asset 0x4. The names must stay in the order in which the
        // models were added.
        for (uint64_t i = 0; i < 3; ++i)
            writer.AddObject(0x10 + i, "CMeshArchetype", meshes[i])
                .List("CMeshArchetype", PropertyListBuilder().Asset("LOD0 asset", 0x2 + i));
        // The archetype refers to the meshes by those ids: 0x10 is the pad, 0x12 the head and 0x11
        // the base. The times and the overscale set here are what the step table of the test is
        // worked out from.
        writer.AddObject(0x20, "CStoryMissionTriggerArchetype", "Plosk")
            .List("CMissionTriggerArchetype", PropertyListBuilder().Instance("Visual Archetype", 0x10))
            .List("CStoryMissionTriggerArchetype", PropertyListBuilder()
                                                       .Instance("Plosk Head Visual Archetype", 0x12)
                                                       .Float("Plosk Head Vertical Offset", kHeadOffset)
                                                       .Instance("Plosk Base Visual Archetype", 0x11)
                                                       .Float("Plosk Base Vertical Offset", kBaseOffset)
                                                       .Float("Show Head Distance", 5.0f)
                                                       .Float("Expand/Shrink Time (sec)", 1.0f)
                                                       .Float("Overscale Ratio", 0.5f)
                                                       .Float("Overscale Time (sec)", 0.5f));
        // An unrotated, unscaled matrix with the position in its fourth row.
        const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {kTriggerAt.x, kTriggerAt.y, kTriggerAt.z}};
        writer.AddObject(0x30, "CStoryMissionTrigger", "StoryTrigger")
            .List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", rows))
            .List("CMissionTrigger", PropertyListBuilder().Instance("Mission Trigger Archetype Ref", 0x20));
        QorvTest::LoadStreamChunks(writer);
        Qorv::VertexFormatManager::ResolveAllFormats(); // as the level load does once its streams are in
        auto* trigger =
            static_cast<CStoryMissionTrigger*>(CObjectRegistry::spCurrentManager->GetObjectByName("StoryTrigger"));
        // The caller asserts on the null, so a level that failed to load ends the test there
        // instead of at the enabling calls.
        if (!trigger)
            return nullptr;
        // As the mission manager offers it.
        trigger->UserEnable();
        trigger->AutoEnable();
        return trigger;
    }

    // One tick at the clock time with the alien on foot at the distance.
    void Tick(uint32_t ms, float distance)
    {
        // The actor moves along x at the trigger's own height, so the distance passed in is
        // exactly the distance between them.
        mZeth.SetPosition(kTriggerAt + Vector3(distance, 0.0f, 0.0f));
        // The clock is set to an absolute time, while the update is given a constant step of 1/30
        // s. The head follows the clock: one tick from 0 to 250 ms takes it halfway through a 500
        // ms phase.
        CGameTimer::suGameTimerLowerOrderMilliseconds = ms;
        mpUpdates->PreCollideUpdate(1.0f / 30.0f);
    }

    // The render world drawn over black by the camera; the middle panel of the frame.
    std::vector<uint8_t> DrawPanel()
    {
        // The first copy clears the frame buffer to black, so nothing of the previous moment
        // remains under this one. The copy after the camera's End brings out the finished picture
        // that ReadShownFrame then reads.
        Qorv::Gx::SetCopyClear(0, 0, 0, 255);
        Qorv::Gx::CopyDisp(true);
        mpContext->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
        RenderSys::uCurrentView = 0;
        mpWorld->WallClockUpdate(0.0f); // the registrations made while enabling join
        mpWorld->PreRenderUpdate(0.0f);
        // Culling uses the camera as SetUp left it and comes before the per-camera step and the
        // drawing, which lies between the camera's Begin and End.
        mpWorld->Cull(mView);
        mpWorld->PerCameraPreRender(mView);
        mView.Begin();
        mpWorld->Render(mView);
        mView.End();
        Qorv::Gx::CopyDisp(true);
        const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        std::vector<uint8_t> panel;
        // The square is centred in the frame. The subtraction is unsigned, so the frame must be at
        // least kPanel pixels in both directions.
        const unsigned int left = (QorvTest::kFrameWidth - kPanel) / 2, top = (QorvTest::kFrameHeight - kPanel) / 2;
        for (unsigned int y = 0; y < kPanel; ++y)
        {
            const uint8_t* row = frame.data() + ((top + y) * QorvTest::kFrameWidth + left) * 4;
            panel.insert(panel.end(), row, row + kPanel * 4);
        }
        return panel;
    }

    bool mbStarted = false;
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPreviousContext = nullptr;
    bool mbOwnQueues = false;
    // Owned by the fixture but held as a raw pointer, because it has to be deleted at a set point
    // in TearDown, after the purge.
    CRenderWorld* mpWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    LCamera mView;
    QorvTest::DrivingPlayer mPlayer{0, CPlayer::kAvatarModeZeth};
    QorvTest::FakeActor mZeth{CGameOid::kTagZeth};
};

} // namespace

// Show distance 5 m, expand time 1 s, overscale 0.5 over 0.5 s. The alien
// stays 40 m off for the first 1.6 s, then stands 2 m off. The head's area
// follows the square of its scale and it stays centred at its own height.
TEST_F(StoryTriggerHeadImageTest, TheHeadSwellsShrinksHidesThenGrowsSwellsAndShowsAsThePlayerComesNear)
{
    CStoryMissionTrigger* trigger = LoadLevel();
    ASSERT_NE(nullptr, trigger);
    ASSERT_TRUE(trigger->IsEnabled());

    // One distance on each side of the 5 m show distance.
    constexpr float kFar = 40.0f, kNear = 2.0f;
    // The rows at 500, 1500, 3000 and 3500 ms tick exactly where a phase ends, so the next phase
    // starts on time. The halfway rows follow from that: 250 ms is the peak of the 0.5 s
    // overshoot, 1 + 0.5 = 1.5, and 1000 ms is half of the 1 s shrink, 0.5. Taking out an undrawn
    // row would shift the phases after it.
    const struct
    {
        uint32_t ms;
        float distance;
        Head::EHeadState state;
        float scale;
        const char* moment; // drawn when named
    } steps[] = {
        {0, kFar, Head::kHeadOvershootOut, 1.0f, nullptr},
        {250, kFar, Head::kHeadOvershootOut, 1.5f, "far: overshoot"},
        {500, kFar, Head::kHeadShrinking, 1.0f, nullptr},
        {1000, kFar, Head::kHeadShrinking, 0.5f, "far: shrink"},
        {1500, kFar, Head::kHeadHidden, 0.0f, nullptr},
        {1600, kFar, Head::kHeadHidden, 1.0f, "far: hidden"},
        {2000, kNear, Head::kHeadExpanding, 0.0f, nullptr},
        {2500, kNear, Head::kHeadExpanding, 0.5f, "near: grow"},
        {3000, kNear, Head::kHeadOvershootIn, 1.0f, nullptr},
        {3250, kNear, Head::kHeadOvershootIn, 1.5f, "near: overshoot"},
        {3500, kNear, Head::kHeadShown, 1.0f, nullptr},
        {3600, kNear, Head::kHeadShown, 1.0f, "near: shown"},
    };
    struct SDrawn
    {
        const char* moment;
        float scale; // 0 when hidden
        unsigned int yellow;
        float centreRow;
    };
    std::vector<SDrawn> drawn;
    std::vector<std::vector<uint8_t>> panels;
    for (const auto& step : steps)
    {
        Tick(step.ms, step.distance);
        SCOPED_TRACE(std::to_string(step.ms) + " ms");
        // A wrong state stops the test, as the later rows build on it; a wrong scale is only
        // noted.
        ASSERT_EQ(step.state, trigger->GetHeadState());
        EXPECT_NEAR(step.scale, trigger->GetHeadScale(), 1e-3f);
        if (!step.moment)
            continue;
        panels.push_back(DrawPanel());
        const std::vector<uint8_t>& panel = panels.back();
        unsigned int yellow = 0;
        double rows = 0.0;
        for (unsigned int i = 0; i < kPanel * kPanel; ++i)
            if (HeadYellow(&panel[i * 4]))
            {
                ++yellow;
                // Integer division gives the pixel's row, so the sum over the count is the mean
                // row of the head.
                rows += i / kPanel;
            }
        // The hidden head reports scale 1.0 at 1600 ms although nothing is drawn, so its expected
        // size is taken as 0 from the state instead.
        const bool hidden = step.state == Head::kHeadHidden;
        drawn.push_back({step.moment, hidden ? 0.0f : step.scale, yellow, yellow ? float(rows / yellow) : 0.0f});
    }

    // Against the head shown at full size.
    const SDrawn& shown = drawn.back();
    // Every later comparison is relative to this count, so a picture without a head would
    // otherwise pass with 0 against 0. The shown moment has to stay last in the table.
    ASSERT_GT(shown.yellow, 3000u) << "a 1.2 m head seen from 10 m";
    for (const SDrawn& d : drawn)
    {
        SCOPED_TRACE(d.moment);
        // With 3600 pixels at full size, scale 1.5 expects 8100 and scale 0.5 expects 900. The
        // hidden head expects 0, leaving just the fixed allowance of 80 pixels.
        const float expected = shown.yellow * d.scale * d.scale;
        EXPECT_NEAR(expected, float(d.yellow), 0.05f * expected + 80.0f) << "the edges may gain or lose a pixel";
        // A hidden head has no pixels and so no centre to compare.
        if (d.yellow)
        {
            EXPECT_NEAR(shown.centreRow, d.centreRow, 1.5f) << "scaled about the head's own centre";
        }
    }

    // Six panels give an image 1080 pixels wide and 180 high. Row y of panel p starts at pixel (y
    // * 6 + p) * 180: row 1 of panel 2 starts at 1440, which is one full row of 1080 plus two
    // panels of 180.
    std::vector<uint8_t> strip(panels.size() * kPanel * kPanel * 4);
    for (size_t p = 0; p < panels.size(); ++p)
        for (unsigned int y = 0; y < kPanel; ++y)
            std::copy_n(&panels[p][y * kPanel * 4], kPanel * 4, &strip[(y * panels.size() + p) * kPanel * 4]);
    QorvTest::ExpectLikeReferenceImage(__FILE__, "story_trigger_head.png", strip,
                                       static_cast<unsigned int>(panels.size()) * kPanel, kPanel);
}
