// The game's hooks as call traces: start-up order, the memory layout's order,
// the screen layout, the HUD stream choice, the flush, the lost-remote box,
// the mood and the session hooks.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/system/CallTrace.h"
#include "engine/core/system/MessageDialog.h"
#include "engine/core/text/StringTable.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/view/Camera.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hooks/SIniData.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/media/ConversationManager.h"
#include "framework/net/NetGame.h"
#include "framework/render/RenderSys.h"
#include "framework/script/Lua.h"
#include "framework/shell/CShellZoneManager.h"
#include "framework/state/GameState.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/state/CGameModeMain.h"
#include "game/main/GameMemoryLayout.h"
#include "game/main/QexIniReader.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CQEXHud.h"
#include "game/menus/lobby/CShellLobby.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/missions/CMissionSequence.h"
#include "game/missions/CMissionDefinition.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/world/CLandingPadUFO.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The steps of the trace whose names start with one of the prefixes, in order.
Strings traced(std::initializer_list<const char*> prefixes = {})
{
    Strings steps;
    for (const std::string& step : QorvTest::TraceSteps())
    {
        // No prefixes means keep everything. Otherwise rfind with position 0 can match only at the
        // start of the step, so "CMission" keeps both "CMission::FlushLevel" and
        // "CMissionManager::Init" but not "CQexLuaScriptModule::PostInit".
        bool keep = prefixes.size() == 0;
        for (const char* prefix : prefixes)
            keep = keep || step.rfind(prefix, 0) == 0;
        if (keep)
            steps.push_back(step);
    }
    return steps;
}

// Gives a rectangle as text so that a failed comparison prints readable numbers. The casts cut off
// fractions, so 226.9 and 226 would compare equal.
std::string rect(const Qorv::Vector4& r)
{
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.z)) + ", " +
           std::to_string(int(r.w)) + ")";
}

// The players a test made go, and their views with them.
void dropPlayerViews()
{
    CPlayerManager::Shutdown();
}

// The game is started once and shared by the tests, so this fixture saves the ini data and aspect
// ratio, clears players and remotes, and undoes in TearDown what the tests change. A test that
// touches further global state must restore it itself, as the ones using g_QexIniData or the
// stream loader do.
struct GameHooks : testing::Test
{
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        mSavedIni = g_IniData;
        mfSavedAspect = RenderSys::GetScreenAspectRatio();
        dropPlayerViews();
        // Every remote unbound, whatever an earlier input test polled into it.
        for (int remote = 0; remote < 4; ++remote)
            Qorv::Controls::console_controls_request(remote)->_setStatus(Qorv::Controls::kStatusNone);
        // Tracing starts after the resets above, so their steps do not get into the exact lists
        // the tests compare.
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        dropPlayerViews();
        // Tests create the box with new and leave it to this line. Deleting a null pointer does
        // nothing, so tests that made no box need no special case.
        delete CConfirmBox::GetInstance();
        CQEXHud::DestroyInstance();
        g_IniData = mSavedIni;
        RenderSys::SetScreenAspectRatio(mfSavedAspect);
        // Choosing a source also starts the mood level over, so this one call undoes both
        // settings.
        GameSpecific::SetMoodControlSource(GameSpecific::kMoodControlHeat);
        gbPauseOnDisconnect = true;
        for (int remote = 0; remote < 4; ++remote)
            Qorv::Controls::console_controls_request(remote)->_setStatus(Qorv::Controls::kStatusNone);
        ::Game::CancelLevelChangeRequest();
        QorvTest::ResetGameState();
    }

    SIniData mSavedIni = {};
    float mfSavedAspect = 0.0f;
};

