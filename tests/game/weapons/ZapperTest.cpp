// The zapper: energy drained by firing and recharged after its delay, the
// recharge sound's pitch, the sounds of the damage set rebuilt on an upgrade,
// the antenna's validity, its tuning block read from a stream (squared radii,
// a half-angle per block, zap records within their limits) and the two
// script functions of the scripted zap.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "engine/sound/Event.h"
#include "framework/camera/ViewManager.h"
#include "framework/effect/CEffect.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CLuaZapperEffect.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/weapons/ZapperTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingVibrationDevice.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// Sounding once the sound manager has run, audible or not (muted: too far).
bool ZapperSounding(const CSound* sound)
{
    // The status is read after a manager update, so this is not a pure query: each call also runs
    // the sound manager once, with no time passing.
    SoundManager::Update(0.0f);
    const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
    return status == Qorv::Sound::kEventPlaying || status == Qorv::Sound::kEventMuted;
}

// Fixture that adds a started sound bank and five archetypes to the base. The tuning holds plain
// pointers to the archetypes, so the fixture owns them and must keep them until the weapon and the
// sound manager have let go.
class ZapperTest : public QorvTest::ZapperTestBase
{
protected:
    void SetUp() override
    {
        ZapperTestBase::SetUp();
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        const char* names[] = {"ZapStart", "ZapLoop", "ZapEnd", "ZapRecharge", "ZapStart1"};
        // Indices 1 and 3, the loop and recharge sounds, are made looping. The start and end
        // sounds are persistent.
        for (unsigned int i = 0; i < 5; ++i)
            mSounds[i].reset(QorvTest::MakeSingleArchetype(names[i], SoundManager::kCategorySFX,
                                                           i == 1 || i == 3 ? CSoundArchetype::kSoundTypeLooping
                                                                            : CSoundArchetype::kSoundTypePersistent,
                                                           i == 1 || i == 3 ? 1 : 0));
        // Levels above 0 differ from level 0 in the start sound alone, so a changed start
        // archetype shows that the sounds were rebuilt for a new level.
        for (unsigned int level = 0; level < CParamBlockWeaponZapper::kLevels; ++level)
        {
            mTuning.mapStartSound[level] = level == 0 ? mSounds[0].get() : mSounds[4].get();
            mTuning.mapLoopSound[level] = mSounds[1].get();
            mTuning.mapEndSound[level] = mSounds[2].get();
            mTuning.mapRechargeSound[level] = mSounds[3].get();
        }
        // Twice the 30 per unit that level 0 deals in these tests, so the damage shows which level
        // was used.
        mTuning.mafDamagePerUnitEnergy[1] = 60.0f;
    }
    void TearDown() override
    {
        // The weapon goes first: its sounds were made from the archetypes that are freed further
        // down.
        mpZapper.reset();
        // The mixer's voice records of stopped sounds go only with an audio frame.
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        // Freed after the manager's reset, when no sound made from them should be left.
        for (auto& sound : mSounds)
            sound.reset();
        ZapperTestBase::TearDown();
    }
    // Lets the sound manager take in pending starts and stops without advancing time.
    static void Settle() { SoundManager::Update(0.0f); }

    DiscScratch mDisc;
    // In order: start, loop, end, recharge, and the start sound of the levels above 0.
    std::unique_ptr<CSoundArchetype> mSounds[5];
};

TEST_F(ZapperTest, ATickThatRunsOutZapsWithWhatWasLeftStopsAndTheNextPressDoesNothing)
{
    // Less than the half-second tick below asks for: at one unit a second it wants 0.5 and finds
    // 0.3.
    mTuning.mfMaxEnergy = 0.3f;
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    Arm();
    Settle();
    mpZapper->TriggerPress();
    ASSERT_TRUE(mpZapper->IsWeaponFiring());
    EXPECT_TRUE(ZapperSounding(mpZapper->GetStartSound()));
    EXPECT_TRUE(ZapperSounding(mpZapper->GetLoopSound()));
    EXPECT_FALSE(ZapperSounding(mpZapper->GetEndSound()));

    // The damage follows the energy really spent, 0.3 x 30 = 9, not the 0.5 x 30 = 15 that a full
    // tick would deal.
    mpZapper->Update(0.5f, main);
    ASSERT_EQ(1u, main->mHits.size());
    EXPECT_FLOAT_EQ(0.3f * 30.0f, main->mHits[0]) << "the tick zaps with the 0.3 that was left";
    EXPECT_EQ(0.0f, mpZapper->GetEnergy());
    EXPECT_FALSE(mpZapper->IsWeaponFiring());
    EXPECT_TRUE(ZapperSounding(mpZapper->GetEndSound()));
    EXPECT_FALSE(mpZapper->WeaponWantsAutolock());

    // Released first, so that the refusal below is of a new press and not of a trigger still held.
    mpZapper->TriggerRelease();
    mpZapper->TriggerPress();
    EXPECT_FALSE(mpZapper->IsWeaponFiring()) << "no energy: no burst";
    // A tick outside a burst must not zap, even with a target at hand: the hit count stays at 1.
    mpZapper->Update(kZapTick, main);
    EXPECT_EQ(1u, main->mHits.size());
}

