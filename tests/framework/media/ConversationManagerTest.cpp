// The conversation manager: timing in simulated milliseconds, the queue,
// skip buttons, script advances, ducking, subtitles, fades and level flushes.
#include "framework/media/ConversationManager.h"
#include "engine/core/system/Agent.h"
#include "engine/sound/EventSFX.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/windows/CTextWindow.h"
#include "framework/media/CConversation.h"
#include "framework/media/CConversationManagerParams.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "tests/framework/media/ConversationTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"

#include <string>

using namespace QorvTest;

namespace {

// Stops at the terminating zero and returns a type that compares with u"" literals.
std::u16string textOf(const CTextWindow& window)
{
    std::u16string text;
    for (const unsigned short* c = window.GetText(); *c; ++c)
        text.push_back(static_cast<char16_t>(*c));
    return text;
}

// Counts the calls without passing them to the base class, so the tests see how often gameplay
// would be suspended and resumed.
class CountingGameMode : public CGameMode
{
public:
    void BeginSuspendGameplay() override { ++miBegin; }
    void EndSuspendGameplay() override { ++miEnd; }
    int miBegin = 0;
    int miEnd = 0;
};

// The receiver given at registration arrives as data and must point to an int that outlives the
// registration.
void countEvent(Qorv::Event&, void* data)
{
    ++*static_cast<int*>(data);
}

// The counters live outside the agent, so a test can still read the deletion count once the agent
// is gone.
class ConversationCountingAgent : public Qorv::Agent
{
public:
    ConversationCountingAgent(int* runs, int* deleted) : mpRuns(runs), mpDeleted(deleted) {}
    ~ConversationCountingAgent() override { ++*mpDeleted; }
    void Do(void*) override { ++*mpRuns; }

private:
    int* mpRuns;
    int* mpDeleted;
};

class ConversationManagerTest : public ConversationTest
{
protected:
    // A sound archetype named like a line tag makes that line a sound line.
    CSoundArchetype* AddSound(const char* tag)
    {
        CSoundArchetype* archetype =
            QorvTest::MakeSingleArchetype(tag, SoundManager::kCategoryVoice, CSoundArchetype::kSoundTypePersistent);
        // The registry makes the archetype findable by its tag, but the fixture keeps the pointer
        // and deletes it in TearDown. Tests add their sounds before loading the conversation that
        // uses them.
        CObjectRegistry::spCurrentManager->AddObject(archetype);
        mSounds.push_back(archetype);
        return archetype;
    }
    void TearDown() override
    {
        // The conversations go first, as their sounds may still use the archetypes deleted below.
        ConversationTest::TearDown();
        for (CSoundArchetype* archetype : mSounds)
            delete archetype;
    }
    // The default duck ratio of 1.0 ducks nothing, so tests that pass no ratio leave the sound
    // categories alone.
    bool Trigger(const char* name, EConversationAdvanceType advance,
                 EConversationQueueType queue = kConversationQueuePushBack, float duck = 1.0f,
                 CTextWindow* window = nullptr, const char* completion = nullptr)
    {
        return ConversationManager::TriggerConversation(name, window, advance, queue, duck, completion);
    }

    // The engine reports the sound playing and then finished, as its voice would.
    static void Finish(CSound* sound)
    {
        CSound::EventHook(sound->GetEvent(), Qorv::Sound::kEventPlaying, sound);
        CSound::EventHook(sound->GetEvent(), Qorv::Sound::kEventFinished, sound);
    }