TEST_F(GameHooks, PostInitStartsTheGamesServicesInOrder)
{
    const SQexIniData savedQex = g_QexIniData;
    // Default ini values keep the start-up steps independent of the settings the running game was
    // given.
    g_QexIniData = SQexIniData();
    // Switched on first, so that the false read below shows PostInit turning subtitles off.
    ConversationManager::EnableSubtitles(true);
    GameSpecific::PostInit();
    g_QexIniData = savedQex;
    // The whole trace is compared, arguments included, so a service that is added, dropped or
    // moved in PostInit needs the same change here.
    EXPECT_EQ(
        (Strings{"ProtoControls::Init(2)", "AIManager::Init", "CMissionManager::Init", "CQexLuaScriptModule::PostInit",
                 "CInventoryManager::Init", "CQexGameOptions::Init", "CProjectileDeepProbe::Init", "CPickupBrain::Init",
                 "IniFilePostInit", "PopupHintSystem::DisableHintSystem(0)", "PopupHintSystem::Initialize"}),
        traced());
    EXPECT_FALSE(ConversationManager::SubtitlesAreEnabled());
    EXPECT_TRUE(CShellZoneManager::HasInstance(0));
    EXPECT_TRUE(CShellZoneManager::HasInstance(1));
    EXPECT_FALSE(CShellZoneManager::HasInstance(2));
}

// The two recorders below are plain functions without a context argument, so they share this list.
// A test must clear it before building a layout.
Strings sLayoutCalls;

bool recordRegion(int region, unsigned int, unsigned int, unsigned int)
{
    sLayoutCalls.push_back("region " + std::to_string(region));
    return true;
}

bool recordPool(int region, unsigned int pool, unsigned int blockSize, unsigned int count, bool enabled)
{
    // Region 7, pool 3 with 2000 blocks of 128 gives "pool 7.3 128x2000"; a disabled pool has "
    // off" added, so it cannot match an enabled one.
    sLayoutCalls.push_back("pool " + std::to_string(region) + "." + std::to_string(pool) + " " +
                           std::to_string(blockSize) + "x" + std::to_string(count) + (enabled ? "" : " off"));
    return true;
}

TEST(GameMemoryLayoutOrder, SetsTheNineRegionsThenThePoolsOfRegions02735)
{
    sLayoutCalls.clear();
    GameMemoryLayout::Build(recordRegion, recordPool);
    // Nine regions and five groups of four pools make 29 calls. This has to be an ASSERT because
    // the checks below index the list directly, and a shorter one would be read past its end.
    ASSERT_EQ(9u + 20u, sLayoutCalls.size());
    for (int region = 0; region < 9; ++region)
        EXPECT_EQ("region " + std::to_string(region), sLayoutCalls[region]);
    const char* firstPools[] = {"pool 0.0 16x500", "pool 2.0 16x75000", "pool 7.0 16x5000", "pool 3.0 16x25000",
                                "pool 5.0 16x4000"};
    // Group n starts at 9 + 4n, after the nine regions. For n = 2 that is index 17, the first pool
    // of region 7, and the groups follow the order of the build, not of the region numbers.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(firstPools[n], sLayoutCalls[9 + 4 * n]);
    EXPECT_EQ("pool 7.3 128x2000", sLayoutCalls[9 + 4 * 2 + 3]);
    EXPECT_EQ("pool 5.3 64x2500", sLayoutCalls.back());
}

struct SLayoutCase
{
    const char* name;
    int players;
    bool wide;
    unsigned int width, height;
    // One row per player with x, y, width and height; the second row stays zero and unread when
    // there is one player.
    float view[2][4];
    float aspectFactor; // of the screen's aspect ratio
};

