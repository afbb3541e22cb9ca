// The heat manager read from its level record: the heat value and level with
// hysteresis, delays and sounds, the seen and not-seen events, and the
// spawned-object table with its caps, rings and despawning.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/containers/FixedArray.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/camera/CCamera.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderable.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/state/CMissionManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CPropArchetype.h"
#include "game/props/PropManager.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CParamBlockAICarDropoff.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/game/ai/heat/HeatManagerRecord.h"
#include "tests/game/props/CrateArchetype.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using HM = CHeatManager;

namespace {

// The id ranges must not overlap, because one test may register a crate archetype, eight sounds
// and several managers together. The sounds take 0x750000010 to 0x750000017, well below the first
// manager id.
constexpr uint64_t kHeatBlockId = 0x750000002ull;
constexpr uint64_t kHeatVisualId = 0x750000003ull;
constexpr uint64_t kHeatArchetypeId = 0x750000004ull;
constexpr uint64_t kSoundIds = 0x750000010ull; // up 0..3, then down 0..3
constexpr uint64_t kHeatId = 0x750000100ull;   // and on, one per record read

// Both vectors are filled together by recordScriptCall, so entry i of one describes the same call
// as entry i of the other.
std::vector<std::string> gScriptCalls;
std::vector<int> gLevelsAtCalls; // the level a script reading it would get

// Stands in for the script engine behind the call seam. It reads the level during the call, which
// shows whether the manager has stored its new level before it notifies scripts; -1 stands for no
// manager.
int recordScriptCall(const char* name, const SScriptArg*, int)
{
    gScriptCalls.emplace_back(name);
    gLevelsAtCalls.push_back(CHeatManager::Instance() ? CHeatManager::Instance()->GetHeatLevel() : -1);
    return CScriptCallSeam::kStatusOk;
}

int callCount(const char* name)
{
    return static_cast<int>(std::count(gScriptCalls.begin(), gScriptCalls.end(), name));
}

// Gives each test one local player on foot, a fixed game clock and a recorder for script calls.
// The manager itself is not made here: a test calls Load first, and helpers such as Tick, Put and
// Spawn dereference mpHeat without checking it.
class HeatManagerTest : public QorvTest::PhysicsObjectTest
{
protected:
    // The order matters: the base fixture and the record support come up first, then the prop and
    // player managers that the loaded objects rely on.
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        PropManager::Init();
        // The clock is a global shared with other tests, so its value is kept for TearDown. Tests
        // then start at 100000 ms and time moves just when they move it.
        muSavedClock = CGameTimer::suGameTimerLowerOrderMilliseconds;
        // A script or a cutscene of an earlier test may have left these on.
        CSpawner::sbSpecialAlert = false;
        CSpawner::sbSpawnAllInOuterRadius = false;
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        gScriptCalls.clear();
        gLevelsAtCalls.clear();
        CScriptCallSeam::SetCaller(&recordScriptCall);
        CPlayerManager::Init(1, 1u);
        CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeZeth);
        PlayerAt(0, Vector3(0, 0, 0));
    }
    // Takes things down from user to used: the manager before the sounds its record refers to,
    // then a purge so that destroyed objects are really gone, and last the figure behind the
    // archetype and the managers.
    void TearDown() override
    {
        // Drops pointers and destroys nothing. Some may already point to objects a test has
        // destroyed, so they must not be followed here.
        mProps.clear();
        // A test that destroys the manager itself and does not load another has to set mpHeat to
        // null, or it would be destroyed twice.
        if (mpHeat)
            CGameObject::DestroyObject(mpHeat);
        mpHeat = nullptr;
        for (CSoundSingleArchetype* sound : mSounds)
            CGameObject::DestroyObject(sound);
        mSounds.clear();
        CGameObject::PurgeDeadObjects();
        mpFigure.reset();
        PhysicsObjectTest::TearDown();
        CPlayerManager::Shutdown();
        PropManager::Shutdown();
        QorvTest::StopObjectRecords();
        CScriptCallSeam::SetCaller(nullptr);
        gScriptCalls.clear();
        CSpawner::sbSpawnAllInOuterRadius = false;
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedClock;
    }

    // Reads the record, links and initialises it; null when it was refused.
    HM* Load(const QorvTest::SHeatManagerValues& values, bool withSounds = false)
    {
        // The sounds have to be registered before the record is read and linked, so that its
        // references can be resolved. Eight are made whichever ones the record names.
        if (withSounds)
            for (uint64_t k = 0; k < 8; ++k)
            {
                // Never played: the sound system is not started.
                mSounds.push_back(new CSoundSingleArchetype());
                // Offsets 0 to 3 are the rises and 4 to 7 the drops, the same layout WithSounds
                // uses to pick ids.
                Qorv::UidRegistry::Register(kSoundIds + k, mSounds.back());
            }
        // The running number gives each record its own id, so a test can load a second manager
        // after the first.
        EXPECT_TRUE(QorvTest::ReadObjectRecord(QorvTest::HeatManagerRecord(kHeatId + muLoads++, values)));
        QorvTest::LinkAndInitPlacedObjects();
        mpHeat = HM::Instance(); // the newest, unless its link failed
        return mpHeat;
    }
    // Each number is the lower level of the step: up 2 means 2 to 3, and down 2 means 3 to 2,
    // which becomes id kSoundIds + 6. The result needs Load with withSounds set, otherwise nothing
    // is registered under those ids.
    static QorvTest::SHeatManagerValues WithSounds(std::initializer_list<int> up, std::initializer_list<int> down)
    {
        QorvTest::SHeatManagerValues v;
        for (int k : up)
            v.increaseSounds[k] = kSoundIds + static_cast<uint64_t>(k);
        for (int k : down)
            v.decreaseSounds[k] = kSoundIds + 4 + static_cast<uint64_t>(k);
        return v;
    }
    // Moves the current camera and not the character. The rings are measured from the camera, so
    // with it at the origin a prop's x is also its distance.
    static void PlayerAt(int player, const Vector3& pos)
    {
        CLocalPlayer* local = CPlayerManager::GetLocalPlayer(player);
        local->GetCamera(local->GetCurrentCameraType())->mData.mPosition = pos;
    }
    // Moves the clock without an update, so the manager notices the elapsed time at its next call.
    static void Advance(uint32_t ms) { CGameTimer::suGameTimerLowerOrderMilliseconds += ms; }
    // One tick of the game clock (33 ms) and the heat manager's update.
    void Tick(int n = 1, float dt = 0.033f)
    {
        for (int i = 0; i < n; ++i)
        {
            // The clock moves before the update, so the manager already sees the new time. The
            // added half rounds to the nearest millisecond; without it a product just under 33
            // would be cut to 32.
            Advance(static_cast<uint32_t>(dt * 1000.0f + 0.5f));
            mpHeat->Update(dt);
        }
    }
    // Sets level and value without sounds, the rise delay long over.
    void Put(int level, float heat)
    {
        // Forcing skips the rise delay, but the forced change may itself count as a rise, so the
        // clock moves 10 s on before the test goes further.
        mpHeat->SetHeatLevel(static_cast<unsigned>(level), true, true);
        Advance(10000);
        // SetHeatLevel has left a value of its own, so the difference is added to land on the
        // wanted heat. Put(2, 27.5) finds 20 and adds 7.5. The level is not judged against the new
        // heat until the next Tick.
        mpHeat->AddHeat(heat - mpHeat->GetHeatValue());
    }

    // A plain prop placed and enabled at pos (it has a visual).
    CGameOidProp* MakeProp(const Vector3& pos)
    {
        // The crate archetype is read on the first prop of a test and shared by later ones; a
        // second read would use the same ids again.
        if (!mbArchetypeRead)
        {
            EXPECT_TRUE(QorvTest::ReadCrateArchetype(mModel.Get(), kHeatBlockId, kHeatVisualId, kHeatArchetypeId, mpFigure));
            QorvTest::LinkAndInitPlacedObjects();
            mbArchetypeRead = true;
        }
        auto* archetype = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kHeatArchetypeId));
        // MakeObject does not return the prop type itself, so the object is asked for its
        // CGameOidProp part through the class info.
        auto* prop = static_cast<CGameOidProp*>(archetype->MakeObject()->GetAs(&CGameOidProp::s_ClassInfo));
        prop->InitializePosition(pos, Qorv::Quat());
        prop->Enable();
        mProps.push_back(prop);
        return prop;
    }
    CGameOidProp* Spawn(HM::EHeatType type, const Vector3& pos)
    {
        // Registers the prop under a kind the test chooses. The archetype alone would not do,
        // since a plain prop made through SpawnProp is entered as kHeatNone.
        CGameOidProp* prop = MakeProp(pos);
        EXPECT_TRUE(mpHeat->OnSpawnForce(prop, type));
        return prop;
    }
    static void SetVisible(CGameOidProp* prop, bool visible)
    {
        // Sets the visible bit by hand in the flags of view 0 and leaves the other bits as they
        // are. The manager reads it as whether the player sees the prop.
        uint8_t& flags = prop->GetAnimOb()->mauViewFlags[0];
        flags = visible ? static_cast<uint8_t>(flags | CRenderable::kViewVisible)
                        : static_cast<uint8_t>(flags & ~CRenderable::kViewVisible);
    }
    // Compares addresses and does not follow the prop pointer, so it can also be asked about a
    // prop that the manager has despawned.
    bool Registered(const CGameOidProp* prop) const
    {
        for (uint32_t i = 0; i < mpHeat->GetSpawnedCount(); ++i)
            if (mpHeat->GetSpawned(i)->mpProp == prop)
                return true;
        return false;
    }
    // Null when the prop is not in the table, so a test that follows the result directly must know
    // the prop is still registered. The tests look the entry up again after each change and do not
    // keep it.
    const HM::SSpawnedInfo* Entry(const CGameOidProp* prop) const
    {
        for (uint32_t i = 0; i < mpHeat->GetSpawnedCount(); ++i)
            if (mpHeat->GetSpawned(i)->mpProp == prop)
                return mpHeat->GetSpawned(i);
        return nullptr;
    }

    // Null before Load, after a refused link, and once a test has destroyed the manager itself.
    HM* mpHeat = nullptr;
    // Pointers for reference without ownership.
    std::vector<CGameOidProp*> mProps;
    std::vector<CSoundSingleArchetype*> mSounds;
    // Filled when the crate archetype is read. It is owned here and has to outlive the props,
    // which is why TearDown purges before releasing it.
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    bool mbArchetypeRead = false;
    uint32_t muSavedClock = 0;
    uint64_t muLoads = 0;
};