    std::vector<CSoundArchetype*> mSounds;
};

TEST_F(ConversationManagerTest, TimedLinesAdvanceOnSimulatedMillisecondsOnly)
{
    CConversation* a = Load({{"A", 2}})[0];
    const float times[] = {2.5f, 1.0f};
    // Set after the load, because the load's own times come from the text and would replace these.
    a->SetLineTimes(2, times);
    ASSERT_TRUE(Trigger("A", kConversationAdvanceTimed));
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation()); // starts on the next update
    // The first frame takes the conversation from the queue and the second starts its timer, so
    // the milliseconds below count from the second.
    Frame();
    Frame();
    ASSERT_EQ(a, ConversationManager::GetCurrentConversation());
    for (int i = 0; i < 200; ++i)
        Frame(); // frames while the simulation is paused: the game timer stands still
    EXPECT_EQ(1u, a->GetCurrentLine());
    // The line time of 2.5 s is 2500 ms: at 2499 the first line holds, and at 2500 the second
    // begins. The paused frames before must not have used up any of it.
    Advance(2499);
    EXPECT_EQ(1u, a->GetCurrentLine());
    Advance(1);
    EXPECT_EQ(2u, a->GetCurrentLine());
    Advance(999);
    EXPECT_EQ(a, ConversationManager::GetCurrentConversation());
    Advance(1);
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
}

TEST_F(ConversationManagerTest, TheLineAdvanceAgentRunsFromTheSecondLineAndIsFreedOnlyWhenReplaced)
{
    CConversation* a = Load({{"A", 3}})[0];
    const float times[] = {1.0f, 1.0f, 1.0f};
    a->SetLineTimes(3, times);
    int oldRuns = 0, oldDeleted = 0, runs = 0, deleted = 0;
    a->SetLineAdvanceAgent(new ConversationCountingAgent(&oldRuns, &oldDeleted));
    auto* agent = new ConversationCountingAgent(&runs, &deleted);
    // The conversation owns its agent, so replacing the first one deletes it at once.
    a->SetLineAdvanceAgent(agent);
    // Setting the same pointer again must not free it, or the conversation would keep a dead
    // agent.
    a->SetLineAdvanceAgent(agent); // the same agent again stays
    EXPECT_EQ(1, oldDeleted);
    EXPECT_EQ(0, deleted);
    ASSERT_TRUE(Trigger("A", kConversationAdvanceTimed));
    Frame();
    Frame();
    EXPECT_EQ(0, runs);
    Advance(1000);
    EXPECT_EQ(1, runs);
    Advance(1000);
    Advance(1000); // the end runs no agent
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_EQ(2, runs);
    EXPECT_EQ(0, oldRuns);
    EXPECT_EQ(0, deleted);
    // Passing null also counts as a replacement and frees the agent. Reaching the end of the
    // conversation did not.
    a->SetLineAdvanceAgent(nullptr);
    EXPECT_EQ(1, deleted);
}

TEST_F(ConversationManagerTest, SoundLineWhoseSoundNeverEndsAdvancesAfterFiveLineTimes)
{
    AddSound("S_1");
    AddSound("S_2");
    CConversation* s = Load({{"S", 2}})[0];
    const float times[] = {2.5f, 2.5f};
    s->SetLineTimes(2, times);
    ASSERT_TRUE(Trigger("S", kConversationAdvanceTimed));
    EXPECT_EQ(kConversationAdvanceSound, s->GetAdvanceType()); // Timed with sound is read as Sound
    Frame();
    Frame();
    ASSERT_NE(nullptr, s->GetCurrentSound());
    EXPECT_NE(-1, s->GetCurrentSound()->GetSampleIndex()); // played
    // Five times the line time of 2.5 s is 12500 ms, the limit that keeps a sound that never
    // finishes from holding the conversation for good.
    Advance(12499);
    EXPECT_EQ(1u, s->GetCurrentLine());
    Advance(1);
    EXPECT_EQ(2u, s->GetCurrentLine());
    // The second line's sound ends: the line advances on the next update.
    Finish(s->GetCurrentSound());
    EXPECT_EQ(s, ConversationManager::GetCurrentConversation());
    Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
}

