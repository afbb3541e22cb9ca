/*
 * Runs object records and assets through the engine's stream readers and checks the framework
 * objects that come out: which classes are registered, what settings a record leaves in them, and
 * how they behave once linked, initialised or played. The fixture sets up the asset handlers and
 * property tables, and its helpers turn a record into a live object or a writer's assets into
 * loaded ones. Tests that build their own assets read them before the records that name them by
 * id. The cutscene tests collect script calls in one shared list, cleared before the recorder is
 * installed and compared after it is removed.
 */
#include "engine/gfx/anim/AnimFactory.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/gfx/anim/AnimHandler.h"
#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/level/CAssetAttachment.h"
#include "framework/media/CCutscene.h"
#include "framework/media/CutsceneDataHandler.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/COrientedBox.h"
#include "framework/visual/CBloomParams.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CVisualObject.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/gfx/AnimFileWriter.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace QorvTest {

namespace {

namespace Payloads = Qorv::Tools::AssetPayloads;
using Qorv::PropertyObjectFactory;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using Qorv::Tools::StreamWriter;

std::vector<std::string> gScripts;

// Only the script's name is kept. The arguments are dropped, so a test sees which scripts ran and
// in what order, but not what they were passed.
int RecordScript(const char* name, const CScriptCallSeam::SArg*, int)
{
    gScripts.push_back(name);
    return 1;
}

// Called before each test, while the fixture's TearDown has no matching call. Each handler is
// therefore looked up by its asset type first and registered only when absent, so that later tests
// in the same process do not register it again.
void RegisterHandlersOnce()
{
    if (!Qorv::AssetHandler::FindHandler("ANIM"))
        Qorv::AnimHandler::Init();
    if (!Qorv::AssetHandler::FindHandler("RENDEROB"))
        Qorv::RenderObjectHandler::Init();
    if (!Qorv::AssetHandler::FindHandler("CUTSCENEDATA"))
        CutsceneDataHandler::Init();
}

class VisualClassesTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterHandlersOnce();
        Qorv::AnimFactory::Init(nullptr); // the cutscenes read "ANIM" assets
        QorvTest::StartLevelScope();
        // A failure here or on the next line ends SetUp at once. GoogleTest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(Qorv::InitStructRegistry::Init());
        ASSERT_TRUE(PropertyObjectFactory::BuildPropertyListTable());
    }
    void TearDown() override
    {
        // This is not the plain reverse of SetUp. The property table goes first, then the base
        // fixture is torn down while the init structs and the level scope, both started after it,
        // are still in place.
        PropertyObjectFactory::FreePropertyListTable();
        ObjectModelTest::TearDown();
        Qorv::InitStructRegistry::Shutdown();
        QorvTest::StopLevelScope();
    }
    // The object the record made, or null.
    void* Read(const SObjectRecord& record)
    {
        // Encodes the record into bytes, reads those back from memory as a stream, and finds the
        // result by the record's id, since ReadObject only reports success. A class that leaves no
        // object still has to read successfully; its null comes from the lookup. The caller must
        // cast the pointer to the class named in the record.
        Qorv::Tools::DiscBytes bytes;
        Qorv::Tools::StreamWriter::EncodeObject(record, bytes);
        Qorv::MemSerialData stream;
        stream.Open(bytes.Bytes().data(), static_cast<unsigned int>(bytes.Size()), nullptr);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(PropertyObjectFactory::ReadObject(stream)) << record.className;
        return Qorv::UidRegistry::Lookup(record.id);
    }
    bool ReadAssets(const StreamWriter& writer)
    {
        std::vector<uint8_t> chunk = writer.BuildAssetChunk();
        Qorv::MemSerialData data;
        // HandleAssetChunk is given what follows the first 4 bytes of the built chunk, so the
        // pointer and the size move together: a chunk of 100 bytes is read as 96.
        data.Open(chunk.data() + 4, static_cast<unsigned int>(chunk.size() - 4), nullptr);
        return Qorv::AssetHandler::HandleAssetChunk(data);
    }
};

