// The game's answers to the framework's hooks, and the services start-up sets
// up from them.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/memory/StandardRegion.h"
#include "engine/core/system/MessageDialog.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/main/MemoryLayout.h"
#include "framework/net/NetGame.h"
#include "framework/prop/CBasePickup.h"
#include "framework/prop/CDecoration.h"
#include "framework/state/GameState.h"
#include "engine/shell/Objects.h"
#include "game/menus/lobby/CMPStartButton.h"
#include "game/menus/CNumberDisplay.h"
#include "game/menus/selectors/CShellGorboWeaponSelector.h"
#include "game/menus/selectors/CShellUfoWeaponSelector.h"
#include "game/menus/CStringDisplay.h"
#include "game/menus/selectors/CUFOEntrySelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

TEST(GameStartupWithTheGame, HandsTheGamesCountsToTheServices)
{
    const QorvTest::SGameStartup& startup = QorvTest::StartGameOnce();
    ASSERT_TRUE(startup.mbInitSucceeded);
    // Each step is looked for on its own in the steps recorded at start-up, so this checks the
    // arguments the services received and not their order.
    for (const char* step :
         {"ConversationManager::Init(0,3)", "CHudManager::InitializeHud(0,512)", "CHudManager::InitializeHud(1,32)",
          "NetGame::Init(29)", "VideoManager::Init(1)", "SoundManager::Init(0)", "MotionManager::Init(1)",
          "ViewManager::Init(2)", "CameraManager::Init(100)"})
        EXPECT_NE(startup.mSteps.end(), std::find(startup.mSteps.begin(), startup.mSteps.end(), step)) << step;
    EXPECT_EQ(512u, CHudManager::Instance().GetMaxSprites(CHudManager::kLayer0));
    EXPECT_EQ(32u, CHudManager::Instance().GetMaxSprites(CHudManager::kLayer1));
    EXPECT_EQ(12u, CDecoration::suCollisionLayer); // the game's physics settings ran last
}

TEST(GameSpecificHooks, SetTheVideoSkipButtonOverTheDefaults)
{
    ::Game::InitializationParameters game;
    // Starts at a value other than the expected 1, so the check passes only if the hook really
    // overwrites it.
    game.miVideoSkipButton = 7;
    GameSpecific::GetInitializationParameters(game);
    EXPECT_EQ(1, game.miVideoSkipButton);
    EXPECT_EQ(0, game.miConsoleController);
    EXPECT_EQ(1, game.miHomeMenuFallbackLanguage);
}

TEST(GameSpecificHooks, ChooseTheLoadingScreenByTheCurrentStream)
{
    // Only this exact name, with its capital S, gives an empty loading screen name. Any other
    // tried here, the empty one included, falls through to loading_screen0.stream.
    GameState::SetCurrentStreamFilename("Startup.stream");
    EXPECT_STREQ("", GameSpecific::GetLoadingScreenFilename());
    GameState::SetCurrentStreamFilename("startup.stream"); // names compare exactly
    EXPECT_STREQ("loading_screen0.stream", GameSpecific::GetLoadingScreenFilename());
    GameState::SetCurrentStreamFilename("");
    EXPECT_STREQ("loading_screen0.stream", GameSpecific::GetLoadingScreenFilename());
}