// ---- the level record ----

TEST_F(HeatManagerTest, TheRecordSquaresTheRadiiInTheOrderOnFootMechSaucerCutscene)
{
    // The defaults give each set its own outer radius, so a mixed-up order shows at once: 30, 60,
    // 90 and 120 square to 900, 3600, 8100 and 14400.
    QorvTest::SHeatManagerValues v;
    ASSERT_NE(nullptr, Load(v));
    EXPECT_EQ(mpHeat, HM::Instance());
    EXPECT_FLOAT_EQ(900.0f, mpHeat->GetOuterRadiusSqr(0));
    EXPECT_FLOAT_EQ(1600.0f, mpHeat->GetOuterRadiusForCarsSqr(0));
    EXPECT_FLOAT_EQ(36.0f, mpHeat->GetInnerRadiusSqr(0));
    EXPECT_FLOAT_EQ(100.0f, mpHeat->GetInnerRadiusForCarsSqr(0));
    // The back radius is the "Inner Radius to Despawn" property, 8 squared, and is separate from
    // the inner radius of 6.
    EXPECT_FLOAT_EQ(64.0f, mpHeat->GetInnerBackRadiusSqr(0));
    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeGorbo);
    EXPECT_FLOAT_EQ(3600.0f, mpHeat->GetOuterRadiusSqr(0)) << "the mech's set is the second";
    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeUfo);
    EXPECT_FLOAT_EQ(8100.0f, mpHeat->GetOuterRadiusSqr(0));
    // The avatar is still in saucer mode here, so the cutscene set takes precedence over the set
    // of the mode.
    mpHeat->BeginCutscene();
    EXPECT_FLOAT_EQ(14400.0f, mpHeat->GetOuterRadiusSqr(0));
    mpHeat->EndCutscene();
    // No square is negative, so -1 cannot be mistaken for a radius.
    EXPECT_FLOAT_EQ(-1.0f, mpHeat->GetOuterRadiusSqr(1)) << "no second player";
    // The on-foot totals for bipeds, vehicles and turrets, 12, 4 and 1, plus 50 spare entries make
    // 67.
    EXPECT_EQ(12u + 4u + 1u + 50u, mpHeat->GetTableCapacity());
    EXPECT_EQ(0, mpHeat->GetHeatLevel());
    EXPECT_EQ(0.0f, mpHeat->GetHeatValue());
}

TEST_F(HeatManagerTest, ThresholdsThatDoNotRiseStrictlyFailTheLinkWithALogLine)
{
    for (int table = 0; table < 2; ++table)
    {
        // A fresh capture for each table, so an error from the on-foot pass cannot satisfy the
        // check for the saucer pass.
        QorvTest::LogCapture log;
        QorvTest::SHeatManagerValues v;
        (table == 0 ? v.onFoot : v.saucer)[2] = (table == 0 ? v.onFoot : v.saucer)[1]; // levels 2 and 3 equal
        // The record itself reads without trouble; the refusal comes at the link, and Load then
        // finds no instance to return.
        EXPECT_EQ(nullptr, Load(v)) << table;
        EXPECT_EQ(nullptr, HM::Instance());
        const auto errors = log.Texts(Qorv::Log::kError);
        EXPECT_NE(errors.end(), std::find_if(errors.begin(), errors.end(), [](const std::string& line) {
                      return line.find("rise strictly") != std::string::npos;
                  }));
    }
}

TEST_F(HeatManagerTest, ASecondHeatManagerAnswersAndTheFirstsEndLeavesItInPlace)
{
    // Made directly and not through Load, so mpHeat stays null and the test must destroy both
    // itself.
    auto* first = new HM();
    auto* second = new HM();
    EXPECT_EQ(second, HM::Instance());
    // The older one goes first on purpose: its end must clear the instance only when the instance
    // is itself.
    CGameObject::DestroyObject(first);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(second, HM::Instance());
    CGameObject::DestroyObject(second);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, HM::Instance());
}

// ---- the heat value and level ----

TEST_F(HeatManagerTest, TheLevelMovesOnlyBeyondTheHysteresisOfTheThresholds)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    // Level 2 on foot spans 14 to 26 and the margin is 1.5 on either side. 27.5 and 12.5 lie
    // exactly on the edges and keep the level; 27.6 and 12.4 are past them.
    const struct
    {
        float heat;
        int expected;
    } kCases[] = {{27.5f, 2}, {27.6f, 3}, {12.5f, 2}, {12.4f, 1}};
    for (const auto& c : kCases)
    {
        // Each case starts again from level 2, so the result of the case before has no influence.
        Put(2, c.heat);
        Tick();
        EXPECT_EQ(c.expected, mpHeat->GetHeatLevel()) << c.heat;
    }
}

