// Every object the demo's second level places can be destroyed (as a script's
// destroy_object does) at set-up or while the level runs, and the objects
// that pointed at it carry on without it: no use of freed memory, the frames
// go on and the level flushes. Loaded in-process from the built disc; runs
// under the sanitizers in the debug build, which report any use of a
// destroyed object.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/io/FileIO.h"
#include "engine/sound/EventStream.h"
#include "engine/gfx/device/RenderContext.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/CAudioStream.h"
#include "framework/state/GameState.h"
#include "platform/audio/AudioOutput.h"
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
// One mixer frame: 96 samples at 32 kHz.
constexpr double kAudioFrame = 96.0 / 32000.0;
// Past 1.5 s: the props near the players have spawned, the script's first
// timers have run and the level's music stream is playing.
constexpr int kWarmUpFrames = 46;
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
    // One frame, then the mix of that frame's time: the voices of sounds and streams are
    // served as they would be by the audio output, so a destroyed object's voices wind down
    // while it goes.
    void Frame()
    {
        mClock.Advance(kDestructionTick);
        ::Game::Run();
        if (!Qorv::RenderContext::GetCurrent())
            VideoManager::Render();
        mfAudioDue += kDestructionTick / kAudioFrame;
        const auto frames = static_cast<uint32_t>(mfAudioDue);
        mfAudioDue -= frames;
        Qorv::Audio::PumpAudioFrames(frames, nullptr);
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
    static CAudioStream* FindStream(const std::vector<uint32_t>& handles, const char* name)
    {
        for (uint32_t handle : handles)
        {
            CGameObject* object = CGameObject::FromHandle(handle);
            auto* stream = object ? static_cast<CAudioStream*>(object->GetAs(&CAudioStream::s_ClassInfo)) : nullptr;
            if (stream && std::strcmp(stream->GetName(), name) == 0)
                return stream;
        }
        return nullptr;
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
        CAudioStream* music = FindStream(handles, "Music");
        ASSERT_NE(nullptr, music);
        ASSERT_NE(nullptr, music->GetSoundEvent());
        EXPECT_EQ(Qorv::Sound::kEventPlaying, music->GetSoundEvent()->GetStatus()) << "its stream plays when it goes";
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
    double mfAudioDue = 0.0;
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

// The music stream destroyed while it plays: the voice serving its file stops
// before the file's record goes with the object.
TEST_F(LevelObjectDestruction, APlayingStreamDestroyedMidRunStopsItsVoiceFirst)
{
    testing::internal::CaptureStderr();
    const std::vector<uint32_t> handles = Load();
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
        Frame();
    CAudioStream* music = FindStream(handles, "Music");
    const bool playing = music && music->GetSoundEvent() &&
                         music->GetSoundEvent()->GetStatus() == Qorv::Sound::kEventPlaying;
    const uint32_t handle = music ? music->GetHandle() : 0;
    Destroy(handle);
    for (int frame = 0; frame < kFramesAfterSetUp; ++frame)
        Frame();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(playing) << log;
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
    EXPECT_TRUE(GameState::IsLevelPresent());
}

} // namespace
