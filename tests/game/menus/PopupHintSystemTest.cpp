// The popup hint system with placed hints, params and a text window read
// from level records: the gate (players, map, story), the display rules
// (count, cooldown, session, critical), the frame's retirements and what the
// scripts hear, suspension, the registry's fixed pool and its life across
// levels.
#include "game/hud/PopupHintSystem.h"
#include "engine/gui/ScreenManager.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameState.h"
#include "framework/windows/CSpriteBank.h"
#include "framework/windows/CTextWindow.h"
#include "game/hud/CPopupHint.h"
#include "game/hud/CPopupHintSystemParams.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CPlayerManager.h"
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// The sprite bank every window record names as its border. Its id lies below 0x7200, where the
// fixture's running ids start, so no placed record can take it.
constexpr uint64_t kHintBorderId = 0x7100;

// The log lives in a function so that the plain function pointer given to the script seam can
// reach it without a fixture object. It outlasts a single test, hence the clearing in SetUp.
std::vector<std::string>& hintScriptCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Flattens a script call to one line, the name followed by its arguments, such as
// "GBL_HintCompleted HintJump timed". An argument that is not a string, or is a null string,
// becomes "?", so the comparison fails visibly instead of reading a null pointer.
int recordHintCall(const char* name, const SScriptArg* args, int count)
{
    std::string line = name;
    for (int i = 0; i < count; ++i)
        line += std::string(" ") + (args[i].meType == SScriptArg::kString && args[i].mpString ? args[i].mpString : "?");
    hintScriptCalls().push_back(line);
    return CScriptCallSeam::kStatusOk;
}

// A hint whose goal is met when told.
class GoalHint : public CPopupHint
{
public:
    bool OnHintUpdate(float) override { return mbMet; }
    bool mbMet = false;
};

// A hint that triggers itself as told and counts how often it was asked.
class CountingHint : public CPopupHint
{
public:
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float) override
    {
        ++miAsked;
        return mbAnswer;
    }
    int miAsked = 0;
    bool mbAnswer = false;
};

// Display rules that Hint() writes into a record. Tests fill it by position, so the field order
// matters: {0.0f, -1.0f, false, false, false, true} sets mbAlways. Reordering the fields would
// silently change what those tests exercise.
struct SHintRules
{
    float mfCooldown = 0.0f;
    // A negative value leaves the minimum display time of the params in force, while 0 is a real
    // override that lets a hint end at once.
    float mfMinOverride = -1.0f;
    bool mbCritical = false;
    bool mbOnceOnly = false;
    bool mbSession = false;
    bool mbAlways = false;
};