TEST(GameSpecificHooks, SetThePickupLayersAndTheShellKindsBeforeALoad)
{
    // Both layers start at zero, so the 15 and 27 checked below can come only from PreLoadStream.
    CBasePickup::suPlayerDetectPhysicsLayer = CBasePickup::suDynamicPhysicsLayer = 0;
    // Starts from an empty registry, so the count of 18 below covers only the kinds that
    // PreLoadStream registers.
    Qorv::Shell::ObjectFactory::Init();
    GameSpecific::PreLoadStream(true);
    EXPECT_EQ(15u, CBasePickup::suPlayerDetectPhysicsLayer);
    EXPECT_EQ(27u, CBasePickup::suDynamicPhysicsLayer);
    // Every kind by name, with its id; 85 twice, each name with its own class.
    static const char* const kKinds[] = {
        "joined_players_list", "available_games_list", "zeth_weapon_selector", "gorbo_weapon_selector",
        "ufo_weapon_selector", "string_display",       "number_display",       "research_screen",
        "zone",                "statboard_screen",     "vertical_scrollbar",   "starmap_screen",
        "unlockables_screen",  "toggle_button",        "guide_screen",         "mp_start_button",
        "ufo_entry_selector",  "pk_menu_selector"};
    // Entry i belongs to kKinds[i], so a new kind needs an entry in both arrays, the loop bound
    // and the count. The ids run from 70 to 86, which is 17 values for 18 names.
    static const unsigned kIds[] = {70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 85, 86};
    EXPECT_EQ(18u, Qorv::Shell::ObjectFactory::GetKindCount());
    for (unsigned i = 0; i < 18; ++i)
    {
        unsigned id = 0;
        EXPECT_NE(nullptr, Qorv::Shell::ObjectFactory::FindCreator(kKinds[i], id)) << kKinds[i];
        EXPECT_EQ(kIds[i], id) << kKinds[i];
    }
    unsigned id = 0;
    // FindCreator returns the function that makes the object and writes the kind's id into its
    // second argument; the object is then made from the name and that id.
    std::unique_ptr<Qorv::Shell::Sequence> button(Qorv::Shell::ObjectFactory::FindCreator("mp_start_button", id)(
        "mp_start_button", id));
    std::unique_ptr<Qorv::Shell::Sequence> entry(Qorv::Shell::ObjectFactory::FindCreator("ufo_entry_selector", id)(
        "ufo_entry_selector", id));
    // Both kinds carry id 85, so the id cannot tell them apart. The casts prove that the name
    // picks the class.
    EXPECT_NE(nullptr, dynamic_cast<CMPStartButton*>(button.get()));
    EXPECT_NE(nullptr, dynamic_cast<CUFOEntrySelector*>(entry.get()));
    // The vehicles' rings and the value displays are made as their own classes.
    auto make = [&id](const char* kind) {
        // Each call overwrites the captured id. The object made lasts only to the end of the
        // statement that uses it, which is long enough for the casts below.
        return std::unique_ptr<Qorv::Shell::Sequence>(Qorv::Shell::ObjectFactory::FindCreator(kind, id)(kind, id));
    };
    EXPECT_NE(nullptr, dynamic_cast<CShellGorboWeaponSelector*>(make("gorbo_weapon_selector").get()));
    EXPECT_NE(nullptr, dynamic_cast<CShellUfoWeaponSelector*>(make("ufo_weapon_selector").get()));
    EXPECT_NE(nullptr, dynamic_cast<CStringDisplay*>(make("string_display").get()));
    EXPECT_NE(nullptr, dynamic_cast<CNumberDisplay*>(make("number_display").get()));
    // The registry is shared by the whole process, so it is emptied of the game's kinds and the
    // core ones are registered again for the tests that follow.
    Qorv::Shell::ObjectFactory::Init();
    Qorv::Shell::CoreObjects::RegisterAll();
}

TEST(GameSpecificHooks, ANetworkMessageThatCannotBeShownReleasesItsHold)
{
    QorvTest::ResetGameState();
    // Dismissing the message records an answer, so the old one is kept and given back, leaving
    // GetLastYesNoResult unchanged.
    const int lastAnswer = Qorv::MessageDialog::GetLastYesNoResult();
    GameSpecific::JoinFailed(true);
    // A request count left above zero would keep the simulation paused with no message on screen
    // to end it.
    EXPECT_EQ(0u, GameState::GetSimPauseRequestCount());
    EXPECT_FALSE(GameState::IsSimPaused());
    Qorv::MessageDialog::Dismiss(lastAnswer); // the message it put up, answered as before
}

TEST(GameSpecificHooks, ANetworkTimeoutThatCannotBeShownGoesOfflineAndBackToTheLobby)
{
    QorvTest::StartGameOnce();
    QorvTest::ResetGameState();
    const int lastAnswer = Qorv::MessageDialog::GetLastYesNoResult();
    // Besides going offline, this asks for a change to the lobby level. The request is cancelled
    // below, so no later frame acts on it.
    GameSpecific::NetworkGameTimeout();
    EXPECT_EQ(NetGame::kStateOffline, NetGame::GetState());
    EXPECT_STREQ("lobby.stream", GameState::GetCurrentStreamFilename());
    // The addresses are compared: time must come from the local game clock object itself, not from
    // a network time source.
    EXPECT_EQ(&GameState::GetGameClock(), GameState::GetTimeSync());
    ::Game::CancelLevelChangeRequest();
    Qorv::MessageDialog::Dismiss(lastAnswer);
    QorvTest::ResetGameState();
}

