// Rumble blocks read from a level: the load check that refuses silent
// envelopes, and the script functions that play them.
#include "tests/framework/main/GameTestSupport.h"

#include "framework/main/Game.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameState.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingVibrationDevice.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;

// Builds small levels of rumble blocks in memory, loads them through the game's own level change
// and checks what came of them. The helpers above the fixture turn a few numbers into property
// lists, and the fixture writes the finished stream to a scratch disc, loads it and finds objects
// by name. One test looks at which blocks survive the load and with what values. The other runs
// script calls against recording devices and reads back what each player's device was told.
PropertyListBuilder envelope(PropertyListBuilder list, const std::string& prefix, float attack, float sustainLevel,
                             float sustainTime)
{
    // Decay and release are fixed at 0, so attack, sustain level and sustain time alone decide the
    // envelope's sum. An empty prefix gives the labels of a single vibration, a phase name those
    // of a sequence.
    return list.Float(prefix + "Attack Duration", attack)
        .Float(prefix + "Decay Duration", 0.0f)
        .Float(prefix + "Sustain Level", sustainLevel)
        .Float(prefix + "Sustain Duration", sustainTime)
        .Float(prefix + "Release Duration", 0.0f);
}

PropertyListBuilder vibration(int priority, float level, float attack, float sustainLevel)
{
    return envelope(PropertyListBuilder().Int("Priority", priority).Float("Level", level), "", attack, sustainLevel,
                    0.0f);
}

// Priority, then per phase: loop count and the sum carried by the sustain time.
PropertyListBuilder sequence(int priority, const int loops[3], const float sustain[3])
{
    PropertyListBuilder list;
    list.Int("Priority", priority);
    // The trailing space is part of the prefix: "Leading " and "Loop Count" join to "Leading Loop
    // Count".
    const char* const names[3] = {"Leading ", "Sustained ", "Trailing "};
    for (int p = 0; p < 3; ++p)
    {
        const std::string prefix = names[p];
        // The levels come out as 0.25, 0.5 and 0.75, so a value read into the wrong phase shows.
        list.Int(prefix + "Loop Count", loops[p]).Float(prefix + "Level", 0.25f * float(p + 1));
        // The builder is passed by value, so the result has to be assigned back or the phase would
        // lose its envelope rows.
        list = envelope(list, prefix, 0.0f, 0.0f, sustain[p]);
        list.Float(prefix + "Delay", 0.5f);
    }
    return list;
}

class VibrationLevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        Game::ClearFallbackLevel();
    }
    void TearDown() override
    {
        ProtoControls::StopVibration(-1);
        QorvTest::UnloadLevel();
    }
    // The stream is written before the disc is mounted, and the request only names the level:
    // DoLevelChange carries it out and returns the log that the tests search and print.
    std::string Load(const StreamWriter& stream)
    {
        mDisc.Write("Rumble.stream", stream.Build());
        mDisc.Mount();
        Game::RequestLoadLevel("Rumble.stream", nullptr, false);
        return QorvTest::DoLevelChange();
    }
    // Null also when there is no registry at all, so a level that failed to load looks like a
    // refused object. Tests assert that the level is present before they trust a null.
    static CNamedObject* Find(const char* name)
    {
        return CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
    }

    QorvTest::ManualClock mClock;
    DiscScratch mDisc;
};

TEST_F(VibrationLevelTest, SilentEnvelopesAreRefusedAsTheyLoad)
{
    StreamWriter stream;
    stream.AddObject(1, "CGameModeNull", "Mode");
    stream.AddObject(2, "CVibration", "Buzz").List("CVibration", vibration(3, 0.8f, 0.0f, 0.5f));
    stream.AddObject(3, "CVibration", "Silent").List("CVibration", vibration(3, 0.8f, 0.0f, 0.0f));
    // Attack 0.005 is the whole sum here: above zero, yet under the limit of 0.01.
    stream.AddObject(4, "CVibration", "Tiny").List("CVibration", vibration(3, 0.8f, 0.005f, 0.0f));
    const int full[3] = {1, 2, 1};
    // The sustained phase has sum 0.2 but loops 0 times, which is enough to refuse the whole
    // sequence.
    const int noSustain[3] = {1, 0, 1};
    const int noEnds[3] = {0, 2, 0};
    const float sums[3] = {0.1f, 0.2f, 0.3f};
    // Paired with noEnds: the two silent phases are the ones with a loop count of 0.
    const float quietEnds[3] = {0.0f, 0.2f, 0.0f};
    // Paired with full: the trailing phase sums to 0 but plays once, so its silence counts.
    const float quietTrail[3] = {0.1f, 0.2f, 0.0f};
    stream.AddObject(5, "CVibrationSequence", "Beam").List("CVibrationSequence", sequence(2, full, sums));
    stream.AddObject(6, "CVibrationSequence", "NoSustain").List("CVibrationSequence", sequence(2, noSustain, sums));
    stream.AddObject(7, "CVibrationSequence", "Bare").List("CVibrationSequence", sequence(2, noEnds, quietEnds));
    stream.AddObject(8, "CVibrationSequence", "QuietTrail").List("CVibrationSequence", sequence(2, full, quietTrail));
    const std::string log = Load(stream);
    // Refused blocks are dropped one by one; the level itself still loads.
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;

    auto* buzz = dynamic_cast<CVibration*>(Find("Buzz"));
    ASSERT_NE(nullptr, buzz) << "a sustain level alone makes an envelope: " << log;
    EXPECT_EQ(3, buzz->miPriority);
    EXPECT_EQ(0.8f, buzz->mfLevel);
    EXPECT_EQ(0.5f, buzz->mEnvelope.mfSustainLevel);
    EXPECT_EQ(nullptr, Find("Silent"));
    EXPECT_EQ(nullptr, Find("Tiny")) << "0.005 is below the least sum";

    auto* beam = dynamic_cast<CVibrationSequence*>(Find("Beam"));
    ASSERT_NE(nullptr, beam) << log;
    EXPECT_EQ(2, beam->miPriority);
    // The last phase is checked because its values differ from the others: level 0.25 * 3 = 0.75
    // and sustain time 0.3.
    const CVibrationSequence::SPhase& trailing = beam->maPhases[CVibrationSequence::kTrailing];
    EXPECT_EQ(1, trailing.miLoopCount);
    EXPECT_EQ(0.75f, trailing.mfLevel);
    EXPECT_EQ(0.3f, trailing.mEnvelope.mfSustainTime);
    EXPECT_EQ(0.5f, trailing.mfDelay);
    EXPECT_EQ(nullptr, Find("NoSustain")) << "even with its other phases valid";
    EXPECT_NE(nullptr, Find("Bare")) << "silent phases that never play do not count";
    EXPECT_EQ(nullptr, Find("QuietTrail"));
    EXPECT_NE(std::string::npos, log.find("Silent: the envelope sums below 0.01")) << log;
}

