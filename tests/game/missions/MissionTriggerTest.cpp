// Mission triggers: the ini switch that keeps them off, the archetypes'
// required visuals and loaded values, the visual and ambient sound placed at
// the trigger, the minimap blips, and the story trigger's head.
#include "engine/core/asset/UidRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/sound/CAmbientSound.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/state/QexIni.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/missions/CMissionTrigger.h"
#include "game/missions/CStoryMissionTrigger.h"
#include "game/state/CPlayerManager.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"
#include "tests/game/hud/HudMinimapSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using Head = CStoryMissionTrigger;

namespace {

// The using-declaration makes the post-load step callable from the fixture, so MakeHead can set
// plain field values and run the same correction a record read would run, without building a
// record.
struct ExposedStoryArchetype : CStoryMissionTriggerArchetype
{
    using CStoryMissionTriggerArchetype::_onPostStuff;
};

// Holds one story trigger and its archetype for the head tests. The clock, the ini data and the
// player list are statics shared with other tests, so SetUp and TearDown both put them back to a
// known state.
class MissionTriggerTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        // The head tests give absolute clock values, starting at 0 ms, so a clock left running by
        // an earlier test would shift each of their steps.
        CGameTimer::Reset();
        g_QexIniData.mbTurnOffMissionTriggers = false;
        mpSavedPlayer = CPlayerManager::smapLocalPlayerList[0];
    }
    void TearDown() override
    {
        // One test puts the address of a player on its own stack into this slot. The old pointer
        // goes back here, before anything else in the teardown could read the dead one.
        CPlayerManager::smapLocalPlayerList[0] = mpSavedPlayer;
        // The trigger goes before the archetype it was given by reference. Leaving this to the
        // members' destructors would reverse it, since they run from the last declared to the
        // first.
        mpTrigger.reset();
        mpArchetype.reset();
        g_QexIniData.mbTurnOffMissionTriggers = false;
        CGameTimer::Reset();
        ObjectRecordTest::TearDown();
    }

    // A story archetype as loaded with these times, and a trigger made at clock 0.
    void MakeHead(float expand, float overscaleTime, float ratio)
    {
        mpArchetype = std::make_unique<ExposedStoryArchetype>();
        // Times are in seconds and the ratio is the extra scale at the peak of the overshoot. They
        // are written raw, so a test can pass values that the post step has to correct.
        mpArchetype->mfExpandTime = expand;
        mpArchetype->mfOverscaleTime = overscaleTime;
        mpArchetype->mfOverscaleRatio = ratio;
        // The post step reports success as 0. It must run before the trigger uses the archetype,
        // because it replaces an expand time of 0 with 1 second, which the growing test depends
        // on.
        ASSERT_EQ(0u, mpArchetype->_onPostStuff());
        mpTrigger = std::make_unique<CStoryMissionTrigger>();
        mpTrigger->SetArchetype(*mpArchetype);
        mpTrigger->SetupHead();
    }
    // Moves the clock to an absolute time and runs one head update there. UpdateHead gets no time
    // step, so progress comes from the clock alone and calls must be made in rising time order.
    void At(uint32_t ms, bool near)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds = ms;
        mpTrigger->UpdateHead(near);
    }
    Head::EHeadState State() const { return mpTrigger->GetHeadState(); }
    float Scale() const { return mpTrigger->GetHeadScale(); }

    std::unique_ptr<CStoryMissionTrigger> mpTrigger;
    std::unique_ptr<ExposedStoryArchetype> mpArchetype;
    CLocalPlayer* mpSavedPlayer = nullptr;
};

