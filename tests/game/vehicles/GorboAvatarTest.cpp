// The mech made from its level's blocks: what its initialisation hangs on it
// (the antenna on the hatch bone, the prop it starts with in its hand, the
// EMP arcs) and takes down with it, the pilot put out by an EMP, the parked
// idle of a discharged mech, what leaving does with the antenna, when the
// upgrade notice shows, and the projectiles and followed objects it hears of.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CEMPEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "framework/visual/CRenderWorld.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CPropArchetype.h"
#include "game/state/CInventoryManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr int kAvatarHatchBone = 11;
// One frame at thirty a second, handed to PreCollideUpdate. It does not stand for time on the game
// clock, which the tests move separately with Advance.
constexpr float kAvatarTick = 1.0f / 30.0f;

// The mech under test, with its entry, exit and EMP steps made public so that a test can call them
// one at a time without a player. Its overrides keep what the base class asks for, so the order of
// camera calls and the damage can be checked afterwards.
class AvatarMech : public CGameOidGorbo
{
public:
    using CGameOidGorbo::_manageEMPExit;
    using CGameOidGorbo::_onActivate;
    using CGameOidGorbo::_onDeactivate;
    using CGameOidGorbo::mpAnimOb;
    // Flips only the active flag: none of the work of _onActivate or _onDeactivate is run. Tests
    // use it to make the mech count as driven without its entry, and clear it again before they
    // end.
    void MarkActive(bool active)
    {
        if (active)
            muAvatarFlags |= kAvatarFlagActive;
        else
            muAvatarFlags &= ~kAvatarFlagActive;
    }
    // AddCharge takes a change, not a level, so the wanted charge is turned into a difference: at
    // 20, asking for 5 adds -15.
    void SetCharge(float charge) { AddCharge(charge - GetCharge(), true); }
    // The hits that reach the mech's damage handling (its health never drops).
    float mfDamageTaken = 0.0f;
    // The camera types it snapped behind it and let go of a lock, in order.
    std::vector<int> maiSnapped;
    std::vector<int> maiUnlocked;

protected:
    // Keeps the type and does not call the base class, so no camera is moved; the list holds the
    // calls in their order.
    void _snapCamera(int type) override { maiSnapped.push_back(type); }
    void _unlockCamera(int type) override { maiUnlocked.push_back(type); }
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& from,
                     EInflictorType inflictor) override
    {
        // Summed before the base class runs, because the mech's health stays the same and could
        // not show that a hit had arrived. The real handling still follows, so the health a test
        // reads afterwards is its result.
        mfDamageTaken += amount;
        CGameOidGorbo::_takeDamage(amount, action, type, from, inflictor);
    }
};

// A shot from the firer it names.
class AvatarShot : public CProjectile
{
public:
    // The firer may be null, which stands for a shot that is not the mech's own. The inflictor id
    // is the same for each shot, so only the firer can make the mech treat two of them
    // differently.
    AvatarShot(const CGameOid* firer, float damage)
    {
        mpFirer = firer;
        meFirerInflictorId = kInflictorPlayer2;
        SetDamage(damage);
    }
};

// A locatable that tells its listeners when it goes.
class AvatarMarker : public CPlacedLocatable
{};

