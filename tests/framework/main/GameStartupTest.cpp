#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/system/MessageDialog.h"
#include "framework/physics/CBasePickup.h"
#include "framework/physics/CDecoration.h"
#include "framework/hud/CHudManager.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/main/Game.h"
#include "framework/main/GameState.h"
#include "framework/hooks/GameSpecific.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GameStartup, RunsEveryServiceInTheFixedOrderWithTheGamesCounts)
{
    const QorvTest::SGameStartup& startup = QorvTest::StartGameOnce();
    EXPECT_TRUE(startup.mbServicesNullBefore);
    EXPECT_TRUE(startup.mbInitSucceeded);
    const std::vector<std::string> expected = {
        "Kernel::Init",
        "GameSpecific::SetupMemoryLayout",
        "InitMemoryManager",
        "CoreMem::Init",
        "FileIO::Init",
        "GameSpecific::GetInitializationParameters",
        "LinkedList::Init",
        "SysUtils::RegisterCallback",
        "PropertyFactory::Init",
        "CoreProperties::Init",
        "GameProperties::Init",
        "Shell::Variable::Init",
        "RenderSys::Init",
        "SystemTime::Init",
        "Controls::Init",
        "AssetManager::Init",
        "TextResource::Init",
        "LuaHandler::Init",
        "RenderObjectHandler::Init",
        "RenderWorldHandler::Init",
        "TextureDictionaryHandler::Init",
        "AnimHandler::Init",
        "SplineHandler::Init",
        "TextureReferenceHandler::Init",
        "CollisionMeshHandler::Init",
        "CollisionMaterialsHandler::Init",
        "SoundRefHandler::Init",
        "AudioMarkerHandler::Init",
        "ShellDataHandler::Init",
        "SoundBankHandler::Init",
        "CutsceneDataHandler::Init",
        "ViewFadeManager::Init",
        "CSaveData::Init",
        "Streaming::Init",
        "StringTableManager::Init",
        "CSystemErrorScreen::Init",
        "ConversationManager::Init(0,3)",
        "lib_2d_init",
        "CHudManager::Init",
        "CHudManager::InitializeHud(0,512)",
        "CHudManager::InitializeHud(1,32)",
        "GameSpecific::InitProductIDAndRating",
        "MessageDialog::Init",
        "StringDialog::Init",
        "NetGame::Init(29)",
        "CoreControls::Init",
        "lib_gui_init",
        "ScreenManager::Init",
        "PropertyListRegistrar::Init",
        "CGameObject::InitGlobalLists",
        "CEffect::InitGlobalLists",
        "new CObjectRegistry",
        "VideoManager::Init(1)",
        "SoundManager::Init(0)",
        "new CUpdateManager",
        "MotionManager::Init(1)",
        "new Controls::Controller(0,0)",
        "ViewManager::Init(2)",
        "CameraManager::Init(100)",
        "PointerManager::Init",
        "EnableFPUExceptions",
        "HomeMenu::Init(1)",
        "GameSpecific::PostInit",
    };
    EXPECT_EQ(expected, startup.mSteps);
    EXPECT_NE(nullptr, GameState::GetUpdateManager());
    EXPECT_NE(nullptr, GameState::GetSystemPad());
    EXPECT_NE(nullptr, CRenderWorld::spCurrent) << "the render system keeps one world for the run";
}

TEST(GameStartup, LeavesTheServicesSetUpAsTheGameAsked)
{
    QorvTest::StartGameOnce();
    EXPECT_EQ(512u, CHudManager::Instance().GetMaxSprites(CHudManager::kLayer0));
    EXPECT_EQ(32u, CHudManager::Instance().GetMaxSprites(CHudManager::kLayer1));
    EXPECT_EQ(12u, CDecoration::suCollisionLayer); // the game's physics settings ran last
}

TEST(GameStartup, InitializationParametersDefaultAndAsTheGameSetsThem)
{
    const Game::InitializationParameters defaults;
    EXPECT_EQ(0, defaults.miConsoleController);
    EXPECT_EQ(0u, defaults.muControllerConfiguration);
    EXPECT_EQ(-1, defaults.miVideoSkipButton);
    EXPECT_EQ(1, defaults.miHomeMenuFallbackLanguage);
    EXPECT_TRUE(defaults.mbHomeMenuOpaque);
    EXPECT_TRUE(defaults.mbHomeMenuSaving);
    Game::InitializationParameters game;
    game.miVideoSkipButton = 7;
    GameSpecific::GetInitializationParameters(game);
    EXPECT_EQ(1, game.miVideoSkipButton);
    EXPECT_EQ(0, game.miConsoleController);
    EXPECT_EQ(1, game.miHomeMenuFallbackLanguage);
}

TEST(GameSpecificHooks, ChooseTheLoadingScreenByTheCurrentStream)
{
    GameState::SetCurrentStreamFilename("Startup.stream");
    EXPECT_STREQ("", GameSpecific::GetLoadingScreenFilename());
    GameState::SetCurrentStreamFilename("startup.stream"); // names compare exactly
    EXPECT_STREQ("loading_screen0.stream", GameSpecific::GetLoadingScreenFilename());
    GameState::SetCurrentStreamFilename("");
    EXPECT_STREQ("loading_screen0.stream", GameSpecific::GetLoadingScreenFilename());
}

TEST(GameSpecificHooks, SetThePickupLayersBeforeALoad)
{
    CBasePickup::suPlayerDetectPhysicsLayer = CBasePickup::suDynamicPhysicsLayer = 0;
    GameSpecific::PreLoadStream(true);
    EXPECT_EQ(15u, CBasePickup::suPlayerDetectPhysicsLayer);
    EXPECT_EQ(27u, CBasePickup::suDynamicPhysicsLayer);
}

TEST(GameSpecificHooks, ANetworkMessageThatCannotBeShownReleasesItsHold)
{
    QorvTest::ResetGameState();
    const int lastAnswer = Qorv::MessageDialog::GetLastYesNoResult();
    GameSpecific::JoinFailed(true);
    EXPECT_EQ(0u, GameState::GetSimPauseRequestCount());
    EXPECT_FALSE(GameState::IsSimPaused());
    Qorv::MessageDialog::Dismiss(lastAnswer); // the message it put up, answered as before
}

TEST(GameSpecificHooks, GiveTheGamesSizesAndRates)
{
    unsigned int cameras = 0, views = 0, skipLine = 9, skipConversation = 9;
    GameSpecific::GetMaxCamerasAndViews(cameras, views);
    GameSpecific::GetConversationButtons(skipLine, skipConversation);
    EXPECT_EQ(100u, cameras);
    EXPECT_EQ(2u, views);
    EXPECT_EQ(0u, skipLine);
    EXPECT_EQ(3u, skipConversation);
    EXPECT_EQ(2u, GameSpecific::GetSimTickCap());
    EXPECT_FLOAT_EQ(0.0333667f, GameSpecific::GetGameFrameLength());
    EXPECT_EQ(0.0f, GameSpecific::GetPhysicsFrameLength());
    EXPECT_EQ(15500u, GameSpecific::GetMaxGameObjectNodes());
    EXPECT_STREQ("RAZI00000", GameSpecific::GetProductID());
    EXPECT_FALSE(GameSpecific::AreButtonsSwapped());
}
