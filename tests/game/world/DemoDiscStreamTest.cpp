// The demo disc's start-up stream, its localised tables and its game mode,
// and the front end's stream, read with the game's placeable classes.
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/shell/Chunk.h"
#include "framework/main/Game.h"
#include "framework/shell/CGameModeShell.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "game/main/GameShellKinds.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using Qorv::AssetManager;

namespace {

// The stream makes the level's game mode, which a level flush would delete.
void DeleteStreamGameMode()
{
    delete GameState::GetGameMode();
    GameState::SetGameMode(nullptr);
}

// The handlers as the game's start-up registers them; placed objects are
// purged by the object model before their assets go.
struct DemoDiscStreamTest : QorvTest::ObjectModelTest
{
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        static bool sbHandlers = false;
        if (!sbHandlers)
        {
            Qorv::AnimFactory::Init(nullptr); // the graphics start-up's step
            ::Game::InitAssetHandlers();
        }
        sbHandlers = true;
        QorvTest::StartLevelScope();
        // What the level load sets up before a stream's shell data is read.
        Qorv::Shell::ObjectFactory::Init();
        Qorv::Shell::CoreObjects::RegisterAll();
    }
    void TearDown() override
    {
        Qorv::Shell::ObjectFactory::Shutdown();
        ObjectModelTest::TearDown();
        QorvTest::StopLevelScope();
        // Frees the dictionaries the stream loaded; the game's slot count stays.
        const unsigned int slots = Qorv::RasterManager::GetInstance()->GetSlotCount();
        Qorv::RasterManager::DestroyInstance();
        Qorv::RasterManager::GetInstance()->Init(slots);
    }
};

} // namespace

TEST_F(DemoDiscStreamTest, TheStartupStreamLoadsWithItsTables)
{
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
    Qorv::SetCurrentLanguage("BRI");
    const bool ownTables = !Qorv::StringTableManager::IsInitialised(); // the game may have made them
    ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
    Qorv::StringTableManager::Instance()->Clear(false);

    char localised[64];
    EXPECT_FALSE(Qorv::StreamHandler::GetLocalisedPath("Startup.stream", localised, 24)); // no room for the end
    ASSERT_TRUE(Qorv::StreamHandler::GetLocalisedPath("Startup.stream", localised, sizeof localised));
    EXPECT_STREQ("LOCAL/BRI/Startup.stream", localised);
    EXPECT_TRUE(Qorv::StreamHandler::LoadStream(localised, false, true));
    EXPECT_TRUE(Qorv::StreamHandler::LoadStream("Startup.stream", true, false));
    EXPECT_NE(nullptr, GameState::GetGameMode());
    DeleteStreamGameMode();
    Qorv::StringTableManager* tables = Qorv::StringTableManager::Instance();
    EXPECT_EQ(2u, tables->GetTableCount(false));
    const unsigned short* title = tables->Lookup("FE_PressStart");
    std::u16string text;
    while (*title)
        text.push_back(static_cast<char16_t>(*title++));
    EXPECT_EQ(u"Press \uF02A", text) << "START named by its button, spelt for the player's device where drawn";
    EXPECT_TRUE(AssetManager::Instance()->FindObject(0x5354000000000001ull, nullptr, nullptr));
    EXPECT_TRUE(Qorv::StreamHandler::ReloadInstanceChunks());
    DeleteStreamGameMode();

    Qorv::StringTableManager::Instance()->Clear(false);
    if (ownTables)
        Qorv::StringTableManager::Shutdown();
    Qorv::SetCurrentLanguage("ENG");
}

// The front end's stream: its game mode, and the shell chunk with the counts of its source.
TEST_F(DemoDiscStreamTest, TheWideShellStreamCarriesTheFrontEnd)
{
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
    RegisterGameShellKinds();
    const bool ownTables = !Qorv::StringTableManager::IsInitialised();
    ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
    EXPECT_TRUE(Qorv::StreamHandler::LoadStream("SHELL_WII_WIDE.STREAM", true, false));
    EXPECT_NE(nullptr, CGameModeShell::GetCurrent());
    DeleteStreamGameMode();
    void* frontEnd = nullptr;
    ASSERT_TRUE(AssetManager::Instance()->FindObject(0x5348000000000001ull, &frontEnd, nullptr));
    auto* chunk = static_cast<Qorv::Shell::Chunk*>(frontEnd);
    ASSERT_NE(nullptr, chunk);
    EXPECT_STREQ("FrontEnd", chunk->GetImageBank().GetName());
    EXPECT_EQ(6u, chunk->GetImageBank().GetCount());
    EXPECT_EQ(27u, chunk->GetFrameArrayBank().GetCount());
    for (const char* page : {"Main", "MainContinue", "Options", "Load"})
        EXPECT_NE(nullptr, chunk->GetPageBank().Find(page)) << page;
    Qorv::StringTableManager::Instance()->Clear(false);
    if (ownTables)
        Qorv::StringTableManager::Shutdown();
}