// Holds what a mech needs to initialise: a render world, a figure and a tuning block, the last two
// registered under the names Init looks for. A test first sets the fields of mParams it cares
// about and then calls Mech(), since Init reads the block while it builds the antenna, the carried
// prop and the arcs.
class GorboAvatarTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        // The clock starts at ten seconds, so times in the tests count from 10000 ms.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 10000;
        CInventoryManager::Instance()->Reset();
        CGameOid::AllowDamage(true);
        // The current world is a global; it is kept here and put back in TearDown so that the next
        // test does not find a deleted one.
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        mpFigure = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims,
                                                   {"initial_idle", "deactivated_idle", "idle", "jump"});
        // The figure first: it may come registered under a name a stream left behind.
        Register(*mpFigure, "GorboArch");
        Register(mParams, "GorboParams");
        mParams.mfMaxHealth = 100.0f;
        mParams.mfTorsoHeight = 3.0f;
        mParams.mfCollideRadius = 2.5f;
        mParams.miBoneIdxHatch = kAvatarHatchBone;
        // The battery of upgrade level 0. The slump test relies on it: a charge of 5 out of 20
        // gives a blend weight of 0.25.
        mParams.mafMaxBatteryLife[0] = 20.0f;
        mParams.mfMinNotificationInterval = 2.0f;
        // Both prop types share the mech's figure through a plain pointer, so the figure has to
        // outlive whatever they make.
        mAntennaType.mpParamBlock = &mAntennaBlock;
        mAntennaType.mpVisualArchetype = mpFigure.get();
        mCrateType.mpParamBlock = &mCrateBlock;
        mCrateType.mpVisualArchetype = mpFigure.get();
    }
    // The order matters: the mech goes first, then what it made, and only then the figure, the
    // registrations and the render world that these used.
    void TearDown() override
    {
        mpMech.reset();
        // Looked up by handle because the antenna goes down with the mech; a kept pointer to it
        // could be dangling by now, while a handle can be asked whether its object is still there.
        for (uint32_t handle : mauMade)
            CGameObject::DestroyObject(CGameObject::FromHandle(handle));
        mauMade.clear();
        // Destroyed objects linger until the purge, so it has to run while the figure they point
        // to still exists.
        CGameObject::PurgeDeadObjects();
        // The registry is given bare addresses, so both objects are taken out before the figure is
        // freed here and the block goes with the fixture.
        CObjectRegistry::spCurrentManager->RemoveObject(mpFigure.get());
        CObjectRegistry::spCurrentManager->RemoveObject(&mParams);
        mpFigure.reset();
        mAnims.clear();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        // The pause flags are global too; clearing them here covers a test that stops while the
        // game is paused.
        GameState::SetPauseFlags(0);
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    static void Register(CNamedObject& object, const char* name)
    {
        // Taken out before it is renamed, so that no entry stays behind under the old name. This
        // also lets the failed-init test put an object back with the same call.
        CObjectRegistry::spCurrentManager->RemoveObject(&object);
        object.SetName(name);
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&object)) << name;
    }
    // The mech of the level's blocks; what it made is destroyed after it.
    AvatarMech& Mech()
    {
        mpMech.reset(new AvatarMech());
        // Init returns 0 on success. Fields of mParams changed after this point come too late for
        // what Init makes.
        EXPECT_EQ(0u, mpMech->Init());
        // Either pointer is null when its archetype is unset or of the wrong kind, and is then
        // skipped. The rest are kept as handles for TearDown, since the carried prop outlives the
        // mech.
        for (CGameObject* made :
             {static_cast<CGameObject*>(mpMech->GetAntenna()), static_cast<CGameObject*>(mpMech->GetCarriedProp())})
            if (made)
                mauMade.push_back(made->GetHandle());
        return *mpMech;
    }
    static void Advance(float seconds)
    {
        // The half rounds to the nearest millisecond, so that 7.6 seconds becomes 7600 even if the
        // float product falls slightly short of it.
        CGameTimer::suGameTimerLowerOrderMilliseconds += static_cast<uint32_t>(seconds * 1000.0f + 0.5f);
    }
    // Counts the exact matches of a step's name in the call trace. A test has to enable the trace
    // before the calls it wants counted.
    static int Traced(const char* step)
    {
        int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::string(Qorv::CallTrace::Step(i)) == step ? 1 : 0;
        return count;
    }

    QorvTest::TestModel mModel;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    CParamBlockGorbo mParams;
    CParamBlockGQAntenna mAntennaBlock;
    CPropArchetype mAntennaType;
    CParamBlockProp mCrateBlock;
    CPropArchetype mCrateType;
    // Reset in TearDown ahead of the blocks and archetypes above, which the mech uses through
    // pointers.
    std::unique_ptr<AvatarMech> mpMech;
    std::vector<uint32_t> mauMade;
};

} // namespace