TEST_F(HeatManagerTest, ABurstRisesOneLevelOnTheNextTickAndEachFurtherOneAfterTheDelay)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    // 44 is past 38 + 1.5, so the heat alone calls for level 4 from the start; what holds the
    // level back is the delay between rises.
    mpHeat->AddHeat(44.0f);
    Tick();
    EXPECT_EQ(1, mpHeat->GetHeatLevel());
    for (int level = 2; level <= 4; ++level)
    {
        // 90 ticks of 33 ms are 2970 ms, just short of the 3 s delay. The single tick that follows
        // makes it 3003 ms.
        Tick(90); // 2.97 s since the last rise
        EXPECT_EQ(level - 1, mpHeat->GetHeatLevel());
        Tick();
        EXPECT_EQ(level, mpHeat->GetHeatLevel()) << "3 s after the last rise";
    }
    // Drops need no delay: one step every tick.
    mpHeat->AddHeat(-44.0f);
    for (int level = 3; level >= 0; --level)
    {
        Tick();
        EXPECT_EQ(level, mpHeat->GetHeatLevel());
    }
}

TEST_F(HeatManagerTest, SetHeatLevelClampsToFourAndPutsTheValueMidBand)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    // The arguments are the level, quiet and force.
    mpHeat->SetHeatLevel(9, false, true);
    EXPECT_EQ(4, mpHeat->GetHeatLevel());
    // Halfway between the level 4 threshold and the cap: (38 + 48) / 2 = 43.
    EXPECT_FLOAT_EQ(43.0f, mpHeat->GetHeatValue());
    mpHeat->SetHeatLevel(0, false, true);
    EXPECT_EQ(0, mpHeat->GetHeatLevel());
    // Level 0 is the exception to the middle of the band: its value is 0, not the 3 that lies
    // halfway to the first threshold.
    EXPECT_EQ(0.0f, mpHeat->GetHeatValue());
    // Unforced, a rise waits for the delay since the last rise; the value follows the level it got.
    mpHeat->SetHeatLevel(2, false, true);
    // The forced rise to 2 happened at this same clock time, so the delay has not passed and the
    // request is refused. The value is then (14 + 26) / 2 = 20, the middle of level 2 and not of
    // level 3.
    mpHeat->SetHeatLevel(3, false, false);
    EXPECT_EQ(2, mpHeat->GetHeatLevel());
    EXPECT_FLOAT_EQ(20.0f, mpHeat->GetHeatValue());
}

TEST_F(HeatManagerTest, EqualBoundsPinTheLevelAndStoredBoundsNeverLeaveZeroToFour)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    // Gets any rise delay out of the way, so the next tick is free to move the level.
    Advance(10000);
    // Equal bounds take the level from 0 to 2 in one tick, without stopping at 1 as a rise by heat
    // would.
    mpHeat->miMinHeatLevel = mpHeat->miMaxHeatLevel = 2;
    Tick();
    EXPECT_EQ(2, mpHeat->GetHeatLevel()) << "pinned on the next tick with heat 0";
    EXPECT_EQ(0.0f, mpHeat->GetHeatValue());

    // Scripts store bounds unchecked; the level stays inside 0..4.
    mpHeat->miMinHeatLevel = 9;
    mpHeat->miMaxHeatLevel = 12;
    // The rounds are 4 s apart, longer than the 3 s between rises, so ten of them leave ample time
    // to reach the top one level at a time. The check in each round also catches a level that
    // passes 4 for a moment.
    for (int i = 0; i < 10; ++i)
    {
        Advance(4000);
        Tick();
        ASSERT_LE(mpHeat->GetHeatLevel(), 4);
    }
    EXPECT_EQ(4, mpHeat->GetHeatLevel());
    mpHeat->miMinHeatLevel = -7;
    mpHeat->miMaxHeatLevel = -3;
    // Six ticks are enough even at one step a tick from 4 down to 0.
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_EQ(0, mpHeat->GetHeatLevel());
}

TEST_F(HeatManagerTest, SwitchingToTheSaucerKeepsTheRelativePlaceInTheBand)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    // 20 lies halfway through the on-foot band of level 2, 14 to 26. The saucer's band is 28 to
    // 52, so half of it gives 28 + 12 = 40, and the way back returns 20.
    Put(2, 20.0f);
    mpHeat->AdjustThresholdsForAvatar(CPlayer::kAvatarModeUfo);
    EXPECT_FLOAT_EQ(40.0f, mpHeat->GetHeatValue());
    EXPECT_EQ(2, mpHeat->GetHeatLevel());
    mpHeat->AdjustThresholdsForAvatar(CPlayer::kAvatarModeGorbo);
    EXPECT_FLOAT_EQ(20.0f, mpHeat->GetHeatValue()) << "the mech uses the on-foot table";
}

TEST_F(HeatManagerTest, DecayWaitsForBothDelaysAndTheCapClampsTheValue)
{
    QorvTest::SHeatManagerValues v;
    ASSERT_NE(nullptr, Load(v));
    mpHeat->AddHeat(10.0f);
    Advance(10000);
    // 3 s in steps of 0.1 s, after 10 s without new heat, so no hold is left that could explain an
    // unchanged value.
    Tick(30, 0.1f);
    EXPECT_FLOAT_EQ(10.0f, mpHeat->GetHeatValue()) << "decay rate 0 keeps the heat";
    // 10 + 500 is far above the on-foot cap of 48.
    mpHeat->AddHeat(500.0f);
    Tick();
    EXPECT_FLOAT_EQ(48.0f, mpHeat->GetHeatValue()) << "clamped to the cap";

    // The first manager is gone before the second loads, so the new decay rate is tested on a
    // manager with no earlier heat.
    CGameObject::DestroyObject(mpHeat);
    CGameObject::PurgeDeadObjects();
    v.decayRate = 2.0f;
    ASSERT_NE(nullptr, Load(v));
    mpHeat->AddHeat(10.0f);
    Tick(1, 1.0f);
    EXPECT_FLOAT_EQ(10.0f, mpHeat->GetHeatValue()) << "heat added 1 s ago: held for 5 s";
    // These ticks end 2, 3, 4 and 5 s after the heat was added. The hold is over at exactly 5 s,
    // so one tick decays: 2 a second for 1 s takes 10 to 8.
    Tick(4, 1.0f);
    EXPECT_FLOAT_EQ(8.0f, mpHeat->GetHeatValue());
    mpHeat->NoteAvatarSeen();
    Tick(1, 0.1f);
    EXPECT_FLOAT_EQ(8.0f, mpHeat->GetHeatValue()) << "seen 0.1 s ago: held for 0.2 s";
    // Now 0.2 s have passed since the sighting, which ends that hold, and 0.1 s at 2 a second
    // takes off 0.2.
    Tick(1, 0.1f);
    EXPECT_FLOAT_EQ(7.8f, mpHeat->GetHeatValue());
}