TEST_F(GameHooks, TheScreenLayoutCutsTheFrameIntoOneViewPerLocalPlayer)
{
    // The first of two views is two pixels short, which leaves a gap between them. At 456 lines
    // the upper view covers 0 to 226 and the lower one 228 to 456; in wide the left view ends at
    // 318 and the right one starts at 320. The aspect factors ignore the gap: half the height
    // gives 2, half the width 0.5.
    const SLayoutCase cases[] = {
        {"one player, wide", 1, true, 640, 480, {{0, 0, 640, 480}, {}}, 1.0f},
        {"two players, standard 640 x 456", 2, false, 640, 456, {{0, 0, 640, 226}, {0, 228, 640, 228}}, 2.0f},
        {"two players, wide", 2, true, 640, 480, {{0, 0, 318, 480}, {320, 0, 320, 480}}, 0.5f},
    };
    for (const SLayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSys::SetScreenAspectRatio(c.wide ? RenderSys::kAspectRatioWide : RenderSys::kAspectRatioStandard);
        CQEXHud::CreateInstance();
        // The mask sets one low bit per player: 1 for one player, 3 for two.
        CPlayerManager::Init(c.players, (1u << c.players) - 1u);
        GameSpecific::SetupScreenLayoutFor(c.width, c.height);
        for (int i = 0; i < c.players; ++i)
        {
            CView* view = ViewManager::GetView(static_cast<unsigned int>(i));
            ASSERT_NE(nullptr, view);
            const Qorv::Vector4 expected(c.view[i][0], c.view[i][1], c.view[i][2], c.view[i][3]);
            EXPECT_EQ(rect(expected), rect(view->GetViewport())) << "view " << i;
            EXPECT_FLOAT_EQ(RenderSys::GetScreenAspectRatio() * c.aspectFactor,
                            view->GetLCamera()->GetEngineCamera()->GetAspectRatio());
            // One rectangle has to reach the camera view, the HUD, the shell zone and the pointer
            // window alike. The pointer window is checked by size only, as it reports no position.
            EXPECT_EQ(rect(expected), rect(CQEXHud::Instance()->GetViewport(i)));
            EXPECT_EQ(rect(expected), rect(CShellZoneManager::GetInstance(i)->GetViewport()));
            int width = 0, height = 0;
            ASSERT_TRUE(ProtoControls::GetPointerWindowSize(i, width, height));
            EXPECT_EQ(static_cast<int>(c.view[i][2]), width);
            EXPECT_EQ(static_cast<int>(c.view[i][3]), height);
        }
        if (c.players == 1)
        {
            EXPECT_EQ(nullptr, ViewManager::GetView(1));
        }
        // Each case starts without players, so no view from the case before can satisfy its
        // checks.
        dropPlayerViews();
    }
}

TEST_F(GameHooks, TheHudStreamFollowsTheScreenShapeAndTheIniPlayerCount)
{
    struct Case
    {
        unsigned int players;
        bool wide;
        const char* stream;
    };
    const Case cases[] = {{1, true, "HUD_WII_WIDE.STREAM"},
                          {1, false, "HUD_WII_STANDARD.STREAM"},
                          {2, true, "HUD_WII_WIDE_SPLIT.STREAM"},
                          {2, false, "HUD_WII_STANDARD_SPLIT.STREAM"}};
    for (const Case& c : cases)
    {
        // The player count is taken from the ini data here; no players are created for this test.
        g_IniData.muNumLocalPlayers = c.players;
        RenderSys::SetScreenAspectRatio(c.wide ? RenderSys::kAspectRatioWide : RenderSys::kAspectRatioStandard);
        EXPECT_STREQ(c.stream, GameSpecific::GetHudStreamName());
    }
}

Strings sLoadedStreams;

// Takes the place of the real stream load: it notes the path, reads nothing and reports success.
bool recordStreamLoad(const char* path, bool, bool)
{
    sLoadedStreams.push_back(path);
    return true;
}

TEST_F(GameHooks, OnlyAFullLoadOfAPlayLevelLoadsTheHudStream)
{
    sLoadedStreams.clear();
    ::Game::SStreamLoader loader = ::Game::kDefaultStreamLoader;
    // Only the load function is replaced; the copy keeps the other default entries. The default
    // loader has to be set again at the end, because the fixture does not do it.
    loader.mpLoadStream = recordStreamLoad;
    ::Game::SetStreamLoader(loader);
    g_IniData.muNumLocalPlayers = 2;
    RenderSys::SetScreenAspectRatio(RenderSys::kAspectRatioWide);

    // The three calls differ in one condition each: the first lacks the game mode, the second the
    // full load, and the third has both.
    GameSpecific::PostLoadStream(true); // no main game mode
    auto* mode = new CGameModeMain();
    GameSpecific::PostLoadStream(false); // the placed objects only
    GameSpecific::PostLoadStream(true);
    // The mode is detached before it is deleted, so the game state keeps no pointer to freed
    // memory.
    GameState::SetGameMode(nullptr);
    delete mode;
    ::Game::SetStreamLoader(::Game::kDefaultStreamLoader);

    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(sLoadedStreams.empty());
    EXPECT_NE(std::string::npos, sLoadedStreams.back().find("HUD_WII_WIDE_SPLIT.STREAM"));
    for (const std::string& path : sLoadedStreams)
        EXPECT_NE(std::string::npos, path.find("HUD_WII_WIDE_SPLIT.STREAM")) << "one load only: " << path;
}

