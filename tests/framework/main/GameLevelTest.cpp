/*
 * Tests the whole course of a level change: a request is posted, the next change flushes the old
 * level and loads the new one, and a failure leads back to the last level that loaded. A fake
 * loader stands in for the stream reader and lets each level run code while it loads, which is how
 * objects, scripts, warnings and nested requests get in. The game is started once and shared by
 * the tests, so the fixture resets its state before each test and unloads the level afterwards.
 * Results are read from the call trace, the loader's list of reads, the log and the global game
 * state.
 */
#include "tests/framework/level/LevelTestSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/asset/StreamHandler.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/text/Language.h"
#include "engine/gui/ScreenManager.h"
#include "framework/main/Game.h"
#include "framework/main/MemoryLayout.h"
#include "framework/object/CGameObject.h"
#include "framework/screen/CLoadingScreen.h"
#include "framework/script/Lua.h"
#include "framework/state/GameState.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tools/lib/stream/StreamWriter.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using QorvTest::TraceSteps;

// The assertion ends this helper only, not the test that called it, so a script that fails to load
// is reported while the test carries on.
void runScript(const char* text)
{
    ASSERT_EQ(Lua::LoadBuffer(text, int(std::strlen(text))), 0) << text;
}

// False also covers a missing Lua state and a global that was never set, since nil converts to
// false. The pop leaves the Lua stack as it was found.
bool scriptFlag(const char* name)
{
    lua_State* state = Lua::GetLuaState();
    if (!state)
        return false;
    lua_getglobal(state, name);
    const bool set = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return set;
}

// Gives each test two working levels: One.stream places an object and defines a set-up callback,
// while Two.stream has nothing special in it. Tests change these entries or add others to make a
// load fail.
class GameLevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        // Runs after the start-up, which happens once per process, so the state it resets exists.
        // The fallback level is cleared as well, or a failed load here could bring back a level
        // from an earlier test.
        QorvTest::ResetGameState();
        ::Game::ClearFallbackLevel();
        mLoader.mLevels["One.stream"].mOnLoad = [] {
            QorvTest::MakePlaced("placed");
            runScript("function GBL_SetUpLevel() setup = true end");
        };
        // Indexing is enough to register a level; an entry left at its defaults loads and makes a
        // game mode.
        mLoader.mLevels["Two.stream"];
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        QorvTest::UnloadLevel();
    }
    // Carries out the pending request; returns what it wrote to the debug output.
    std::string Change()
    {
        // Tracing covers just the change itself, and the steps are copied out before it is
        // switched off.
        Qorv::CallTrace::Enable(true);
        std::string log = QorvTest::DoLevelChange();
        mSteps = TraceSteps();
        Qorv::CallTrace::Enable(false);
        return log;
    }
    // Requests a level without a loading screen and carries the request out at once. The assertion
    // returns from this helper alone, so a caller continues even if the level is not present.
    void Load(const char* stream)
    {
        ::Game::RequestLoadLevel(stream, nullptr, false);
        Change();
        ASSERT_TRUE(GameState::IsLevelPresent()) << stream;
    }

    std::vector<std::string> mSteps; // the trace of the last change
    QorvTest::ManualClock mClock;
    QorvTest::FakeStreamLoader mLoader;
};