TEST_F(HeatManagerTest, RisesSoundAndCallHeatUpOnlyWithTheirSound)
{
    // Rises 0 to 1 and 2 to 3 have a sound, while 1 to 2 has none.
    ASSERT_NE(nullptr, Load(WithSounds({0, 2}, {}), true));
    mpHeat->SetHeatLevel(1, false, true);
    EXPECT_EQ(1, callCount("GBL_HeatUp")) << "the 0 to 1 sound";
    mpHeat->SetHeatLevel(2, false, true);
    EXPECT_EQ(1, callCount("GBL_HeatUp")) << "no 1 to 2 sound: no callback";
    // The 2 to 3 step does have a sound, so the unchanged count is due to the quiet argument
    // alone.
    mpHeat->SetHeatLevel(3, true, true);
    EXPECT_EQ(1, callCount("GBL_HeatUp")) << "quiet";
    mpHeat->SetHeatLevel(0, false, true);
    // A jump over level 1 sounds once, with the sound of its first step. The call comes when the
    // final level is already set, which is why the second entry in gLevelsAtCalls is 2 and not 1.
    mpHeat->SetHeatLevel(2, false, true);
    EXPECT_EQ(2, callCount("GBL_HeatUp")) << "a jump from 0 sounds the 0 to 1 sound";
    EXPECT_EQ((std::vector<int>{1, 2}), gLevelsAtCalls) << "the script reads the new level";
}

TEST_F(HeatManagerTest, ASeriesOfDropsSoundsTheFirstDropsSoundOnceAfterTheLastDrop)
{
    // Only "3 to 2" has a sound: the first drop of 3 -> 2 -> 1 is the one heard.
    ASSERT_NE(nullptr, Load(WithSounds({}, {2}), true));
    // 32 is the middle of level 3, 26 to 38, so the following tick leaves the level alone.
    Put(3, 32.0f);
    Tick();
    mpHeat->AddHeat(-13.0f); // 19: below 26 - 1.5
    Tick();
    ASSERT_EQ(2, mpHeat->GetHeatLevel());
    // Stays inside the 3 s after the first drop, so the second drop joins the same series.
    Tick(30);                // 1 s later
    mpHeat->AddHeat(-10.0f); // 9: below 14 - 1.5
    Tick();
    ASSERT_EQ(1, mpHeat->GetHeatLevel());
    // More than 3 s have passed since the first drop by now, 31 + 90 ticks or 3993 ms. The silence
    // shows that the second drop restarted the wait.
    Tick(90); // 2.97 s after the second drop
    EXPECT_EQ(0, callCount("GBL_HeatDown"));
    Tick();
    EXPECT_EQ(1, callCount("GBL_HeatDown")) << "3 s after the second drop";
    // A further 6.6 s would bring out a second call if the pending sound were not cleared after it
    // was played.
    Tick(200);
    EXPECT_EQ(1, callCount("GBL_HeatDown"));
}

TEST_F(HeatManagerTest, ASeriesOfDropsIsSilentWithoutTheFirstDropsSound)
{
    // The sound belongs to 2 to 1, the second drop of the series. The first drop, 3 to 2, has
    // none, and the first one decides for the whole series.
    ASSERT_NE(nullptr, Load(WithSounds({}, {1}), true));
    Put(3, 32.0f);
    Tick();
    mpHeat->AddHeat(-13.0f);
    Tick();
    mpHeat->AddHeat(-10.0f);
    // The first of these ticks makes the drop to 1, and the rest run well past the 3 s wait.
    Tick(200);
    EXPECT_EQ(1, mpHeat->GetHeatLevel());
    EXPECT_EQ(0, callCount("GBL_HeatDown"));
}

TEST_F(HeatManagerTest, ARiseCancelsThePendingDropSound)
{
    ASSERT_NE(nullptr, Load(WithSounds({}, {1}), true));
    Put(2, 20.0f);
    Tick();
    // 10 is below 14 - 1.5, so the next tick drops to level 1 and leaves its sound waiting.
    mpHeat->AddHeat(-10.0f);
    Tick();
    ASSERT_EQ(1, mpHeat->GetHeatLevel());
    // Back to 30 within the 3 s wait. That is also beyond the level 3 edge of 27.5, but a tick
    // rises by one level, so the level is 2 first.
    mpHeat->AddHeat(20.0f);
    Tick();
    ASSERT_EQ(2, mpHeat->GetHeatLevel());
    Tick(200);
    EXPECT_EQ(0, callCount("GBL_HeatDown"));
}

TEST_F(HeatManagerTest, SightingsSendSeenOnceAndNotSeenHalfASecondAfterTheLast)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    struct SCounts
    {
        int seen = 0;
        int notSeen = 0;
    } counts;
    // The callback takes no captures, so the counters travel as the data pointer. The same address
    // identifies the receiver when the events are unregistered at the end.
    Qorv::RegisterForEvent(
        mpHeat->GetPlayerSeenEventID(),
        [](Qorv::Event& e, void* d) {
            EXPECT_EQ(static_cast<CGameObject*>(HM::Instance()), e.mpSender);
            ++static_cast<SCounts*>(d)->seen;
        },
        &counts);
    Qorv::RegisterForEvent(
        mpHeat->GetPlayerNotSeenEventID(), [](Qorv::Event&, void* d) { ++static_cast<SCounts*>(d)->notSeen; }, &counts);
    // The script callback is tied to the same event and goes through the call seam, so
    // recordScriptCall sees its name.
    Qorv::RegisterScriptCallback(mpHeat->GetPlayerNotSeenEventID(), "OnPlayersLost");
    mpHeat->NoteAvatarSeen();
    // Less than half a second, so the second sighting prolongs the first one and sends no new
    // event.
    Advance(300);
    mpHeat->NoteAvatarSeen();
    EXPECT_EQ(1, counts.seen);
    EXPECT_TRUE(mpHeat->IsAvatarSeen());
    // Counted from the second sighting; from the first it is already 799 ms.
    Advance(499);
    // A step of 0 is enough here, since the sighting is timed by the game clock.
    mpHeat->Update(0.0f);
    EXPECT_EQ(0, counts.notSeen) << "499 ms after the last sighting";
    Advance(1);
    mpHeat->Update(0.0f);
    EXPECT_EQ(1, counts.notSeen);
    EXPECT_EQ(1, callCount("OnPlayersLost"));
    EXPECT_FALSE(mpHeat->IsAvatarSeen());
    // Checks that the loss of sight is reported once and not again at each update while the player
    // stays unseen.
    mpHeat->Update(0.0f);
    EXPECT_EQ(1, counts.notSeen);
    // The counters live on this test's stack, so the registration must end before the test does; a
    // later event would otherwise write through a dead pointer.
    Qorv::UnregisterAllEventsForReceiver(&counts);
    Qorv::UnRegisterScriptCallback(mpHeat->GetPlayerNotSeenEventID());
}

} // namespace