TEST_F(GorboAvatarTest, InitHangsTheAntennaOnTheHatchAndPutsTheStartingPropInTheHand)
{
    // Lives on the test's stack while mParams holds its address, so the mech is reset further down
    // before this goes out of scope.
    CEMPEffectArchetype arcs;
    mParams.mpAntennaArchetype = &mAntennaType;
    mParams.mpInitialCarriedPropArchetype = &mCrateType;
    mParams.mpEMPEffect = &arcs;
    AvatarMech& mech = Mech();
    CGameOidGQAntenna* antenna = mech.GetAntenna();
    ASSERT_NE(nullptr, antenna);
    EXPECT_FALSE(antenna->IsDeployed());
    CGameOidProp* crate = mech.GetCarriedProp();
    ASSERT_NE(nullptr, crate);
    EXPECT_TRUE(crate->IsEnabled());
    EXPECT_TRUE(mech.GetFlags().mbCarrying);
    EXPECT_FALSE(mech.GetFlags().mbCarryInputArmed) << "a prop in the hand from the start";
    Vector3 pose;
    Qorv::Quat rot;
    // The expected place comes from the mech's own carry calculation, so the test holds for any
    // carry offset; it checks that the crate was put exactly there.
    mech._calcCarryObjectPosAndRot(pose, rot);
    Vector3 at;
    crate->GetProvidedPos(at);
    EXPECT_EQ(pose, at) << "teleported to the carry pose";
    ASSERT_NE(nullptr, mech.GetEMPEffect());
    EXPECT_FALSE(mech.GetEMPEffect()->IsRunning());

    // The mech takes its antenna down with it; the prop it held stays in the level.
    const uint32_t antennaHandle = antenna->GetHandle();
    // Both handles are taken while the objects surely exist; after the reset the antenna's pointer
    // may no longer be used.
    const uint32_t crateHandle = crate->GetHandle();
    mpMech.reset();
    // Without the purge a destroyed antenna might still be found by its handle.
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, CGameObject::FromHandle(antennaHandle));
    EXPECT_EQ(static_cast<CGameObject*>(crate), CGameObject::FromHandle(crateHandle));
}

// Every prop draws from the shared generators as it is made; the antenna the
// mech makes leaves the level's draws as they were, so a level plays alike
// with or without it.
TEST_F(GorboAvatarTest, MakingTheAntennaLeavesTheSharedGeneratorsAsTheyWere)
{
    // A control for the check below: a plain prop does change the generator's state, so an
    // unchanged state after making the antenna means something.
    const uint32_t local = gLclRandom.GetState();
    CGameObject* crate = mCrateType.MakeObject();
    ASSERT_NE(nullptr, crate);
    EXPECT_NE(local, gLclRandom.GetState()) << "a prop draws as it is made";
    CGameObject::DestroyObject(crate);
    CGameObject::PurgeDeadObjects();

    mParams.mpAntennaArchetype = &mAntennaType;
    // Read again here because the crate above has moved the generator on. No starting prop is set,
    // as making one would draw as well.
    const uint32_t localBefore = gLclRandom.GetState();
    const uint32_t defaultBefore = Qorv::gDefaultRandom.GetState();
    AvatarMech& mech = Mech();
    ASSERT_NE(nullptr, mech.GetAntenna());
    EXPECT_EQ(localBefore, gLclRandom.GetState());
    EXPECT_EQ(defaultBefore, Qorv::gDefaultRandom.GetState());
}

// Neither bad archetype fails the init, which Mech() expects to return 0. Only the antenna's is
// reported: exactly one warning is expected, although both fields are wrong.
TEST_F(GorboAvatarTest, AnArchetypeOfTheWrongKindMakesNothingAndTheMechStillStands)
{
    mParams.mpAntennaArchetype = &mCrateType; // a plain prop, not an antenna
    mParams.mpInitialCarriedPropArchetype = &mParams; // not an archetype at all
    // Opened before the mech is made, so that the lines logged during Init are caught.
    QorvTest::LogCapture log;
    AvatarMech& mech = Mech();
    EXPECT_EQ(nullptr, mech.GetAntenna());
    EXPECT_EQ(nullptr, mech.GetCarriedProp());
    EXPECT_TRUE(mech.GetFlags().mbCarryInputArmed);
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ("Gorbo: \"Antenna Archetype\" makes no CGameOidGQAntenna", warnings[0]);
}

