/*
 * Feeds asset chunks built by the data tools to the engine's asset handlers and checks what the
 * asset manager then holds. A test adds records to a StreamWriter, ReadChunk() turns them into
 * bytes and passes them to the handlers, and the results are looked up by asset id. The handlers
 * are registered once per process, while the level scope, sound bookkeeping and texture
 * dictionaries are set up or restored around each test. Besides well-formed records, the tests
 * cover ones whose indices or counts don't fit their payload.
 */
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/main/Game.h"
#include "framework/media/CCutsceneData.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/collision/CollisionWriter.h"
#include "tools/lib/gfx/AnimFileWriter.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"
#include "tools/lib/gfx/SplineWriter.h"
#include "tools/lib/sound/BankWriter.h"
#include "tools/lib/sound/SoundRecordWriter.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace Payloads = Qorv::Tools::AssetPayloads;
using Qorv::AssetManager;
using Qorv::Tools::StreamWriter;

namespace {

// The handlers as the game's start-up registers them.
void RegisterEngineHandlersOnce()
{
    // The registration outlives a single test, so later fixtures must not repeat it.
    static bool sbDone = false;
    if (sbDone)
        return;
    sbDone = true;
    Qorv::AnimFactory::Init(nullptr); // the graphics start-up's step
    ::Game::InitAssetHandlers();
}

// Returns the handler's verdict on the whole chunk: false if a record was rejected, even when
// others were stored. Tests therefore look up single ids as well.
bool ReadChunk(const StreamWriter& writer)
{
    std::vector<uint8_t> chunk = writer.BuildAssetChunk();
    Qorv::MemSerialData data;
    // HandleAssetChunk() is given the data after the chunk's first four bytes. The subtraction
    // needs a chunk of at least four bytes; a shorter one would wrap to a huge size.
    data.Open(chunk.data() + 4, static_cast<unsigned int>(chunk.size() - 4), nullptr);
    return Qorv::AssetHandler::HandleAssetChunk(data);
}

// Streams that place objects leave them to the object model's purge, before their assets go.
struct AssetTypesTest : QorvTest::ObjectModelTest
{
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Saved before a test can read a SOUNDBANK record, and put back in TearDown(), so a
        // missing bank does not change sound for later tests.
        mSound = SoundManager::GetBankBookkeeping(); // the records' missing bank may turn sound off
        RegisterEngineHandlersOnce();
        QorvTest::StartLevelScope();
    }
    void TearDown() override
    {
        SoundManager::SetBankBookkeeping(mSound);
        // Purges the objects while the assets they may use are still there; only then does the
        // level scope end.
        ObjectModelTest::TearDown();
        QorvTest::StopLevelScope();
        // Frees the dictionaries the stream loaded; the game's slot count stays.
        const unsigned int slots = Qorv::RasterManager::GetInstance()->GetSlotCount();
        // The slot count had to be read before this, since the instance holding it goes here. The
        // next GetInstance() call supplies the one that is initialised with the same count.
        Qorv::RasterManager::DestroyInstance();
        Qorv::RasterManager::GetInstance()->Init(slots);
    }

    SoundManager::SBankBookkeeping mSound{};
};

} // namespace