namespace {

// Sets a player's avatar mode directly: with two players the manager would
// put both on foot.
struct ModeSetter : CPlayer
{
    // Naming the field through the derived struct is what gives access to it. The result is still
    // a pointer to a member of CPlayer, so it can be applied to a player that is not a ModeSetter.
    static constexpr auto kMode = &ModeSetter::meAvatarMode;
};

// Writes just the field, so nothing else that a mode change may set off takes place.
void SetMode(int player, CPlayer::EAvatarMode mode)
{
    CPlayerManager::smapPlayerList[player]->*ModeSetter::kMode = mode;
}

// A spawn point that counts its turns and the slots given back.
class CountingSpawnPoint : public CSpawnPoint
{
public:
    // The name matters: SpawnProp builds the prop's name from it, and a test looks for "@Point_".
    CountingSpawnPoint() { SetName("Point"); }
    bool DoSpawnWork() override
    {
        ++miTurns;
        return true;
    }
    void RegeneratePoints(int, unsigned int count) override { miRegenerated += static_cast<int>(count); }
    int miTurns = 0;
    int miRegenerated = 0;
};

// ---- the spawned-object table ----

TEST_F(HeatManagerTest, CapsAverageOverTheLocalPlayersAndOnlyTheTurretsEscapeTheMultiplier)
{
    // The fixture has set up one player, so the player manager is started again with two. This
    // comes before Load because the table is sized for the number of local players.
    CPlayerManager::Shutdown();
    CPlayerManager::Init(2, 3u);
    QorvTest::SHeatManagerValues v;
    v.enemyBipeds[0] = 3; // on foot
    v.enemyBipeds[1] = 4; // mech
    v.enemyVehicles[0] = v.enemyVehicles[2] = 2;
    v.turrets[0] = v.turrets[1] = 3;
    v.totalBipeds[0] = 10;
    v.multiplayerCapMultiplier = 2.0f;
    ASSERT_NE(nullptr, Load(v));
    SetMode(0, CPlayer::kAvatarModeZeth);
    SetMode(1, CPlayer::kAvatarModeGorbo);
    // The multiplier of 2 turns 3 and 4 into 6 and 8, and adding 1 before halving rounds an uneven
    // average up.
    EXPECT_EQ(7u, mpHeat->GetCap(HM::kHeatEnemyBiped)) << "6 and 8: (14 + 1) / 2";
    EXPECT_EQ(4u, mpHeat->GetCap(HM::kHeatEnemyVehicle)) << "4 and 4";
    EXPECT_EQ(3u, mpHeat->GetTotalTurretCap()) << "3 and 3: turrets are not scaled";
    EXPECT_EQ(20u, mpHeat->GetUnitCap(HM::kHeatCivilianBiped, CPlayer::kAvatarModeZeth)) << "10 x 2 less no enemies";
    EXPECT_EQ(20u, mpHeat->GetCap(HM::kHeatParked));
    EXPECT_EQ(0u, mpHeat->GetCap(HM::kHeatNone));

    // Caps set at run time are taken as they are: 3 and 4 average to 4 after rounding up, whereas
    // scaling them by 2 would again give 7.
    mpHeat->SetUnitCap(HM::kHeatEnemyBiped, 3, CPlayer::kAvatarModeZeth);
    mpHeat->SetUnitCap(HM::kHeatEnemyBiped, 4, CPlayer::kAvatarModeGorbo);
    EXPECT_EQ(4u, mpHeat->GetCap(HM::kHeatEnemyBiped)) << "3 and 4";
    mpHeat->SetUnitCap(HM::kHeatEnemyBiped, 2, CPlayer::kAvatarModeGorbo);
    mpHeat->SetUnitCap(HM::kHeatEnemyBiped, 2, CPlayer::kAvatarModeZeth);
    EXPECT_EQ(2u, mpHeat->GetCap(HM::kHeatEnemyBiped)) << "2 and 2";
    // Two local players size the table by the on-foot caps times two.
    EXPECT_EQ((20u + 8u + 3u) * 2u + 50u, mpHeat->GetTableCapacity());
    // The mode is outside the three cap rows. No check follows, as the point is that the call gets
    // past the bad row without harm to the test.
    mpHeat->SetUnitCap(HM::kHeatEnemyBiped, 2, static_cast<CPlayer::EAvatarMode>(3)); // refused, no row 3
}

TEST_F(HeatManagerTest, TheUnitCapCountsTheLivingWhileTheTotalsCountTheDeadToo)
{
    QorvTest::SHeatManagerValues v;
    // The enemy cap is set above the total on purpose, so that the total of 5 is the limit that
    // counts at first.
    v.enemyBipeds[0] = 10;
    v.totalBipeds[0] = 5;
    ASSERT_NE(nullptr, Load(v));
    std::vector<CGameOidProp*> props;
    // Distances 15 to 19 lie between the inner radius of 6 and the outer one of 30, so the rings
    // give no cause to remove these props.
    for (int i = 0; i < 5; ++i)
        props.push_back(Spawn(HM::kHeatEnemyBiped, Vector3(15.0f + static_cast<float>(i), 0, 0)));
    for (int i = 0; i < 2; ++i)
        props[static_cast<size_t>(i)]->Die(kInflictorNone);
    // The update is what moves the two deaths into the dead count. The props stay registered.
    Tick();
    // Despite its name this count includes the dead: 5 registered less 2 dead leaves 3 living.
    ASSERT_EQ(5u, mpHeat->GetLiveCount(HM::kHeatEnemyBiped));
    ASSERT_EQ(2u, mpHeat->GetDeadCount(HM::kHeatEnemyBiped));
    // Three living against a cap of 3: the cap is full, but nothing has to go.
    mpHeat->SetUnitCap(HM::kHeatEnemyBiped, 3, CPlayer::kAvatarModeZeth);
    EXPECT_EQ(5u, mpHeat->GetLiveCount(HM::kHeatEnemyBiped)) << "3 living: nothing over the cap";
    EXPECT_TRUE(mpHeat->IsCapHit(HM::kHeatEnemyBiped));
    // Three living are below the cap of 4, so the unit cap alone would allow another.
    mpHeat->SetUnitCap(HM::kHeatEnemyBiped, 4, CPlayer::kAvatarModeZeth);
    EXPECT_TRUE(mpHeat->IsCapHit(HM::kHeatEnemyBiped)) << "5 bipeds, dead ones too, fill the total of 5";
    mpHeat->SetBipedCap(6, CPlayer::kAvatarModeZeth);
    EXPECT_FALSE(mpHeat->IsCapHit(HM::kHeatEnemyBiped));
    // Civilian caps wrap below zero and the total still holds the line.
    mpHeat->SetBipedCap(4, CPlayer::kAvatarModeZeth);
    // The total of 4 less 5 enemies is -1, which as an unsigned number is the largest one. The
    // unit cap then stops nothing, and the check of 5 bipeds against the total of 4 is what
    // reports the cap as hit.
    EXPECT_EQ(0xFFFFFFFFu, mpHeat->GetUnitCap(HM::kHeatCivilianBiped, CPlayer::kAvatarModeZeth));
    EXPECT_TRUE(mpHeat->IsCapHit(HM::kHeatCivilianBiped));
}

TEST_F(HeatManagerTest, OutOfViewInTheRingForTheDespawnDelayRemovesOnThatTick)
{
    QorvTest::SHeatManagerValues v;
    v.despawnDelay = 1.0f;
    ASSERT_NE(nullptr, Load(v));
    CGameOidProp* prop = Spawn(HM::kHeatCivilianBiped, Vector3(15, 0, 0));
    // Three quarter seconds bring the timer to 0.75 of the 1 s allowed. Steps of 0.25 add up
    // exactly in floating point, so the test can rely on meeting the delay precisely.
    Tick(3, 0.25f);
    SetVisible(prop, true);
    // A full second in view neither adds to the timer nor sets it back.
    Tick(4, 0.25f);
    EXPECT_FLOAT_EQ(0.75f, Entry(prop)->mfOutOfViewTime) << "seen in view: paused";
    SetVisible(prop, false);
    // 3 is inside the inner radius of 6, and here the timer starts over instead of pausing.
    prop->InitializePosition(Vector3(3, 0, 0), Qorv::Quat());
    Tick(1, 0.25f);
    EXPECT_EQ(0.0f, Entry(prop)->mfOutOfViewTime) << "inside the inner radius: reset";
    prop->InitializePosition(Vector3(15, 0, 0), Qorv::Quat());
    Tick(3, 0.25f);
    ASSERT_TRUE(Registered(prop));
    // The fourth quarter makes 1.0, so reaching the delay is enough and the removal happens in the
    // same update.
    Tick(1, 0.25f);
    EXPECT_FALSE(Registered(prop)) << "exactly the delay";
    EXPECT_EQ(0u, mpHeat->GetLiveCount(HM::kHeatCivilianBiped));
}

TEST_F(HeatManagerTest, ALockedLivingPropBeyondTheRingsParksUntilItIsBackInTheRing)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    CGameOidProp* prop = Spawn(HM::kHeatEnemyBiped, Vector3(15, 0, 0));
    // Placed 50 away, beyond the on-foot outer radius of 30, as the counterpart without a lock.
    CGameOidProp* unlocked = Spawn(HM::kHeatEnemyBiped, Vector3(0, 0, 50));
    EXPECT_TRUE(mpHeat->SwitchSpawnLock(prop, true));
    prop->InitializePosition(Vector3(50, 0, 0), Qorv::Quat());
    Tick();
    EXPECT_FALSE(Registered(unlocked)) << "beyond every outer radius";
    ASSERT_TRUE(Registered(prop));
    // Only the counted kind becomes parked, which frees a place under the enemy cap while the prop
    // itself stays in the table.
    EXPECT_EQ(HM::kHeatParked, Entry(prop)->meCountedType);
    EXPECT_EQ(1u, mpHeat->GetLiveCount(HM::kHeatParked));
    EXPECT_EQ(0u, mpHeat->GetLiveCount(HM::kHeatEnemyBiped));
    // From beyond the outer ring to within 6 without a tick in the ring between, so the prop does
    // not return to its own kind yet.
    prop->InitializePosition(Vector3(3, 0, 0), Qorv::Quat());
    Tick();
    EXPECT_EQ(HM::kHeatParked, Entry(prop)->meCountedType) << "straight inside the inner radius: still parked";
    prop->InitializePosition(Vector3(15, 0, 0), Qorv::Quat());
    Tick();
    EXPECT_EQ(HM::kHeatEnemyBiped, Entry(prop)->meCountedType);
    EXPECT_EQ(1u, mpHeat->GetLiveCount(HM::kHeatEnemyBiped));
    EXPECT_EQ(0u, mpHeat->GetLiveCount(HM::kHeatParked));
    // While parked, a new kind changes only the heat type.
    mpHeat->ChangeHeatType(prop, HM::kHeatCivilianBiped);
    // The prop is back in the ring, so its counted kind changes along with its heat type and the
    // count moves over to the civilians.
    EXPECT_EQ(1u, mpHeat->GetLiveCount(HM::kHeatCivilianBiped));
    EXPECT_FALSE(mpHeat->SwitchSpawnLock(unlocked, true)) << "no longer registered";
}