TEST_F(GameLevelTest, AFullChangeFlushesThenLoadsInOrder)
{
    // A level must be present first, so that the change traced below has something to flush.
    Load("Two.stream");
    ::Game::RequestLoadLevel("One.stream", nullptr, false);
    Change();
    // The comparison is exact, so a traced step that is added, lost or moved fails the test. The
    // flush comes first: event sending is off while it runs, the managed objects are purged before
    // the game mode is deleted, and both go before the assets. The load then sets up the
    // registries and Lua before reading the stream, links the placed objects before initialising
    // them, and shuts the registries down only after that. The HUD starts once the objects exist.
    const std::vector<std::string> expected = {
        "Game::_flushLevel(1)",
        "vibration_clear",
        "DisableEventSending",
        "GameSpecific::FlushLevel(1)",
        "ViewFadeManager::Flush",
        "CCutscene::Flush",
        "ConversationManager::Flush",
        "CLightingStrategy::FreeCurrent",
        "VideoManager::Flush",
        "ShellControls::Shutdown",
        "Shell::Manager::Shutdown",
        "NetGame::Flush",
        "CHudManager::Stop",
        "CGameMode::DeInit",
        "LockDestructList(1)",
        "MotionManager::Flush",
        "CGameObject::PurgeAllManagedObjects",
        "delete CGameMode",
        "CEffect::PurgeFireAndForgets",
        "StreamHandler::ClearStoredInstanceChunks",
        "AssetManager::DestroyAll",
        "SpriteBankManager::DestroyAllBanks",
        "StringTableManager::Clear(0)",
        "RenderSys::Flush(1)",
        "PhysicsManager::Flush",
        "SoundManager::Reset(1)",
        "Lua::Shutdown",
        "FlushEvents",
        "EnableEventSending",
        "CollisionMaterialManager::Flush",
        "LockDestructList(0)",
        "PhysicsManager::Shutdown",
        "Game::_doLoadLevel(1)",
        "SetCurrentMemoryRegion(2)",
        "UidRegistry::Init",
        "UidListManager::Init",
        "InitStructRegistry::Init",
        "Lua::Init(100)",
        "LuaLibGame::Init",
        "Shell::Manager::Init",
        "ShellControls::Init",
        "PhysicsManager::Init",
        "GameSpecific::PreLoadStream(1)",
        "LoadStream",
        "GameSpecific::PostLoadStream(1)",
        "ConversationManager::PostLoadStream",
        "LockEnableDisable(1)",
        "CGameObject::LinkAllPlacedObjects",
        "CCollisionWorld::InitCollisionWorlds",
        "CGameMode::Link",
        "CGameMode::Init",
        "CCollisionWorld::AddAllCollisionWorlds",
        "CRenderWorld::Link", // the render world the game made at start-up
        "GameSpecific::PreInitPlacedObjects",
        "CGameObject::InitAllPlacedObjects",
        "GameSpecific::PostInitPlacedObjects",
        "LockEnableDisable(0)",
        "CGameObject::MaintainDefferedLists",
        "InitStructRegistry::Shutdown",
        "UidRegistry::Shutdown",
        "UidListManager::Shutdown",
        "CHudManager::Start",
        "ConversationManager::PostInit",
        "CGameMode::PostObjectInit",
        "ScreenManager::SetControllerConfig",
        "VertexFormatManager::ResolveAllFormats",
        "NetGame::OnLevelLoadComplete",
        "GameSpecific::PostLevelLoad(1)",
        "CGameObject::MaintainDefferedLists",
    };
    EXPECT_EQ(mSteps, expected);
    EXPECT_TRUE(GameState::IsLevelPresent());
    EXPECT_TRUE(scriptFlag("setup")); // the level's script ran its set-up callback
    const Qorv::UserInputControllerConfig& input = Qorv::ScreenManager::Instance().GetControllerConfig();
    // A full load leaves exactly these seven controller values in the screen manager.
    EXPECT_EQ(std::vector<uint32_t>(input.muValues, input.muValues + 7),
              (std::vector<uint32_t>{0, 0, 1, 8, 1, 11, 10}));
    EXPECT_EQ(QorvTest::Names(CGameObject::GetPlacedList()), std::vector<std::string>{"placed"});
}