// Builds small levels as object records and drives the static hint system over them. Helpers queue
// records in mLevel, Load() reads and links them, Frame() moves time, and EndLevel() destroys the
// objects while the hint registry lives on. That split lets one test run several levels against
// the same registry.
class PopupHintSystemTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        std::memset(CTextWindow::sacTextTag, 0, sizeof CTextWindow::sacTextTag);
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        SetTexts({{"HINT_JUMP", "Press A to jump"}, {"HINT_B", "Second"}});
        hintScriptCalls().clear();
        CScriptCallSeam::SetCaller(recordHintCall);
        // Hint system, player count, inventory and timer are all static state, so each is put to a
        // known value here: a level present, one player, an empty inventory and a clock at 5000
        // ms.
        GameState::SetLevelPresent(true);
        miSavedPlayers = CPlayerManager::smiNumPlayers;
        CPlayerManager::smiNumPlayers = 1;
        CInventoryManager::Instance()->Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 5000;
        // Enabling comes before Initialize so that a disable left behind by an earlier test cannot
        // carry into this one.
        PopupHintSystem::DisableHintSystem(false);
        PopupHintSystem::Initialize();
    }
    void TearDown() override
    {
        // The level goes first, while the hint system is still up, so that hints, params and
        // window are taken out of a working system. Shutdown follows.
        EndLevel();
        PopupHintSystem::Shutdown();
        // A test may stop while hints are suspended or disabled, so both states are undone here
        // for the next test.
        PopupHintSystem::ResumeHintSystem();
        PopupHintSystem::DisableHintSystem(false);
        CPlayerManager::smiNumPlayers = miSavedPlayers;
        GameState::SetLevelPresent(false);
        CScriptCallSeam::SetCaller(nullptr);
        CGameTimer::Reset();
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        HudTest::TearDown();
        QorvTest::StopObjectRecords();
    }

    // A level's records, read and linked together as a load does.
    void Place(SObjectRecord record) { mLevel.push_back(std::move(record)); }
    // Queues a text window. A second window in the same level needs its own name, because the
    // params and the tests find windows by name.
    void Window(const char* name = "HintWindow")
    {
        SObjectRecord record{muNextId++, "CTextWindow", name, {}};
        record.List("CWindow", PropertyListBuilder().Instance("Border Sprite Bank Name", kHintBorderId));
        Place(record);
    }
    // Queues the system's params: the name of the window to use, six seconds' time-out, one
    // second's minimum display and one display per hint unless the test says otherwise.
    void Params(const char* window = "HintWindow", float timeOut = 6.0f, float minTime = 1.0f, int maxTimes = 1)
    {
        SObjectRecord record{muNextId++, "CPopupHintSystemParams", "HintParams", {}};
        record.List("CPopupHintSystemParams", PropertyListBuilder()
                                                  .String("Hint TextWindow Name", window)
                                                  .Float("Hint TimeOut", timeOut)
                                                  .Float("Hint Min Display Time", minTime)
                                                  .Int("Hint Max Display Times", maxTimes));
        Place(record);
    }
    // Queues a hint that starts enabled, with its text tag and all seven rule values written out,
    // so no test leans on the defaults of the class.
    void Hint(const char* name, const SHintRules& rules = {}, const char* tag = "HINT_JUMP",
              const char* className = "CPopupHint")
    {
        SObjectRecord record{muNextId++, className, name, {}};
        record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
        record.List("CPopupHint", PropertyListBuilder()
                                      .String("Stringtable Handle", tag)
                                      .Float("Redisplay Cooldown", rules.mfCooldown)
                                      .Float("Min Display Time Override", rules.mfMinOverride)
                                      .Bool("Critical Hint", rules.mbCritical)
                                      .Bool("Critical Hint OnceOnly", rules.mbOnceOnly)
                                      .Bool("Single Per Avatar Session", rules.mbSession)
                                      .Bool("Should Always Display", rules.mbAlways));
        Place(record);
    }
    // The usual level: window, params and the named plain hints.
    void Level(std::initializer_list<const char*> hints, const SHintRules& rules = {}, int maxTimes = 1)
    {
        Window();
        Params("HintWindow", 6.0f, 1.0f, maxTimes);
        for (const char* name : hints)
            Hint(name, rules);
        Load();
    }
    // Reads the queued records, then links them in one pass, so the params can find their window
    // by name and the windows their border. A failed ASSERT leaves only this helper, not the
    // calling test, which runs on with a partly built level.
    void Load()
    {
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kHintBorderId, "CSpriteBank", "Border", {}}));
        // Handles are kept instead of pointers because a test may destroy a placed object itself,
        // and EndLevel must be able to tell.
        mauHandles.push_back(static_cast<CGameObject*>(Qorv::UidRegistry::Lookup(kHintBorderId))->GetHandle());
        for (const SObjectRecord& record : mLevel)
        {
            ASSERT_TRUE(QorvTest::ReadObjectRecord(record)) << record.name;
            mauHandles.push_back(static_cast<CGameObject*>(Qorv::UidRegistry::Lookup(record.id))->GetHandle());
        }
        // Emptied so that a second Level() in the same test reads its own records and not the
        // earlier ones again.
        mLevel.clear();
        QorvTest::LinkAndInitPlacedObjects();
    }
    // Destroys the level's objects but leaves the hint system initialised, which is how tests move
    // from one level to the next. It may be called again with nothing left to do, as TearDown does
    // after tests that ended their level.
    void EndLevel()
    {
        // These are raw pointers with no check for an object already gone. A test that destroys a
        // counting hint itself must first take it out of mCounting.
        for (CountingHint* hint : mCounting)
            CGameObject::DestroyObject(hint);
        mCounting.clear();
        for (uint32_t handle : mauHandles)
        {
            // The lookup gives null for an object the test has already destroyed, such as the
            // params or the report window, and the loop passes over it.
            if (CGameObject* object = CGameObject::FromHandle(handle))
                CGameObject::DestroyObject(object);
        }
        mauHandles.clear();
        CGameObject::PurgeDeadObjects();
    }
    // Makes a hint without a record, so the steps a load would take are done by hand: init,
    // enable, bring the deferred lists up to date, then register. Registration order counts, since
    // the newest stands in front of the trigger walk.
    CountingHint* Counting(const char* name)
    {
        CountingHint* hint = Make<CountingHint>(name);
        hint->Init();
        hint->Enable();
        CGameObject::MaintainDefferedLists();
        PopupHintSystem::_addHint(hint);
        mCounting.push_back(hint);
        return hint;
    }
    // Advances the game timer, then one frame of the hint system.
    void Frame(unsigned int milliseconds = 33)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += milliseconds;
        PopupHintSystem::Update(static_cast<float>(milliseconds) * 0.001f);
    }
    // Steps in frames of 100 ms, since hints are retired frame by frame. Seconds(5.9f) runs 59
    // frames and Seconds(0.2f) two; a length that is no multiple of 100 ms is rounded up to the
    // next whole frame.
    void Seconds(float seconds)
    {
        for (unsigned int ms = 0; ms < static_cast<unsigned int>(seconds * 1000.0f); ms += 100)
            Frame(100);
    }
    // Gives an empty string when no hint is up, so tests can compare names without a null check.
    static const char* Showing()
    {
        const PopupHintSystem::SHintInstance* current = PopupHintSystem::GetCurrentHint();
        return current ? current->macName : "";
    }
    // Answers false also when the system has no window at all, as after its params were removed.
    static bool WindowShown()
    {
        const CTextWindow* window = PopupHintSystem::GetTextWindow();
        return window && window->IsShown();
    }
    static std::vector<std::string>& Calls() { return hintScriptCalls(); }

    // Records waiting for the next Load(), in the order they will be read.
    std::vector<SObjectRecord> mLevel;
    std::vector<uint32_t> mauHandles;
    std::vector<CountingHint*> mCounting;
    uint64_t muNextId = 0x7200;
    int miSavedPlayers = 0;
};

} // namespace

