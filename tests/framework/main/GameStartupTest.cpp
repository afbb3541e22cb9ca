/*
 * Checks what start-up did, from the record that StartGameOnce keeps. The first call in the
 * process performs the start-up with the call trace on, and later calls return the same record, so
 * these tests can run in any order. One test compares the traced steps, one reads back counts from
 * a live service, and one looks at the parameters a game can change before the services use them.
 */
#include "tests/framework/main/GameTestSupport.h"

#include "framework/hooks/GameSpecific.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "framework/visual/CRenderWorld.h"

#include <gtest/gtest.h>

TEST(GameStartup, RunsEveryServiceInTheFixedOrderWithTheGamesCounts)
{
    // The reference stays valid after the call because the record is a static inside
    // StartGameOnce.
    const QorvTest::SGameStartup& startup = QorvTest::StartGameOnce();
    // Sampled before start-up ran, so it shows that the update manager, system pad and game mode
    // did not exist earlier.
    EXPECT_TRUE(startup.mbServicesNullBefore);
    EXPECT_TRUE(startup.mbInitSucceeded);
    // Numbers in brackets are the traced arguments, at most two for a step:
    // RasterManager::Init(32) has one, DynamicShadowManager::Initialize(16,3) has two. A name
    // without brackets was traced with no argument. The trace is on for both InitSysCore and Init,
    // so the list covers the two calls as one sequence.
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
        "GfxProperties::Init",
        "RasterManager::CreateInstance",
        "RasterManager::Init(32)",
        "Shaders::Init",
        "AnimFactory::Init",
        "MeshRenderer::AllocQueues",
        "GameSpecific::InitRenderContext",
        "RenderSys::SetShadowLimits(16,3)",
        "MeshRenderer::Init",
        "LightManager::Init",
        "TextureDictionaryHandler::SetTextureDictionaryCallback",
        "ShimmerShader::IsEnabled",
        "OffscreenBufferManager::Init(3)",
        "FullscreenEffects::Init",
        "ShimmerShader::SetFrameBufferTexture",
        "Bloom::Init",
        "DepthBlur::Init",
        "DynamicShadowManager::Initialize(16,3)",
        "FadeSystem::Init",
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
        "ConversationManager::Init(1,2)",
        "lib_2d_init",
        "CHudManager::Init",
        "CHudManager::InitializeHud(0,256)",
        "CHudManager::InitializeHud(1,64)",
        "GameSpecific::InitProductIDAndRating",
        "MessageDialog::Init",
        "StringDialog::Init",
        "NetGame::Init(8)",
        "CoreControls::Init",
        "lib_gui_init",
        "ScreenManager::Init",
        "PropertyListRegistrar::Init",
        "CGameObject::InitGlobalLists",
        "CEffect::InitGlobalLists",
        "new CObjectRegistry",
        "VideoManager::Init(2)",
        "SoundManager::Init(0)",
        "new CUpdateManager",
        "MotionManager::Init(1)",
        "new Controls::Controller(0,0)",
        "ViewManager::Init(2)",
        "CameraManager::Init(16)",
        "PointerManager::Init",
        "EnableFPUExceptions",
        "HomeMenu::Init(1)",
        "GameSpecific::PostInit",
    };
    // The whole vectors are compared, so a missing, added, moved or differently counted step
    // fails. A deliberate change to the start-up order has to be made in the list too.
    EXPECT_EQ(expected, startup.mSteps);
    EXPECT_NE(nullptr, GameState::GetUpdateManager());
    EXPECT_NE(nullptr, GameState::GetSystemPad());
    EXPECT_NE(nullptr, CRenderWorld::spCurrent) << "the render system keeps one world for the run";
}

TEST(GameStartup, LeavesTheServicesSetUpAsTheGameAsked)
{
    QorvTest::StartGameOnce();
    // The same counts as in the traced steps InitializeHud(0,256) and InitializeHud(1,64), read
    // here from the manager itself to show that they took effect.
    EXPECT_EQ(256u, CHudManager::Instance().GetMaxSprites(CHudManager::kLayer0));
    EXPECT_EQ(64u, CHudManager::Instance().GetMaxSprites(CHudManager::kLayer1));
}

TEST(GameStartup, InitializationParametersDefaultAndAsTheGameSetsThem)
{
    // Built without the game's hook, so these are the values a game gets for whatever it leaves
    // alone.
    const ::Game::InitializationParameters defaults;
    EXPECT_EQ(0, defaults.miConsoleController);
    EXPECT_EQ(0u, defaults.muControllerConfiguration);
    EXPECT_EQ(-1, defaults.miVideoSkipButton);
    EXPECT_EQ(1, defaults.miHomeMenuFallbackLanguage);
    EXPECT_TRUE(defaults.mbHomeMenuOpaque);
    EXPECT_TRUE(defaults.mbHomeMenuSaving);
    ::Game::InitializationParameters game;
    // Neither the default -1 nor the test game's 2, so the check below proves that the hook writes
    // the field and does not just find it right.
    game.miVideoSkipButton = 7;
    GameSpecific::GetInitializationParameters(game);
    EXPECT_EQ(2, game.miVideoSkipButton); // the test game's
    // These two still equal their defaults after the hook has run.
    EXPECT_EQ(0, game.miConsoleController);
    EXPECT_EQ(1, game.miHomeMenuFallbackLanguage);
}