TEST_F(GameLevelTest, AnInstanceReloadKeepsTheLevelsAssetsAndRebuildsItsObjects)
{
    Load("One.stream");
    ::Game::RequestReloadInstances(false);
    Change();
    const std::vector<std::string>& steps = mSteps;
    // None of these steps may run on a reload: the assets, string tables, stored instance chunks
    // and physics manager carry over from the full load.
    for (const char* kept :
         {"StreamHandler::ClearStoredInstanceChunks", "AssetManager::DestroyAll", "StringTableManager::Clear(0)",
          "PhysicsManager::Shutdown", "PhysicsManager::Init", "LoadStream"})
        EXPECT_EQ(std::count(steps.begin(), steps.end(), kept), 0) << kept;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "StreamHandler::ReloadInstanceChunks"), 1);
    EXPECT_EQ(steps.front(), "Game::_flushLevel(0)");
    // The file is read once. The second entry is the fake loader's mark for rebuilding from the
    // stored chunks.
    EXPECT_EQ(mLoader.mReads, (std::vector<std::string>{"One.stream", "reload"}));
    EXPECT_TRUE(GameState::IsLevelPresent());
    EXPECT_EQ(QorvTest::Names(CGameObject::GetPlacedList()), std::vector<std::string>{"placed"});
    EXPECT_TRUE(scriptFlag("setup"));
}

TEST_F(GameLevelTest, FlushingTheInstancesLeavesNoLevelButKeepsItsAssetsForTheNextReload)
{
    Load("One.stream");
    Qorv::CallTrace::Enable(true);
    ::Game::FlushInstances();
    const std::vector<std::string> steps = TraceSteps();
    Qorv::CallTrace::Enable(false);
    for (const char* kept :
         {"StreamHandler::ClearStoredInstanceChunks", "AssetManager::DestroyAll", "PhysicsManager::Shutdown"})
        EXPECT_EQ(std::count(steps.begin(), steps.end(), kept), 0) << kept;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "Game::_flushLevel(0)");
    EXPECT_FALSE(GameState::IsLevelPresent());
    EXPECT_EQ(GameState::GetGameMode(), nullptr);
    EXPECT_TRUE(QorvTest::Names(CGameObject::GetPlacedList()).empty());

    ::Game::RequestReloadInstances(false);
    Change();
    // The reload after the flush still works without reading the file again, which shows that the
    // stored chunks survived it.
    EXPECT_EQ(mLoader.mReads, (std::vector<std::string>{"One.stream", "reload"}));
    EXPECT_TRUE(GameState::IsLevelPresent());
    EXPECT_EQ(QorvTest::Names(CGameObject::GetPlacedList()), std::vector<std::string>{"placed"});
}

// The last argument marks a multiplayer load. The first change passes true and must not flush the
// net game; the second passes false and flushes it once.
TEST_F(GameLevelTest, AMultiplayerLoadKeepsTheNetGame)
{
    ::Game::RequestLoadLevel("Two.stream", nullptr, true);
    Change();
    EXPECT_EQ(std::count(mSteps.begin(), mSteps.end(), "NetGame::Flush"), 0);
    ::Game::RequestLoadLevel("One.stream", nullptr, false);
    Change();
    EXPECT_EQ(std::count(mSteps.begin(), mSteps.end(), "NetGame::Flush"), 1);
}

TEST_F(GameLevelTest, RequestsPostedDuringAChangeAreDroppedAndLogged)
{
    // Two requests arrive while One.stream is loading: the reload directly from the loader's
    // callback, and the load of Two.stream from the level's set-up script. Both must be dropped,
    // or the change would end with another one already pending.
    mLoader.mLevels["One.stream"].mOnLoad = [] {
        runScript("function GBL_SetUpLevel() game.load_level('Two.stream') end");
        ::Game::RequestReloadInstances(false);
    };
    ::Game::RequestLoadLevel("One.stream", nullptr, false);
    const std::string log = Change();
    EXPECT_NE(log.find("request to reload the instances during a level change is dropped"), std::string::npos);
    EXPECT_NE(log.find("request to load \"Two.stream\" during a level change is dropped"), std::string::npos);
    EXPECT_EQ(::Game::GetLevelChangeRequest(), ::Game::kLevelChangeNone);
    EXPECT_STREQ(GameState::GetCurrentStreamFilename(), "One.stream");
    // Outside a change the same script request is kept for the next frame.
    EXPECT_EQ(Lua::CallFunction("GBL_SetUpLevel"), 0);
    EXPECT_TRUE(::Game::IsLevelQueuedForLoad());
    Change();
    EXPECT_STREQ(GameState::GetCurrentStreamFilename(), "Two.stream");
}