TEST_F(MissionTriggerTest, TheIniSwitchKeepsTriggersOffAndTheLinkWaitsForTheManager)
{
    for (bool off : {false, true})
    {
        // Set before the record is loaded, so the switch already holds its value through read,
        // link and the later AutoEnable.
        g_QexIniData.mbTurnOffMissionTriggers = off;
        Qorv::Tools::StreamWriter writer;
        const std::string name = off ? "Off" : "On";
        // The second round gets its own id and name, so its record cannot be mistaken for the
        // first round's trigger, which is still registered.
        writer.AddObject(off ? 2 : 1, "CMissionTrigger", name.c_str())
            .List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
        QorvTest::LoadStreamChunks(writer);
        auto* trigger = static_cast<CMissionTrigger*>(CObjectRegistry::spCurrentManager->GetObjectByName(name.c_str()));
        ASSERT_NE(nullptr, trigger);
        // The record asks for "Start Enabled", yet the trigger is off after the link in both
        // rounds. It takes AutoEnable to turn it on, and with the switch set even that leaves it
        // off.
        EXPECT_FALSE(trigger->IsEnabled()) << name << ": disabled at link";
        trigger->AutoEnable();
        EXPECT_EQ(!off, trigger->IsEnabled()) << name;
    }
    CNamedObject::sbStartEnabled = false; // class-wide: the next record must not inherit it
}

TEST_F(MissionTriggerTest, ArchetypesWithoutTheirVisualsFailTheirLink)
{
    // Must exist before the load, since the errors counted below are logged while the records are
    // linked.
    QorvTest::LogCapture log;
    Qorv::Tools::StreamWriter writer;
    // Neither record has a property list, so the references to the required visuals are absent. An
    // archetype that fails its link can then no longer be found by name.
    writer.AddObject(1, "CMissionTriggerArchetype", "NoVisual");
    writer.AddObject(2, "CStoryMissionTriggerArchetype", "NoHead");
    QorvTest::LoadStreamChunks(writer);
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("NoVisual"));
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("NoHead"));
    // The two archetype classes word their error differently, so either phrase counts. A line adds
    // at most 1 even if it holds both, which makes 2 mean one error for each refused record.
    unsigned int reported = 0;
    for (const std::string& line : log.Texts(Qorv::Log::kError))
        reported += line.find("cannot be built") != std::string::npos || line.find("are required") != std::string::npos;
    EXPECT_EQ(2u, reported);
}

TEST_F(MissionTriggerTest, StoryArchetypeSquaresItsDistanceAndReplacesTimesOfZero)
{
    SObjectRecord record{1, "CStoryMissionTriggerArchetype", "Plosk", {}};
    record.List("CStoryMissionTriggerArchetype", PropertyListBuilder()
                                                     .Float("Show Head Distance", 4.0f)
                                                     .Float("Expand/Shrink Time (sec)", 0.0f)
                                                     .Float("Overscale Time (sec)", -2.0f));
    auto* archetype = QorvTest::ReadObjectRecordAs<CStoryMissionTriggerArchetype>(record);
    ASSERT_NE(nullptr, archetype);
    // The distance is stored squared: 4 in the record becomes 4 * 4 = 16. Code that reads this
    // field has to compare it with a squared length.
    EXPECT_FLOAT_EQ(16.0f, archetype->mfShowHeadDistance);
    // Both 0 and the negative -2 become 1 second, so a rate of 1 / time stays finite and positive.
    EXPECT_FLOAT_EQ(1.0f, archetype->mfExpandTime);
    EXPECT_FLOAT_EQ(1.0f, archetype->mfOverscaleTime);
    // The record does not mention the ratio, so this is the class's default.
    EXPECT_FLOAT_EQ(0.25f, archetype->mfOverscaleRatio);
}

// Straight-line distance, so that one tolerance covers all three axes in the placement checks.
float Distance(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const Qorv::Vector3 d = a - b;
    return std::sqrt(Qorv::Dot(d, d));
}

// A visual archetype whose visuals remember where they were put.
class PlacedVisualArchetype : public CVisualArchetype
{
public:
    class PlacedVisual : public CVisual
    {
    public:
        // Records the placement in place of applying it, which lets the test compare what the
        // trigger passed with the trigger's own position and rotation.
        void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override
        {
            mPos = pos;
            mRot = rot;
        }
        // Start values that no check below accepts. The point is far from (4, 1, -6), and a zero
        // quaternion gives a dot product of 0 where the same turn gives 1, so a placement that was
        // never passed on is noticed.
        Qorv::Vector3 mPos{-1.0f, -1.0f, -1.0f};
        Qorv::Quat mRot{0.0f, 0.0f, 0.0f, 0.0f};