// A mission's spawns lose their locks when the mission exits, and a
// destroyed spawn leaves the mission's list at once.
TEST_F(HeatManagerTest, AMissionsSpawnLocksAreReleasedWhenItExits)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    ASSERT_EQ(mpHeat, CHeatManager::Instance());
    CGameOidProp* kept = Spawn(HM::kHeatEnemyBiped, Vector3(15, 0, 0));
    CGameOidProp* gone = Spawn(HM::kHeatEnemyBiped, Vector3(0, 0, 15));
    // The lock is set in the heat manager and the mission keeps a list of its own. Leaving the
    // mission has to bring the two together again.
    for (CGameOidProp* prop : {kept, gone})
    {
        ASSERT_TRUE(mpHeat->SwitchSpawnLock(prop, true));
        ASSERT_TRUE(CMissionManager::AddMissionSpawn(prop));
    }
    // No purge follows before the check, so the entry must leave the mission's list on destruction
    // and not when the object is finally freed.
    CGameObject::DestroyObject(gone);
    EXPECT_EQ(1u, CMissionManager::GetMissionSpawnCount());
    CMissionManager::ExitCurrentMission();
    EXPECT_EQ(0u, CMissionManager::GetMissionSpawnCount());
    ASSERT_TRUE(Registered(kept));
    // The prop stays registered and loses just its lock, so from here on the ordinary despawn
    // rules apply to it.
    EXPECT_FALSE(Entry(kept)->mbSpawnLock);
}

TEST_F(HeatManagerTest, QuickEnemyKillsStartASpawnBreakThatFurtherKillsDoNotExtend)
{
    QorvTest::SHeatManagerValues v;
    v.bipedKillsForBreak = 5;
    v.timeBetweenBipedKills = 1.0f;
    v.bipedBreakTime = 2.0f;
    ASSERT_NE(nullptr, Load(v));
    // Destroying a registered enemy is what counts as a kill here. Each call spawns its own victim
    // and purges it, so the table is empty again between kills.
    const auto kill = [this] {
        CGameObject::DestroyObject(Spawn(HM::kHeatEnemyBiped, Vector3(15, 0, 0)));
        CGameObject::PurgeDeadObjects();
    };
    for (int i = 0; i < 5; ++i)
    {
        // The gap of 0.66 s is below the limit of 1 s, so the count goes on from one kill to the
        // next.
        kill();
        Tick(20); // 0.66 s apart
    }
    EXPECT_TRUE(mpHeat->IsSpawnBreakActive(HM::kHeatEnemyBiped));
    EXPECT_FALSE(mpHeat->IsSpawnBreakActive(HM::kHeatEnemyVehicle));
    EXPECT_FALSE(mpHeat->IsSpawnBreakActive(HM::kHeatCivilianBiped));
    kill();   // during the break
    Tick(40); // 1.98 s since the break began (one tick after the fifth kill)
    EXPECT_TRUE(mpHeat->IsSpawnBreakActive(HM::kHeatEnemyBiped));
    // If the sixth kill had started the 2 s anew, the break would still have more than half a
    // second to run here.
    Tick(2);
    EXPECT_FALSE(mpHeat->IsSpawnBreakActive(HM::kHeatEnemyBiped)) << "not extended by the sixth kill";

    // Four kills, then two in one tick: the count passes 5 without equalling it.
    for (int i = 0; i < 4; ++i)
    {
        kill();
        Tick();
    }
    kill();
    // Both kills fall between two updates, so the manager goes from 4 straight to 6. The break
    // starts on a count of exactly 5, which is why none follows.
    kill();
    Tick();
    EXPECT_FALSE(mpHeat->IsSpawnBreakActive(HM::kHeatEnemyBiped));
    EXPECT_EQ(6u, mpHeat->GetSpawnBreak(HM::kHeatEnemyBiped).muKillCount);
    // 31 ticks are 1.023 s, just over the 1 s allowed between kills.
    Tick(31);
    EXPECT_EQ(0u, mpHeat->GetSpawnBreak(HM::kHeatEnemyBiped).muKillCount) << "reset once the kills are too far apart";
}