// The script functions: a player left out (or negative) is the script's own
// controller; a priority reaches an unsigned field, so a negative one counts
// as 0 and NaN refuses the call.
TEST_F(VibrationLevelTest, ScriptsStartStopAndPlayRumble)
{
    StreamWriter stream;
    stream.AddObject(1, "CGameModeNull", "Mode");
    stream.AddObject(2, "CVibration", "Coin").List("CVibration", vibration(4, 0.6f, 0.1f, 0.5f));
    // Only the sustained phase plays, so the sequence is valid although its ends are silent.
    const int loops[3] = {0, 2, 0};
    const float sums[3] = {0.0f, 0.2f, 0.0f};
    stream.AddObject(3, "CVibrationSequence", "Hum").List("CVibrationSequence", sequence(1, loops, sums));
    const std::string log = Load(stream);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    LuaLibQex::Init();
    // The devices are locals, gone before TearDown stops the rumble, so that stop is not among the
    // recorded calls.
    QorvTest::RecordingVibrationDevice player0(0);
    QorvTest::RecordingVibrationDevice player1(1);

    EXPECT_EQ(0, QorvTest::RunScript("qex.vibration_start(0.5)"));
    // The arguments are level, duration, player and priority. The duration of 2.5 makes this a
    // one-shot, and it comes back as the sustain time.
    EXPECT_EQ(0, QorvTest::RunScript("qex.vibration_start(0.7, 2.5, 1, 9)"));
    // Duration 0 gives a plain Vibrate, as leaving it out does, and player -1 lands on player 0.
    EXPECT_EQ(0, QorvTest::RunScript("qex.vibration_start(0.3, 0, -1, -5)"));
    EXPECT_NE(0, QorvTest::RunScript("qex.vibration_start(0.3, 0, 0, 0/0)"));
    EXPECT_NE(0, QorvTest::RunScript("qex.vibration_start()")) << "the level is required";
    // Two calls, from the first and third scripts: the two that failed reached no device.
    ASSERT_EQ("Vibrate Vibrate", player0.Kinds());
    EXPECT_EQ(0.5f, player0.mCalls[0].mfLevel);
    EXPECT_EQ(0u, player0.mCalls[0].muPriority);
    EXPECT_EQ(0u, player0.mCalls[1].muPriority) << "negative to 0";
    ASSERT_EQ("OneShot", player1.Kinds());
    EXPECT_EQ(9u, player1.mCalls[0].muPriority);
    EXPECT_EQ(2.5f, player1.mCalls[0].mEnvelope.mfSustainTime);

    player0.mCalls.clear();
    player1.mCalls.clear();
    // With no player given the coin goes to player 0; the 1 sends the sequence to player 1.
    EXPECT_EQ(0, QorvTest::RunScript("qex.vibration_play('Coin') qex.vibration_play_sequence('Hum', 1)"));
    // An unknown name is no script error, and the single OneShot expected below shows that it
    // plays nothing.
    EXPECT_EQ(0, QorvTest::RunScript("qex.vibration_play('NoSuchRumble')"));
    ASSERT_EQ("OneShot", player0.Kinds());
    EXPECT_EQ(4u, player0.mCalls[0].muPriority);
    EXPECT_EQ(0.1f, player0.mCalls[0].mEnvelope.mfAttack);
    ASSERT_EQ("Sequence", player1.Kinds());
    // The leading phase loops 0 times and takes no entry, so entry 0 is the sustained phase with
    // its 2 loops.
    EXPECT_EQ(2, player1.mCalls[0].mEntries[0].miRepeatCount);

    // Player 0's record is kept on purpose: its earlier OneShot, still alone at the end, shows
    // that stopping player 1 left player 0 untouched.
    player1.mCalls.clear();
    EXPECT_EQ(0, QorvTest::RunScript("qex.vibration_stop(1)"));
    EXPECT_EQ("Clear", player1.Kinds());
    EXPECT_EQ("OneShot", player0.Kinds());
}

} // namespace
