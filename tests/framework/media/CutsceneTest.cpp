/*
 * Plays small hand-built cutscenes and checks what they call and where their time stands. A
 * payload from the data tools is read into cutscene data, paired with a generated animation and
 * handed to a new cutscene through static members. Ticks then move it by chosen amounts. Game mode
 * callbacks and script calls are written to one shared log, so a single comparison covers both the
 * calls and their order. Tests clear the log after Play when they care only about what follows.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/media/CCutscene.h"
#include "framework/media/CCutsceneData.h"
#include "framework/script/Lua.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "tools/lib/stream/AssetPayloads.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace QorvTest {

namespace {

namespace Payloads = Qorv::Tools::AssetPayloads;

std::vector<std::string> gLog;

// Takes the place of the script layer and logs the full function name, which already contains the
// cutscene, the event string and the number.
int RecordScript(const char* name, const CScriptCallSeam::SArg*, int)
{
    gLog.push_back(name);
    return 1;
}

// The "mode:" prefix keeps these entries apart from script names in the shared log.
class RecordingMode : public CGameMode
{
public:
    void BeginSuspendGameplay() override { gLog.push_back("mode:suspend"); }
    void EndSuspendGameplay() override { gLog.push_back("mode:resume"); }
    void BeginCutscene() override { gLog.push_back("mode:begin"); }
    void EndCutscene() override { gLog.push_back("mode:end"); }
};

// Null when the payload is refused.
CCutsceneData* ReadData(std::vector<uint8_t> payload)
{
    // The stream reads straight from the payload buffer. The parameter is a copy, so the buffer
    // lives until reading is done.
    Qorv::MemSerialData stream;
    if (!stream.Open(payload.data(), static_cast<unsigned int>(payload.size()), nullptr))
        return nullptr;
    CCutsceneData* data = new CCutsceneData();
    // A refused payload leaves a partly filled object, which is deleted here. An accepted one
    // belongs to the caller.
    if (!data->Read(stream))
    {
        delete data;
        return nullptr;
    }
    return data;
}

// Three tracks; track 2 carries the skip points.
std::unique_ptr<Qorv::Animation> SceneAnimation(float seconds, std::vector<float> skipPoints, unsigned int tracks = 3)
{
    Qorv::AnimFactory::Init(nullptr);
    // The cast is unchecked, so Create(1) has to give a keyframe animation.
    auto* animation = static_cast<Qorv::KeyframeAnimation*>(Qorv::Animation::Create(1));
    animation->AllocateTracks(tracks);
    for (unsigned int t = 0; t < tracks; ++t)
    {
        std::vector<float> times = {0.0f, seconds};
        // Each ordinary track goes from the default key at 0 to (track, 0, seconds) at the end.
        // For 5 seconds, track 1 ends at (1, 0, 5).
        std::vector<Qorv::AnimKeyframe> keys = {{}, {Qorv::Vector3(float(t), 0, seconds), {}}};
        if (t == 2)
        {
            // Only the key times matter on this track, so its poses stay at their defaults. An
            // animation of two tracks does not reach this branch and has no skip points.
            times = skipPoints;
            keys.assign(skipPoints.size(), Qorv::AnimKeyframe());
        }
        animation->SetTrackKeys(t, t, times.data(), keys.data(), static_cast<unsigned int>(keys.size()));
    }
    animation->SetDuration(seconds);
    return std::unique_ptr<Qorv::Animation>(animation);
}

class CutsceneTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        gLog.clear();
        // The recording mode is a member of the fixture, so the previous mode must be put back
        // before the fixture is destroyed.
        mpPreviousMode = GameState::GetGameMode();
        GameState::SetGameMode(&mMode);
        if (!CUpdateManager::spCurrent)
            new CUpdateManager();
        CScriptCallSeam::SetCaller(RecordScript);
        CCutscene::sbSkippable = true;
    }
    void TearDown() override
    {
        // Flushing ends a cutscene that is still active, which calls the game mode and the end
        // script. It therefore runs while the recorder and the recording mode are still in place.
        // The cutscene data is deleted last.
        CCutscene::Flush();
        CScriptCallSeam::SetCaller(nullptr);
        GameState::SetGameMode(mpPreviousMode);
        ObjectModelTest::TearDown();
        for (CCutsceneData* data : mData)
            delete data;
    }
    // A placed, initialised cutscene of a 5-second animation.
    CCutscene* Make(float duration, std::vector<Payloads::SCutsceneEvent> events,
                    std::vector<std::string> strings = {"go", "boom"}, unsigned int tracks = 3)
    {
        // The 2 names the keyframe track, the same track that SceneAnimation fills with skip
        // points. The fixture keeps both the data and the animation, so they outlast the
        // cutscene's use of them.
        CCutsceneData* data = ReadData(Payloads::CutsceneData("AB", 2, strings, events));
        EXPECT_NE(data, nullptr);
        mData.push_back(data);
        mAnimations.push_back(SceneAnimation(5.0f, {1.0f, 2.0f, 3.0f, 4.0f}, tracks));
        // A cutscene gets its input through these static members, not through arguments. They must
        // be set before it is built, and each call of Make overwrites them.
        CCutscene::spAnimation = mAnimations.back().get();
        CCutscene::spKeyframeData = data;
        CCutscene::sfDuration = duration;
        CCutscene* cutscene = new CCutscene();
        cutscene->PostStuff();
        // The result is stored without a check, so that a test can also expect a failure.
        mInitResult = cutscene->Init();
        return cutscene;
    }
    void Tick(CCutscene* cutscene, float dt) { cutscene->PreCollideUpdate(dt); }

    RecordingMode mMode;
    CGameMode* mpPreviousMode = nullptr;
    std::vector<CCutsceneData*> mData;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnimations;
    uint32_t mInitResult = 0;
};

using Log = std::vector<std::string>;

TEST_F(CutsceneTest, DurationSetsThePlaybackRate)
{
    // The rate is the animation's length divided by the wanted duration: 5 / 10 = 0.5. A duration
    // of zero or below gives the normal rate of 1.
    EXPECT_FLOAT_EQ(Make(10.0f, {})->GetRate(), 0.5f);
    EXPECT_FLOAT_EQ(Make(0.0f, {})->GetRate(), 1.0f);
    EXPECT_FLOAT_EQ(Make(-3.0f, {})->GetRate(), 1.0f);
    CCutscene* named = Make(1.0f, {});
    EXPECT_STREQ(named->GetName(), "AB") << "named after its data";
}

TEST_F(CutsceneTest, AnAnimationOfFewerThanThreeTracksFailsInitialisation)
{
    // With two tracks there are only tracks 0 and 1, so the keyframe track 2 named by the data
    // does not exist.
    Make(1.0f, {}, {"go"}, 2);
    EXPECT_NE(mInitResult, 0u);
}

TEST_F(CutsceneTest, PlayRunsTheInitScriptAndSuspendsGameplayOnce)
{
    CCutscene* cutscene = Make(5.0f, {});
    cutscene->Play(true);
    // The cutscene is already active, so the second call must add nothing to the log.
    cutscene->Play(true);
    EXPECT_EQ(gLog, (Log{"mode:begin", "mode:suspend", "OnCutscene__AB__Init"}));
    EXPECT_EQ(CCutscene::GetActiveCutscene(), cutscene);
    EXPECT_TRUE(cutscene->IsActive());
    EXPECT_TRUE(cutscene->IsSkippable());
}

TEST_F(CutsceneTest, EventsFireOnceInTheTickThatReachesThem)
{
    // An event is {string index, number, time}. {1, 3, 0.0f} picks "boom" and calls
    // OnCutscene__AB__boom__3 at time 0.
    CCutscene* cutscene = Make(5.0f, {{1, 3, 0.0f}, {0, 1, 1.0f}, {1, 2, 1.0f}, {0, 9, 4.5f}});
    cutscene->Play(false);
    gLog.clear();
    Tick(cutscene, 0.5f);
    EXPECT_EQ(gLog, (Log{"OnCutscene__AB__boom__3"})) << "an event at 0 fires on the first tick";
    gLog.clear();
    Tick(cutscene, 0.4f);
    // Both events at 1.0 fire, in the order they are listed. The following tick, to 1.2, must not
    // repeat them, and the event at 4.5 stays out of reach.
    Tick(cutscene, 0.1f); // reaches 1.0 exactly
    Tick(cutscene, 0.2f);
    EXPECT_EQ(gLog, (Log{"OnCutscene__AB__go__1", "OnCutscene__AB__boom__2"}));
}

TEST_F(CutsceneTest, TheNaturalEndRunsTheEndScript)
{
    CCutscene* cutscene = Make(10.0f, {});
    cutscene->Play(true);
    gLog.clear();
    // Ten ticks of 1 second at rate 0.5 move the time to 5.0. The cutscene ends only once the time
    // goes beyond that, which takes the extra tick.
    for (int i = 0; i < 10; ++i)
        Tick(cutscene, 1.0f);
    EXPECT_FALSE(cutscene->CutsceneHasEnded()) << "at rate 0.5, 10 s reach exactly the end";
    Tick(cutscene, 0.1f);
    EXPECT_TRUE(cutscene->CutsceneHasEnded());
    // Gameplay resumes before the mode is told of the end, the reverse of the order at the start.
    // The end script runs last.
    EXPECT_EQ(gLog, (Log{"mode:resume", "mode:end", "OnCutscene__AB__End"}));
    EXPECT_EQ(CCutscene::GetActiveCutscene(), nullptr);
    EXPECT_FALSE(cutscene->IsActive());
}

TEST_F(CutsceneTest, EndWithoutScriptAndFlushWithIt)
{
    CCutscene* cutscene = Make(5.0f, {});
    cutscene->Play(false);
    gLog.clear();
    cutscene->EndCutscene(false);
    // This call asks for the end script, but the cutscene has already ended, so nothing is logged.
    // There is no resume entry either, because Play(false) did not suspend gameplay.
    cutscene->EndCutscene(true);
    EXPECT_EQ(gLog, (Log{"mode:end"})) << "no end script, and ending twice does nothing";
    // An ended cutscene can be played again, which clears its ended state. Flush then ends it and
    // does run the end script.
    cutscene->Play(false);
    EXPECT_FALSE(cutscene->CutsceneHasEnded());
    gLog.clear();
    CCutscene::Flush();
    EXPECT_EQ(gLog, (Log{"mode:end", "OnCutscene__AB__End"}));
}

TEST_F(CutsceneTest, HeldCutscenesDoNotAdvance)
{
    CCutscene* cutscene = Make(5.0f, {{0, 1, 0.5f}});
    cutscene->Play(false);
    cutscene->SetHeld(true);
    // The held tick is dropped, not saved up: after this second and the free one below, the time
    // is 1.0 and not 2.0.
    Tick(cutscene, 1.0f);
    EXPECT_EQ(cutscene->GetTime(), 0.0f);
    cutscene->SetHeld(false);
    Tick(cutscene, 1.0f);
    EXPECT_EQ(cutscene->GetTime(), 1.0f);
}

TEST_F(CutsceneTest, SkipGoesToTheNextKeyAndFiresNothingItself)
{
    CCutscene* cutscene = Make(5.0f, {{1, 0, 0.0f}, {0, 1, 2.0f}, {0, 2, 2.5f}});
    cutscene->Play(false);
    // No tick has run yet, so the event at 0 is still waiting when the skip passes it. The next
    // tick reaches 1.1, short of the event at 2.0, and the log must stay empty.
    cutscene->SkipToNextKeyframe(); // from 0 to the first key, 1.0
    gLog.clear();
    Tick(cutscene, 0.1f);
    EXPECT_TRUE(gLog.empty()) << "an event skipped over never fires";
    cutscene->EndCutscene(false);
    cutscene->Play(false);
    const struct
    {
        // The target is the first key at or after the current time, so 2.5 goes to 3.0 and 2.0
        // stays where it is. Beyond the last key there is none to go to, and 4.5 falls back to
        // 4.0.
        float from;
        float to;
    } cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}, {2.5f, 3.0f}, {3.9f, 4.0f}, {4.5f, 4.0f}};
    for (const auto& c : cases)
    {
        cutscene->Play(false);
        cutscene->EndCutscene(false);
        cutscene->Play(false);
        // A new run starts at 0, so one tick of this length puts the time exactly at the starting
        // point of the case.
        Tick(cutscene, c.from);
        gLog.clear();
        cutscene->SkipToNextKeyframe();
        EXPECT_EQ(cutscene->GetTime(), c.to) << "from " << c.from;
        EXPECT_TRUE(gLog.empty());
        cutscene->EndCutscene(false);
    }
    cutscene->Play(false);
    Tick(cutscene, 1.5f);
    cutscene->SkipToNextKeyframe(); // to 2.0, where an event waits
    gLog.clear();
    // The tick goes from 2.0 to 2.6. An event exactly at the landing point still fires, and so
    // does the one at 2.5; only events before the landing point are lost.
    Tick(cutscene, 0.6f);
    EXPECT_EQ(gLog, (Log{"OnCutscene__AB__go__1", "OnCutscene__AB__go__2"}));
}

TEST_F(CutsceneTest, BonesAreTheTracksSeenFromTheRoot)
{
    CCutscene* cutscene = Make(5.0f, {});
    cutscene->Play(false);
    // At 5.0 both tracks stand on their last key, so the expected position needs no interpolation.
    Tick(cutscene, 5.0f);
    Qorv::Vector3 pos(7, 7, 7);
    // Without rotation the root's position is simply added: (0, 0, 5) + (1, 0, 5) = (1, 0, 10).
    cutscene->GetBonePos(1, pos);
    // Root (track 0) at (0, 0, 5), track 1 at (1, 0, 5), no rotation.
    EXPECT_EQ(pos, Qorv::Vector3(1, 0, 10));
    Qorv::Vector3 untouched(7, 7, 7);
    // The tracks are 0 to 2, so bone 3 does not exist and the output must keep its value. The odd
    // start value would reveal a write.
    cutscene->GetBonePos(3, untouched);
    EXPECT_EQ(untouched, Qorv::Vector3(7, 7, 7));
}

TEST_F(CutsceneTest, PayloadFromTheDataToolsCallsItsEventScript)
{
    CCutsceneData* data = ReadData(Payloads::CutsceneData("AB", 2, {"go"}, {{0, 7, 1.5f}}));
    ASSERT_NE(data, nullptr);
    mData.push_back(data);
    EXPECT_STREQ(data->GetName(), "AB");
    EXPECT_EQ(data->GetKeyframeTrack(), 2u);
    ASSERT_EQ(data->GetEventCount(), 1u);
    EXPECT_EQ(data->GetEvent(0).mfTime, 1.5f);
    mAnimations.push_back(SceneAnimation(5.0f, {1.0f}));
    CCutscene::spAnimation = mAnimations.back().get();
    CCutscene::spKeyframeData = data;
    CCutscene::sfDuration = 5.0f;
    CCutscene* cutscene = new CCutscene();
    cutscene->PostStuff();
    ASSERT_EQ(cutscene->Init(), 0u);
    ASSERT_EQ(cutscene->GetRate(), 1.0f);
    cutscene->Play(false);
    gLog.clear();
    // 1.4 stays short of the event at 1.5, and the next tick to 1.6 crosses it.
    Tick(cutscene, 1.4f);
    EXPECT_TRUE(gLog.empty());
    Tick(cutscene, 0.2f);
    EXPECT_EQ(gLog, (Log{"OnCutscene__AB__go__7"}));
}

TEST_F(CutsceneTest, ScriptCallbacksRunInTheScriptLayerAndMissingOnesAreSkipped)
{
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    const std::string script = "log = ''\n"
                               "function OnCutscene__AB__Init() log = log .. 'init;' end\n"
                               "function OnCutscene__AB__go__1() log = log .. 'go;' end\n";
    ASSERT_EQ(Lua::LoadBuffer(script.c_str(), static_cast<int>(script.size())), 0);
    // With the recorder removed, calls reach the real Lua functions loaded above. They leave their
    // trace in the Lua string "log" instead of gLog.
    CScriptCallSeam::SetCaller(nullptr);
    // The script defines no function for the "boom" event at 0.6 or for the end. Both calls must
    // pass without effect, leaving "init;go;".
    CCutscene* cutscene = Make(5.0f, {{0, 1, 0.5f}, {1, 2, 0.6f}});
    cutscene->Play(false);
    Tick(cutscene, 1.0f);
    // Ending the cutscene here means the flush in TearDown has nothing left to run once Lua is
    // shut down.
    cutscene->EndCutscene(true);
    // Pushes the string onto the Lua stack. It is compared before the pop, because Lua guarantees
    // the text only while the value is still referenced.
    lua_getglobal(Lua::GetLuaState(), "log");
    EXPECT_STREQ(lua_tostring(Lua::GetLuaState(), -1), "init;go;");
    lua_pop(Lua::GetLuaState(), 1);
    Lua::Shutdown();
}

TEST_F(CutsceneTest, PayloadsWithBadLengthsOrIndicesAreRefused)
{
    const std::vector<uint8_t> good = Payloads::CutsceneData("AB", 2, {"go"}, {{0, 7, 1.5f}});
    // Overwrites four bytes in a copy of the good payload, lowest byte first: 0x10000000 becomes
    // 00 00 00 10. Each case thus differs from a valid payload in one field only.
    auto withU32 = [&good](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // Layout: name length @0, name @4, track @6, string count @10, length @14, "go" @18,
    // event count @20, string index @24.
    const struct
    {
        const char* what;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"name longer than the data", withU32(0, 1000)},
        {"name length of 0xFFFFFFFF", withU32(0, 0xFFFFFFFFu)},
        {"string count beyond the data", withU32(10, 0x10000000u)},
        {"string length beyond the data", withU32(14, 0xFFFFFFFFu)},
        {"event count beyond the data", withU32(20, 2)},
        {"event naming a missing string", withU32(24, 1)},
        {"cut inside an event", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"empty", {}},
    };
    // The unchanged payload must be accepted first; otherwise the refusals below would prove
    // nothing about the changed fields.
    CCutsceneData* accepted = ReadData(good);
    ASSERT_NE(accepted, nullptr);
    mData.push_back(accepted);
    for (const auto& c : cases)
        EXPECT_EQ(ReadData(c.payload), nullptr) << c.what;
}

} // namespace

} // namespace QorvTest