TEST_F(GameHooks, TheFlushLeavesThePlayersTheirViewsWhichGoWithThePlayers)
{
    CPlayerManager::Init(2, 3u);
    // The pointer is kept so that the check after the flush can tell the same view from a newly
    // made one.
    CView* first = ViewManager::GetView(0);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, ViewManager::GetView(1));
    // The list compared below is exact, so it may hold only the steps of the flush and none from
    // making the players.
    Qorv::CallTrace::Enable(true);
    // Any value but 0 will do; it makes the reset by the flush visible.
    CLandingPadUFO::suUFOLandingZoneIndex = 3;
    GameSpecific::FlushLevel(true);
    EXPECT_EQ(first, ViewManager::GetView(0)) << "the players own their views";
    EXPECT_EQ((Strings{"CMissionManager::FlushLevel(1)", "CMission::FlushLevel", "CQexLuaScriptModule::FlushLevel",
                       "CPickupObject::FlushLevel", "CLandingPadUFO::FlushLevel", "QEXShellControls::Shutdown",
                       "ProtoControls::StopVibration(-1)", "CInventoryManager::FlushLevel", "MPReferee::OnLevelFlush",
                       "CMPBeacon::OnLevelFlush"}),
              traced());
    EXPECT_EQ(0u, CLandingPadUFO::suUFOLandingZoneIndex) << "the next level numbers its pads from 0";
    CPlayerManager::Shutdown();
    EXPECT_EQ(nullptr, ViewManager::GetView(0));
    EXPECT_EQ(nullptr, ViewManager::GetView(1));
    // Starting again with one player after two must bring back the first view only.
    CPlayerManager::Init(1, 1u);
    EXPECT_NE(nullptr, ViewManager::GetView(0));
    EXPECT_EQ(nullptr, ViewManager::GetView(1));
}

// A level left during a cutscene or with its script's handlers named must not
// pass either on to the next level.
TEST_F(GameHooks, TheFlushClearsTheClassWideBehaviourCallbacksAndSpawnFlags)
{
    // Every slot gets a handler, so a flush that misses a single one fails and prints its number.
    for (int slot = 0; slot < CGameOidAI::kBehaviorCount; ++slot)
        CGameOidAI::SetBehaviorChangeScriptCallback(static_cast<CGameOidAI::EAIBehaviors>(slot), "Level_Handler");
    CSpawner::sbSpawnAllInOuterRadius = true;
    CSpawner::sbSpecialAlert = true;
    GameSpecific::FlushLevel(false); // an instance reload flushes them too
    for (int slot = 0; slot < CGameOidAI::kBehaviorCount; ++slot)
        EXPECT_STREQ("", CGameOidAI::GetBehaviorChangeScriptCallback(static_cast<CGameOidAI::EAIBehaviors>(slot)))
            << slot;
    EXPECT_FALSE(CSpawner::sbSpawnAllInOuterRadius);
    EXPECT_FALSE(CSpawner::sbSpecialAlert);
}

TEST_F(GameHooks, ThePlacedObjectsPreInitRunsTheMissionClassBeforeTheManager)
{
    GameSpecific::PreInitPlacedObjects();
    EXPECT_EQ((Strings{"CMission::PreInitPlacedObjects", "CMissionManager::PreInitPlacedObjects"}),
              traced({"CMission"}));
}