TEST_F(VisualClassesTest, PlaceableClassesAndListsAreRegistered)
{
    // A set holds each name once, so a count of 1 below means the class is present, not that it
    // was registered exactly once.
    std::set<std::string> classes;
    for (auto* info = PropertyObjectFactory::GetClassInfoList(); info; info = info->GetNext())
        classes.insert(info->GetName());
    for (const char* name :
         {"CVisualObject", "CMeshArchetype", "CAnimObjectArchetype", "CCutscene", "COrientedBox", "CAssetAttachment"})
        EXPECT_EQ(classes.count(name), 1u) << name;
    EXPECT_EQ(classes.count("CVisualArchetype"), 0u) << "abstract: a list, no class";
    // CVisualArchetype belongs here although it is no class: records of a concrete archetype carry
    // a list of that name beside their own.
    for (const char* name : {"CVisualArchetype", "CMeshArchetype", "CAnimObjectArchetype", "CCutscene", "COrientedBox"})
        EXPECT_NE(PropertyObjectFactory::FindPropertyList(name), nullptr) << name;
}

TEST_F(VisualClassesTest, OrientedBoxRecordIsReadThroughItsMatrix)
{
    // The first three rows are the axes and the last is the position. The axis lengths 2, 4 and 6
    // are full sizes, so the half extents are 1, 2 and 3. The centre comes from the last row and
    // merely happens to have the same numbers.
    const float rows[4][3] = {{2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {1, 2, 3}};
    SObjectRecord record{0x10, "COrientedBox", "Box", {}};
    record.List("COrientedBox", PropertyListBuilder().Matrix("Matrix", rows));
    COrientedBox* box = static_cast<COrientedBox*>(Read(record));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBox().mCenter, Qorv::Vector3(1, 2, 3));
    EXPECT_EQ(box->GetBox().mHalfExtents, Qorv::Vector3(1, 2, 3));
}

TEST_F(VisualClassesTest, BloomParamsReachTheBloomWithTheirThresholdsClamped)
{
    Qorv::GfxProperties::Init(nullptr);
    SObjectRecord record{0x14, "CBloomParams", "Glow", {}};
    // The thresholds lie outside 0 to 255 on both sides: -5 must arrive as 0 and 300 as 255. The
    // other values must arrive unchanged.
    record.List("CBloomParams", PropertyListBuilder()
                                    .Bool("Bloom Enabled", 1)
                                    .Enum("Technique", 1)
                                    .Float("Intensity", 2.5f)
                                    .Int("Blur Passes", 4)
                                    .Vector("Luminance Coefficients", 0.5f, 0.25f, 0.25f)
                                    .Int("Luminance Low Threshold", -5)
                                    .Int("Luminance High Threshold", 300)
                                    .Color("Subtract Color", 10, 20, 30, 40));
    auto* params = static_cast<CBloomParams*>(Read(record));
    ASSERT_NE(params, nullptr);
    // Reset comes after the read and before Init, so whatever the getters return below was put
    // there by Init and not left by an earlier test.
    Qorv::Bloom::Reset();
    ASSERT_EQ(0u, params->Init());
    using Qorv::Bloom;
    EXPECT_TRUE(Bloom::IsEnabled());
    EXPECT_EQ(Bloom::kSubtraction, Bloom::GetBloomTechnique());
    EXPECT_FLOAT_EQ(2.5f, Bloom::GetIntensity());
    EXPECT_EQ(4, Bloom::GetBlurPasses());
    EXPECT_EQ(Qorv::Vector3(0.5f, 0.25f, 0.25f), Bloom::GetLuminanceCoefficients());
    EXPECT_EQ(0, Bloom::GetLuminanceLowThreshold());
    EXPECT_EQ(255, Bloom::GetLuminanceHighThreshold());
    EXPECT_EQ(10, Bloom::GetSubtractionColor()[0]);
    EXPECT_EQ(30, Bloom::GetSubtractionColor()[2]);
    EXPECT_EQ(255, CBloomParams().mSubtractColor.r) << "white until the stream says otherwise";
    // The bloom settings are static and outlive the test, so they are put back here, the
    // subtraction colour by a call of its own.
    Bloom::Reset();
    Bloom::SetSubtractionColor(62, 68, 62);
}