// Delay 1 s, 2 units a second: nothing comes back until the delay has run
// out since the last firing tick, and never beyond the maximum.
TEST_F(ZapperTest, RechargeWaitsForTheDelayThatEachFiringTickRestartsAndStopsAtTheMaximum)
{
    // The rates and steps here are exact in binary, which is why the energies can be compared with
    // EXPECT_EQ.
    mTuning.mfMaxEnergy = 1.0f;
    mTuning.mfRechargePerSecond = 2.0f;
    mTuning.mfRechargeDelay = 1.0f;
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    Arm();
    mpZapper->TriggerPress();
    mpZapper->Update(0.25f, main);
    mpZapper->TriggerRelease();
    EXPECT_EQ(0.75f, mpZapper->GetEnergy());
    // Half of the delay passes: the energy stays at 0.75 and 0.5 s of waiting is left.
    mpZapper->PersistantUpdate(0.5f);
    EXPECT_EQ(0.75f, mpZapper->GetEnergy());
    EXPECT_EQ(0.5f, mpZapper->GetRechargeDelayLeft());

    mpZapper->TriggerPress();
    // Fires with the delay half run out. The energy falls from 0.75 to 0.5 and the delay goes back
    // to its full second instead of carrying on from 0.5.
    mpZapper->Update(0.25f, main);
    mpZapper->TriggerRelease();
    EXPECT_EQ(1.0f, mpZapper->GetRechargeDelayLeft()) << "a firing tick restarts the delay";
    mpZapper->PersistantUpdate(0.5f);
    EXPECT_EQ(0.5f, mpZapper->GetEnergy());
    // The step that uses up the last 0.5 s of the delay already recharges.
    mpZapper->PersistantUpdate(0.5f);
    EXPECT_EQ(1.0f, mpZapper->GetEnergy()) << "0.5 + 2 x 0.5 stops at the maximum";
    EXPECT_EQ(1.0f, mpZapper->GetChargePercentage());

    // Without a special case the percentage would be 0 / 0 here.
    mTuning.mfMaxEnergy = 0.0f;
    Arm();
    EXPECT_EQ(1.0f, mpZapper->GetChargePercentage()) << "no capacity reads as full";
    mpZapper->TriggerPress();
    EXPECT_FALSE(mpZapper->IsWeaponFiring());
}

TEST_F(ZapperTest, TheRechargeSoundRisesWithTheChargeOnlyWhileSelectedAndNotFull)
{
    // The base tuning's recharge delay does not get in the way here: the first step after the
    // release already adds energy.
    mTuning.mfMaxEnergy = 1.0f;
    mTuning.mfRechargePerSecond = 1.0f;
    mTuning.mafRechargePitchBend[0] = 0.5f;
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    Arm();
    mpZapper->TriggerPress();
    mpZapper->Update(0.5f, main);
    // A step of zero length runs the recharge sound's logic without changing the energy.
    mpZapper->PersistantUpdate(0.0f);
    EXPECT_FALSE(ZapperSounding(mpZapper->GetRechargeSound())) << "silent while firing";
    mpZapper->TriggerRelease();
    Settle();
    // The charge goes from 0.5 to 0.75. The pitch is 1 plus the bend times the charged fraction: 1
    // + 0.5 x 0.75 = 1.375.
    mpZapper->PersistantUpdate(0.25f);
    ASSERT_TRUE(ZapperSounding(mpZapper->GetRechargeSound()));
    EXPECT_NEAR(1.0f + 0.5f * 0.75f, mpZapper->GetRechargeSound()->GetPitch(), 1e-5f);
    // 0.75 + 0.5 is cut to the maximum of 1, and a full weapon has nothing left to sound for.
    mpZapper->PersistantUpdate(0.5f);
    EXPECT_FALSE(ZapperSounding(mpZapper->GetRechargeSound())) << "full";

    // Drains back to 0.5, so that the silence checked below comes from the holster and not from a
    // full charge.
    mpZapper->TriggerPress();
    mpZapper->Update(0.5f, main);
    mpZapper->TriggerRelease();
    ASSERT_TRUE(mpZapper->SwitchFrom(false));
    Settle();
    mpZapper->PersistantUpdate(0.25f);
    EXPECT_EQ(0.75f, mpZapper->GetEnergy()) << "it recharges in the holster";
    EXPECT_FALSE(ZapperSounding(mpZapper->GetRechargeSound())) << "but silently";
}