// Without its tuning block or its animated archetype the mech's init fails
// with a word, and it claims neither the controller nor an upgrade callback.
TEST_F(GorboAvatarTest, AMechWithoutItsBlockOrItsFigureFailsItsInitWithADiagnostic)
{
    // Each case names one object to take away, and the level and text of the line its absence must
    // log. A missing block is only a debug line, a missing figure a warning.
    const struct
    {
        const char* missing;
        CNamedObject* object;
        Qorv::Log::ELevel level;
        const char* line;
    } cases[] = {{"GorboParams", &mParams, Qorv::Log::kDebug,
                  "Gorbo: no tuning block \"GorboParams\": the mech stands without a body"},
                 {"GorboArch", mpFigure.get(), Qorv::Log::kWarning,
                  "Gorbo: no animated archetype \"GorboArch\": the mech stands without a body"}};
    // Kept to compare with after the failed init: the global must still name whatever it named
    // before, whether that was a mech or null.
    CGameOidGorbo* const controller = gActiveGorboController;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.missing);
        CObjectRegistry::spCurrentManager->RemoveObject(c.object);
        // Lets debug lines through for the missing block's message, which is logged at that level.
        QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
        QorvTest::LogCapture log;
        {
            // Scoped so that the half-made mech is also destroyed while its object is still
            // missing, before the registry is put right.
            AvatarMech mech;
            EXPECT_NE(0u, mech.Init());
            EXPECT_EQ(controller, gActiveGorboController);
            EXPECT_FALSE(CInventoryManager::Instance()->HasUpgradeCallback(CInventoryManager::kUpgradeableGorboBattery));
            mech.PreCollideUpdate(kAvatarTick); // an inert mech ticks without its data
        }
        const std::vector<std::string> lines = log.Texts(c.level);
        // Searches for the line rather than comparing the whole log, since other lines of the same
        // level may be there.
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), c.line));
        // Put back under its old name, so that in the next case only that case's own object is
        // missing.
        Register(*c.object, c.missing);
    }
}

// The callback is given the level reached and uses it as the index into the battery table: level 2
// gives 200, not the 150 of level 1. The charge of 5 is filled to the new maximum rather than
// raised by the difference.
TEST_F(GorboAvatarTest, ABatteryUpgradeFillsTheBatteryOfItsLevelAndEveryUpgradeAsksForTheNotice)
{
    mParams.mafMaxBatteryLife[1] = 150.0f;
    mParams.mafMaxBatteryLife[2] = 200.0f;
    AvatarMech& mech = Mech();
    mech.SetCharge(5.0f);
    Qorv::CallTrace::Enable(true);
    CGameOidGorbo::HandleUpgradeCallback(CInventoryManager::kUpgradeableGorboBattery, 2, &mech);
    EXPECT_EQ(200.0f, mech.GetCharge());
    EXPECT_EQ(200.0f, mech.GetMaxCharge());
    CGameOidGorbo::HandleUpgradeCallback(CInventoryManager::kUpgradeableSpew, 1, &mech);
    EXPECT_EQ(200.0f, mech.GetMaxCharge()) << "another upgrade leaves the battery";
    // Both calls count, the battery's and the other upgrade's. The trace shows that the notice was
    // asked for, not that it was shown.
    EXPECT_EQ(2, Traced("CGameOidGorbo::_doUpgradeNotification"));
    Qorv::CallTrace::Enable(false);
}

// Taken, the mech stands on its walking body rather than its parked spheres
// and arms its attack zones; left, it stands on the spheres again and counts
// the longest drive in whole seconds.
TEST_F(GorboAvatarTest, TakingTheMechSwapsItsParkedSpheresForItsZonesAndLeavingCountsTheLongestDrive)
{
    CInventoryManager::Init();
    const CInventoryManager::InventoryItemSpec driven(static_cast<CInventoryManager::EInventoryItemGeneral>(40));
    mParams.mfStepZoneRadius = 2.0f;
    mParams.mfClubPushZoneRadius = 1.0f;
    mParams.mfBBZoneRadius = 2.0f;
    mParams.mfBelchZoneLength = 4.0f;
    mParams.mfBelchZoneWidth = 3.0f;
    AvatarMech& mech = Mech();
    mech.Enable();
    EXPECT_TRUE(mech.IsParkedCollisionActive()) << "enabled while parked";
    // An ASSERT inside a lambda leaves only the lambda, so a missing zone fails the test but does
    // not stop the lines after the call.
    const auto zonesEnabled = [&mech](bool enabled) {
        for (int zone = 0; zone < CGameOidGorbo::kZoneCount; ++zone)
        {
            CTriggerZone* trigger = mech.GetZone(static_cast<CGameOidGorbo::EZone>(zone));
            ASSERT_NE(nullptr, trigger) << zone;
            EXPECT_EQ(enabled, trigger->IsEnabled()) << zone;
        }
    };
    // Set beforehand so that the entry has something to change: an open hatch to start closing and
    // a stale exit to clear.
    mech.GetFlags().mbHatchOpen = true;
    mech.GetFlags().mbExitStarted = true;

    mech._onActivate();
    EXPECT_FALSE(mech.IsParkedCollisionActive());
    zonesEnabled(true);
    EXPECT_TRUE(mech.GetFlags().mbHatchTransition) << "the hatch closes after the entry";
    EXPECT_FALSE(mech.GetFlags().mbExitStarted);
    // Chosen to tell truncation from rounding: 7.6 seconds must count as 7, not 8.
    Advance(7.6f);
    mech._onDeactivate();
    EXPECT_TRUE(mech.IsParkedCollisionActive());
    zonesEnabled(false);
    EXPECT_EQ(7u, CInventoryManager::Instance()->GetItemCount(driven));

    mech._onActivate();
    // The count must stay at 7: a sum of both drives would give 9, and the latest drive alone 2.
    Advance(2.0f);
    mech._onDeactivate();
    EXPECT_EQ(7u, CInventoryManager::Instance()->GetItemCount(driven)) << "a shorter drive keeps the longest";
}

