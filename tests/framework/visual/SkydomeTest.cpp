// Sky domes: the slots counted up to the first empty one, their render
// settings and turning, the render world's check of what it is given as its
// dome, and domes drawn headless round the camera as they turn.
#include "framework/visual/CSkydomeArchetype.h"
#include "tests/support/HeadlessFrame.h"

#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectFile.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/camera/LCamera.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tools/lib/gfx/ModelSource.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// The index is the slot number. ReadDome names these ids in the record and the fixtures register
// the models under them, so a slot has to stay below 5.
constexpr uint64_t kDomeAssets[5] = {0x5D0000000001ull, 0x5D0000000002ull, 0x5D0000000003ull, 0x5D0000000004ull,
                                     0x5D0000000005ull};

// A dome read from its record: the given slots filled with the assets of the
// same index, each with its rate.
CSkydomeArchetype* ReadDome(uint64_t id, const std::vector<unsigned int>& slots, const std::vector<float>& rates)
{
    // `slots` and `rates` run in parallel and must have the same length. Register the assets
    // first: the tests expect the domes to be set up as soon as this returns.
    PropertyListBuilder properties;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        // Builds the property names the class reads: slot 3 gives "Sky Dome 3" and "Sky Dome 3
        // Rotate Rate".
        const std::string slot = "Sky Dome " + std::to_string(slots[i]);
        properties.Asset(slot, kDomeAssets[slots[i]]).Float(slot + " Rotate Rate", rates[i]);
    }
    // The id is also what another record uses to name this dome, as LinkedDome does, so each dome
    // in a test needs its own.
    SObjectRecord record{id, "CSkydomeArchetype", "", {}};
    record.List("CSkydomeArchetype", properties);
    return QorvTest::ReadObjectRecordAs<CSkydomeArchetype>(record);
}

// Gives the tests five models registered as dome assets, with no drawing. The models are members,
// so they outlive TearDown and the registry's raw pointers to them stay valid until DestroyAll has
// run.
class SkydomeTest : public QorvTest::VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        Qorv::AssetManager::Init();
        for (unsigned int i = 0; i < 5; ++i)
            Qorv::AssetManager::Instance()->RegisterAsset(kDomeAssets[i], mDomes[i].Get(), nullptr);
    }
    void TearDown() override
    {
        VisualTest::TearDown();
        Qorv::AssetManager::Instance()->DestroyAll(); // the ids name this test's objects only
        QorvTest::StopObjectRecords();
    }

    QorvTest::TestModel mDomes[5];
};

TEST_F(SkydomeTest, DomesCountUpToTheFirstEmptySlotAndOnlyTheyDrawUnfoggedWithoutDepthAndTurn)
{
    // Slot 3 gets both an asset and a rate of 30, so a count or an update that skipped over the
    // gap at slot 2 would show up below.
    CSkydomeArchetype* sky = ReadDome(0x5D0100000001ull, {0, 1, 3}, {10.0f, 0.0f, 30.0f});
    ASSERT_NE(nullptr, sky);
    EXPECT_EQ(2u, sky->GetNumDomes());
    for (unsigned int i : {0u, 1u})
    {
        EXPECT_EQ(0x80FF, mDomes[i].Get()->GetRenderFlags()) << i;
        // Compared by address: the model points at the archetype's matrix, so a later turn or move
        // of the dome reaches the model without being copied to it.
        EXPECT_EQ(&sky->GetMatrix(i), mDomes[i].Get()->GetMatrix()) << "the dome draws with its own matrix";
    }
    EXPECT_NE(0x80FF, mDomes[3].Get()->GetRenderFlags()) << "after the gap: never set up";
    EXPECT_NE(&sky->GetMatrix(3), mDomes[3].Get()->GetMatrix());

    // Two steps show that the angle adds up: 10 degrees a second over 4.5 s twice is 90. Slot 3
    // would stand at 270 had it been turned as well.
    sky->Update(4.5f);
    sky->Update(4.5f);
    EXPECT_FLOAT_EQ(90.0f, sky->GetAngle(0));
    EXPECT_EQ(0.0f, sky->GetAngle(1));
    EXPECT_EQ(0.0f, sky->GetAngle(3)) << "nor turned";

    // A record with no slots is still a valid object; it just counts no domes.
    CSkydomeArchetype* empty = ReadDome(0x5D0100000002ull, {}, {});
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->GetNumDomes());
}