// Set 1 swaps the sounds and the damage; set 0 leaves the sounds alone.
TEST_F(ZapperTest, TheUpgradeCallbackRebuildsTheDamageSetsSoundsAndTheDamageFollowsTheLevel)
{
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    Arm();
    // The weapon registers itself with the inventory. That is how the level changes below reach it
    // without a call from the test.
    EXPECT_EQ(mpZapper.get(), CInventoryManager::Instance()->GetUpgradeCallbackUser(CWeaponZapper::kUpgradeable));
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The targets set is raised first, while the damage set is still at level 0: the start sound
    // must keep its archetype.
    inventory->SetUpgradeLevel(CWeaponZapper::kUpgradeable, CWeaponZapper::kUpgradeSetTargets, 1);
    EXPECT_EQ(mSounds[0].get(), mpZapper->GetStartSound()->GetArchetype());
    inventory->SetUpgradeLevel(CWeaponZapper::kUpgradeable, CWeaponZapper::kUpgradeSetDamage, 1);
    EXPECT_EQ(mSounds[4].get(), mpZapper->GetStartSound()->GetArchetype());
    // The loop uses the same archetype at both levels, so it reads the same after the rebuild.
    EXPECT_EQ(mSounds[1].get(), mpZapper->GetLoopSound()->GetArchetype());

    mpZapper->TriggerPress();
    // Half a second spends 0.5 units, which deals 30 at level 1 where level 0 would deal 15.
    mpZapper->Update(0.5f, main);
    ASSERT_EQ(1u, main->mHits.size());
    EXPECT_FLOAT_EQ(0.5f * 60.0f, main->mHits[0]);

    // The destructor has to withdraw the callback, or the inventory would keep a pointer to a
    // freed weapon.
    mpZapper.reset();
    EXPECT_FALSE(inventory->HasUpgradeCallback(CWeaponZapper::kUpgradeable));
}

// A held zapper rumbles for the whole burst, once more for each new link, and
// the burst's rumble ends with it.
TEST_F(ZapperTest, TheBurstRumblesContinuouslyAndEachConnectionOnce)
{
    QorvTest::RecordingVibrationDevice device{0};
    QorvTest::DrivingPlayer player(0, CPlayer::kAvatarModeZeth);
    QorvTest::FakeActor alien(CGameOid::kTagProp);
    alien.mpPlayer = &player;
    CVibrationSequence burst;
    burst.miPriority = 3;
    burst.maPhases[CVibrationSequence::kSustained].miLoopCount = 3;
    burst.maPhases[CVibrationSequence::kSustained].mfLevel = 0.5f;
    burst.maPhases[CVibrationSequence::kSustained].mEnvelope.mfSustainTime = 0.2f;
    CVibration connect;
    connect.mfLevel = 0.5f;
    mTuning.mpFiringVibSeq = &burst;
    mTuning.mpConnectVib = &connect;
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    Make(Vector3(0, 0, 13), true);
    // Built by hand instead of through Arm, because the rumble needs an owner with a player behind
    // it.
    mpZapper.reset(new CWeaponZapper());
    ASSERT_TRUE(mpZapper->Initialize(&alien, &mTuning, false));
    mpZapper->SwitchTo(false);

    mpZapper->TriggerPress();
    EXPECT_EQ("Sequence", device.Kinds());
    // Cleared so that what is recorded next belongs to the ticks and not to the press.
    device.mCalls.clear();
    mpZapper->Update(kZapTick, main);
    EXPECT_EQ(2u, mpZapper->GetZapArc().GetLinkedCount());
    // Snapshot after the tick that formed both links. The next tick keeps the same chain and must
    // add no call to it.
    const std::string connections = device.Kinds();
    mpZapper->Update(kZapTick, main);
    EXPECT_EQ(connections, device.Kinds()) << "a kept link does not rumble again";
    mpZapper->TriggerRelease();
    // The search starts behind the snapshot, so a Clear recorded earlier cannot satisfy it.
    EXPECT_NE(std::string::npos, device.Kinds().find("Clear", connections.size())) << device.Kinds();
    // The weapon is a fixture member and would outlive the owner and the vibration records on this
    // stack, so it is destroyed here.
    mpZapper.reset();
    ProtoControls::StopVibration(-1);
}