TEST_F(GameLevelTest, AFailedLoadIsReportedFlushedAndFallsBackToTheLastLevel)
{
    // Three ways to fail: Missing.stream is not registered, Broken.stream reports failure after it
    // has already made an object, and NoMode.stream loads but leaves no game mode. All must end in
    // the same flushed state, with no placed objects and no Lua state.
    mLoader.mLevels["Broken.stream"].mbLoads = false;
    mLoader.mLevels["Broken.stream"].mOnLoad = [] { QorvTest::MakePlaced("half"); };
    mLoader.mLevels["NoMode.stream"].mbMakesGameMode = false;
    for (const char* stream : {"Missing.stream", "Broken.stream", "NoMode.stream"})
    {
        Load("One.stream");
        ::Game::RequestLoadLevel(stream, nullptr, false);
        const std::string log = Change();
        EXPECT_NE(log.find("failed to load"), std::string::npos) << stream;
        EXPECT_FALSE(GameState::IsLevelPresent()) << stream;
        EXPECT_EQ(GameState::GetGameMode(), nullptr) << stream;
        EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty()) << stream;
        EXPECT_EQ(Lua::GetLuaState(), nullptr) << stream;
        // The last level that loaded is requested for the next frame.
        EXPECT_TRUE(::Game::IsLevelQueuedForLoad()) << stream;
        EXPECT_STREQ(GameState::GetCurrentStreamFilename(), "One.stream") << stream;
        // The first change only posted the fallback request; this one carries it out.
        Change();
        EXPECT_TRUE(GameState::IsLevelPresent()) << stream;
    }
}

// The start-up level's script asks for a second level that is missing, and
// would ask again each time the start-up level comes back: after the one
// failed attempt the start-up level stays, and the refusal is logged once.
TEST_F(GameLevelTest, AMissingSecondLevelEndsInTheStartupLevelWithOneRefusal)
{
    mLoader.mLevels["Startup.stream"].mOnLoad = [] {
        runScript("function GBL_Next() game.load_level('Level2.stream') end");
    };
    QorvTest::LogCapture capture;
    Load("Startup.stream");
    for (int round = 0; round < 4; ++round)
    {
        ASSERT_TRUE(GameState::IsLevelPresent()) << round;
        EXPECT_EQ(Lua::CallFunction("GBL_Next"), 0);
        // In the first round this runs twice, once for the failing Level2.stream and once for the
        // return to Startup.stream. In later rounds the request is refused on the spot, so nothing
        // is pending and the loop does not start.
        while (::Game::GetLevelChangeRequest() != ::Game::kLevelChangeNone)
            Change();
    }
    EXPECT_STREQ(GameState::GetCurrentStreamFilename(), "Startup.stream");
    // The loader records an attempt even for a level it does not have, so one entry means that
    // Level2.stream was tried a single time.
    EXPECT_EQ(std::count(mLoader.mReads.begin(), mLoader.mReads.end(), "Level2.stream"), 1);
    std::vector<std::string> refusals;
    for (const std::string& text : capture.Texts(Qorv::Log::kWarning))
        if (text.find("refused") != std::string::npos)
            refusals.push_back(text);
    EXPECT_EQ(refusals, (std::vector<std::string>{"Game: request to load \"Level2.stream\" refused: it failed to "
                                                  "load and its file has not changed"}));
    EXPECT_FALSE(::Game::IsWithoutLevel());
}