TEST(GameSpecificHooks, GiveTheGamesSizesAndRates)
{
    // The starting values differ from the expected 100, 2, 0 and 3, so an output that the hooks
    // failed to write would show.
    unsigned int cameras = 0, views = 0, skipLine = 9, skipConversation = 9;
    GameSpecific::GetMaxCamerasAndViews(cameras, views);
    GameSpecific::GetConversationButtons(skipLine, skipConversation);
    EXPECT_EQ(100u, cameras);
    EXPECT_EQ(2u, views);
    EXPECT_EQ(0u, skipLine);
    EXPECT_EQ(3u, skipConversation);
    EXPECT_EQ(2u, GameSpecific::GetSimTickCap());
    // The tick length that the frame test in GameModeMainUpdateTest.cpp steps its clock by, twice
    // over; a change here changes how many ticks that test gets.
    EXPECT_FLOAT_EQ(0.0333667f, GameSpecific::GetGameFrameLength());
    EXPECT_EQ(0.0f, GameSpecific::GetPhysicsFrameLength());
    EXPECT_EQ(15500u, GameSpecific::GetMaxGameObjectNodes());
    EXPECT_STREQ("RAZI00000", GameSpecific::GetProductID());
    EXPECT_FALSE(GameSpecific::AreButtonsSwapped());
    EXPECT_EQ(29u, GameSpecific::GetPacketTypeCount());
    EXPECT_EQ(1u, GameSpecific::GetNumUpdatePhases());
    EXPECT_EQ(0u, GameSpecific::GetSoundPoolSize());
    // The same two sizes must reach InitializeHud at start-up, which the first test of this file
    // checks.
    EXPECT_EQ(512u, GameSpecific::GetHudLayerMaxSprites(CHudManager::kLayer0));
    EXPECT_EQ(32u, GameSpecific::GetHudLayerMaxSprites(CHudManager::kLayer1));
}

TEST(GameMemoryLayout, BuildsTheNineRegionsOfTheGame)
{
    struct Case
    {
        EMemRegion region;
        const char* name;
        bool mem1;
        uint32_t pool0Count;
    };
    const Case cases[] = {
        {kMemRegionCore, "Core", false, 500},
        {kMemRegionGlobal, "Global", true, 0},
        {kMemRegionLevel, "Level", false, 75000},
        {kMemRegionScratch, "Scratch", false, 25000},
        {kMemRegionPhysics, "Physics", true, 0},
        {kMemRegionScripts, "Scripts", true, 4000},
        {kMemRegionMem1Graphics, "Mem1Graphics", true, 0},
        {kMemRegionMem1Level, "Mem1Level", true, 5000},
        {kMemRegionMem1Core, "Mem1Core", true, 0},
    };
    // Indexed by the region's enum value and not by its row in the cases above, so the order here
    // must follow EMemRegion.
    const uint32_t expectedSizes[kNumMemRegions] = {0x800000, 0x20000,  0x2880000, 0x340000, 0x3A0000,
                                                    0x180000, 0x2F8000, 0x500000,  0x160000};
    for (const Case& c : cases)
    {
        // The cast is unchecked and relies on each of these regions being a StandardRegion. A null
        // pointer stays null through it, so the assertion below still catches a region that was
        // not built.
        auto* region = static_cast<Qorv::Memory::StandardRegion*>(GetMemRegion(c.region));
        ASSERT_NE(nullptr, region) << c.name;
        EXPECT_STREQ(c.name, region->GetName());
        EXPECT_EQ(uint32_t(c.region), region->GetIndex());
        // A region is twice its table entry: Core is listed as 0x800000 and must measure
        // 0x1000000.
        EXPECT_EQ(expectedSizes[c.region] * 2, region->GetSize()) << c.name;
        EXPECT_EQ(8u, region->GetAlignment()) << c.name;
        const uint32_t mem1 = c.mem1 ? uint32_t(Qorv::Memory::kRegionFlagMem1) : 0u;
        // All nine regions report failures, and those marked mem1 add one more flag. The
        // comparison is for equality, so an unexpected extra flag fails as well.
        const uint32_t flags = Qorv::Memory::kRegionFlagReportFailure | mem1;
        EXPECT_EQ(flags, region->GetFlags()) << c.name;
        EXPECT_EQ(c.pool0Count, region->GetPoolBlockCount(0)) << c.name;
    }
    auto* mem1Level = static_cast<Qorv::Memory::StandardRegion*>(GetMemRegion(kMemRegionMem1Level));
    // The table covers only pool 0, where this region has 5000 blocks; its pool 3 is checked
    // separately.
    EXPECT_EQ(2000u, mem1Level->GetPoolBlockCount(3));
}