TEST_F(GameHooks, AnUnpluggedRemoteOfALocalPlayerOpensTheDisconnectBoxOnce)
{
    Qorv::Controls::console_controls_request(0)->_setStatus(Qorv::Controls::kStatusDisconnected);
    GameSpecific::ControlsUpdate(); // no box yet: nothing shown, asked again next frame
    CConfirmBox* box = new CConfirmBox;
    // With this switch off, a disconnected remote opens nothing even though a box now exists.
    gbPauseOnDisconnect = false;
    GameSpecific::ControlsUpdate();
    EXPECT_FALSE(box->IsActive());
    gbPauseOnDisconnect = true;

    // The hide count is compared with this starting value. Opening the box adds one, a second
    // update while it shows adds nothing, and cancelling takes the one away again.
    const int hidden = CHudManager::Instance().GetHideCount(CHudManager::kLayer1);
    GameSpecific::ControlsUpdate();
    ASSERT_TRUE(box->IsActive());
    EXPECT_EQ(CConfirmBox::PAGE_NOTICE, box->GetPageKind());
    EXPECT_STREQ("WII_CONT_10", box->GetMessageStringTextTag());
    EXPECT_EQ(0, box->GetController());
    EXPECT_EQ(hidden + 1, CHudManager::Instance().GetHideCount(CHudManager::kLayer1));
    GameSpecific::ControlsUpdate(); // already showing
    EXPECT_EQ(hidden + 1, CHudManager::Instance().GetHideCount(CHudManager::kLayer1));
    box->HandleCancel();
    EXPECT_EQ(hidden, CHudManager::Instance().GetHideCount(CHudManager::kLayer1));
}

TEST_F(GameHooks, OutsideTheMainGameModeOnlyTheFirstRemoteCounts)
{
    CConfirmBox* box = new CConfirmBox;
    // The second remote is lost from here on, but without the main game mode and a second player
    // the first update ignores it.
    Qorv::Controls::console_controls_request(1)->_setStatus(Qorv::Controls::kStatusDisconnected);
    GameSpecific::ControlsUpdate();
    EXPECT_FALSE(box->IsActive());
    auto* mode = new CGameModeMain();
    CPlayerManager::Init(2, 3u);
    GameSpecific::ControlsUpdate();
    EXPECT_TRUE(box->IsActive());
    EXPECT_EQ(1, box->GetController());
    box->HandleAccept();
    GameState::SetGameMode(nullptr);
    delete mode;
}

TEST_F(GameHooks, TheMoodLevelIsClampedWhenReadAndTheSourceResetsIt)
{
    GameSpecific::SetMoodControlSource(GameSpecific::kMoodControlScript);
    GameSpecific::SetMoodLevel(9);
    EXPECT_EQ(4, GameSpecific::GetMoodLevel());
    // The decrease works from the clamped level: 9 is read as 4, so one step down gives 3. Taking
    // one from a stored 9 would leave 8, which would still read as 4.
    GameSpecific::DecreaseMoodLevel();
    EXPECT_EQ(3, GameSpecific::GetMoodLevel());
    GameSpecific::SetMoodLevel(-3);
    EXPECT_EQ(0, GameSpecific::GetMoodLevel());
    // Raises the level from 0 so that choosing the source, even the same one again, has something
    // to reset.
    GameSpecific::IncreaseMoodLevel();
    GameSpecific::IncreaseMoodLevel();
    GameSpecific::SetMoodControlSource(GameSpecific::kMoodControlScript);
    EXPECT_EQ(0, GameSpecific::GetMoodLevel()) << "choosing a source starts the level over";

    GameSpecific::SetMoodControlSource(GameSpecific::kMoodControlHeat);
    EXPECT_EQ(0, GameSpecific::GetMoodLevel()) << "a level without a heat manager has no heat";
    // From here the level comes from the heat: 3 is passed on although the script level is set to
    // 1, and 7 is cut to 4 by the same limit as a script level.
    auto* heat = new CHeatManager();
    heat->SetHeatLevel(3, true, true);
    GameSpecific::SetMoodLevel(1); // the heat wins under its own source
    EXPECT_EQ(3, GameSpecific::GetMoodLevel());
    heat->SetHeatLevel(7, true, true);
    EXPECT_EQ(4, GameSpecific::GetMoodLevel());
    // The manager is a game object, so it goes through DestroyObject and a purge here instead of a
    // plain delete.
    CGameObject::DestroyObject(heat);
    CGameObject::PurgeDeadObjects();
}