    protected:
        // The hooks do nothing because there is nothing to draw. The test reads the enabled state
        // through IsEnabled, which does not depend on them.
        void _onEnable() override {}
        void _onDisable() override {}
    };
    // Returns a new visual for each call, so the two triggers that share this archetype do not
    // share a visual.
    CVisual* MakeVisual() const override { return new PlacedVisual(); }
};

// Adds a running sound system and the two assets that the triggers refer to. Both assets are
// fixture members, so they are still alive when TearDown destroys the triggers that use them.
class MissionTriggerSoundTest : public MissionTriggerTest
{
protected:
    void SetUp() override
    {
        MissionTriggerTest::SetUp();
        SoundManager::SetForcedQuiet(false);
        ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(mDisc));
    }
    void TearDown() override
    {
        MissionTriggerTest::TearDown(); // the triggers and their sounds go first
        SoundManager::Init(0);
        SoundManager::Reset(true);
        // This state is class-wide and would otherwise reach the next test that makes a sound
        // archetype.
        CSoundArchetype::sShared = {};
    }
    DiscScratch mDisc;
    PlacedVisualArchetype mVisual;
    // A looping sound, so it keeps playing until it is stopped and its instance count shows
    // whether the trigger is on.
    std::unique_ptr<CSoundSingleArchetype> mpHum{
        QorvTest::MakeSingleArchetype("Hum", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeLooping, 1)};
};

// The visual and the ambient loop stand where the trigger was placed and
// follow its enabling; a trigger without an ambient sound has none, and the
// trigger's sound goes with it.
TEST_F(MissionTriggerSoundTest, TheVisualAndTheAmbientSoundStandAtTheTriggerAndFollowItsEnabling)
{
    // The ids must be registered before the stream is loaded, because the archetype records refer
    // to 0x100 and 0x101 and these two objects are not in the stream.
    Qorv::UidRegistry::Register(0x100, &mVisual);
    Qorv::UidRegistry::Register(0x101, mpHum.get());
    Qorv::Tools::StreamWriter writer;
    writer.AddObject(1, "CMissionTriggerArchetype", "Humming")
        .List("CMissionTriggerArchetype", PropertyListBuilder()
                                              .Instance("Visual Archetype", 0x100)
                                              .Instance("Ambient Sound", 0x101)
                                              .Float("Ambient Sound Interval Min. Time", 2.0f)
                                              .Float("Ambient Sound Interval Time Range", 3.0f));
    // Has the visual, which is required, but no ambient sound, which is optional.
    writer.AddObject(2, "CMissionTriggerArchetype", "Silent")
        .List("CMissionTriggerArchetype", PropertyListBuilder().Instance("Visual Archetype", 0x100));
    // A quarter turn about the vertical axis, standing at (4, 1, -6).
    const float rows[4][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {4, 1, -6}};
    // Trigger 3 refers to archetype 1 and trigger 4 to archetype 2, through id - 2. Both use the
    // same matrix, so they differ in their archetype and name alone.
    for (uint64_t id : {3, 4})
        writer.AddObject(id, "CMissionTrigger", id == 3 ? "Loud" : "Quiet")
            .List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", rows))
            .List("CMissionTrigger", PropertyListBuilder().Instance("Mission Trigger Archetype Ref", id - 2));
    QorvTest::LoadStreamChunks(writer);
    auto* loud = static_cast<CMissionTrigger*>(CObjectRegistry::spCurrentManager->GetObjectByName("Loud"));
    auto* quiet = static_cast<CMissionTrigger*>(CObjectRegistry::spCurrentManager->GetObjectByName("Quiet"));
    ASSERT_NE(nullptr, loud);
    ASSERT_NE(nullptr, quiet);

    Qorv::Vector3 at;
    Qorv::Quat turn;
    // The trigger's own answer is first checked against the matrix and then serves as the
    // reference for the visual and the sound.
    loud->GetProvidedPos(at);
    loud->GetProvidedRot(turn);
    EXPECT_NEAR(4.0f, at.x, 1e-4f);
    EXPECT_NEAR(-6.0f, at.z, 1e-4f);
    // The cast holds because the visual archetype registered under 0x100 makes nothing but
    // PlacedVisual objects.
    auto* visual = static_cast<PlacedVisualArchetype::PlacedVisual*>(loud->GetVisual());
    ASSERT_NE(nullptr, visual);
    EXPECT_NEAR(0.0f, Distance(visual->mPos, at), 1e-4f);
    const Qorv::Quat& r = visual->mRot;
    // A quaternion and its negative describe the same rotation, so the size of the dot product is
    // compared with 1, not the components one by one.
    EXPECT_NEAR(1.0f, std::abs(r.x * turn.x + r.y * turn.y + r.z * turn.z + r.w * turn.w), 1e-4f) << "the same turn";

    CAmbientSound* ambient = loud->GetAmbientSound();
    ASSERT_NE(nullptr, ambient);
    EXPECT_EQ(mpHum.get(), ambient->mpArchetype);
    EXPECT_FLOAT_EQ(2.0f, ambient->mfMinTime);
    EXPECT_FLOAT_EQ(3.0f, ambient->mfTimeRange);
    EXPECT_EQ(nullptr, quiet->GetAmbientSound());
    EXPECT_NE(nullptr, quiet->GetVisual());

    // Offered and withdrawn twice, as the mission manager does.
    loud->UserEnable();
    // UserEnable by itself does not turn the trigger on: the first round still finds the visual
    // and the sound off.
    quiet->UserEnable();
    // The second round starts from what AutoDisable left behind, so the checks at its top also
    // prove that disabling reached the visual and the sound.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_FALSE(ambient->IsEnabled());
        EXPECT_FALSE(visual->IsEnabled());
        EXPECT_EQ(nullptr, ambient->GetPersistentSound()) << "silent while the trigger is off";
        loud->AutoEnable();
        ASSERT_TRUE(loud->IsEnabled());
        EXPECT_TRUE(visual->IsEnabled());
        EXPECT_TRUE(ambient->IsEnabled());
        // Fetched anew in each round, as the previous loop is gone once the trigger has been
        // disabled.
        CSound* loop = ambient->GetPersistentSound();
        ASSERT_NE(nullptr, loop);
        EXPECT_NEAR(0.0f, Distance(loop->GetPosition(), at), 1e-4f);
        EXPECT_EQ(1u, mpHum->GetInstanceCount());
        loud->AutoDisable();
        EXPECT_EQ(0u, mpHum->GetInstanceCount());
    }
    // A trigger without an ambient sound must still enable normally.
    quiet->AutoEnable();
    EXPECT_TRUE(quiet->IsEnabled());

    // Taken while the sound is alive. After the purge the pointer may not be touched, but a handle
    // can still be looked up and gives null.
    const uint32_t handle = ambient->GetHandle();
    // Enabled again so that the loop is playing when the trigger is destroyed. The count of 0
    // below then shows that destruction stops it, without an AutoDisable first.
    loud->AutoEnable();
    CGameObject::DestroyObject(loud);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
    EXPECT_EQ(0u, mpHum->GetInstanceCount());
}