TEST_F(ConversationManagerTest, QueueRunsTheMostRecentlyQueuedFirstAndSkipIfBusyRefuses)
{
    std::vector<CConversation*> c = Load({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}});
    ASSERT_TRUE(Trigger("A", kConversationAdvanceButton));
    Frame();
    ASSERT_EQ(c[0], ConversationManager::GetCurrentConversation());
    // B is queued before C, yet C runs first once A is gone: the latest entry is taken first, even
    // with the Push_Back type.
    ASSERT_TRUE(Trigger("B", kConversationAdvanceButton, kConversationQueuePushBack));
    ASSERT_TRUE(Trigger("C", kConversationAdvanceButton, kConversationQueuePushBack));
    EXPECT_FALSE(Trigger("D", kConversationAdvanceButton, kConversationQueueSkipIfBusy));
    // Nothing is running now, but B and C still wait, which is enough for Skip_If_Busy to refuse
    // D. It is accepted further down, when the queue is empty too.
    ConversationManager::KillConversation();
    EXPECT_FALSE(Trigger("D", kConversationAdvanceButton, kConversationQueueSkipIfBusy)); // queue not empty
    Frame();
    EXPECT_EQ(c[2], ConversationManager::GetCurrentConversation());
    ConversationManager::KillConversation();
    Frame();
    EXPECT_EQ(c[1], ConversationManager::GetCurrentConversation());
    ConversationManager::KillConversation();
    Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_TRUE(Trigger("D", kConversationAdvanceButton, kConversationQueueSkipIfBusy));
    EXPECT_FALSE(Trigger("Nobody", kConversationAdvanceButton));
}

TEST_F(ConversationManagerTest, AnEleventhConversationBehindTenWaitingIsRefused)
{
    std::vector<std::pair<std::string, unsigned int>> specs;
    for (int i = 0; i < 11; ++i)
        specs.push_back({"Q" + std::to_string(i), 1});
    Load(specs);
    // No frame runs in this loop, so none of the ten starts and all of them stay in the queue. The
    // eleventh finds it full.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(Trigger(specs[i].first.c_str(), kConversationAdvanceButton)) << i;
    EXPECT_FALSE(Trigger("Q10", kConversationAdvanceButton));
    EXPECT_EQ(10u, ConversationManager::GetQueueCount());
    ConversationManager::ClearConversationQueue();
    // An update after the clearing shows that no entry is left to start.
    Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
}

TEST_F(ConversationManagerTest, InterruptEndsTheRunningOneAtOnceWithItsEventAndScript)
{
    std::vector<CConversation*> c = Load({{"A", 2}, {"B", 1}});
    ASSERT_TRUE(Trigger("A", kConversationAdvanceButton, kConversationQueuePushBack, 1.0f, nullptr, "OnADone"));
    Frame();
    int ends = 0;
    // Registered once A is running, so the count covers its end alone.
    ASSERT_TRUE(Qorv::RegisterForEvent(c[0]->GetEndEventId(), countEvent, &ends));
    // A ends inside this call: its end event and its script have run before the call returns. B is
    // only queued by it and starts on the next frame.
    ASSERT_TRUE(Trigger("B", kConversationAdvanceButton, kConversationQueueInterrupt));
    EXPECT_EQ(1, ends);
    EXPECT_EQ(std::vector<std::string>{"OnADone"}, ConversationScriptCalls());
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    Frame();
    EXPECT_EQ(c[1], ConversationManager::GetCurrentConversation());
    // The receiver is a local counter, so the registration must go before it does.
    Qorv::UnregisterAllEventsForReceiver(&ends);
}

TEST_F(ConversationManagerTest, SkipButtonsActOnPressEdgesOnly)
{
    CConversation* a = Load({{"A", 3}})[0];
    // The second value is the button's present state and the third its previous one: 127, 127 is
    // held, 127, 0 is a fresh press and 0, 127 a release.
    SetButton(0, 127, 127); // held from before the conversation
    ASSERT_TRUE(Trigger("A", kConversationAdvanceButton));
    Frame();
    Frame();
    Frame();
    // Three frames with the button held leave the first line up, so a press from before the
    // conversation cannot skip its text.
    EXPECT_EQ(1u, a->GetCurrentLine());
    SetButton(0, 127, 0);
    Frame();
    EXPECT_EQ(2u, a->GetCurrentLine());
    SetButton(0, 0, 127);
    Frame();
    EXPECT_EQ(2u, a->GetCurrentLine());
    // Without line skipping only a script moves it on.
    a->SetSkipping(true, false);
    SetButton(0, 127, 0);
    Frame();
    EXPECT_EQ(2u, a->GetCurrentLine());
    ConversationManager::AdvanceConversation("A", false);
    EXPECT_EQ(3u, a->GetCurrentLine());
    SetButton(0, 0, 0);
    // Button 3 ends the conversation although line skipping is off. Button 0 is released first so
    // that it plays no part.
    SetButton(3, 127, 0);
    Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
}