TEST_F(GameHooks, ALostSessionUnpausesAndReturnsToTheShellAtOnce)
{
    // Saved so that dismissing the dialog at the end can pass the earlier answer back instead of
    // leaving a new one behind.
    const int lastAnswer = Qorv::MessageDialog::GetLastYesNoResult();
    // Two players and the saved flag are set to differ from the expected outcome: the count must
    // fall to 1, and the flag must be carried over to g_bReallyStartAfterMission.
    g_IniData.muNumLocalPlayers = 2;
    g_bSavedStartAfterMission = true;
    RenderSys::SetScreenAspectRatio(RenderSys::kAspectRatioWide);
    GameSpecific::NetworkLost(1);
    EXPECT_FALSE(GameState::IsPaused());
    // The return is only requested, not carried out. The request is cancelled below before the
    // second half asks for another.
    EXPECT_EQ(::Game::kLevelChangeFull, ::Game::GetLevelChangeRequest());
    EXPECT_STREQ("SHELL_WII_WIDE.STREAM", GameState::GetCurrentStreamFilename());
    EXPECT_EQ(1u, g_IniData.muNumLocalPlayers);
    EXPECT_TRUE(g_bReallyStartAfterMission);
    EXPECT_FALSE(CMissionManager::GetAutosaveOnCompletion());
    ::Game::CancelLevelChangeRequest();

    RenderSys::SetScreenAspectRatio(RenderSys::kAspectRatioStandard);
    // A made-up name shows that the standard shell stream is taken from the ini data. TearDown
    // restores the real one.
    std::snprintf(g_IniData.mszStandardShellStreamFile, sizeof g_IniData.mszStandardShellStreamFile, "%s",
                  "MyShell.stream");
    GameSpecific::ReturnToShell();
    EXPECT_STREQ("MyShell.stream", GameState::GetCurrentStreamFilename());
    Qorv::MessageDialog::Dismiss(lastAnswer);
}

// Lua calls probeChunk through a plain function pointer, so what it sees is handed to the test
// through these two variables.
Qorv::Shell::Chunk* spChunkDuringCall = nullptr;
int siCallsHeard = 0;

int probeChunk(lua_State*)
{
    spChunkDuringCall = Qorv::Shell::ShellState::GetCurrentChunk();
    ++siCallsHeard;
    // The number of results handed to Lua, not a status.
    return 0;
}

// The dialog shows nothing here: the close action runs at once. The game
// browses for games again and the script hears of it with the lobby's chunk
// current; the chunk that was current comes back.
TEST_F(GameHooks, ALostSessionGameBrowsesAgainAndTellsTheScriptInTheLobbysChunk)
{
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    // Makes the function a Lua global, so the script's handler below can call back into the test.
    lua_register(Lua::GetLuaState(), "probe", probeChunk);
    const char* script = "function GBL_NetworkGameLost() probe() end";
    ASSERT_EQ(0, Lua::LoadBuffer(script, static_cast<int>(std::strlen(script))));
    const int lastAnswer = Qorv::MessageDialog::GetLastYesNoResult();
    ASSERT_TRUE(Qorv::StringTableManager::IsInitialised());
    Qorv::StringTable* texts = Qorv::StringTableManager::Instance()->GetTable(true);
    ASSERT_NE(nullptr, texts);
    // Known texts let the shown message be compared exactly; the two strings appear joined by a
    // space.
    const std::u16string linkLost = u"Link lost", noPlayer = u"No player";
    ASSERT_TRUE(texts->Set("MP_BadGameLink", reinterpret_cast<const unsigned short*>(linkLost.c_str())));
    ASSERT_TRUE(texts->Set("MP_CannotFindPlayer", reinterpret_cast<const unsigned short*>(noPlayer.c_str())));
    // Two separate chunks tell the lobby's from the one that was current before, so both the
    // switch and the switch back can be seen.
    Qorv::Shell::Chunk lobbyChunk, shownChunk;
    Qorv::Shell::ShellState::SetCurrentChunk(&shownChunk);

    // Without a lobby screen the script must still be told, but with no chunk current, and the
    // earlier chunk must come back all the same.
    for (bool withLobby : {true, false})
    {
        SCOPED_TRACE(withLobby ? "a lobby screen" : "no lobby screen");
        std::unique_ptr<CShellLobby> lobby(withLobby ? new CShellLobby : nullptr);
        if (lobby)
            lobby->SetChunk(&lobbyChunk);
        siCallsHeard = 0;
        GameSpecific::NetworkGameLost();
        EXPECT_EQ(1, siCallsHeard);
        EXPECT_EQ(withLobby ? &lobbyChunk : nullptr, spChunkDuringCall);
        EXPECT_EQ(&shownChunk, Qorv::Shell::ShellState::GetCurrentChunk());
        EXPECT_EQ(NetGame::kStateBrowsing, NetGame::GetState());
        EXPECT_EQ(0u, GameState::GetSimPauseRequestCount());
        EXPECT_STREQ("Link lost No player", Qorv::MessageDialog::GetShownMessage());
        Qorv::MessageDialog::Dismiss(lastAnswer); // a finish hook would run a second time here
        EXPECT_EQ(1, siCallsHeard);
        lobby.reset();
        // Leaves the browsing state, so the second pass has to reach it by itself.
        NetGame::Flush();
    }
    // The chunk is a local of this test, so the shell state must let go of it before it is
    // destroyed.
    Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
    Lua::Shutdown();
}