TEST_F(VisualClassesTest, BloomBlurPassesAreCappedWithAWarning)
{
    Qorv::GfxProperties::Init(nullptr);
    SObjectRecord record{0x15, "CBloomParams", "Glow", {}};
    // 0x7FFFFFFF is 2147483647, the largest signed 32-bit value, and the number the warning has to
    // quote in decimal.
    record.List("CBloomParams", PropertyListBuilder().Bool("Bloom Enabled", 1).Int("Blur Passes", 0x7FFFFFFF));
    auto* params = static_cast<CBloomParams*>(Read(record));
    ASSERT_NE(params, nullptr);
    Qorv::Bloom::Reset();
    // The capture starts after the record is read, so the single warning expected below is one
    // logged from Init onwards.
    QorvTest::LogCapture log;
    ASSERT_EQ(0u, params->Init());
    EXPECT_EQ(CBloomParams::kMaxBlurPasses, Qorv::Bloom::GetBlurPasses());
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("\"Blur Passes\" 2147483647 is more than 160")) << warnings[0];
    Qorv::Bloom::Reset();
    Qorv::Bloom::SetSubtractionColor(62, 68, 62);
}

TEST_F(VisualClassesTest, MeshArchetypeRecordFillsItsSettings)
{
    SObjectRecord record{0x11, "CMeshArchetype", "Crate", {}};
    // The settings are spread over two lists: the fade and cull ones belong to the base archetype,
    // the rest to the mesh archetype.
    record.List("CVisualArchetype", PropertyListBuilder().Bool("Disable Fade", 1).Float("Cull Distance", 300.0f));
    record.List("CMeshArchetype", PropertyListBuilder()
                                      .Bool("Is a Billboard Object", 1)
                                      .Bool("Fog Enabled", 1)
                                      .Vector("Scale", 2, 3, 4)
                                      .Enum("LOD Scheme", 0)
                                      .Float("LOD1 Start Dist", 75.0f));
    CMeshArchetype* archetype = static_cast<CMeshArchetype*>(Read(record));
    ASSERT_NE(archetype, nullptr);
    // The whole flag word is compared, here and for the two below, so a stray extra bit fails the
    // test as surely as a missing one.
    EXPECT_EQ(archetype->GetFadeParams().muFlags, FadeObjectParams::kFlagDisableFade);
    EXPECT_EQ(archetype->GetFadeParams().mfCullDistance, 300.0f);
    EXPECT_EQ(archetype->muGfxFlags, Qorv::GfxObject::kFlagBillboard);
    EXPECT_EQ(archetype->muRenderFlags, CMeshArchetype::kRenderFogEnabled);
    EXPECT_EQ(archetype->mScale, Qorv::Vector3(2, 3, 4));
    EXPECT_EQ(archetype->meLODScheme, CMesh::kLODSchemeFixed);
    EXPECT_EQ(archetype->mafLodDistance[1], 75.0f);
    // The record gives no distance for LOD 2, so this is the default, untouched by the value set
    // for LOD 1.
    EXPECT_EQ(archetype->mafLodDistance[2], 2000.0f);

    // A record without any lists, read straight after a full one. Switches such as "Disable Fade"
    // pass through static members shared by all archetypes, so a value not cleared after the first
    // object would show up in this one.
    SObjectRecord plain{0x12, "CMeshArchetype", "Plain", {}};
    CMeshArchetype* next = static_cast<CMeshArchetype*>(Read(plain));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetFadeParams().muFlags, 0) << "nothing carried over from the record before";
    EXPECT_EQ(next->mScale, Qorv::Vector3(1, 1, 1));
    EXPECT_EQ(next->muGfxFlags, 0u);
}