TEST_F(HeatManagerTest, DespawnBehindTakesTheFarthestBehindEveryPlayerOutsideTheDespawnRadius)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    CLocalPlayer* local = CPlayerManager::GetLocalPlayer(0);
    // The ring centres on the camera, the despawn radius on the character.
    const Vector3 c = local->GetCharacterPos();
    // Camera and character are brought to the same point, so one offset serves both the ring
    // distance and the despawn radius.
    local->GetCamera(local->GetCurrentCameraType())->mData.mPosition = c;
    local->GetCamera(local->GetCurrentCameraType())->mData.mLookAt = c + Vector3(0, 0, -1); // facing -z
    CountingSpawnPoint point;
    // The player faces -z, so this prop is ahead and the ones with a positive z are behind.
    CGameOidProp* front = Spawn(HM::kHeatCivilianBiped, c + Vector3(0, 0, -25));
    // Behind the player but 7 away, inside the on-foot despawn radius of 8.
    CGameOidProp* nearBehind = Spawn(HM::kHeatCivilianBiped, c + Vector3(0, 0, 7));
    CGameOidProp* behind = Spawn(HM::kHeatCivilianBiped, c + Vector3(0, 0, 20));
    // Farther back than the prop at 20, so it would be the first choice if the lock did not
    // protect it.
    CGameOidProp* locked = Spawn(HM::kHeatCivilianBiped, c + Vector3(0, 0, 28));
    mpHeat->SwitchSpawnLock(locked, true);
    unsigned char texture = 0;
    // The lookup works because the Spawn calls above have already read the archetype.
    auto* archetype = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kHeatArchetypeId));
    CGameOidProp* pointMade =
        mpHeat->SpawnProp(archetype, c + Vector3(0, 0, 29), 0.0f, texture, &point, false, false, true, 0);
    ASSERT_NE(nullptr, pointMade);
    mProps.push_back(pointMade);
    // SpawnProp enters a plain prop as kHeatNone. As a civilian it matches the kind asked for and
    // is the farthest behind, so being made by a spawn point is what keeps it.
    mpHeat->ChangeHeatType(pointMade, HM::kHeatCivilianBiped);

    EXPECT_TRUE(mpHeat->DespawnBehind(HM::kHeatCivilianBiped));
    EXPECT_FALSE(Registered(behind));
    EXPECT_FALSE(mpHeat->DespawnBehind(HM::kHeatCivilianBiped)) << "in front, inside 8 m, locked, a point's";
    for (CGameOidProp* kept : {front, nearBehind, locked, pointMade})
        EXPECT_TRUE(Registered(kept));
    EXPECT_FALSE(mpHeat->DespawnBehind(HM::kHeatParked));
}

TEST_F(HeatManagerTest, ABipedCapOfZeroDespawnsEveryUnprotectedCivilian)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    std::vector<CGameOidProp*> civilians;
    for (int i = 0; i < 4; ++i)
        civilians.push_back(Spawn(HM::kHeatCivilianBiped, Vector3(10.0f + static_cast<float>(i), 0, 0)));
    // Near the civilians but of another kind; the civilians have to make way for the cap of 0, the
    // enemy does not.
    CGameOidProp* enemy = Spawn(HM::kHeatEnemyBiped, Vector3(12, 0, 3));
    mpHeat->SwitchSpawnLock(civilians[1], true);
    SetVisible(civilians[2], true);
    // The despawning happens inside this call, with no tick in between.
    mpHeat->SetBipedCap(0, CPlayer::kAvatarModeZeth);
    EXPECT_TRUE(Registered(civilians[1])) << "locked and alive";
    EXPECT_FALSE(Registered(civilians[0]));
    EXPECT_FALSE(Registered(civilians[2])) << "seen ones go last, but they go";
    EXPECT_FALSE(Registered(civilians[3]));
    EXPECT_TRUE(Registered(enemy));
    EXPECT_EQ(1u, mpHeat->GetLiveCount(HM::kHeatCivilianBiped));
}

TEST_F(HeatManagerTest, SpawnPropNamesRegistersAndEntersTheGridAndAFullTableRefuses)
{
    // The fixture has no grid, so the test makes one and takes it down again at its end. It has to
    // exist before the props are spawned, or they could not enter it.
    ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 16, 16));
    QorvTest::SHeatManagerValues v;
    // With each cap at 0 the table has just its 50 spare entries, few enough to fill in a loop.
    for (int row = 0; row < 3; ++row)
        v.totalBipeds[row] = v.totalVehicles[row] = v.enemyBipeds[row] = v.enemyVehicles[row] = v.turrets[row] = 0;
    ASSERT_NE(nullptr, Load(v));
    ASSERT_EQ(50u, mpHeat->GetTableCapacity());
    CountingSpawnPoint point;
    MakeProp(Vector3(0, 0, 0)); // reads the archetype
    auto* archetype = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kHeatArchetypeId));
    unsigned char texture = 0;
    CGameOidProp* first = mpHeat->SpawnProp(archetype, Vector3(12, 0, 0), 0.0f, texture, &point, true, false, false, 3);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, std::string(first->GetName()).find("@Point_"));
    EXPECT_EQ(HM::kHeatNone, Entry(first)->meHeatType) << "a plain prop archetype";
    // The last argument of SpawnProp is kept as the spawn point's index.
    EXPECT_EQ(3, Entry(first)->miSpawnPointIndex);
    EXPECT_EQ(1u, first->GetListenerCount());
    EXPECT_NE(nullptr, first->GetSpatialEntry());
    Qorv::FixedArray<void*, 8> found;
    // A box of 1 around the prop, limited to the kind used for heat-spawned props. The prop that
    // MakeProp left at the origin is outside it.
    CSpacialManager::Instance()->FindObjects(found, CSpacialManager::kHeatSpawnedProp, Vector3(12, 0, 0),
                                             Vector3(1, 1, 1), nullptr, nullptr);
    EXPECT_EQ(1, found.GetCount());
    // Starts at 1 because the first prop already holds an entry, so 49 more fill the table.
    for (uint32_t i = 1; i < 50; ++i)
        ASSERT_NE(nullptr, mpHeat->SpawnProp(archetype, Vector3(12, 0, 0), 0.0f, texture, &point, true, false, false,
                                             static_cast<int>(i)));
    // Started after the table is full, so the one warning expected below comes from the refused
    // spawn.
    QorvTest::LogCapture log;
    EXPECT_EQ(nullptr, mpHeat->SpawnProp(archetype, Vector3(12, 0, 0), 0.0f, texture, &point, true, false, false, 50))
        << "nothing the emergency despawn may take";
    EXPECT_EQ(50u, mpHeat->GetSpawnedCount());
    EXPECT_EQ(1u, log.Texts(Qorv::Log::kWarning).size());
    // Destroying the object gives its slot back through the spawner when told to.
    mpHeat->DespawnAll();
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(0u, mpHeat->GetSpawnedCount());
    // The manager is destroyed and purged before the grid, since the grid must still be there
    // while spawned objects and their manager go away.
    CGameObject::DestroyObject(mpHeat);
    mpHeat = nullptr;
    CGameObject::PurgeDeadObjects();
    CSpacialManager::DestroyInstance();
}

TEST_F(HeatManagerTest, SpawnPointsGetATurnPerLocalPlayerWhileSpawningIsEnabled)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    CountingSpawnPoint point;
    mpHeat->RegisterSpawnPoint(&point);
    // Registering the same point again must not give it a second turn per tick.
    mpHeat->RegisterSpawnPoint(&point);
    EXPECT_EQ(1u, mpHeat->GetSpawnPointCount());
    Tick();
    EXPECT_EQ(1, point.miTurns);
    mpHeat->mbSpawningEnabled = false;
    Tick();
    EXPECT_EQ(1, point.miTurns);
    mpHeat->mbSpawningEnabled = true;
    // A global switch and not a member, so the fixture also clears it before and after each test.
    CSpawner::sbSpawnAllInOuterRadius = true;
    Tick();
    EXPECT_FALSE(CSpawner::sbSpawnAllInOuterRadius) << "cleared by the area step";
    // The point lives on the test's stack, and the manager, which lasts until TearDown, must not
    // keep a pointer to it.
    mpHeat->UnregisterSpawnPoint(&point);
    EXPECT_EQ(0u, mpHeat->GetSpawnPointCount());

    // A regenerating object gives its slot back when destroyed alive.
    CGameOidProp* prop = Spawn(HM::kHeatCivilianBiped, Vector3(15, 0, 0));
    EXPECT_TRUE(mpHeat->ForceDespawn(prop));
    EXPECT_FALSE(mpHeat->ForceDespawn(prop)) << "no longer registered";
}

} // namespace