TEST_F(GameHooks, TheShellStartRegistersTheScriptTableAndTheReferee)
{
    GameSpecific::OnShellInit();
    EXPECT_EQ((Strings{"MPReferee::Init"}), traced());
    GameSpecific::SetCurrentLuaControllerId(1);
    EXPECT_EQ(1, GameSpecific::GetCurrentLuaControllerId());
    // The id outlives the test and TearDown does not restore it.
    GameSpecific::SetCurrentLuaControllerId(0);
}

TEST_F(GameHooks, TheLevelSetUpRaisesTheStoryProgressToTheIniStartMission)
{
    struct Case
    {
        const char* name;
        bool after;
        bool exists;
        unsigned int before;
        unsigned int expected;
    };
    const Case cases[] = {
        {"m3", false, true, 0, 2},  // started at mission 3: two done
        {"M3", true, true, 0, 3},   // started after it
        {"M3", false, false, 0, 0}, // its mission object is not in the level
        {"M9", false, true, 0, 0},  // a mission nobody knows
        {"M3", false, true, 5, 5},  // progress is never lowered
    };
    // The inventory entry that counts the finished story missions; its item count is the progress
    // each case seeds and reads back.
    const CInventoryManager::InventoryItemSpec story(CInventoryManager::kMissionSetAll,
                                                     CInventoryManager::kMissionDataStory);
    for (const Case& c : cases)
    {
        // The level's sequence holds "M3"; its mission object exists after a full load's set-up.
        CStoryMissionSpec spec;
        spec.SetName("M3");
        // The expected progress comes from this number: starting at mission 3 means 3 - 1 = 2 are
        // done, starting after it means 3. The name given in the ini is matched without regard to
        // case, as "m3" finds "M3".
        spec.miMissionSequence = 3;
        CMissionSequence sequence;
        sequence.AddMissionSpec(&spec);
        if (c.exists)
            CMissionManager::CreateMissions();
        // Seeds the progress the result is measured against. In the last case 5 already exceeds
        // the 2 that the start mission would give, so it stays 5.
        CInventoryManager::Instance()->SetItemCount(story, c.before);
        std::snprintf(g_szStartMissionName, sizeof g_szStartMissionName, "%s", c.name);
        g_bReallyStartAfterMission = c.after;
        GameSpecific::PostLevelLoad(true);
        EXPECT_EQ(c.expected, CInventoryManager::Instance()->GetItemCount(story)) << c.name;
        // The spec and the sequence are locals of this pass, so missions made from them are
        // flushed before both go out of scope.
        CMissionManager::FlushLevel(true);
    }
    CInventoryManager::Instance()->Reset();
}

} // namespace