TEST_F(ZapperTest, TheAntennaIsAValidTargetOnlyWhileTheMechIsNotFullyCharged)
{
    Arm();
    CGameOidGQAntenna antenna;
    EXPECT_FALSE(mpZapper->IsGameOidValidTarget(&antenna)) << "no mech";
    CGameOidGorbo mech;
    mech.SetMaxCharge(10.0f);
    // Emptied first, so that the 10 added later lands exactly on the maximum of 10.
    mech.AddCharge(-mech.GetCharge(), true); // a new mech holds 50 s
    mech.GetFlags().mbDischarged = true;
    CSharedAvatarManager::Instance()->SetGorbo(&mech);
    EXPECT_TRUE(mpZapper->IsGameOidValidTarget(&antenna));
    mech.AddCharge(10.0f, true);
    EXPECT_FALSE(mpZapper->IsGameOidValidTarget(&antenna));
    // The mech is a local: the manager must drop its pointer before the test returns.
    CSharedAvatarManager::Instance()->SetGorbo(nullptr);

    QorvTest::ZapTestProp* prop = Make(Vector3(0, 0, 10));
    EXPECT_TRUE(mpZapper->IsGameOidValidTarget(prop));
    EXPECT_FALSE(mpZapper->IsGameOidValidTarget(&mOwner)) << "neither prop nor alien";
}

// ---- the tuning block ----

class ParamBlockWeaponZapperTest : public QorvTest::ZapperTestBase
{
protected:
    void SetUp() override
    {
        ZapperTestBase::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base lets go of its objects while the record support is still
        // running.
        ZapperTestBase::TearDown();
        QorvTest::StopObjectRecords();
    }
    // Reads one block from a record made in memory. The parent class's list comes before the
    // block's own, and a property left out of the own list keeps its default.
    static CParamBlockWeaponZapper* Read(uint64_t id, const Qorv::Tools::PropertyListBuilder& own)
    {
        Qorv::Tools::SObjectRecord record{id, "CParamBlockWeaponZapper", "ZapperParams", {}};
        record.List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Float("Fire Delay", 0.0f));
        record.List("CParamBlockWeaponZapper", own);
        return QorvTest::ReadObjectRecordAs<CParamBlockWeaponZapper>(record);
    }
};

// Checks positions as well as names, so inserting or moving a property fails here. The labels are
// compared as spelled, "Lenth" included.
TEST_F(ParamBlockWeaponZapperTest, ListsItsLabelsAfterTheWeaponBlocksInOrder)
{
    const std::vector<QorvTest::Label> labels = QorvTest::ListedLabels(CParamBlockWeaponZapper::sPropertyList);
    ASSERT_EQ(57u, labels.size());
    using namespace QorvTest::PropertyType;
    EXPECT_EQ(QorvTest::Label("Max Energy", kFloat), labels[0]);
    EXPECT_EQ(QorvTest::Label("Max Segment Lenth", kFloat), labels[6]);
    EXPECT_EQ(QorvTest::Label("Zap Color", kColor), labels[8]);
    EXPECT_EQ(QorvTest::Label("Branch Num Strands", kInt), labels[19]);
    EXPECT_EQ(QorvTest::Label("Base # of Targets", kInt), labels[33]);
    EXPECT_EQ(QorvTest::Label("Start Sound Ref Base", kInstance), labels[42]);
    EXPECT_EQ(QorvTest::Label("Level 2 Recharge Max Pitch Bend", kFloat), labels[56]);
}