// Taken, the mech puts its walk, run, heat-beam, belch and wind-breaker
// cameras behind it; each driven tick lets go of a lock on the walk and run
// cameras.
TEST_F(GorboAvatarTest, TakingTheMechSnapsItsCamerasBehindItAndEachDrivenTickUnlocksWalkAndRun)
{
    AvatarMech& mech = Mech();
    mech._onActivate();
    // The comparison covers order as well as content, so snapping the same cameras in another
    // sequence fails here.
    EXPECT_EQ((std::vector<int>{7, 9, 13, 14, 15}), mech.maiSnapped);
    EXPECT_TRUE(mech.maiUnlocked.empty());
    // Calling _onActivate directly is not relied on to set the flag; with it set, the next tick
    // takes the driven path.
    mech.MarkActive(true);
    mech.PreCollideUpdate(kAvatarTick);
    // Of the five cameras snapped on entry only the first two are let go of; 13, 14 and 15 must
    // not appear.
    EXPECT_EQ((std::vector<int>{7, 9}), mech.maiUnlocked);
    mech.MarkActive(false);
    mech._onDeactivate();
}

// _manageEMPExit returns true only when it starts the exit. The hatch flags are raised one at a
// time under a running EMP, so each is shown to hold the pilot in by itself.
TEST_F(GorboAvatarTest, AnEMPPutsThePilotOutOnlyOnceTheHatchAndTheAttackAnimationAreDone)
{
    mParams.mpInitialCarriedPropArchetype = &mCrateType;
    AvatarMech& mech = Mech();
    mech.MarkActive(true);
    Qorv::CallTrace::Enable(true);
    EXPECT_FALSE(mech._manageEMPExit()) << "no EMP";
    mech.SetEMPEffect(5.0f);
    mech.GetFlags().mbHatchTransition = true;
    EXPECT_FALSE(mech._manageEMPExit());
    mech.GetFlags().mbHatchTransition = false;
    mech.GetFlags().mbHatchPartialPlaying = true;
    EXPECT_FALSE(mech._manageEMPExit());
    mech.GetFlags().mbHatchPartialPlaying = false;
    // The refusals must also have had no effect: no exit was begun and the prop is still in the
    // hand.
    EXPECT_EQ(0, Traced("CGameOidGorbo::_startExitFromGorbo"));
    ASSERT_NE(nullptr, mech.GetCarriedProp());

    // An active heat beam does not hold the exit back; the exit switches it off and drops the
    // carried prop.
    mech.GetFlags().mbHeatBeamActive = true;
    EXPECT_TRUE(mech._manageEMPExit());
    EXPECT_EQ(1, Traced("CGameOidGorbo::_startExitFromGorbo"));
    EXPECT_EQ(nullptr, mech.GetCarriedProp()) << "dropped";
    EXPECT_FALSE(mech.GetFlags().mbCarrying);
    EXPECT_FALSE(mech.GetFlags().mbHeatBeamActive);
    Qorv::CallTrace::Enable(false);
    mech.MarkActive(false);
}