namespace {

// Entered in the grid by the test, not by enabling.
class CountingUnion : public CSpawnAreaUnion
{
public:
    // Calls the named object's version directly and so passes over what CSpawnAreaUnion would do
    // on enabling. The grid entry is thus entirely the test's own.
    void _onEnable() override { CNamedObject::_onEnable(); }
    void _onDisable() override { CNamedObject::_onDisable(); }
    void Update(float) override { ++miUpdates; }
    // The result tells the manager whether the union spawned something, and mbSpawns lets a test
    // choose the answer.
    bool DoSpawnWork() override
    {
        ++miWork;
        return mbSpawns;
    }
    int miUpdates = 0;
    int miWork = 0;
    bool mbSpawns = true;
};

TEST_F(HeatManagerTest, AUnionThatSpawnsEndsThePlayersAreaStepAndTheCursorPassesTheOthers)
{
    ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 16, 16));
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    CountingUnion unions[2];
    // The grid's handles, needed to move the entries into place and to remove them at the end.
    void* records[2];
    for (int i = 0; i < 2; ++i)
    {
        unions[i].Enable();
        records[i] = CSpacialManager::Instance()->AddObject(&unions[i], CSpacialManager::kSpawnArea, Vector3(2, 2, 2));
        // The unions sit at 10 and 20 on x, both within the outer radius of 30, so the player's
        // step can reach either.
        CSpacialManager::Instance()->UpdateObject(records[i], Vector3(10.0f * static_cast<float>(i + 1), 0, 0));
    }
    CountingSpawnPoint point;
    mpHeat->RegisterSpawnPoint(&point);
    Tick();
    // The sum is checked because the test does not depend on which union comes first.
    EXPECT_EQ(1, unions[0].miWork + unions[1].miWork) << "one union spawned: the step ends";
    // The area step ended with a spawn, so the single points had no turn in this tick.
    EXPECT_EQ(0, point.miTurns);
    // With neither union spawning, the step goes through both, 1 + 2 = 3 in total, and then comes
    // to the points.
    unions[0].mbSpawns = unions[1].mbSpawns = false;
    Tick();
    EXPECT_EQ(3, unions[0].miWork + unions[1].miWork);
    EXPECT_EQ(1, point.miTurns);
    mpHeat->mbSpawningEnabled = false;
    Tick();
    EXPECT_EQ(3, unions[0].miWork + unions[1].miWork);
    // The entries refer to unions on this stack, so they leave the grid before the unions and the
    // grid itself go.
    for (void* record : records)
        CSpacialManager::Instance()->RemoveObject(record);
    CGameObject::DestroyObject(mpHeat);
    mpHeat = nullptr;
    CGameObject::PurgeDeadObjects();
    CSpacialManager::DestroyInstance();
}

} // namespace

namespace {

TEST_F(HeatManagerTest, EnablingFollowsTheCountedKindAndACutsceneDespawnsAtOnceUntilTheNextUpdate)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    CGameOidProp* human = Spawn(HM::kHeatCivilianBiped, Vector3(15, 0, 0));
    CGameOidProp* car = Spawn(HM::kHeatCivilianVehicle, Vector3(16, 0, 0));
    // The two calls go by kind: humans are switched here while the car stays on, and the next call
    // does the reverse.
    mpHeat->EnableSpawnedHumans(false);
    EXPECT_FALSE(human->IsEnabled());
    EXPECT_TRUE(car->IsEnabled());
    mpHeat->EnableSpawnedCars(false);
    EXPECT_FALSE(car->IsEnabled());
    mpHeat->EnableSpawnedObjects(true);
    EXPECT_TRUE(human->IsEnabled());
    EXPECT_TRUE(car->IsEnabled());

    mpHeat->BeginCutscene();
    EXPECT_TRUE(mpHeat->mbDespawnImmediately);
    EXPECT_TRUE(CSpawner::sbSpawnAllInOuterRadius);
    EXPECT_FALSE(mpHeat->IsDonutOrientedTowardMovement());
    // Ending the cutscene clears neither flag by itself; the next update clears the immediate
    // despawn.
    mpHeat->EndCutscene();
    mpHeat->mbSpawningEnabled = false; // keeps the spawn-all switch for the check below
    Tick();
    EXPECT_FALSE(mpHeat->mbDespawnImmediately) << "lasts until the end of the next spawned-object update";
    EXPECT_TRUE(CSpawner::sbSpawnAllInOuterRadius);
}

TEST_F(HeatManagerTest, AnUncountedCarIsStillSwitchedWithTheCars)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    // Entered with the same kHeatNone as the car below, so the kind cannot tell the two apart.
    CGameOidProp* crate = Spawn(HM::kHeatNone, Vector3(17, 0, 0));
    // Owned by the test and not by the manager, so the manager has to be destroyed while the car
    // still exists.
    auto car = std::make_unique<CGameOidAICar>();
    car->Enable();
    ASSERT_TRUE(mpHeat->OnSpawnForce(car.get(), HM::kHeatNone));
    ASSERT_EQ(2u, mpHeat->GetSpawnedCount());
    mpHeat->EnableSpawnedCars(false);
    // The car is recognised by what it is, as its counted kind says nothing here.
    EXPECT_FALSE(car->IsEnabled());
    EXPECT_TRUE(crate->IsEnabled()) << "an uncounted prop is no car";
    mpHeat->EnableSpawnedCars(true);
    EXPECT_TRUE(car->IsEnabled());
    // The table forgets its props as the manager goes; the car dies with the test body.
    CGameObject::DestroyObject(mpHeat);
    mpHeat = nullptr;
}

// A drop-off block that lets everybody out at once.
class LetEveryoneOut : public CParamBlockAICarDropoff
{
public:
    // Reporting true on the first call means the car needs no time or further updates to finish
    // its drop-off.
    bool DropOff(CGameOidAICar*, int) override { return true; }
};

// A police car that has let its people out drives on as a civilian car: the
// heat manager counts it as one from then on.
TEST_F(HeatManagerTest, ACarThatHasLetItsPassengersOutCountsAsACivilianCar)
{
    ASSERT_NE(nullptr, Load(QorvTest::SHeatManagerValues()));
    // Declared before the car, so it is destroyed after it and the car's pointer to the block
    // holds for the car's whole life.
    LetEveryoneOut dropoff;
    auto car = std::make_unique<CGameOidAICar>();
    car->SetCarDropoffParameterBlock(&dropoff);
    car->Enable();
    ASSERT_TRUE(mpHeat->OnSpawnForce(car.get(), HM::kHeatEnemyVehicle));
    ASSERT_EQ(HM::kHeatEnemyVehicle, Entry(car.get())->meHeatType);
    // With this block the drop-off finishes inside the call, so the change of kind can be checked
    // without a tick.
    car->AIDesireSpawnPassengers();
    ASSERT_TRUE(car->ArePassengersDropped());
    // The car itself reports the change to the manager; the test does not call ChangeHeatType.
    EXPECT_EQ(HM::kHeatCivilianVehicle, Entry(car.get())->meHeatType);
    // The table still lists the car, so the manager goes before the car is freed at the end of the
    // test.
    CGameObject::DestroyObject(mpHeat);
    mpHeat = nullptr;
}

} // namespace