TEST_F(ConversationManagerTest, ScriptAdvanceWaitsForTheSoundUnlessForced)
{
    AddSound("V_1");
    CConversation* v = Load({{"V", 3}})[0];
    ASSERT_TRUE(Trigger("V", kConversationAdvanceScript));
    Frame();
    Frame();
    ConversationManager::AdvanceConversation("V", false);
    Frame();
    EXPECT_EQ(1u, v->GetCurrentLine());
    Finish(v->GetCurrentSound());
    Frame();
    EXPECT_EQ(2u, v->GetCurrentLine());
    // A forced advance takes effect within the call, without a frame in between.
    ConversationManager::AdvanceConversation("V", true);
    EXPECT_EQ(3u, v->GetCurrentLine());
    ConversationManager::AdvanceConversation("Other", true); // not the running one
    EXPECT_EQ(3u, v->GetCurrentLine());
}

TEST_F(ConversationManagerTest, DuckingTakesTheLevelParametersForNegativeRatios)
{
    Load({{"A", 1}, {"B", 1}});
    // Without parameters a ratio of -1 means 1.0: nothing is ducked.
    ASSERT_TRUE(Trigger("A", kConversationAdvanceButton, kConversationQueuePushBack, -1.0f));
    Frame();
    // Ducking is applied on the second frame, so a check after the first would come too early.
    Frame();
    EXPECT_EQ(0u, ConversationManager::GetDuckedCategories());
    ConversationManager::KillConversation();

    CConversationManagerParams params;
    // Just category 2 gets a ratio of its own. The others keep 1.0, which is why the mask below
    // has the single bit 1 << 2.
    params.SetRatio(2, 0.25f);
    ConversationManager::SetParams(&params);
    CConversationManagerParams later;
    ConversationManager::SetParams(&later); // the first parameters of a level win
    ASSERT_EQ(&params, ConversationManager::GetParams());
    ASSERT_TRUE(Trigger("B", kConversationAdvanceButton, kConversationQueuePushBack, -1.0f));
    Frame();
    Frame();
    EXPECT_EQ(1u << 2, ConversationManager::GetDuckedCategories());
    EXPECT_FLOAT_EQ(0.25f, SoundManager::GetDuckScale(static_cast<SoundManager::ESoundCategory>(2)));
    EXPECT_FLOAT_EQ(1.0f, SoundManager::GetDuckScale(static_cast<SoundManager::ESoundCategory>(0)));
    ConversationManager::KillConversation();
    // Killing the conversation must undo its ducking, both in the mask and in the sound manager's
    // scales.
    EXPECT_EQ(0u, ConversationManager::GetDuckedCategories());
    EXPECT_FLOAT_EQ(1.0f, SoundManager::GetDuckScale(static_cast<SoundManager::ESoundCategory>(2)));

    // The conversation's own ratio applies to every category.
    ASSERT_TRUE(Trigger("A", kConversationAdvanceButton, kConversationQueuePushBack, 0.5f));
    Frame();
    Frame();
    // 0x1F has the bits of categories 0 to 4 set. A ratio of 0.5 is not negative, so it is used as
    // it is in place of the level's parameters.
    EXPECT_EQ(0x1Fu, ConversationManager::GetDuckedCategories());
    EXPECT_FLOAT_EQ(0.5f, SoundManager::GetDuckScale(static_cast<SoundManager::ESoundCategory>(4)));
    ConversationManager::KillConversation();
}