TEST_F(GorboAvatarTest, ADischargedParkedMechSlumpsByItsChargeAndLeavingRaisesItsAntenna)
{
    mParams.mpAntennaArchetype = &mAntennaType;
    AvatarMech& mech = Mech();
    mech.GetFlags().mbDischarged = true;
    mech.SetCharge(5.0f);
    mech._onDeactivate();
    EXPECT_TRUE(mech.GetAntenna()->IsDeployed());
    mech.PreCollideUpdate(kAvatarTick);
    // The weight is the charge over the full battery: 5 / 20 = 0.25.
    EXPECT_FLOAT_EQ(0.25f, mech.mpAnimOb->GetAnimBlendWeight()) << "5 of a battery of 20";
    EXPECT_EQ(std::string("deactivated_idle"), mech.mpAnimOb->GetCurAnimRefName());

    // The charge is still 5, so it is the flag, not the charge, that picks between the two idles.
    mech.GetFlags().mbDischarged = false;
    mech.PreCollideUpdate(kAvatarTick);
    EXPECT_EQ(std::string("initial_idle"), mech.mpAnimOb->GetCurAnimRefName()) << "charged: the idle plays";

    // Retracted first, since the earlier exit raised it; otherwise the last check could not tell
    // whether this exit had left it down.
    mech.GetAntenna()->DoRetract();
    mech.SetEMPEffect(5.0f);
    mech.GetFlags().mbDischarged = true;
    mech._onDeactivate();
    EXPECT_FALSE(mech.GetAntenna()->IsDeployed()) << "not under an EMP";
}

TEST_F(GorboAvatarTest, TheUpgradeNoticeShowsOnlyForADrivenMechOutsidePausesAndOncePerInterval)
{
    AvatarMech& mech = Mech();
    CInventoryManager* inventory = CInventoryManager::Instance();
    QorvTest::LogCapture log;
    // Counts the whole log so far, so the expected numbers below add up over the test.
    const auto notices = [&log]() {
        int count = 0;
        for (const std::string& line : log.Texts(Qorv::Log::kInfo))
            count += line == "Gorbo: upgrade notice" ? 1 : 0;
        return count;
    };
    // Three seconds exceed the interval of two, so the refusals that follow come from their own
    // conditions and not from the interval.
    Advance(3.0f); // past the interval started at init
    mech.DoUpgradeNotification();
    EXPECT_EQ(0, notices()) << "parked";
    mech.MarkActive(true);
    // Each obstacle is lifted before the next is set, so that every call is refused for a single
    // reason.
    GameState::SetPauseFlags(GameState::kPauseFlagPaused);
    mech.DoUpgradeNotification();
    GameState::SetPauseFlags(0);
    inventory->SetNotifyOnUpgrade(false);
    mech.DoUpgradeNotification();
    inventory->SetNotifyOnUpgrade(true);
    EXPECT_EQ(0, notices()) << "paused, then switched off";
    // Shown at once after the refusals, so a refused notice does not start the interval anew; the
    // second call then falls inside the one just started.
    mech.DoUpgradeNotification();
    mech.DoUpgradeNotification();
    EXPECT_EQ(1, notices()) << "the second within the interval";
    // Exactly the interval, so the notice is due again when the full two seconds have passed, not
    // only after them.
    Advance(2.0f);
    mech.DoUpgradeNotification();
    EXPECT_EQ(2, notices());
    mech.MarkActive(false);
}

// The two shots do the same damage and differ in their firer alone. The followed objects go in two
// ways, by plain deletion and through DestroyObject, and the mech must drop its pointer in both.
TEST_F(GorboAvatarTest, AShotFromAnotherHitsTheMechAndAFollowedObjectIsForgottenWhenItGoes)
{
    AvatarMech& mech = Mech();
    AvatarShot own(&mech, 10.0f);
    AvatarShot other(nullptr, 10.0f);
    mech.BodyEnter(&own);
    EXPECT_EQ(0.0f, mech.mfDamageTaken) << "its own shot";
    mech.BodyEnter(&other);
    EXPECT_EQ(10.0f, mech.mfDamageTaken);
    EXPECT_EQ(100.0f, mech.GetHealth()) << "the mech never loses health";

    auto marker = std::make_unique<AvatarMarker>();
    mech.SetTrackedLocatable(marker.get());
    marker.reset();
    EXPECT_EQ(nullptr, mech.GetTrackedLocatable());
    auto* target = new CGameOidProp();
    mech.SetHighlightedTarget(target);
    // No purge follows before the check: the mech has to forget its target at the destruction
    // itself.
    CGameObject::DestroyObject(target);
    EXPECT_EQ(nullptr, mech.GetHighlightedTarget());
}
