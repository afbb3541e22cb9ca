// A level played and flushed leaves nothing behind that a stream loaded by
// hand after it trips on: what the benchmark program does when it has played
// the second level and then loads a generated stream of its own.
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/memory/Memory.h"
#include "framework/main/Game.h"
#include "tests/game/DemoLevelTest.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/collision/CollisionWriter.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class LevelAfterLevel : public QorvTest::DemoLevelTest
{};

TEST_F(LevelAfterLevel, AStreamLoadedByHandAfterAFlushedLevelLoadsItsCollisionMaterials)
{
    LoadLevel2(1);
    ASSERT_TRUE(CollisionMaterialManager::IsInitialized()) << "the level's own materials";
    ::Game::FlushLevel();
    EXPECT_FALSE(CollisionMaterialManager::IsInitialized()) << "gone with the level's assets";

    Qorv::Tools::StreamWriter writer;
    constexpr uint64_t kMaterialsId = 0x7100000000000001ull;
    writer.AddAsset(kMaterialsId, "COLLISIONMATERIALS", Qorv::Tools::CollisionWriter::Materials({"Stone", "Sand"}));
    DiscScratch disc;
    disc.Write("Hand.stream",
               Qorv::Tools::StreamWriter::Assemble(writer.BuildAssetChunk(), writer.BuildInstanceChunk()));
    disc.Mount();
    QorvTest::LogCapture log;
    Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken);
    Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
    EXPECT_TRUE(Qorv::StreamHandler::LoadStream("Hand.stream", false, false));
    Qorv::UidListManager::Shutdown();
    Qorv::UidRegistry::Shutdown();
    EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
    EXPECT_EQ(2u, CollisionMaterialManager::GetNumMaterials());
    Qorv::AssetManager::Instance()->DestroyAll();
    EXPECT_FALSE(CollisionMaterialManager::IsInitialized());
}

} // namespace