TEST_F(ConversationManagerTest, SubtitlesShowSpeakerAndLineUnlessSwitchedOff)
{
    SetTexts({{"SPK", "Ann"}, {"P_1", "Hello there"}, {"P_2", "Bye"}});
    CTextWindow window;
    // Placed before the load, so that the file fills this object. That is what allows it to show
    // text, unlike the bare conversation further down.
    CConversation* placed = MakePlaced("P");
    Load({{"P", 2}});
    EXPECT_FLOAT_EQ(0.66f, placed->GetLine(0)->mfLineTime); // 11 characters at 0.06 s
    ASSERT_TRUE(Trigger("P", kConversationAdvanceButton, kConversationQueuePushBack, 1.0f, &window));
    Frame();
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(u"Ann: Hello there", textOf(window));
    // The switch takes effect with the next line: advancing to it hides the window instead of
    // showing "Bye".
    ConversationManager::EnableSubtitles(false);
    ConversationManager::AdvanceConversation("P", true);
    EXPECT_FALSE(window.IsShown());
    ConversationManager::AdvanceConversation("P", true);
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());

    // A conversation only the file created shows no text.
    CTextWindow other;
    Load({{"Bare", 1}});
    ConversationManager::EnableSubtitles(true);
    ASSERT_TRUE(Trigger("Bare", kConversationAdvanceButton, kConversationQueuePushBack, 1.0f, &other));
    Frame();
    EXPECT_FALSE(other.IsShown());
    ConversationManager::KillConversation(); // before the window goes
}

TEST_F(ConversationManagerTest, GameplayIsSuspendedOnlyTheFirstTimeAndSingleUseRunsOnce)
{
    CountingGameMode mode;
    CGameMode* previous = GameState::GetGameMode();
    GameState::SetGameMode(&mode);
    // Queue Type 2 is Push_Back and Advance Type 0 is Button, as the test of the names at the end
    // shows.
    CConversation* once = MakePlaced("Once", {{"Single Use", "1"}, {"Queue Type", "2"}, {"Advance Type", "0"}});
    CConversation* twice = MakePlaced("Twice", {{"Queue Type", "2"}, {"Advance Type", "0"}});
    Load({{"Once", 1}, {"Twice", 1}});
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_TRUE(ConversationManager::TriggerConversation(twice));
        Frame();
        ConversationManager::KillConversation();
    }
    // "Twice" ran two times, but its second run neither suspended nor resumed gameplay, so the
    // pair stays balanced at one each.
    EXPECT_EQ(1, mode.miBegin);
    EXPECT_EQ(1, mode.miEnd);
    EXPECT_TRUE(ConversationManager::TriggerConversation(once));
    Frame();
    EXPECT_EQ(once, ConversationManager::GetCurrentConversation());
    ConversationManager::KillConversation();
    // A single-use conversation is spent after its first run, even though that run was killed.
    EXPECT_FALSE(ConversationManager::TriggerConversation(once));
    // The counting mode is a local object, so the previous mode has to be back before it is
    // destroyed.
    GameState::SetGameMode(previous);
}

TEST_F(ConversationManagerTest, AbortEndsAtTheNextAdvanceWithoutShowingAnotherLine)
{
    CConversation* a = Load({{"A", 4}})[0];
    ASSERT_TRUE(Trigger("A", kConversationAdvanceButton));
    Frame();
    ConversationManager::AdvanceConversation("A", true);
    ASSERT_EQ(2u, a->GetCurrentLine());
    ConversationManager::AbortConversation();
    Frame();
    EXPECT_EQ(2u, a->GetCurrentLine());
    ConversationManager::AdvanceConversation("A", true);
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
}

TEST_F(ConversationManagerTest, FadeOnStartShowsTheFirstLineAfterStayingFadedInSimulatedTime)
{
    SetTexts({{"F_1", "Line"}});
    CTextWindow window;
    // The fade holds for 0.5 s, so 499 ms of simulated time are not enough and the 500th starts
    // the conversation.
    CConversation* f = MakePlaced("F", {{"Fade Out/In On Start", "1"}, {"Time To Stay Faded", "0.5"}});
    Load({{"F", 1}});
    ASSERT_TRUE(Trigger("F", kConversationAdvanceButton, kConversationQueuePushBack, 1.0f, &window));
    Frame();
    Frame();
    // The conversation has left the queue by now, but it does not count as started until the fade
    // is over.
    EXPECT_FALSE(f->IsStarted());
    EXPECT_FALSE(window.IsShown());
    Advance(499);
    EXPECT_FALSE(f->IsStarted());
    Advance(1);
    EXPECT_TRUE(f->IsStarted());
    EXPECT_TRUE(window.IsShown());
    // Its starting timer and ducking are set up once it has started.
    Frame();
    EXPECT_EQ(0u, ConversationManager::GetFlags() & ConversationManager::kFlagStartPending);
    ConversationManager::KillConversation();
}