// The blip shows the trigger's kind (story 3, side 4, none for two players)
// with the archetype's always-show flag, and leaves when the trigger does.
TEST_F(MissionTriggerTest, AnEnabledTriggerShowsTheBlipOfItsKindUntilDisabled)
{
    QorvTest::PlacedMinimaps minimaps;
    CQEXHud* hud = CQEXHud::CreateInstance();
    ASSERT_NE(nullptr, hud);
    hud->Init(1);
    CMissionTriggerArchetype archetype;
    archetype.mbAlwaysShowBlip = false;
    const struct
    {
        const char* kind;
        bool side, twoPlayer;
        int blip; // -1 none
    } cases[] = {
        {"story", false, false, CMapBlip::MISSION},
        {"side", true, false, CMapBlip::SIDE_MISSION},
        {"two-player", false, true, -1},
        {"two-player side", true, true, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // A new trigger for each case, because the side and two-player marks are set here and not
        // taken back.
        CMissionTrigger trigger;
        trigger.SetArchetype(archetype);
        if (c.side)
            trigger.SetSideMissionTrigger();
        if (c.twoPlayer)
            trigger.SetMPMissionTrigger();
        // The kind is marked before this call, since enabling is what puts the blip on the map.
        trigger.Enable();
        const CMinimap& map = *hud->GetMinimap(0);
        ASSERT_EQ(c.blip < 0 ? 0u : 1u, map.GetNumBlips());
        // Blip 0 may be read only when there is one. The two-player cases expect an empty map,
        // even with the side mark set as well.
        if (c.blip >= 0)
        {
            EXPECT_EQ(c.blip, map.GetBlip(0).meType);
            EXPECT_EQ(&trigger, map.GetBlip(0).mpObject);
            EXPECT_FALSE(map.GetBlip(0).mbAlwaysShow);
        }
        trigger.Disable();
        EXPECT_EQ(0u, map.GetNumBlips());
    }
    CQEXHud::DestroyInstance();
}

// Far from load: shown, the overshoot swells to 1 + ratio and back, the head
// shrinks over the expand time and is then hidden.
TEST_F(MissionTriggerTest, AHeadFarFromLoadOvershootsShrinksAndHides)
{
    // The overshoot takes 250 ms and peaks halfway: at 125 ms the scale is 1 + 0.25 = 1.25.
    // Shrinking starts at 250 ms and loses 1 / 0.5 = 2 per second, so 375 ms gives 1 - 0.125 * 2 =
    // 0.75 and 750 ms gives 0.
    MakeHead(0.5f, 0.25f, 0.25f);
    struct SStep
    {
        uint32_t mMs;
        Head::EHeadState meState;
        float mfScale;
    };
    const SStep steps[] = {
        {0, Head::kHeadOvershootOut, 1.0f}, {125, Head::kHeadOvershootOut, 1.25f}, {250, Head::kHeadShrinking, 1.0f},
        {375, Head::kHeadShrinking, 0.75f}, {625, Head::kHeadShrinking, 0.25f},    {750, Head::kHeadHidden, 0.0f},
        {800, Head::kHeadHidden, 1.0f},
    };
    // The steps build on one another. The last one shows that the scale returns to 1 in the update
    // after hiding, so the state, not a scale of 0, tells whether the head is hidden.
    for (const SStep& step : steps)
    {
        At(step.mMs, false);
        EXPECT_EQ(step.meState, State()) << step.mMs << " ms";
        EXPECT_NEAR(step.mfScale, Scale(), 1e-4f) << step.mMs << " ms";
    }
}

// Near: the head grows from nothing at 1/expand per second, overshoots and is
// shown; with an expand time of 0 in the data growing takes a second.
TEST_F(MissionTriggerTest, AHeadGrowsOvershootsAndShowsWhenThePlayerComesNear)
{
    // The expand time of 0 becomes 1 second. Far from the player, the overshoot runs from 0 to 500
    // ms and the shrink from 500 to 1500 ms, which leaves the head hidden.
    MakeHead(0.0f, 0.5f, 0.5f);
    At(0, false);
    At(500, false);
    At(1500, false);
    ASSERT_EQ(Head::kHeadHidden, State());
    // Growing counts from the update that first sees the player, at 2000 ms, not from the moment
    // of hiding. It reaches 1 at 3000 ms. The overshoot then follows half a sine wave over 0.5 s:
    // 1.5 at 3250 ms and back to 1 at 3500 ms.
    const struct
    {
        uint32_t mMs;
        Head::EHeadState meState;
        float mfScale;
    } steps[] = {
        {2000, Head::kHeadExpanding, 0.0f},
        {2250, Head::kHeadExpanding, 0.25f},
        {2999, Head::kHeadExpanding, 0.999f},
        {3000, Head::kHeadOvershootIn, 1.0f},
        {3250, Head::kHeadOvershootIn, 1.0f + 0.5f * std::sin(2.0f * 3.14159265f * 0.25f)},
        {3500, Head::kHeadShown, 1.0f + 0.5f * std::sin(2.0f * 3.14159265f * 0.5f)},
        {3600, Head::kHeadShown, 1.0f},
    };
    for (const auto& step : steps)
    {
        At(step.mMs, true);
        EXPECT_EQ(step.meState, State()) << step.mMs << " ms";
        EXPECT_NEAR(step.mfScale, Scale(), 1e-3f) << step.mMs << " ms";
    }
}

// Coming near while the head shrinks: the shrink completes, then it grows.
TEST_F(MissionTriggerTest, NearWhileShrinkingFinishesTheShrinkThenGrows)
{
    MakeHead(0.5f, 0.25f, 0.25f);
    At(0, false);
    At(250, false);
    ASSERT_EQ(Head::kHeadShrinking, State());
    // The shrink began at 250 ms, so the scale is about 1 - 0.15 * 2 = 0.7 here. Being near does
    // not turn the shrink around.
    At(400, true);
    EXPECT_EQ(Head::kHeadShrinking, State());
    At(750, true);
    EXPECT_EQ(Head::kHeadHidden, State());
    // Hidden lasts for one update even though the player was near all along. Growth is timed from
    // 783 ms, so 250 ms later the scale is 0.25 * 2 = 0.5.
    At(783, true);
    EXPECT_EQ(Head::kHeadExpanding, State());
    At(1033, true);
    EXPECT_NEAR(0.5f, Scale(), 1e-4f);
}

// Only the first player's alien on foot, strictly inside the show distance,
// counts as near. Taking the saucer beside a shown head sends it away.
TEST_F(MissionTriggerTest, OnlyTheAlienOnFootInsideTheShowDistanceIsNearAndTheSaucerSendsTheHeadAway)
{
    MakeHead(0.5f, 0.25f, 0.25f); // shown within 10 m
    EXPECT_FALSE(mpTrigger->IsPlayerNear()) << "no player";
    QorvTest::DrivingPlayer player(0, CPlayer::kAvatarModeZeth);
    QorvTest::FakeActor alien(CGameOid::kTagZeth);
    QorvTest::FakeActor saucer(CGameOid::kTagUfo);
    QorvTest::FakeActor mech(CGameOid::kTagGorbo);
    CPlayerManager::smapLocalPlayerList[0] = &player;
    const struct
    {
        CPlayer::EAvatarMode mode;
        QorvTest::FakeActor* avatar;
        float distance;
        bool near;
    } cases[] = {
        {CPlayer::kAvatarModeZeth, &alien, 9.99f, true}, {CPlayer::kAvatarModeZeth, &alien, 10.0f, false},
        {CPlayer::kAvatarModeUfo, &saucer, 1.0f, false}, {CPlayer::kAvatarModeGorbo, &mech, 1.0f, false},
        {CPlayer::kAvatarModeZeth, nullptr, 1.0f, false},
    };
    // The distance is laid along y, so a check that ignored height would wrongly report the alien
    // near at 10. The limit itself is outside: 9.99 is near, 10.0 is not. The last case has the
    // right mode but no avatar.
    for (const auto& c : cases)
    {
        if (c.avatar)
            c.avatar->SetPosition(Qorv::Vector3(0.0f, c.distance, 0.0f));
        player.Drive(c.mode, c.avatar);
        EXPECT_EQ(c.near, mpTrigger->IsPlayerNear()) << c.mode << " at " << c.distance;
    }

    alien.SetPosition(Qorv::Vector3(1.0f, 0.0f, 0.0f));
    player.Drive(CPlayer::kAvatarModeZeth, &alien);
    // This path asks IsPlayerNear itself, where At passes the answer in. The clock still stands at
    // 0, and a near player leaves the shown head as it is.
    mpTrigger->PreCollideUpdate(1.0f / 30.0f);
    ASSERT_EQ(Head::kHeadShown, State());
    // Placed exactly where the alien stood, so the change of avatar is the sole reason for the
    // head to leave.
    saucer.SetPosition(Qorv::Vector3(1.0f, 0.0f, 0.0f));
    player.Drive(CPlayer::kAvatarModeUfo, &saucer);
    // The overshoot starts with the update at 100 ms, lasts 250 ms to 350, and the shrink takes
    // another 500 ms to 850.
    const struct
    {
        uint32_t ms;
        Head::EHeadState state;
    } steps[] = {{100, Head::kHeadOvershootOut}, {350, Head::kHeadShrinking}, {850, Head::kHeadHidden}};
    for (const auto& step : steps)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds = step.ms;
        // The step passed in stays 1/30 s while the clock jumps by up to 500 ms. The expected
        // states follow the clock.
        mpTrigger->PreCollideUpdate(1.0f / 30.0f);
        EXPECT_EQ(step.state, State()) << step.ms << " ms";
    }
}

} // namespace