// A broken level may be asked for again once its file (or its language
// overlay) has been replaced; a later success forgets the failure.
TEST_F(GameLevelTest, AFailedLevelIsLoadedAgainOnceItsFileChanged)
{
    // Whether a failed level may be retried depends on its file, so real files are needed here,
    // although the fake loader still decides the outcome of the load.
    DiscScratch disc;
    disc.Write("Broken.stream", "broken");
    disc.Mount();
    mLoader.mLevels["Broken.stream"].mbLoads = false;
    Load("One.stream");
    ::Game::RequestLoadLevel("Broken.stream", nullptr, false);
    Change();
    Change(); // back in the fallback level
    ASSERT_STREQ(GameState::GetCurrentStreamFilename(), "One.stream");

    const std::string overlay = std::string("LOCAL/") + Qorv::GetCurrentLanguage() + "/Broken.stream";
    // The overlay entry fails as well, for want of a game mode, so the second pass also ends in
    // the fallback level.
    mLoader.mLevels[overlay].mbMakesGameMode = false;
    // Each pass first shows that an unchanged file is refused, then replaces one file and shows
    // that the request is accepted. Of the two changes, the first fails again and records the new
    // failure, and the second returns to One.stream. The next pass relies on that fresh failure
    // for its own refusal.
    for (const std::string& changed : {std::string("Broken.stream"), overlay})
    {
        ::Game::RequestLoadLevel("broken.STREAM", nullptr, false); // the disc ignores letter case
        EXPECT_FALSE(::Game::IsLevelQueuedForLoad()) << changed;
        disc.Write(changed, "rebuilt, and longer");
        disc.Mount();
        ::Game::RequestLoadLevel("Broken.stream", nullptr, false);
        EXPECT_TRUE(::Game::IsLevelQueuedForLoad()) << changed;
        Change();
        Change();
    }
    // Now the level loads once, then is set to fail again with its file untouched. The request is
    // still accepted at the end, because the success in between cleared the record of the failure.
    mLoader.mLevels["Broken.stream"].mbLoads = true;
    disc.Write("Broken.stream", "fixed at last");
    disc.Mount();
    Load("Broken.stream");
    mLoader.mLevels["Broken.stream"].mbLoads = false;
    Load("One.stream");
    ::Game::RequestLoadLevel("Broken.stream", nullptr, false);
    EXPECT_TRUE(::Game::IsLevelQueuedForLoad());
}

// Nothing loaded before and nothing to fall back to: the game says it has no
// level, until a request is accepted again.
TEST_F(GameLevelTest, AFailedFirstLevelLeavesTheGameWithoutALevel)
{
    ::Game::RequestLoadLevel("Missing.stream", nullptr, false);
    Change();
    EXPECT_FALSE(GameState::IsLevelPresent());
    EXPECT_FALSE(::Game::IsLevelQueuedForLoad());
    EXPECT_TRUE(::Game::IsWithoutLevel());
    // Accepting and loading any level ends the state of having none.
    Load("One.stream");
    EXPECT_FALSE(::Game::IsWithoutLevel());
}

TEST_F(GameLevelTest, EachLevelChangeSumsUpItsOwnWarningsInOneLine)
{
    mLoader.mLevels["One.stream"].mOnLoad = [] {
        Qorv::Log::Warning("Test", "first");
        Qorv::Log::Warning("Test", "second");
    };
    mLoader.mLevels["Broken.stream"].mbLoads = false;
    mLoader.mLevels["Broken.stream"].mOnLoad = [] { Qorv::Log::Warning("Test", "broken"); };
    // Picks out the summaries, which are logged at info level; the warnings themselves are logged
    // at another level and so do not appear here.
    auto summaries = [](const QorvTest::LogCapture& capture) {
        std::vector<std::string> lines;
        for (const std::string& text : capture.Texts(Qorv::Log::kInfo))
            if (text.find("warning") != std::string::npos)
                lines.push_back(text);
        return lines;
    };
    {
        QorvTest::LogCapture capture;
        // Logged before the change starts, so it must not be counted: the summary says 2, not 3.
        Qorv::Log::Warning("Test", "before the change");
        Load("One.stream");
        EXPECT_EQ(summaries(capture), (std::vector<std::string>{"Game: level \"One.stream\": 2 warnings"}));
        // The summary is the last info line of the change, after the warnings it counts.
        EXPECT_EQ(capture.Texts(Qorv::Log::kInfo).back(), "Game: level \"One.stream\": 2 warnings");
    }
    {
        QorvTest::LogCapture capture;
        Load("Two.stream");
        // A change without warnings writes no summary at all.
        EXPECT_TRUE(summaries(capture).empty());
    }
    {
        // The summary names the level that failed, not the one it falls back to.
        QorvTest::LogCapture capture;
        ::Game::RequestLoadLevel("Broken.stream", nullptr, false);
        Change();
        EXPECT_EQ(summaries(capture), (std::vector<std::string>{"Game: level \"Broken.stream\": 1 warning"}));
    }
}