// The render world's dome after linking a record that names the object.
CSkydomeArchetype* LinkedDome(CRenderWorld& world, uint64_t named)
{
    // Works in two steps: reading the record gives the render world the dome's id, and Link turns
    // the id into a pointer. The named object therefore has to be registered before this call. The
    // read is checked with EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    SObjectRecord record{0x5D0100000010ull, "CRenderWorld", "", {}};
    record.List("CRenderWorld", PropertyListBuilder().Instance("Sky Dome", named));
    EXPECT_TRUE(QorvTest::ReadObjectRecord(record));
    world.Link();
    return world.GetSkyDome();
}

TEST_F(SkydomeTest, TheRenderWorldDrawsTheSkyDomeItNames)
{
    CSkydomeArchetype* sky = ReadDome(0x5D0100000003ull, {0}, {1.0f});
    ASSERT_NE(nullptr, sky);
    EXPECT_EQ(sky, LinkedDome(*mpWorld, 0x5D0100000003ull));
}

TEST_F(SkydomeTest, AnObjectOfAnotherClassNamedAsTheSkyDomeIsNotDrawn)
{
    // The id is registered, so the lookup does find an object. A null dome then means that its
    // class was refused, not that the id was unknown.
    Qorv::UidRegistry::Register(0x5D0100000004ull, MakeMeshArchetype({&mModels[0]}));
    EXPECT_EQ(nullptr, LinkedDome(*mpWorld, 0x5D0100000004ull));
}

// ---- drawn

// A 4 x 4 raster of one colour.
Qorv::Tools::SRasterImage Flat(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    // 16 texels of four bytes, with full alpha. As every texel is the same, filtering cannot
    // change the colour and the tests can compare pixels exactly.
    Qorv::Tools::SRasterImage image;
    image.name = name;
    image.width = image.height = 4;
    image.format = Qorv::ColorFormat::kR8G8B8A8;
    for (int i = 0; i < 16; ++i)
        for (uint8_t c : {r, g, b, uint8_t(255)})
            image.rgba.push_back(c);
    return image;
}

// A square of half size `half` facing the camera `distance` ahead on +z (in
// the dome's own space), unlit, in the raster's colour.
nlohmann::json Square(const char* raster, float half, float distance)
{
    // Each vertex is a position, a normal pointing back at the camera and a texture coordinate.
    // All four corners use the middle of the raster.
    nlohmann::json vertices = nlohmann::json::array();
    const float corners[4][2] = {{half, -half}, {-half, -half}, {-half, half}, {half, half}};
    for (const auto& c : corners)
        vertices.push_back({c[0], c[1], distance, 0, 0, -1, 0.5, 0.5});
    // The bounding radius must cover the corners, which lie at 1.414 times `half`; 1.5 leaves a
    // margin. With `half` 200 the corners are about 283 away and the radius is 300.
    return {{"bounds", {{{"transform", 0}, {"centre", {0, 0, distance}}, {"radius", half * 1.5f}}}},
            {"materials", {{{"texture", raster}, {"diffuse", {255, 255, 255, 255}}, {"ambient", {0, 0, 0, 255}}}}},
            {"meshes",
             {{{"name", "Sky"},
               {"material", 0},
               {"transform", 0},
               {"bound", 0},
               {"vertices", vertices},
               {"triangles", {{0, 1, 2}, {0, 2, 3}}}}}}};
}

using QorvTest::RenderObjectPtr;