TEST_F(VisualClassesTest, AnAssetAttachmentRecordLeavesNoObject)
{
    SObjectRecord record{0x13, "CAssetAttachment", "Extra", {}};
    record.List("CAssetAttachment", PropertyListBuilder());
    // Read itself expects the record to be accepted, so this null means that it was read and left
    // nothing under its id.
    EXPECT_EQ(Read(record), nullptr);
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
}

TEST_F(VisualClassesTest, CutsceneLoadedFromAStreamPlaysItsEvents)
{
    Qorv::Tools::SAnimKey start;
    Qorv::Tools::SAnimKey end;
    end.time = 4.0f;
    StreamWriter writer;
    // The first track runs from the start key to the key at 4 s, which gives the animation its
    // length. The other two tracks hold a single key each.
    writer.AddAsset(1, "ANIM", Payloads::Anim(nullptr, Qorv::Tools::WriteAnimFile({{start, end}, {end}, {end}})));
    // The event's first number, 0, picks "go" from the list of names, 7 becomes the end of the
    // script's name, and 1.0 is the time it is due.
    writer.AddAsset(2, "CUTSCENEDATA", Payloads::CutsceneData("Intro", 2, {"go"}, {{0, 7, 1.0f}}));
    ASSERT_TRUE(ReadAssets(writer));
    SObjectRecord record{0x20, "CCutscene", "Scene", {}};
    record.List("CCutscene", PropertyListBuilder()
                                 .Asset("Animation", 1)
                                 .Asset("Keyframe Data", 2)
                                 .Float("Duration", 2.0f)
                                 .Bool("Skippable", 0));
    CCutscene* cutscene = static_cast<CCutscene*>(Read(record));
    ASSERT_NE(cutscene, nullptr);
    ASSERT_EQ(cutscene->Init(), 0u);
    EXPECT_FALSE(cutscene->IsSkippable());
    EXPECT_FLOAT_EQ(cutscene->GetRate(), 2.0f) << "4 s of animation in 2 s";
    gScripts.clear();
    CScriptCallSeam::SetCaller(RecordScript);
    cutscene->Play(false);
    // At rate 2 a step of 0.6 s moves the animation to 1.2 s, past the event at 1.0. At rate 1 it
    // would stop at 0.6, short of the event.
    cutscene->PreCollideUpdate(0.6f);
    cutscene->EndCutscene(true);
    // The caller is static, so it is removed here to keep later script calls, teardown included,
    // from reaching this recorder.
    CScriptCallSeam::SetCaller(nullptr);
    EXPECT_EQ(gScripts, (std::vector<std::string>{"OnCutscene__Intro__Init", "OnCutscene__Intro__go__7",
                                                  "OnCutscene__Intro__End"}));
}