// The radii are squared and the half-angle kept per block, each exactly
// once; counts beyond the zap's limits are cut, negative ones read as none.
TEST_F(ParamBlockWeaponZapperTest, LoadingSquaresTheRadiiKeepsEachBlocksConeAndLimitsTheZapRecords)
{
    Qorv::Tools::PropertyListBuilder wide;
    wide.Float("Segment Half Cone Angle (Deg)", 60.0f)
        .Float("Base Max Zap Radius", 30.0f)
        .Color("Zap Color", 255, 0, 0, 255)
        .Int("Zap Num Segments", 13)
        .Int("Zap Num Strands", 5)
        .Int("Branch Num Segments", -3)
        .Int("Branch Num Strands", 2);
    CParamBlockWeaponZapper* first = Read(0x790000001ull, wide);
    // Gives neither angle nor radius, so its cone shows the default: a cosine of 0.7071 is 45
    // degrees.
    CParamBlockWeaponZapper* second =
        Read(0x790000002ull, Qorv::Tools::PropertyListBuilder().Int("Zap Num Segments", 3));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Both blocks are read before either is checked. Were the cosine kept in shared storage, the
    // second block would have overwritten the first one's value.
    QorvTest::LinkAndInitPlacedObjects();

    // Squared once, 30 x 30. A second squaring would give 810000, a reach of 900 instead of 30.
    EXPECT_EQ(900.0f, first->mafZapRadius[0]);
    EXPECT_EQ(810000.0f, first->mafZapRadius[1]) << "the default 900 is squared as well";
    // The cosine of the 60 degrees given.
    EXPECT_NEAR(0.5f, first->mfSegmentHalfConeCosine, 1e-6f);
    EXPECT_NEAR(0.70710677f, second->mfSegmentHalfConeCosine, 1e-6f) << "the next block keeps its own";
    EXPECT_EQ(12u, first->mZapParams.muSegments);
    EXPECT_EQ(4u, first->mZapParams.muStrands);
    // The field is unsigned, so -3 taken over as it is would become a huge count.
    EXPECT_EQ(0u, first->mBranchParams.muSegments);
    EXPECT_EQ(1.0f, first->mBranchParams.mFloatColor.r) << "the branches take the main zap's colour";

    // Reach 30 around the weapon, as the data says, and 5 between targets.
    const struct
    {
        Vector3 main;
        Vector3 candidate;
        bool chained;
    } cases[] = {
        {{0, 0, 26}, {0, 0, 29.5f}, true},
        {{0, 0, 26}, {0, 0, 30}, false},
        {{0, 0, 10}, {0, 0, 15}, false},
    };
    // The first pair passes both tests: 3.5 apart and 29.5 from the weapon. The second fails at
    // exactly 30 from the weapon, the third at exactly 5 between the targets.
    for (const auto& c : cases)
    {
        QorvTest::ZapTestProp* main = Make(c.main);
        QorvTest::ZapTestProp* candidate = Make(c.candidate, true);
        mpZapper.reset(new CWeaponZapper());
        // Uses the block read from the record, not the fixture's tuning, so the loaded values are
        // tested in play.
        ASSERT_TRUE(mpZapper->Initialize(&mOwner, first, false));
        mpZapper->SwitchTo(false);
        mpZapper->UpdatePosition();
        mpZapper->TriggerPress();
        mpZapper->Update(kZapTick, main);
        EXPECT_EQ(c.chained ? 2u : 1u, mpZapper->GetZapArc().GetLinkedCount()) << c.candidate.z;
        // One check for both outcomes: a chained candidate must have one hit, and a refused one
        // must have none, as 1 is added for it.
        ASSERT_EQ(1u, candidate->mHits.size() + (c.chained ? 0u : 1u));
        // A refused candidate leaves the root without a child, and the null test covers that. A
        // chained one has a node, but its zap is not built with 0 branch segments.
        EXPECT_FALSE(mpZapper->GetZapArc().GetRoot()->mpFirstChild &&
                     mpZapper->GetZapArc().GetRoot()->mpFirstChild->mZap.IsBuilt())
            << "no branch points: undrawn, yet it damages";
        // The weapon goes before the props it links to, and the props before the next case, where
        // leftovers could be chained.
        mpZapper.reset();
        CGameObject::DestroyObject(main);
        CGameObject::DestroyObject(candidate);
    }

    CParamBlockWeapon plain;
    mpZapper.reset(new CWeaponZapper());
    EXPECT_FALSE(mpZapper->Initialize(&mOwner, &plain, false)) << "a plain weapon block is refused";
    EXPECT_EQ(nullptr, mpZapper->GetTuning());
}