// Draws domes to a real frame. It sets up the object lists and registry itself, because its base
// class is the image fixture and not the VisualTest that SkydomeTest builds on.
struct SkydomeImageTest : QorvTest::RenderImageTest
{
    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // rest would run with no GPU.
        if (IsSkipped())
            return;
        QorvTest::InitModelReading();
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        // The registry is a static pointer, so one left by an earlier test is used again instead
        // of being replaced.
        if (!CObjectRegistry::spCurrentManager)
            CObjectRegistry::spCurrentManager = new CObjectRegistry();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        Qorv::AssetManager::Init();
        StartRenderContext();
        Qorv::LightManager::Init();
        Qorv::Gx::SetCurrentMtx(0);
        // The copy clears the frame buffer to the colour set just before it, so drawing starts on
        // black.
        Qorv::Gx::SetCopyClear(0, 0, 0, 255);
        Qorv::Gx::CopyDisp(true);
        ASSERT_TRUE(StartMeshQueues());
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when none of the things below were made.
        if (!Qorv::Platform::GpuIsUp())
            return;
        // Users go before what they use: the sky dome first, then the registry's raw pointers,
        // then the render objects that mObjects owns, and rendering itself last.
        CGameObject::LockDestructList(true);
        CGameObject::PurgeAllManagedObjects();
        CGameObject::LockDestructList(false);
        Qorv::AssetManager::Instance()->DestroyAll();
        QorvTest::StopObjectRecords();
        mObjects.clear();
        StopObjectRendering();
    }
    // Loads all the rasters as one dictionary, through the reader that takes a dictionary file.
    // The test calls it before Dome, as the models' materials name these rasters. A failed ASSERT
    // in here ends the helper, not the test.
    void Rasters(std::vector<Qorv::Tools::SRasterImage> images)
    {
        Qorv::Tools::TextureDictionaryWriter textures;
        for (const auto& image : images)
            ASSERT_TRUE(textures.AddRaster(image));
        std::vector<uint8_t> dictionary = textures.Bytes();
        Qorv::MemSerialData stream;
        stream.Open(dictionary.data(), static_cast<unsigned int>(dictionary.size()), nullptr);
        ASSERT_NE(0u, Qorv::RasterDictionaryFile::Read(stream, nullptr));
    }
    // The model's render object, registered as the dome asset of that slot.
    void Dome(unsigned int slot, const nlohmann::json& source)
    {
        std::string error;
        std::vector<uint8_t> file = Qorv::Tools::CompileModel(source, error);
        ASSERT_FALSE(file.empty()) << error;
        Qorv::MemSerialData stream;
        stream.Open(file.data(), static_cast<unsigned int>(file.size()), nullptr);
        // mObjects takes ownership and the registry gets the bare pointer. Growth of the vector
        // moves the owning pointers but not the objects, so pointers registered earlier stay
        // valid.
        mObjects.emplace_back(Qorv::RenderObjectFile::Read(stream, nullptr));
        ASSERT_NE(nullptr, mObjects.back());
        Qorv::VertexFormatManager::ResolveAllFormats();
        Qorv::AssetManager::Instance()->RegisterAsset(kDomeAssets[slot], mObjects.back().get(), nullptr);
    }
    // The first copy clears what was drawn before and the second puts the new picture into the
    // shown frame, which is what gets read back. The world matrix is reset so that nothing left
    // from an earlier draw moves the domes.
    std::vector<uint8_t> Draw(CSkydomeArchetype& sky, LCamera& view)
    {
        Qorv::Gx::CopyDisp(true);
        mpContext->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
        view.Begin();
        sky.Render(view);
        view.End();
        Qorv::Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }

    std::vector<RenderObjectPtr> mObjects;
};

} // namespace