TEST_F(VisualClassesTest, MeshArchetypeRecordTakesItsLodAssetsFromTheStream)
{
    StreamWriter writer;
    writer.AddAsset(3, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    writer.AddAsset(4, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    ASSERT_TRUE(ReadAssets(writer));
    SObjectRecord record{0x21, "CMeshArchetype", "Barrel", {}};
    // LOD 1 is left out on purpose: the count is expected to stop at the gap, so LOD 0 alone is
    // used and the asset given for LOD 2 does not add to it.
    record.List("CMeshArchetype", PropertyListBuilder().Asset("LOD0 asset", 3).Asset("LOD2 asset", 4));
    CMeshArchetype* archetype = static_cast<CMeshArchetype*>(Read(record));
    ASSERT_NE(archetype, nullptr);
    EXPECT_EQ(archetype->muLodCount, 1u);
    CMesh* mesh = static_cast<CMesh*>(archetype->MakeVisual());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetGfxObject()->GetNumLods(), 1u);
    EXPECT_NE(mesh->GetGfxObject()->mapLods[0], nullptr);
    // The mesh was made for this test by MakeVisual and belongs to no placed object, so the test
    // destroys it.
    CVisual::DestroyObject(mesh);
}

TEST_F(VisualClassesTest, VisualObjectShowsItsArchetypesMeshAtItsPlacement)
{
    StreamWriter writer;
    writer.AddAsset(5, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    ASSERT_TRUE(ReadAssets(writer));
    SObjectRecord archetype{0x30, "CMeshArchetype", "Lamp", {}};
    archetype.List("CMeshArchetype", PropertyListBuilder().Asset("LOD0 asset", 5).Vector("Scale", 2, 2, 2));
    ASSERT_NE(Read(archetype), nullptr);
    const float rows[4][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {7, 8, 9}};
    SObjectRecord object{0x31, "CVisualObject", "Lamp1", {}};
    object.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
    object.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", rows));
    object.List("CVisualObject", PropertyListBuilder().Instance("Archetype Ref", 0x30));
    CVisualObject* shown = static_cast<CVisualObject*>(Read(object));
    ASSERT_NE(shown, nullptr);
    SObjectRecord orphan{0x32, "CVisualObject", "Orphan", {}};
    // No object here has the id 0x99. The record still reads and yields an object; the missing
    // archetype only tells when the objects are linked.
    orphan.List("CVisualObject", PropertyListBuilder().Instance("Archetype Ref", 0x99));
    ASSERT_NE(Read(orphan), nullptr);

    // Objects are linked and then initialised with enabling locked. The lock is lifted before the
    // deferred lists are maintained, and the checks follow only then, when the orphan must be gone
    // and the mesh enabled.
    CGameObject::LockEnableDisable(true);
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName("Orphan"), nullptr)
        << "an unresolved archetype fails the link";
    // The placed object is not itself a mesh, so the mesh it shows is asked for by class info
    // instead of casting the object.
    CMesh* mesh = static_cast<CMesh*>(shown->GetAs(&CMesh::s_ClassInfo));
    ASSERT_NE(mesh, nullptr);
    Qorv::Matrix4 m;
    mesh->GetMatrix(m);
    EXPECT_EQ(Qorv::Vector3(m(3, 0), m(3, 1), m(3, 2)), Qorv::Vector3(7, 8, 9));
    // The archetype scales by 2 and the placement matrix by 3, which gives 6 on the diagonal.
    EXPECT_FLOAT_EQ(m(0, 0), 6.0f) << "archetype scale times placement scale";
    EXPECT_TRUE(mesh->IsEnabled());
}

TEST_F(VisualClassesTest, TheDemoDiscCutsceneStreamPlaysItsEvents)
{
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
    ASSERT_TRUE(Qorv::StreamHandler::LoadStream("IntroCutscene.stream", false, false));
    // Loading the stream only creates the objects; linking and initialising them is left to the
    // test.
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    CCutscene* cutscene = static_cast<CCutscene*>(CObjectRegistry::spCurrentManager->GetObjectByName("Intro"));
    ASSERT_NE(cutscene, nullptr);
    gScripts.clear();
    CScriptCallSeam::SetCaller(RecordScript);
    cutscene->Play(true);
    cutscene->SkipToNextKeyframe();
    // At most 120 ticks of 1/30 s, or 4 s. A cutscene that never ends therefore fails the
    // comparison below instead of hanging the test. The closing script must come from these
    // updates, as EndCutscene is not called here.
    for (int tick = 0; tick < 120 && !cutscene->CutsceneHasEnded(); ++tick)
        cutscene->PreCollideUpdate(1.0f / 30.0f);
    CScriptCallSeam::SetCaller(nullptr);
    EXPECT_EQ(gScripts, (std::vector<std::string>{"OnCutscene__Intro__Init", "OnCutscene__Intro__title__1",
                                                  "OnCutscene__Intro__boom__2", "OnCutscene__Intro__End"}));
}

} // namespace

} // namespace QorvTest