// ---- script functions ----

class ZapperScriptTest : public QorvTest::ZapperTestBase
{
protected:
    void SetUp() override
    {
        // The interpreter must be up before the libraries put their functions into it.
        ZapperTestBase::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    void TearDown() override
    {
        // Players go while the interpreter still runs, and the base is torn down last.
        CPlayerManager::Shutdown();
        Lua::Shutdown();
        ZapperTestBase::TearDown();
    }
};

TEST_F(ZapperScriptTest, WithoutPlayerZerosZapperTuningNoZapIsMadeAndTheCallSaysWhy)
{
    QorvTest::LogCapture log;
    EXPECT_EQ("nil", QorvTest::ScriptValue("v = qex.create_zapper_effect(0, 0, 0, 0, 0, 10)")) << "no alien";
    // Five arguments make the script itself fail, unlike the missing player, which gives nil and a
    // warning.
    EXPECT_NE(0, QorvTest::RunScript("qex.create_zapper_effect(0, 0, 0, 0, 0)")) << "six numbers are required";

    // The view manager is shared by the whole process, so it is started only when no earlier test
    // has done so.
    if (ViewManager::GetMaxViews() == 0)
        ViewManager::Init(2);
    CPlayerManager::Init(1, 1u);
    EXPECT_EQ("nil", QorvTest::ScriptValue("v = qex.create_zapper_effect(0, 0, 0, 0, 0, 10)"))
        << "an alien whose zapper has no tuning";
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    // The calls without an alien and without a tuning log the same text, hence 2. The call with
    // too few numbers adds none.
    EXPECT_EQ(2, std::count(warnings.begin(), warnings.end(),
                            "LuaLibQex: create_zapper_effect: player 0's alien has no zapper tuning"));
}

TEST_F(ZapperScriptTest, AScriptedZapRunsBetweenItsPointsWithinTheRecordsLimits)
{
    mTuning.mZapParams.muSegments = 13;
    mTuning.mZapParams.muStrands = 5;
    // This tuning is filled in by hand and not loaded from a record, so its fix-up has to be
    // called here.
    mTuning.mZapParams.FixupParams();
    if (ViewManager::GetMaxViews() == 0)
        ViewManager::Init(2);
    CPlayerManager::Init(1, 1u);
    CGameOidZeth* zeth = CPlayerManager::GetLocalPlayer(0)->GetZeth();
    ASSERT_NE(nullptr, zeth);
    // Gives the player's own zapper a tuning. Without one the script function returns nil, as the
    // test above shows.
    ASSERT_TRUE(zeth->GetWeapon(CGameOidZeth::kWeaponZapper)->Initialize(zeth, &mTuning, false));

    // Two points, start and end: (1, 2, 3) and (1, 2, 13).
    ASSERT_EQ(0, QorvTest::RunScript("zap = qex.create_zapper_effect(1, 2, 3, 1, 2, 13)"));
    CGameObject* object = QorvTest::GlobalObject("zap");
    ASSERT_NE(nullptr, object);
    // GetAs checks the class before the cast. An object of another class would give null and stop
    // at the assertion.
    auto* effect = static_cast<CLuaZapperEffect*>(object->GetAs(&CLuaZapperEffect::s_ClassInfo));
    ASSERT_NE(nullptr, effect);
    EXPECT_TRUE(effect->IsEnabled());
    EXPECT_EQ(12u, effect->GetZap().GetNumSegments());
    EXPECT_EQ(4u, effect->GetZap().GetNumStrands());
    const CEffectZap::SZapNode* nodes = effect->GetZap().GetStrand(0)->GetNodes();
    QorvTest::ExpectNearVector(Vector3(1, 2, 3), nodes[0].mPosition, 1e-5f);
    // The segment count is a count of points: with 12 of them the end point is at index 11.
    QorvTest::ExpectNearVector(Vector3(1, 2, 13), nodes[11].mPosition, 1e-5f);

    // Destroying marks the object dead but does not free it yet, which is why the effect can still
    // be asked on the next line.
    ASSERT_EQ(0, QorvTest::RunScript("qex.destroy_zapper_effect(zap)"));
    EXPECT_TRUE(effect->IsDead());
    // Frees the dead object, so the effect and its nodes must not be used after this.
    CGameObject::PurgeDeadObjects();
}

} // namespace