// The camera stands far from the origin: the domes stay round it. Dome 0
// (still) fills the view in green, dome 1 (turning at 10 degrees a second)
// puts a red square in its middle, and the blue dome in slot 3, after an
// empty slot, never shows. After 9 seconds dome 1 has turned a quarter and its
// square is out of sight.
TEST_F(SkydomeImageTest, DomesDrawRoundTheCameraInSlotOrderAndTurnAtTheirRate)
{
    Rasters({Flat("Green", 0, 200, 0), Flat("Red", 220, 0, 0), Flat("Blue", 0, 0, 220)});
    // The view is 60 degrees across, so at distance 40 it is about 23 to each side and 200 fills
    // it. The red square reaches 5 of about 17 at distance 30, near 0.29 in clip space, so a probe
    // at (-0.8, 0.8) sees dome 0.
    Dome(0, Square("Green", 200.0f, 40.0f));
    Dome(1, Square("Red", 5.0f, 30.0f));
    // Nearest and big enough to cover the whole view, so drawing slot 3 by mistake would turn both
    // probes blue.
    Dome(3, Square("Blue", 200.0f, 20.0f));
    CSkydomeArchetype* sky = ReadDome(0x5D0200000001ull, {0, 1, 3}, {0.0f, 10.0f, 0.0f});
    ASSERT_NE(nullptr, sky);

    LCamera view;
    // The camera looks along +z, where the squares lie in dome space. Had the domes stayed at the
    // origin, their squares at z 40 and 30 would be 120 and 110 ahead of the camera, beyond the
    // far plane at 100.
    view.SetPosLookAtUp(Qorv::Vector3(300.0f, 7.0f, -80.0f), Qorv::Vector3(300.0f, 7.0f, 0.0f),
                        Qorv::Vector3(0.0f, 1.0f, 0.0f));
    Qorv::Camera* camera = view.GetEngineCamera();
    camera->SetHorizFov(1.0471976f);
    camera->SetAspectRatio(4.0f / 3.0f);
    camera->SetClipPlane(Qorv::Camera::Near, 1.0f);
    camera->SetClipPlane(Qorv::Camera::Far, 100.0f);
    camera->SetViewport(Qorv::Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));

    const std::vector<uint8_t> first = Draw(*sky, view);
    // Pixels read as red, green, blue and alpha from the top byte down: 0xDC is the 220 of the red
    // raster and 0xC8 the 200 of the green.
    EXPECT_EQ(0xDC0000FFu, QorvTest::PixelAtClip(first, QorvTest::kFrameWidth, QorvTest::kFrameHeight, 0.0f, 0.0f))
        << "dome 1 over dome 0";
    EXPECT_EQ(0x00C800FFu, QorvTest::PixelAtClip(first, QorvTest::kFrameWidth, QorvTest::kFrameHeight, -0.8f, 0.8f));
    // Element (0, 2) holds the sine of a turn about y, and row 3 the translation.
    EXPECT_EQ(0.0f, sky->GetMatrix(0)(0, 2)) << "a still dome keeps its rotation";
    EXPECT_EQ(300.0f, sky->GetMatrix(0)(3, 0)) << "and takes the camera's position";

    // 9 s at 10 degrees a second is 90 degrees. The red square moves from ahead to the side, so
    // the centre probe falls through to the green of dome 0, whose rate is 0.
    sky->Update(9.0f);
    const std::vector<uint8_t> turned = Draw(*sky, view);
    EXPECT_EQ(0x00C800FFu, QorvTest::PixelAtClip(turned, QorvTest::kFrameWidth, QorvTest::kFrameHeight, 0.0f, 0.0f));
    // The sign of the sine depends on the direction of the turn, which is left open here.
    EXPECT_NEAR(1.0f, std::fabs(sky->GetMatrix(1)(0, 2)), 1e-6f) << "a quarter turn about y";
    // The stored picture is compared with the frame from before the turn; the turned one is
    // covered by the checks above.
    QorvTest::ExpectLikeReferenceImage(__FILE__, "skydome_first.png", first, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}