TEST_F(PopupHintSystemTest, AScriptTriggerShowsTheTextUntilTheHintTimesOut)
{
    Level({"HintJump"});
    ASSERT_TRUE(PopupHintSystem::IsActive());
    PopupHintSystem::TriggerHint("HintJump", false);
    EXPECT_STREQ("HintJump", Showing());
    ASSERT_TRUE(WindowShown());
    const unsigned short* text = PopupHintSystem::GetTextWindow()->GetText();
    EXPECT_EQ(std::u16string(u"Press A to jump"), std::u16string(reinterpret_cast<const char16_t*>(text)));

    // The checks stand at 5.9 and 6.1 seconds, one frame either side of the six, so rounding in
    // the summed frame times cannot tip the result.
    Seconds(5.9f);
    EXPECT_STREQ("HintJump", Showing()) << "six seconds' time-out";
    EXPECT_TRUE(Calls().empty());
    Seconds(0.2f);
    EXPECT_STREQ("", Showing());
    EXPECT_FALSE(WindowShown());
    EXPECT_EQ((std::vector<std::string>{"GBL_HintCompleted HintJump timed"}), Calls());
}

// Each case loads a level and triggers the hint once. The player count cannot be forced, while
// force does overcome the map and the story. A hint refused by this gate is reported "completed"
// to the scripts at once; one that shows reports nothing yet.
TEST_F(PopupHintSystemTest, TheGateOfPlayersMapAndStoryAnswersAtOnceOrShows)
{
    struct SCase
    {
        const char* what;
        int players;
        int mapType; // stream value, 0-based; -1 no map object
        bool storyDone;
        bool force;
        bool shown;
    } cases[] = {
        {"one player, map 1", 1, 0, false, false, true},
        {"two players", 2, 0, false, false, false},
        {"two players, forced", 2, 0, false, true, false},
        {"map 2, forced", 1, 1, false, true, true},
        {"map 2, unforced", 1, 1, false, false, false},
        {"no map object", 1, -1, false, false, true},
        {"map 1, story mission 5 done", 1, 0, true, false, false},
        {"map 1, story mission 5 done, forced", 1, 0, true, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Calls().clear();
        CPlayerManager::smiNumPlayers = c.players;
        // Removes the story progress of the case before, which would otherwise refuse the unforced
        // hint in the cases that follow.
        CInventoryManager::Instance()->Reset();
        if (c.storyDone)
            CInventoryManager::Instance()->SetItemCount(
                CInventoryManager::InventoryItemSpec(CInventoryManager::EMissionSet(1),
                                                     CInventoryManager::kMissionDataStory),
                6);
        // With -1 no map record is queued, and since EndLevel destroys the earlier maps, that case
        // really has no map object.
        if (c.mapType >= 0)
        {
            SObjectRecord map{muNextId++, "CMapID", "HintMap", {}};
            map.List("CMapID", PropertyListBuilder().Enum("Map Type", c.mapType));
            Place(map);
        }
        // Display without limit is needed because all cases reuse one name, whose count survives
        // each level. With the default of one display, the first case would use it up and the
        // later ones could not show.
        Level({"HintJump"}, SHintRules{0.0f, -1.0f, false, false, false, true});
        PopupHintSystem::TriggerHint("HintJump", c.force);
        EXPECT_EQ(c.shown, std::string(Showing()) == "HintJump");
        EXPECT_EQ(c.shown, WindowShown());
        EXPECT_EQ(c.shown ? std::vector<std::string>{}
                          : std::vector<std::string>{"GBL_HintCompleted HintJump completed"},
                  Calls());
        // Ends the hint of a case that showed it, so the next starts with none up. The script call
        // this makes comes after the check and is cleared at the top of the loop.
        PopupHintSystem::CompleteHint("HintJump");
        EndLevel();
    }
}

TEST_F(PopupHintSystemTest, ANameRegisteredAgainByTheNextLevelKeepsItsCountersAndItsCooldownRunsOut)
{
    Level({"HintJump"}, SHintRules{30.0f}, 2);
    PopupHintSystem::TriggerHint("HintJump", false);
    // Leaves one of the two displays used and starts the cooldown, so the next trigger meets the
    // cooldown and not the count.
    PopupHintSystem::CompleteHint("HintJump");
    PopupHintSystem::TriggerHint("HintJump", false);
    EXPECT_STREQ("", Showing()) << "the thirty seconds' cooldown runs";

    EndLevel();
    const PopupHintSystem::SHintInstance* record = PopupHintSystem::FindInstance("HintJump");
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(nullptr, record->mpHint) << "the record outlives its object";
    Level({"HintJump"}, SHintRules{30.0f}, 2);
    // The same record is taken up again rather than a new one added, so the old pointer stays
    // valid and the registered count stays 1.
    EXPECT_EQ(record, PopupHintSystem::FindInstance("HintJump"));
    // One display only: the trigger refused by the cooldown was not counted.
    EXPECT_EQ(1, record->miDisplayCount);
    EXPECT_EQ(0, record->miAvatarSession);
    EXPECT_EQ(1u, PopupHintSystem::GetRegisteredCount());
    // The test has moved no time since the first display, so this can show only because
    // registering again ended the cooldown.
    PopupHintSystem::TriggerHint("HintJump", false);
    EXPECT_STREQ("HintJump", Showing()) << "the cooldown ran out at registration";
    PopupHintSystem::CompleteHint("HintJump");

    // Both displays used: never again, in this level or the next.
    Seconds(31.0f);
    // With 31 seconds gone the thirty seconds' cooldown is over, which leaves the used-up count of
    // two as the reason for the refusal.
    PopupHintSystem::TriggerHint("HintJump", false);
    EXPECT_STREQ("", Showing());
    EndLevel();
    Level({"HintJump"}, SHintRules{30.0f}, 2);
    // Force does not lift the display count.
    PopupHintSystem::TriggerHint("HintJump", true);
    EXPECT_STREQ("", Showing());
    // Two entries for five triggers: refusals by cooldown or count are silent, unlike those of the
    // gate, which are answered "completed".
    EXPECT_EQ(
        (std::vector<std::string>{"GBL_HintCompleted HintJump completed", "GBL_HintCompleted HintJump completed"}),
        Calls());
}

TEST_F(PopupHintSystemTest, CriticalHintsStayUpAndAOnceOnlyOneTimesOutOnItsSecondDisplay)
{
    struct SCase
    {
        const char* what;
        bool critical;
        bool onceOnly;
        bool firstTimesOut;
        bool secondTimesOut;
    } cases[] = {
        {"plain", false, false, true, true},
        {"critical", true, false, false, false},
        {"critical once only", false, true, false, true},
        {"both flags: once only rules", true, true, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh registry per case, because the name is the same throughout. Each case uses two
        // displays of the three allowed, so carried-over counts would refuse the second display of
        // the second case.
        PopupHintSystem::Initialize();
        Calls().clear();
        Level({"HintCrit"}, SHintRules{0.0f, -1.0f, c.critical, c.onceOnly}, 3);
        for (bool timesOut : {c.firstTimesOut, c.secondTimesOut})
        {
            PopupHintSystem::TriggerHint("HintCrit", false);
            ASSERT_STREQ("HintCrit", Showing());
            // Half a second past the six seconds' time-out, so a hint still up is one that the
            // time-out does not end.
            Seconds(6.5f);
            EXPECT_EQ(timesOut, std::string(Showing()).empty());
            // Takes down a hint that stayed up, so the second trigger starts a new display. After
            // a time-out there is nothing left to end.
            PopupHintSystem::CompleteHint("HintCrit");
        }
        EndLevel();
    }
}

TEST_F(PopupHintSystemTest, InterruptionsEndTheHintSupressedAndARemovalTellsNoScript)
{
    // The hints may display without limit, since HintA goes up three times here while the params
    // allow one display.
    Level({"HintA", "HintB"}, SHintRules{0.0f, -1.0f, false, false, false, true});

    PopupHintSystem::TriggerHint("HintA", false);
    PopupHintSystem::CompleteHint("HintB");
    EXPECT_STREQ("HintA", Showing()) << "another name's completion";
    // A new trigger takes the place of the hint on screen: HintA is reported "supressed" and the
    // window stays up for HintB. The spelling is the one the scripts receive, so it must match
    // exactly.
    PopupHintSystem::TriggerHint("HintB", false);
    EXPECT_STREQ("HintB", Showing());
    EXPECT_TRUE(WindowShown());
    EXPECT_EQ((std::vector<std::string>{"GBL_HintCompleted HintA supressed"}), Calls());

    Calls().clear();
    PopupHintSystem::SuspendHintSystem(); // a cutscene starts
    EXPECT_STREQ("", Showing());
    EXPECT_FALSE(WindowShown());
    EXPECT_EQ((std::vector<std::string>{"GBL_HintCompleted HintB supressed"}), Calls());
    PopupHintSystem::TriggerHint("HintA", false);
    EXPECT_STREQ("", Showing()) << "suspended: answered at once";
    PopupHintSystem::ResumeHintSystem();

    Calls().clear();
    PopupHintSystem::TriggerHint("HintA", false);
    // Disabling ends the current hint in the same way as a suspension does, with a single
    // "supressed" call.
    PopupHintSystem::DisableHintSystem(true);
    EXPECT_FALSE(PopupHintSystem::IsEnabled());
    EXPECT_EQ((std::vector<std::string>{"GBL_HintCompleted HintA supressed"}), Calls());
    PopupHintSystem::DisableHintSystem(false);

    Calls().clear();
    PopupHintSystem::TriggerHint("HintA", false);
    // Taking the params away while HintA is up must clear hint and window and leave the system
    // inactive. EndLevel later skips the params through their stale handle.
    CGameObject::DestroyObject(PopupHintSystem::GetParams());
    CGameObject::PurgeDeadObjects();
    EXPECT_STREQ("", Showing());
    EXPECT_FALSE(WindowShown());
    EXPECT_FALSE(PopupHintSystem::IsActive());
    EXPECT_TRUE(Calls().empty()) << "a removal calls no script";
}

TEST_F(PopupHintSystemTest, TheTriggerWalkAsksFromTheFrontAndSkipsHintsThatMayNotShow)
{
    Level({});
    CountingHint* older = Counting("Older");
    CountingHint* newer = Counting("Newer");
    EXPECT_EQ(2u, PopupHintSystem::GetTriggerListCount());
    // Both would answer yes, so which one shows depends on the order of the walk alone.
    older->mbAnswer = true;
    newer->mbAnswer = true;
    Frame();
    EXPECT_STREQ("Newer", Showing()) << "the newest registration stands in front";
    EXPECT_EQ(1, newer->miAsked);
    EXPECT_EQ(0, older->miAsked) << "the walk stops at the first trigger";

    Frame();
    EXPECT_EQ(1, newer->miAsked) << "not asked while a hint shows";
    // Frees the screen so that the walk runs again. Newer has used the one display the params
    // allow, so the walk passes it over without asking and reaches Older.
    PopupHintSystem::CompleteHint("Newer");
    Frame();
    EXPECT_EQ(1, newer->miAsked) << "its one display is used: never asked again";
    EXPECT_EQ(1, older->miAsked);
    EXPECT_STREQ("Older", Showing());
}

// The goal is met at 0.2 seconds in both rounds. With the override at 0 the hint ends in that
// frame; with -1 it has to wait for the one second of the params.
TEST_F(PopupHintSystemTest, AMetGoalEndsTheHintCompletedOnceItsMinimumTimeHasPassed)
{
    Level({});
    for (float minOverride : {-1.0f, 0.0f})
    {
        SCOPED_TRACE(minOverride);
        Calls().clear();
        // Each round has its own name, since a second registration under the first name would find
        // its single display already used.
        GoalHint* hint = Make<GoalHint>(minOverride < 0.0f ? "GoalDefault" : "GoalZero");
        hint->mfMinDisplayTimeOverride = minOverride;
        hint->Init();
        hint->Enable();
        CGameObject::MaintainDefferedLists();
        PopupHintSystem::_addHint(hint);
        PopupHintSystem::TriggerHint(hint->GetName(), false);
        Frame(100);
        ASSERT_NE(nullptr, PopupHintSystem::GetCurrentHint());
        EXPECT_EQ(3, PopupHintSystem::GetCurrentHint()->muPending);
        hint->mbMet = true;
        Frame(100);
        if (minOverride < 0.0f)
        {
            EXPECT_STREQ("GoalDefault", Showing()) << "the system's one second";
            EXPECT_EQ(0, PopupHintSystem::GetCurrentHint()->muPending);
            // The goal is unset again, yet the hint must still end: once met it stays met. The
            // frames add up to 100 + 100 + 800 ms, the one second the params ask for.
            hint->mbMet = false;
            Seconds(0.8f);
        }
        EXPECT_STREQ("", Showing());
        EXPECT_EQ(1u, Calls().size());
        EXPECT_NE(std::string::npos, Calls().back().find(" completed"));
        // Neither mauHandles nor mCounting knows this hint, so the test destroys it itself.
        CGameObject::DestroyObject(hint);
        CGameObject::PurgeDeadObjects();
    }
}

TEST_F(PopupHintSystemTest, SinglePerAvatarSessionHintsWaitForTheNextAvatarChange)
{
    // Five displays and no cooldown, so the session rule is the one thing that can refuse the
    // second trigger.
    Level({"HintSession"}, SHintRules{0.0f, -1.0f, false, false, true}, 5);
    PopupHintSystem::TriggerHint("HintSession", false);
    PopupHintSystem::CompleteHint("HintSession");
    PopupHintSystem::TriggerHint("HintSession", false);
    EXPECT_STREQ("", Showing());
    // Starts a new avatar session, after which the hint may show once more without a new level or
    // registration.
    PopupHintSystem::AvatarModeChanged();
    PopupHintSystem::TriggerHint("HintSession", false);
    EXPECT_STREQ("HintSession", Showing());
    EXPECT_EQ(1, PopupHintSystem::FindInstance("HintSession")->miAvatarSession);
}

TEST_F(PopupHintSystemTest, AWindowSuspensionLastsWhileThatWindowShowsAndEndsOnceItHasGone)
{
    Window("Report");
    Window("Quiet");
    Level({"HintJump"});
    auto* report = static_cast<CTextWindow*>(CObjectRegistry::spCurrentManager->GetObjectByName("Report"));
    ASSERT_NE(nullptr, report);
    PopupHintSystem::TriggerHint("HintJump", false);
    // Shown before the suspension starts, because a window that is not up at the next frame
    // releases the hints, as Quiet does below.
    report->Show(-1.0f);
    PopupHintSystem::SuspendUntilWindowIsDone(report);
    EXPECT_EQ((std::vector<std::string>{"GBL_HintCompleted HintJump supressed"}), Calls());
    Frame();
    EXPECT_TRUE(PopupHintSystem::IsSuspended()) << "the report shows";

    // A window destroyed while it holds the hints back releases them.
    CGameObject::DestroyObject(report);
    CGameObject::PurgeDeadObjects();
    Frame();
    EXPECT_FALSE(PopupHintSystem::IsSuspended());

    // One that never showed releases them at the next frame.
    PopupHintSystem::SuspendUntilWindowIsDone(
        static_cast<CTextWindow*>(CObjectRegistry::spCurrentManager->GetObjectByName("Quiet")));
    // The suspension holds from the call itself, even for a window that is not up. It is the next
    // Update that looks at the window and lets go.
    EXPECT_TRUE(PopupHintSystem::IsSuspended());
    Frame();
    EXPECT_FALSE(PopupHintSystem::IsSuspended());
}

TEST_F(PopupHintSystemTest, AFullRegistryRefusesFurtherNamesLoggingEachOnce)
{
    Level({});
    for (unsigned int i = 0; i < PopupHintSystem::kMaxHints; ++i)
        Counting(("Hint" + std::to_string(i)).c_str());
    EXPECT_EQ(PopupHintSystem::kMaxHints, PopupHintSystem::GetRegisteredCount());
    // Capture starts after the pool is full, so the warnings counted below come from the extra
    // name.
    QorvTest::LogCapture log;
    CountingHint* extra = Counting("Extra");
    // A second attempt with the same name. Counting() has already tried once, so the single
    // warning shows that a refused name is logged once and not at each attempt.
    PopupHintSystem::_addHint(extra);
    EXPECT_EQ(nullptr, PopupHintSystem::FindInstance("Extra"));
    EXPECT_EQ(1u, log.Texts(Qorv::Log::kWarning).size());
    // A name that was not registered is ignored without a script call, even though the system is
    // active.
    PopupHintSystem::TriggerHint("Extra", false);
    EXPECT_STREQ("", Showing());
    EXPECT_TRUE(Calls().empty());
    // Its removal finds nothing to do.
    CGameObject::DestroyObject(extra);
    CGameObject::PurgeDeadObjects();
    // Extra was the last one added, so this drops its dangling pointer before EndLevel would
    // destroy it a second time.
    mCounting.pop_back();
    EXPECT_EQ(PopupHintSystem::kMaxHints, PopupHintSystem::GetRegisteredCount());
}

TEST_F(PopupHintSystemTest, ParamsWithoutTheirWindowLeaveHintsOffAndAMissingTagShowsAnEmptyWindow)
{
    {
        QorvTest::LogCapture log;
        Window();
        Params("NoSuchWindow");
        Hint("HintJump");
        Load();
        EXPECT_FALSE(PopupHintSystem::IsActive());
        ASSERT_EQ(1u, log.Texts(Qorv::Log::kWarning).size());
        EXPECT_NE(std::string::npos, log.Texts(Qorv::Log::kWarning)[0].find("NoSuchWindow"));
    }
    // Without its window the system is inactive, yet the script still gets its "completed" at
    // once, just as at the gate.
    PopupHintSystem::TriggerHint("HintJump", false);
    EXPECT_EQ((std::vector<std::string>{"GBL_HintCompleted HintJump completed"}), Calls());
    EndLevel();

    Window();
    Params();
    Hint("HintNoText", {}, "NO_SUCH_TAG");
    Load();
    PopupHintSystem::TriggerHint("HintNoText", false);
    ASSERT_TRUE(WindowShown());
    // A tag with no text is no reason to refuse: the window opens, and the first character is
    // already the terminator.
    EXPECT_EQ(0, PopupHintSystem::GetTextWindow()->GetText()[0]);
}
