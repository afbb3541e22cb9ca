// Every object the demo's second level places can be destroyed (as a script's
// destroy_object does) at set-up or while the level runs, and the objects
// that pointed at it carry on without it: no use of freed memory, the frames
// go on and the level flushes. Loaded in-process from the built disc; runs
// under the sanitizers in the debug build, which report any use of a
// destroyed object.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/io/FileIO.h"
#include "engine/gfx/device/RenderContext.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/state/GameState.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kDestructionTick = 0.0333667;
// Long enough for the props near the players to spawn and the script's first timers to run.
constexpr int kWarmUpFrames = 20;
constexpr int kFramesAfterSetUp = 15;
// Objects destroyed together at set-up: a level load per batch keeps the pass short.
constexpr size_t kSetUpBatches = 3;

// Shared definitions (archetypes, tuning blocks, navigation data, banks)
// stay until the level ends: what was made from them keeps plain pointers to
// them, and scripts may not destroy them.
bool isDefinition(CGameObject& object)
{
    return SharedDefinition::Is(object);
}

class LevelObjectDestruction : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        VideoManager::Flush();
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
        mSavedIni = g_IniData;
        g_IniData.muNumLocalPlayers = 2;
    }
    void TearDown() override
    {
        VideoManager::Flush();
        QorvTest::UnloadLevel();
        g_IniData = mSavedIni;
    }

    // Loads the level; the handles of its placed objects in placed (file) order,
    // definitions left out.
    std::vector<uint32_t> Load()
    {
        ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
        ::Game::_doLevelChange();
        std::vector<uint32_t> handles;
        if (!GameState::IsLevelPresent())
            return handles;
        const CGameObject::ObjectList* placed = CGameObject::GetPlacedList();
        for (auto* node = placed ? placed->GetHead() : nullptr; node; node = CGameObject::ObjectList::GetNext(node))
            if (!isDefinition(*node->data))
                handles.push_back(node->data->GetHandle());
        return handles;
    }
    void Frame()
    {
        mClock.Advance(kDestructionTick);
        ::Game::Run();
        if (!Qorv::RenderContext::GetCurrent())
            VideoManager::Render();
    }
    // What destroy_object does: the object dies at the next purge of the frame loop.
    static bool Destroy(uint32_t handle)
    {
        CGameObject* object = CGameObject::FromHandle(handle);
        if (!object)
            return false;
        CGameObject::MarkObjectForDeath(object);
        return true;
    }
    static size_t LiveCount(const std::vector<uint32_t>& handles)
    {
        size_t live = 0;
        for (uint32_t handle : handles)
            live += CGameObject::FromHandle(handle) ? 1 : 0;
        return live;
    }
    // Destroys the level's objects one a frame in the given order, after a warm-up.
    void DestroyOneAFrame(bool reverse)
    {
        testing::internal::CaptureStderr();
        std::vector<uint32_t> handles = Load();
        if (handles.empty())
        {
            const std::string log = testing::internal::GetCapturedStderr();
            FAIL() << log;
        }
        for (int frame = 0; frame < kWarmUpFrames; ++frame)
            Frame();
        if (reverse)
            handles.assign(handles.rbegin(), handles.rend());
        // An object may take others with it: those are gone before their turn.
        for (uint32_t handle : handles)
        {
            Destroy(handle);
            Frame();
        }
        for (int frame = 0; frame < kFramesAfterSetUp; ++frame)
            Frame();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(0u, LiveCount(handles));
    }

    QorvTest::ManualClock mClock;
    SIniData mSavedIni = {};
};

// Destroyed in batches right after the level's set-up script ran, before its
// first frame: every other object of the level lives on through its frames.
TEST_F(LevelObjectDestruction, EachObjectDestroyedAtSetUpLeavesTheLevelRunning)
{
    size_t levelObjects = 0;
    for (size_t batch = 0; batch < kSetUpBatches; ++batch)
    {
        testing::internal::CaptureStderr();
        const std::vector<uint32_t> handles = Load();
        if (handles.empty())
        {
            const std::string log = testing::internal::GetCapturedStderr();
            FAIL() << "batch " << batch << "\n" << log;
        }
        levelObjects = handles.size();
        std::vector<uint32_t> chosen;
        for (size_t i = batch; i < handles.size(); i += kSetUpBatches)
            if (Destroy(handles[i]))
                chosen.push_back(handles[i]);
        for (int frame = 0; frame < kFramesAfterSetUp; ++frame)
            Frame();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(0u, LiveCount(chosen)) << "batch " << batch;
        EXPECT_TRUE(GameState::IsLevelPresent()) << "batch " << batch;
        QorvTest::UnloadLevel();
    }
    EXPECT_GT(levelObjects, 100u) << "the whole level was placed";
}

// One a frame while the level runs: first in file order (what comes later in
// the file still points at what went), then in reverse.
TEST_F(LevelObjectDestruction, EachObjectDestroyedMidRunInFileOrderLeavesTheOthersRunning)
{
    DestroyOneAFrame(false);
}

TEST_F(LevelObjectDestruction, EachObjectDestroyedMidRunInReverseOrderLeavesTheOthersRunning)
{
    DestroyOneAFrame(true);
}

} // namespace