// The records lie back to back, so a handler that reads too much or too little leaves the reader
// at the wrong place for the next one. Success of the chunk together with the full count is what
// shows that the payloads were consumed exactly.
TEST_F(AssetTypesTest, EveryEngineTypeConsumesExactlyItsPayload)
{
    std::vector<Payloads::SAnimEvent> events = {{0.25f, 1, "Hit"}};
    StreamWriter writer;
    // Counts up with each record, giving ids 1 to 15. The lookups below rely on TEXT being 1 and
    // CUTSCENEDATA 15, so a record added in between moves the last id and the expected count.
    uint64_t id = 1;
    writer.AddAsset(id++, "TEXT", Payloads::Text(""));
    writer.AddAsset(id++, "LUA", Payloads::Lua("print(1)"));
    writer.AddAsset(id++, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    writer.AddAsset(id++, "RENDERWORLD", Qorv::Tools::WriteRenderWorldFile({}));
    // Holds the texture "t" that the TEXTUREREF record names, and comes before it in the stream.
    writer.AddAsset(id++, "TEXTUREDICT", Payloads::TextureDictionary({"t"}));
    writer.AddAsset(id++, "ANIM", Payloads::Anim(&events, Qorv::Tools::WriteAnimFile({{Qorv::Tools::SAnimKey()}})));
    Qorv::Tools::SSplineSource line;
    // Degree 1 with two points makes a single straight segment.
    line.degree = 1;
    line.points = {{0, 0, 0}, {1, 0, 0}};
    writer.AddAsset(id++, "SPLINE", Qorv::Tools::SplineWriter::Bytes(line));
    writer.AddAsset(id++, "TEXTUREREF", Payloads::TextureRef("t"));
    writer.AddAsset(id++, "COLLISIONMATERIALS", Qorv::Tools::CollisionWriter::Materials({"Dirt"}));
    writer.AddAsset(id++, "COLLISIONMESH", Qorv::Tools::CollisionWriter::Mesh({}));
    writer.AddAsset(id++, "SOUNDREF", Qorv::Tools::SoundRecords::SoundRef(5));
    Qorv::Tools::SoundRecords::AddAudioMarkers(writer, id++, {{1, 0, 100}, {2, 0, 200}});
    Qorv::Tools::ShellData::SChunk shell;
    shell.bankName = "Menu";
    shell.frameArrays = {{0, {Qorv::Tools::ShellData::SFrame()}}};
    shell.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    writer.AddAsset(id++, "SHELLDATA", QorvTest::ShellPayload(shell));
    writer.AddAsset(id++, "SOUNDBANK", Qorv::Tools::BankWriter::SoundBankRecord("Missing", 0, {}));
    // Each event is a text index, a number and a time. Event 1 is {1, 4, 2.0}: index 1 picks
    // "Fade", which the checks below read back through GetString().
    writer.AddAsset(id++, "CUTSCENEDATA",
                    Payloads::CutsceneData("Intro", 2, {"Boom", "Fade"}, {{0, 3, 0.5f}, {1, 4, 2.0f}}));
    ASSERT_TRUE(ReadChunk(writer));
    EXPECT_EQ(15u, AssetManager::Instance()->GetCount());

    void* asset = nullptr;
    ASSERT_TRUE(AssetManager::Instance()->FindObject(1, &asset, nullptr));
    EXPECT_STREQ("", static_cast<const char*>(asset)); // TEXT of size 0 is an empty text
    ASSERT_TRUE(AssetManager::Instance()->FindObject(15, &asset, nullptr));
    const CCutsceneData* cutscene = static_cast<CCutsceneData*>(asset);
    EXPECT_STREQ("Intro", cutscene->GetName());
    EXPECT_EQ(2u, cutscene->GetKeyframeTrack());
    ASSERT_EQ(2u, cutscene->GetEventCount());
    EXPECT_STREQ("Fade", cutscene->GetString(cutscene->GetEvent(1).muString));
    EXPECT_EQ(4u, cutscene->GetEvent(1).muNumber);
    EXPECT_EQ(2.0f, cutscene->GetEvent(1).mfTime);
}

TEST_F(AssetTypesTest, CutsceneEventsNamingAMissingTextAreRejected)
{
    StreamWriter writer;
    // The event asks for text 1, but with one text the only valid index is 0.
    writer.AddAsset(1, "CUTSCENEDATA", Payloads::CutsceneData("X", 1, {"only"}, {{1, 0, 0.0f}}));
    // A well-formed record behind the bad one: it must still be stored, so a rejected record makes
    // the result false without ending the read.
    writer.AddAsset(2, "SOUNDBANK", Qorv::Tools::BankWriter::SoundBankRecord("Missing", 0, {}));
    EXPECT_FALSE(ReadChunk(writer));
    EXPECT_FALSE(AssetManager::Instance()->FindObject(1, nullptr, nullptr));
    EXPECT_TRUE(AssetManager::Instance()->FindObject(2, nullptr, nullptr));
}

// A marker record's size word counts 12-byte markers: the reader bounds the
// payload by it, so a count beyond the bytes, or beyond any payload, fails.
TEST_F(AssetTypesTest, MarkerCountsBeyondThePayloadFailTheRecord)
{
    const std::vector<uint8_t> two = Qorv::Tools::SoundRecords::AudioMarkers({{1, 0, 10}, {0, 0, 20}});
    // Two markers are 24 bytes. A count of 3 claims 36, just past the end; 0x20000000 claims
    // 0x180000000, which no longer fits 32 bits and would wrap to 0x80000000.
    for (uint32_t count : {3u, 0x20000000u})
    {
        // A new writer for each count. Id 1 can be used again because the failed record stored
        // nothing.
        StreamWriter writer;
        writer.AddAssetWithSize(1, "AUDIOMARKERDATA", two, count);
        EXPECT_FALSE(ReadChunk(writer)) << count;
        EXPECT_FALSE(AssetManager::Instance()->FindObject(1, nullptr, nullptr)) << count;
    }
}