// A failed reload read no asset: it flushes the objects it made and keeps the
// assets, for the fallback's full load or, with none, the next reload.
TEST_F(GameLevelTest, AFailedReloadFlushesItsObjectsKeepsTheAssetsAndFallsBackToAFullLoad)
{
    Load("One.stream");
    // The full load still works; only the reload is made to fail.
    mLoader.mbReloadLoads = false;
    ::Game::RequestReloadInstances(false);
    EXPECT_NE(Change().find("failed to load"), std::string::npos);
    // One flush clears the old instances before the reload and the other clears what the failed
    // reload had made. Both pass 0, which is why the asset steps below never run.
    EXPECT_EQ(std::count(mSteps.begin(), mSteps.end(), "Game::_flushLevel(0)"), 2);
    for (const char* kept : {"StreamHandler::ClearStoredInstanceChunks", "AssetManager::DestroyAll",
                             "StringTableManager::Clear(0)", "PhysicsManager::Shutdown"})
        EXPECT_EQ(std::count(mSteps.begin(), mSteps.end(), kept), 0) << kept;
    EXPECT_FALSE(GameState::IsLevelPresent());
    EXPECT_EQ(GameState::GetGameMode(), nullptr);
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
    EXPECT_TRUE(::Game::IsLevelQueuedForLoad());
    Change();
    EXPECT_TRUE(GameState::IsLevelPresent());
    // The fallback goes through the stream itself and not through the stored chunks that had just
    // failed.
    EXPECT_EQ(mLoader.mReads.back(), "One.stream");

    ::Game::ClearFallbackLevel();
    ::Game::RequestReloadInstances(false);
    // With the fallback cleared, the second failed reload leaves the game without a level and with
    // nothing queued.
    Change();
    EXPECT_TRUE(::Game::IsWithoutLevel());
    EXPECT_FALSE(::Game::IsLevelQueuedForLoad());
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
    mLoader.mbReloadLoads = true;
    ::Game::ForgetFailedLevels();
    ::Game::RequestReloadInstances(false);
    Change();
    EXPECT_TRUE(GameState::IsLevelPresent());
    // In order: the first load, the failed reload, the fallback's full load, the reload that fails
    // without a fallback, and the reload that works. The last one needs no file read, since the
    // assets were kept through the failure before it.
    EXPECT_EQ(mLoader.mReads, (std::vector<std::string>{"One.stream", "reload", "One.stream", "reload", "reload"}));
    EXPECT_EQ(QorvTest::Names(CGameObject::GetPlacedList()), std::vector<std::string>{"placed"});
}

TEST_F(GameLevelTest, ALevelLoadsIntoTheLevelRegionAndItsLoadingScreenIntoScratch)
{
    DiscScratch disc;
    // The contents do not matter, because the fake loader answers the read; the entry gives the
    // loading screen a file on the disc.
    disc.Write("loading.stream", "x");
    disc.Mount();
    std::vector<int> regions;
    // Notes which memory region is current at the moment each stream is read.
    auto record = [&regions] { regions.push_back(GetCurrentMemoryRegion()); };
    mLoader.mLevels["loading.stream"].mbMakesGameMode = false;
    mLoader.mLevels["loading.stream"].mOnLoad = record;
    mLoader.mLevels["Two.stream"].mOnLoad = record;
    ::Game::RequestLoadLevel("Two.stream", "loading.stream", false);
    Change();
    // The loading screen is read first, into scratch memory, and the level second, into its own
    // region. The order of the two entries checks both points.
    EXPECT_EQ(regions, (std::vector<int>{kMemRegionScratch, kMemRegionLevel}));
    // The name given with a request is used once.
    EXPECT_STREQ(CLoadingScreen::GetFileName(), "");
}