TEST_F(ConversationManagerTest, FlushKillsTheRunningConversationBeforeDestroyingIt)
{
    Load({{"A", 2}, {"B", 1}});
    ASSERT_TRUE(Trigger("A", kConversationAdvanceButton, kConversationQueuePushBack, 1.0f, nullptr, "OnADone"));
    ASSERT_TRUE(Trigger("B", kConversationAdvanceButton));
    // One frame starts B, the later entry, and leaves A waiting, so the flush meets both a running
    // and a queued conversation.
    Frame();
    ConversationManager::Flush();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_EQ(0u, ConversationManager::GetQueueCount());
    EXPECT_EQ(nullptr, ConversationManager::GetConversationByName("A"));
    // Another update after the flush must not touch or start anything that was destroyed.
    Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetConversationByName("B"));
}

TEST_F(ConversationManagerTest, PauseNestsAndHoldsTheRunningConversation)
{
    AddSound("A_1");
    CConversation* a = Load({{"A", 2}})[0];
    const float times[] = {1.0f, 1.0f};
    a->SetLineTimes(2, times);
    ASSERT_TRUE(Trigger("A", kConversationAdvanceSound));
    Frame();
    Frame();
    ConversationManager::PauseConversation();
    // Pauses are counted: two of them need two resumes, and the conversation is still paused after
    // the first.
    ConversationManager::PauseConversation();
    EXPECT_TRUE(a->GetCurrentSound()->GetEvent()->IsPausePending()); // muted until a listener hears it
    // 100000 ms is far beyond the 5000 ms at which a sound line of 1 s would give up waiting, so
    // the pause alone is holding the line.
    Advance(100000);
    EXPECT_EQ(1u, a->GetCurrentLine());
    ConversationManager::ResumeConversation();
    EXPECT_TRUE(a->IsPaused());
    ConversationManager::ResumeConversation();
    EXPECT_FALSE(a->GetCurrentSound()->GetEvent()->IsPausePending());
    // The game timer kept running during the pause, so the line's wait has already expired and the
    // first update after the last resume advances it.
    Frame(); // the held wait is long over
    EXPECT_EQ(2u, a->GetCurrentLine());
}

TEST_F(ConversationManagerTest, KillingAConversationThatIsNotRunningLeavesTheRunningOneAlone)
{
    std::vector<CConversation*> c = Load({{"A", 1}, {"B", 1}});
    ASSERT_TRUE(Trigger("B", kConversationAdvanceButton, kConversationQueuePushBack, 0.5f));
    Frame();
    Frame();
    // A was never triggered. Its kill must neither clear the current conversation nor lift the
    // ducking that belongs to B, hence the check of the full mask 0x1F.
    c[0]->Kill();
    EXPECT_EQ(c[1], ConversationManager::GetCurrentConversation());
    EXPECT_EQ(0x1Fu, ConversationManager::GetDuckedCategories());
    ConversationManager::KillConversation();
}

TEST_F(ConversationManagerTest, NamesOfAdvanceAndQueueTypes)
{
    // The names are case-sensitive, so "button" gives -1 like the empty string. The numbers are
    // those that level records and properties carry.
    const std::pair<const char*, int> cases[] = {{"Button", 0}, {"Timed", 1},   {"Script", 2},
                                                 {"Sound", 3},  {"button", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, ConversationManager::GetAdvanceType(c.first)) << c.first;
    EXPECT_EQ(2, ConversationManager::GetQueueType("Push_Back"));
    EXPECT_EQ(3, ConversationManager::GetQueueType("Skip_If_Busy"));
    EXPECT_EQ(-1, ConversationManager::GetQueueType("Push_Middle"));
}

} // namespace