// The level comes from the fake reader; the loading-screen streams are real files.
TEST_F(GameLevelTest, ALoadingScreenStreamThatIsMissingOrBrokenLeavesTheLoadGoingWithoutOne)
{
    using Qorv::Tools::PropertyListBuilder;
    using Qorv::Tools::StreamWriter;
    // A complete stream with one loading screen, whose bar width of 321 is looked for at the end
    // to prove that the settings came from this file.
    StreamWriter good;
    good.AddObject(0x10, "CLoadingScreen", "Screen")
        .List("CLoadingScreen", PropertyListBuilder().Int("Loading Bar Width", 321));
    // The first object is fine, but the second names a class that does not exist, which must spoil
    // the stream as a whole.
    StreamWriter badRecord;
    badRecord.AddObject(0x10, "CLoadingScreen", "Screen");
    badRecord.AddObject(0x11, "CNoSuchClass", "Junk");
    std::vector<uint8_t> truncated = good.Build();
    // Cuts a valid stream in half, so the data ends before the stream is complete.
    truncated.resize(truncated.size() / 2);
    // One loading-screen file, its bytes and whether the screen should be running while the level
    // loads.
    struct SCase
    {
        const char* mpFile;
        std::vector<uint8_t> mBytes; // none: not on the disc
        bool mbShown;
    };
    const SCase cases[] = {{"good.stream", good.Build(), true},
                           {"norecord.stream", StreamWriter().Build(), false},
                           {"badrecord.stream", badRecord.Build(), false},
                           {"truncated.stream", truncated, false},
                           {"missing.stream", {}, false}};
    DiscScratch disc;
    for (const SCase& c : cases)
        if (!c.mBytes.empty())
            disc.Write(c.mpFile, c.mBytes);
    disc.Mount();
    bool runningDuringLoad = false;
    // Sampled while the level itself is being read, since the screen has already stopped by the
    // time the change returns.
    mLoader.mLevels["Two.stream"].mOnLoad = [&runningDuringLoad] { runningDuringLoad = CLoadingScreen::IsRunning(); };
    for (const SCase& c : cases)
    {
        QorvTest::SFakeLevel& screen = mLoader.mLevels[c.mpFile];
        screen.mbMakesGameMode = false;
        // The fake entry hands the read to the real stream handler and takes over its result, so
        // the broken files fail through the actual parser.
        screen.mOnLoad = [&screen, &c] { screen.mbLoads = Qorv::StreamHandler::LoadStream(c.mpFile, false, false); };
        ::Game::RequestLoadLevel("Two.stream", c.mpFile, false);
        const std::string log = Change();
        // Whatever happens to the loading screen, the level must still load.
        EXPECT_TRUE(GameState::IsLevelPresent()) << c.mpFile << log;
        EXPECT_EQ(c.mbShown, runningDuringLoad) << c.mpFile << log;
        EXPECT_FALSE(CLoadingScreen::IsRunning()) << c.mpFile;
        const bool reported = log.find("none is shown") != std::string::npos;
        // A message is expected only for a file that is on the disc but gives no screen. The
        // missing file passes silently, and so does the good one.
        EXPECT_EQ(!c.mbShown && !c.mBytes.empty(), reported) << c.mpFile << log;
        if (c.mbShown)
        {
            EXPECT_EQ(321, CLoadingScreen::sSettings.miBarWidth);
        }
    }
}

} // namespace
