// The boss mech's battle and travel behaviours against a stand-in mech: the
// tuning block and battle areas as the level reads and links them, the
// state machine, the scoring of the nine attacks, the movement windows, the
// machine following the mech's attacks, the three episodes, the leash zones
// and the respawn handler, and the travel to a waypoint.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Scalar.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "game/actors/DamageTypes.h"
#include "game/ai/behaviors/CSolidGroundChecker.h"
#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/bosses/CMechBattleArea.h"
#include "game/bosses/CMechFighter.h"
#include "game/bosses/behaviors/B_MechAttack.h"
#include "game/bosses/behaviors/B_MechTravel.h"
#include "game/bosses/behaviors/CParamBlockBehavior_MechAttack.h"
#include "game/bosses/behaviors/CParamBlockBehavior_MechTravel.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/world/CLandingPad.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/ai/behaviors/SolidGroundMap.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using QorvTest::Label;
namespace PropertyType = QorvTest::PropertyType;

// ---- the block, the areas and the machine ----

class MechAttackBlockLoadable : public CParamBlockBehavior_MechAttack
{
public:
    using CParamBlockBehavior_MechAttack::_onLink;
    using CParamBlockBehavior_MechAttack::_onPostStuff;
};

// The using declaration makes the area's link step callable from a test, so an area filled in by
// hand can be linked without a level. Its return code is what the tests read: 0 means the area
// linked, anything else that it refused.
class MechBattleAreaLinkable : public CMechBattleArea
{
public:
    using CMechBattleArea::_onLink;
};

class MechBattleBlockTest : public QorvTest::ObjectRecordTest
{};

// Reads a block through the object stream, so loading has squared the distances by the time they
// are checked. The record names five rows and leaves the rest out, which lets one block show both
// values from the stream and the defaults.
TEST_F(MechBattleBlockTest, TheBlockReadsItsRowsSquaresItsDistancesAndNeedsAMeshToLink)
{
    const std::vector<Label> labels = QorvTest::ListedLabels(CParamBlockBehavior_MechAttack::sPropertyList);
    // The indices pin the order of the rows as well as their names. With 47 labels the last index
    // is 46, so a row added, dropped or moved shows up here even if its own label is still right.
    ASSERT_EQ(47u, labels.size());
    EXPECT_EQ(Label("Navigation Mesh", PropertyType::kInstance), labels[0]);
    EXPECT_EQ(Label("Other Max Desired Distance", PropertyType::kFloat), labels[6]);
    EXPECT_EQ(Label("Mech Battle Area 4", PropertyType::kInstance), labels[10]);
    EXPECT_EQ(Label("Ram- Min Distance", PropertyType::kFloat), labels[11]);
    EXPECT_EQ(Label("EyeBeam- Probability", PropertyType::kFloat), labels[46]);

    SObjectRecord record{0x970000101ull, "CParamBlockBehavior_MechAttack", "BossBattle", {}};
    record.List("CParamBlockBehavior_MechAttack", PropertyListBuilder()
                                                      .Float("Gorbo Min Desired Distance", 10.0f)
                                                      .Float("Ram- Max Distance", 30.0f)
                                                      .Float("Kick- Min Distance", 2.0f)
                                                      .Float("Heal- Cooldown", 4.0f)
                                                      .Float("EyeBeam- Probability", 0.25f));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_MechAttack>(record);
    ASSERT_NE(nullptr, block);
    // Distances come out squared so they can be compared with squared distances without a root: 10
    // becomes 100, and the absent maximum keeps its default of 64, stored as 4096. Cooldown and
    // probability go through unchanged, as the 4.0 and 0.25 below show.
    EXPECT_FLOAT_EQ(100.0f, block->maMovement[CParamBlockAIMech::kMechTargetBigGorbo].mfMinDistance);
    EXPECT_FLOAT_EQ(64.0f * 64.0f, block->maMovement[CParamBlockAIMech::kMechTargetBigGorbo].mfMaxDistance);
    EXPECT_FLOAT_EQ(42.0f * 42.0f, block->maMovement[CParamBlockAIMech::kMechTargetOther].mfMinDistance);
    EXPECT_FLOAT_EQ(900.0f, block->GetActionParams(kMechActionRamAttack).mfMaxDistance);
    EXPECT_FLOAT_EQ(4.0f, block->GetActionParams(kMechActionMeleeKick).mfMinDistance);
    EXPECT_FLOAT_EQ(10000.0f, block->GetActionParams(kMechActionMeleeKick).mfMaxDistance) << "the default 100";
    EXPECT_FLOAT_EQ(4.0f, block->GetActionParams(kMechActionHeal).mfCooldown);
    EXPECT_FLOAT_EQ(0.25f, block->GetActionParams(kMechActionEyeBeam).mfProbability);
    // The records that are no rows keep what the action gives them.
    struct SCase
    {
        EMechAction action;
        bool stunnedAllowed;
        // The mask holds the kinds of target the action may be used on, one bit for each: 1 for
        // kTargetBigGorbo, 2 for kTargetZeth and 4 for kTargetOther. The slam's 3 therefore takes
        // the first two and refuses the third, while the stomp's 6 refuses the first.
        uint32_t mask;
    };
    // The ram and the standard melee are the two actions here that refuse a stunned target. These
    // values have no row in the stream, so a change to them is a change in code, and this table
    // has to follow it.
    const SCase cases[] = {
        {kMechActionRamAttack, false, 7},     {kMechActionRockThrow, true, 1}, {kMechActionEMPSlam, true, 3},
        {kMechActionMeleeStandard, false, 1}, {kMechActionMeleeKick, true, 1}, {kMechActionMeleeStomp, true, 6},
        {kMechActionHeal, true, 7},           {kMechActionTaunt, true, 7},     {kMechActionEyeBeam, true, 7},
    };
    for (const SCase& c : cases)
    {
        // Names the action in a failure message, since the checks below are the same lines for all
        // nine cases.
        SCOPED_TRACE(c.action);
        const SBossActionParams& params = block->GetActionParams(c.action);
        EXPECT_EQ(static_cast<int32_t>(c.action), params.miAction);
        EXPECT_EQ(c.stunnedAllowed, params.mbAllowedVsStunnedTarget);
        EXPECT_EQ(c.mask, params.muTargetMask);
    }

    // A block built in code has not been through loading, so its records hold kMechActionCount,
    // one past the last action, as their action. Code that builds a block by hand has to fill
    // miAction itself, as the battle fixture does in its SetUp.
    MechAttackBlockLoadable bare;
    EXPECT_EQ(kMechActionCount, bare.GetActionParams(kMechActionTaunt).miAction) << "none until loaded";
    EXPECT_NE(0u, bare._onLink()) << "no navigation mesh";
    CNavigationMesh mesh;
    bare.mpNavigationMesh = &mesh;
    EXPECT_EQ(0u, bare._onLink());
    EXPECT_EQ(&mesh, bare.mpNavigationMesh);
}

// Starts from an area that links, then breaks one link at a time, so a refusal can be put down to
// that single link. The inner leash zone stays null throughout the complete case, which shows that
// it is optional.
TEST_F(MechBattleBlockTest, AnAreaLinksOnlyWithEveryLinkButTheInnerLeashZone)
{
    CTriggerZone zone;
    CLandingPad pad;
    CLocator locator;
    CWaypoint entering, afterKill;
    MechBattleAreaLinkable other;
    // Fills in the links an area must have and leaves out the inner leash zone. Both connections
    // may point at the same area; the link step asks that they are set, not that they differ. The
    // objects are locals declared before the areas, so they outlive them.
    auto complete = [&](MechBattleAreaLinkable& area) {
        area.mpOuterLeashZone = &zone;
        area.mpLandingPad = &pad;
        area.mpZethDeathTeleport = &locator;
        area.mpEnteringWaypoint = &entering;
        area.mpPostLandingZoneKillWaypoint = &afterKill;
        area.mapConnections[0] = &other;
        area.mapConnections[1] = &other;
    };
    MechBattleAreaLinkable area;
    complete(area);
    EXPECT_EQ(0u, area._onLink()) << "no inner leash zone";
    EXPECT_EQ(nullptr, area.GetInnerLeashZone());
    using Field = void (*)(MechBattleAreaLinkable&);
    // One entry for each required link. The lambdas capture nothing, which is what lets them
    // convert to the plain function pointer type Field.
    const Field unset[] = {
        [](MechBattleAreaLinkable& a) { a.mpOuterLeashZone = nullptr; },
        [](MechBattleAreaLinkable& a) { a.mpLandingPad = nullptr; },
        [](MechBattleAreaLinkable& a) { a.mpZethDeathTeleport = nullptr; },
        [](MechBattleAreaLinkable& a) { a.mpEnteringWaypoint = nullptr; },
        [](MechBattleAreaLinkable& a) { a.mpPostLandingZoneKillWaypoint = nullptr; },
        [](MechBattleAreaLinkable& a) { a.mapConnections[0] = nullptr; },
        [](MechBattleAreaLinkable& a) { a.mapConnections[1] = nullptr; },
    };
    for (size_t i = 0; i < std::size(unset); ++i)
    {
        SCOPED_TRACE(i);
        // A fresh area for each round: reusing one would leave the earlier links null, and the
        // later rounds would then fail for the wrong reason.
        MechBattleAreaLinkable broken;
        complete(broken);
        unset[i](broken);
        EXPECT_NE(0u, broken._onLink());
    }
    // A link of the wrong class counts as unset.
    MechBattleAreaLinkable wrong;
    complete(wrong);
    // Puts a locator's CGameObject address into the pad's field, so the pointer is set but the
    // object is of another class. The link step has to check the class, not just for null, and it
    // clears the field, so later code sees no pad rather than a bad pointer.
    wrong.mpLandingPad = reinterpret_cast<CLandingPad*>(static_cast<CGameObject*>(&locator));
    EXPECT_NE(0u, wrong._onLink());
    EXPECT_EQ(nullptr, wrong.GetLandingPad());
}

// A machine whose owner counts what its handlers saw.
class MachineOwner
{
public:
    using Machine = CFiniteStateMachine<MachineOwner, 3>;
    // The handlers are given in the order update, enter, leave. State 0 has an update and a leave,
    // state 1 has just an enter and state 2 has none, so between them the changes in the test meet
    // both present and absent handlers.
    MachineOwner()
    {
        Machine::SetStateHandlers(0, &MachineOwner::Tick, nullptr, &MachineOwner::Leave);
        Machine::SetStateHandlers(1, nullptr, &MachineOwner::Enter, nullptr);
        Machine::SetStateHandlers(2, nullptr, nullptr, nullptr);
    }
    void Tick(float dt) { mfTicked += dt; }
    void Enter() { ++miEntered; }
    // The return value is the machine's permission to go: false keeps it in the state it is in.
    bool Leave() { return mbMayLeave; }

    Machine mMachine{this};
    float mfTicked = 0.0f;
    int miEntered = 0;
    // Starts false, so the first real change is refused until a test allows it.
    bool mbMayLeave = false;
};

// Follows one machine from state 0 to 1 to 2. The time in state grows with the updates, restarts
// at a successful change, and is left alone by a change that is refused or that names the current
// state.
TEST_F(MechBattleBlockTest, TheMachineChangesOnlyWhenTheLeaveAllowsAndEntersTheNewState)
{
    MachineOwner owner;
    MachineOwner::Machine& machine = owner.mMachine;
    EXPECT_EQ(0u, machine.GetCurrentState());
    EXPECT_EQ(MachineOwner::Machine::kNoState, machine.GetPreviousState());
    machine.UpdateState(0.25f);
    EXPECT_FLOAT_EQ(0.25f, owner.mfTicked);
    EXPECT_FLOAT_EQ(0.25f, machine.GetTimeInState());
    // The leave handler would refuse at this point, yet the call answers true: asking for the
    // current state succeeds before the leave is consulted. The 0.25 seconds already counted stay,
    // so a repeated request does not restart the state.
    EXPECT_TRUE(machine.ChangeState(0)) << "already there";
    EXPECT_FLOAT_EQ(0.25f, machine.GetTimeInState());
    EXPECT_FALSE(machine.ChangeState(1)) << "the leave refuses";
    EXPECT_EQ(0u, machine.GetCurrentState());
    EXPECT_EQ(0, owner.miEntered);
    owner.mbMayLeave = true;
    EXPECT_TRUE(machine.ChangeState(1));
    EXPECT_EQ(1u, machine.GetCurrentState());
    EXPECT_EQ(0u, machine.GetPreviousState());
    EXPECT_FLOAT_EQ(0.0f, machine.GetTimeInState());
    EXPECT_EQ(1, owner.miEntered);
    machine.UpdateState(0.5f);
    EXPECT_FLOAT_EQ(0.5f, machine.GetTimeInState()) << "no update handler: the time still grows";
    EXPECT_TRUE(machine.ChangeState(2)) << "no leave handler";
    // The machine has three states, 0 to 2, so 3 is out of range. It is refused with false instead
    // of being used as an index into the handler table.
    EXPECT_FALSE(machine.ChangeState(3)) << "no such state";

    // The battle's table is its class's: every new battle writes its entries again.
    using Battle = B_MechAttack::Machine;
    // Blanks the taunt's entry in the shared table, then builds a battle. A non-null update
    // afterwards proves that the constructor wrote the entry again. Because the table belongs to
    // the class, a change to it reaches every machine of that type.
    Battle::SetStateHandlers(B_MechAttack::kStateTaunt, nullptr, nullptr, nullptr);
    B_Base* battle = new B_MechAttack(nullptr);
    EXPECT_NE(nullptr, Battle::GetStateHandlers(B_MechAttack::kStateTaunt).mpUpdate);
    EXPECT_NE(nullptr, Battle::GetStateHandlers(B_MechAttack::kStateBattling).mpEnter);
    EXPECT_EQ(nullptr, Battle::GetStateHandlers(B_MechAttack::kStateHeal).mpUpdate) << "the mech's own heal";
    EXPECT_EQ(nullptr, Battle::GetStateHandlers(B_MechAttack::kStateRamAttack).mpEnter);
    EXPECT_EQ(B_MechAttack::kStateBattling, static_cast<B_MechAttack*>(battle)->GetMachine().GetCurrentState());
    battle->Release();
}

// ---- the battle against a stand-in mech ----

// The mech as the behaviours see it: the walking boss underneath, the
// requests written down, the answers the test sets.
class FakeMech : public CGameOidHumanoidBoss, public CMechFighter
{
public:
    // mabEnabled has no initialiser of its own, so without this loop its contents would be
    // indeterminate. With it, a mech may use all its attacks until a test turns some off.
    FakeMech()
    {
        for (bool& enabled : mabEnabled)
            enabled = true;
    }
    // The behaviours reach the mech's own interface through this cast. CMechFighter is the second
    // base, so its part lies at another address than the object's start; the static_cast makes
    // that adjustment, which returning this as a plain void pointer would lose.
    void* GetAs(const void* classInfo) override
    {
        if (classInfo == &CMechFighter::s_ClassInfo)
            return static_cast<CMechFighter*>(this);
        return CGameOidHumanoidBoss::GetAs(classInfo);
    }
    // Sets the position outright, without running the movement. The velocity the behaviours see
    // stays whatever the test put in mVelocity.
    void Place(const Vector3& at) { mPosition = at; }
    // The time is passed in, so a test can date a hit in the past, for example 500 ms before now,
    // without moving the clock.
    void HitBy(EDamageType type, uint32_t when)
    {
        meLastDamageType = type;
        muHitTime = when;
    }

    // The requests are written down and go no further: asking for a stomp does not make the mech
    // stomp. A test that wants the mech to have taken up a request sets miPhysical itself, which
    // keeps asking and doing apart.
    void AIDesireStomp() override { _note("stomp"); }
    void AIDesireKick(float yaw) override { _note("kick", yaw); }
    void AIDesireRam(float yaw) override { _note("ram", yaw); }
    void AIDesireAbortRam() override { _note("abort ram"); }
    void AIDesireEMPSlam() override { _note("emp slam"); }
    // A null target gets its own text, so a throw without a target cannot pass for a normal one.
    void AIDesireThrowRock(CGameOid* target) override { _note(target ? "throw rock" : "throw rock at nothing"); }
    void AIDesireEyeBeam(CGameOid*) override { _note("eye beam"); }
    void AIDesireSummonRock() override { _note("summon rock"); }
    void AIDesireHeal() override { _note("heal"); }
    void AIDesireJump(const Vector3& point) override
    {
        _note("jump");
        mJumpTo = point;
    }
    void AIDesireAttackLandingPad(CLandingPad* pad) override
    {
        _note("attack pad");
        mpPad = pad;
    }
    void AIDesireSpecialTaunt(float yaw) override { _note("special taunt", yaw); }

    CGameOid* GetTarget() override { return mpTarget; }
    bool IsActionEnabled(EMechAction action) const override { return mabEnabled[action]; }
    void SetDesignerBehavior(EMechDesignerBehavior behavior) override { meDesigner = behavior; }
    EMechDesignerBehavior GetDesignerBehavior() const override { return meDesigner; }
    EMechMovementBehavior GetMovementBehavior() const override { return meMovement; }
    CGameOidAI::EMovingSubState GetMovementStatePathing() const override { return CGameOidAI::kMovingWalk0; }
    CGameOidAI::EMovingSubState GetMovementStateBattling() const override { return CGameOidAI::kMovingRun; }
    // Kinds 0 and 1 have a slot each and anything above shares slot 2, so a larger kind cannot run
    // past the three entries. The getter below uses the same mapping; the two must stay alike or a
    // window would be read back from the wrong slot.
    void SetTargetMovementParams(EMechTarget kind, SMechMovementParams window) override
    {
        maWindows[kind > 1 ? 2 : kind] = window;
    }
    const SMechMovementParams* GetTargetMovementParams(EMechTarget kind) const override
    {
        return &maWindows[kind > 1 ? 2 : kind];
    }
    bool IsInHealingRange() const override { return mbInHealingRange; }
    uint32_t GetLastDamageTime() const override { return muHitTime; }
    void TeleportOnZethRespawn(const CLocator* locator) override
    {
        _note("teleport");
        mpTeleportedTo = locator;
    }
    void DestroyLandingPadImmediate(CLandingPad* pad) override
    {
        _note("destroy pad");
        mpPad = pad;
    }

    // A negative miPhysical means no override and lets the real state through. Zero and above
    // replace it, so -1 is the value that sets the mech free again after a pretended attack.
    int GetPhysicalState() const override
    {
        return miPhysical >= 0 ? miPhysical : CGameOidHumanoidBoss::GetPhysicalState();
    }
    // mbFree can only take permission away: when it is true, the boss's own answer still decides.
    bool CanDesireChangeState() override { return mbFree && CGameOidHumanoidBoss::CanDesireChangeState(); }
    void GetVelocity(Vector3& out) const override { out = mVelocity; }

    // Answers an empty string when nothing was asked, since back() on an empty vector is
    // undefined. The list is not emptied by a step, so a test that has to see a new request clears
    // mRequests first.
    std::string LastRequest() const { return mRequests.empty() ? "" : mRequests.back(); }

    std::vector<std::string> mRequests;
    float mfLastYaw = 0.0f;
    CGameOid* mpTarget = nullptr;
    bool mabEnabled[kMechActionCount];
    EMechDesignerBehavior meDesigner = kMechDesignerNone;
    EMechMovementBehavior meMovement = kMechMovementDefault;
    SMechMovementParams maWindows[3];
    bool mbInHealingRange = false;
    uint32_t muHitTime = 0;
    int miPhysical = -1;
    bool mbFree = true;
    Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    Vector3 mJumpTo{0.0f, 0.0f, 0.0f};
    CLandingPad* mpPad = nullptr;
    const CLocator* mpTeleportedTo = nullptr;

private:
    // Requests without a yaw pass the default, so mfLastYaw goes back to 0 and does not keep the
    // angle of an earlier request.
    void _note(const char* request, float yaw = 0.0f)
    {
        mRequests.emplace_back(request);
        mfLastYaw = yaw;
    }
};

// The mech stands at the origin with its target 20 units ahead along +z, joined to a navigation
// graph the tests build. Tests step the battle by hand and move clock and figures themselves, so a
// step's outcome depends on what the test has set.
class MechBattleTest : public QorvTest::NavigationGraphFixture<QorvTest::AIHumanFixture<>>
{
protected:
    // The clock, frame time, ground map and random generator are globals. The last three are saved
    // here before being changed and put back in TearDown, so one test cannot alter the next. The
    // clock starts high enough that a time such as now minus 1000 does not fall below zero.
    void SetUp() override
    {
        NavigationGraphFixture::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 500000;
        mfSavedFrameTime = GameState::GetLastFrameTime();
        GameState::SetLastFrameTime(0.1f);
        mpSavedGroundMap = CSolidGroundChecker::spGroundMap;
        // Replaces the ground lookup with one that reports solid ground wherever it is asked, so
        // the tests need no collision world to let the mech walk or back away.
        CSolidGroundChecker::spGroundMap = &QorvTest::SolidGroundEverywhere;
        mSavedLclRandom = gLclRandom;
        MakeFigure({"idle", "walk", "run", "Melee", "Taunt", "Taunt2"});
        mpMech = PlaceHuman<FakeMech>("Boss", Vector3(0.0f, 0.0f, 0.0f), kWithAIBlock);
        mpZeth = PlaceHuman<QorvTest::SteeredHuman>("Zeth", Vector3(0.0f, 0.0f, 20.0f), kWithAIBlock);
        // The figure is a SteeredHuman, so it is this tag that marks it as Zeth.
        mpZeth->SetGameOidType(CGameOid::kTagZeth);
        mpMech->mpTarget = mpZeth;
        // As loaded: the records know their action, the distances are squared.
        for (int i = 0; i < kMechActionCount; ++i)
        {
            // A record that was not loaded holds kMechActionCount as its action, so the index is
            // written in by hand. The maximum is wide, 100 units squared, so that distance rules
            // out an attack only where a test narrows the window.
            mBlock.maActions[i].miAction = i;
            mBlock.maActions[i].mfMaxDistance = 100.0f * 100.0f;
        }
        for (SMechMovementParams& window : mBlock.maMovement)
            window = SMechMovementParams{42.0f * 42.0f, 64.0f * 64.0f};
    }
    // Behaviours go first, while the mech, zones and pads they refer to still exist; releasing
    // them also drops their event registrations. The deferred ones follow, then the objects, then
    // the figures. Destroying the zones or figures earlier would leave live behaviours pointing at
    // dead objects.
    void TearDown() override
    {
        for (B_Base* behavior : mBehaviors)
            behavior->Release();
        mBehaviors.clear();
        // Behaviours held back by the respawn handler wait in a list that belongs to the class, so
        // it would carry over into the next test if it were not emptied here.
        B_MechAttack::ReleaseDeferred();
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        mObjects.clear();
        DestroyHumansAndFigure();
        gLclRandom = mSavedLclRandom;
        CSolidGroundChecker::spGroundMap = mpSavedGroundMap;
        GameState::SetLastFrameTime(mfSavedFrameTime);
        NavigationGraphFixture::TearDown();
    }
    // Makes the behaviour and begins it, but does not put it in one of the mech's slots. The
    // creator's reference is kept in mBehaviors and released in TearDown, so a test may make
    // several battles and must not release these itself.
    B_MechAttack* Battle()
    {
        auto* battle = static_cast<B_MechAttack*>(mBlock.MakeBehavior());
        mBehaviors.push_back(battle);
        battle->Begin(mpMech);
        return battle;
    }
    // Only these attacks may be used.
    void OnlyEnable(std::initializer_list<EMechAction> actions)
    {
        // Turns everything off before turning on the listed attacks, so calls do not add up. An
        // empty list leaves the mech with no attack at all.
        for (bool& enabled : mpMech->mabEnabled)
            enabled = false;
        for (EMechAction action : actions)
            mpMech->mabEnabled[action] = true;
    }
    // Takes the distance in plain units and squares it, because the windows hold squares:
    // Context(20) carries 400. The distance is free of where the figures stand, so a window can be
    // probed without moving them.
    CMechAction::SActionContext Context(float distance, uint32_t kind = SBossActionParams::kTargetZeth)
    {
        CMechAction::SActionContext context;
        // The same object is passed twice: once as the CMechFighter the requests go to, once as
        // the body.
        context.mpMech = mpMech;
        context.mpMechBody = mpMech;
        context.mpTarget = mpZeth;
        context.mfDistanceSquared = distance * distance;
        context.muTargetKind = kind;
        return context;
    }
    // The areas are held by pointer, so the address returned stays good when the vector grows.
    // They skip the link step, which is why a test may leave out links that its case does not
    // need.
    CMechBattleArea* Area(CWaypoint* entering)
    {
        mAreas.push_back(std::make_unique<CMechBattleArea>());
        mAreas.back()->mpEnteringWaypoint = entering;
        return mAreas.back().get();
    }
    // A box of 2 units a side, destroyed in TearDown through mObjects. Its place hardly matters to
    // the tests, as they build the enter events by hand instead of walking a body into it.
    CTriggerZone* Zone(const Vector3& at)
    {
        auto* zone =
            new CTriggerZone(at, Qorv::Quat(), Vector3(2.0f, 2.0f, 2.0f), kTriggerZoneBox, 0, kTriggerZoneFixed);
        mObjects.push_back(zone);
        return zone;
    }
    // Moves the clock alone; neither mech nor behaviour is updated. The counter is unsigned, so
    // adding past its end wraps round to 0.
    static void Advance(uint32_t ms) { CGameTimer::suGameTimerLowerOrderMilliseconds += ms; }

    CParamBlockBehavior_MechAttack mBlock;
    FakeMech* mpMech = nullptr;
    QorvTest::SteeredHuman* mpZeth = nullptr;
    std::vector<B_Base*> mBehaviors;
    std::vector<std::unique_ptr<CMechBattleArea>> mAreas;
    std::vector<CGameObject*> mObjects;

private:
    float mfSavedFrameTime = 0.0f;
    int32_t (*mpSavedGroundMap)(const Vector3&) = nullptr;
    // The seed 0 just gives the member a value to start with; SetUp overwrites it with the
    // generator's real state.
    Qorv::Random mSavedLclRandom{0};
};

// Every available attack scores 0.5 or 1; ties go to the earlier attack, a
// score of 0 never wins, and probability 0 still leaves a lone attack its 0.5.
TEST_F(MechBattleTest, ScoresTieToTheEarlierAttackAndALoneAttackAtProbabilityZeroStillRuns)
{
    B_MechAttack* battle = Battle();
    // With probability 0 an available attack scores exactly 0.5, so the random roll has no part in
    // the result. The battle already exists here, which shows that it reads the block's records as
    // they are now and keeps no copy of the probabilities.
    for (SBossActionParams& params : mBlock.maActions)
        params.mfProbability = 0.0f;
    OnlyEnable({kMechActionEMPSlam, kMechActionEyeBeam});
    const CMechAction::SActionContext context = Context(20.0f);
    EXPECT_FLOAT_EQ(0.5f, battle->GetAction(kMechActionEMPSlam)->GetActionHeuristic(context));
    EXPECT_FLOAT_EQ(0.5f, battle->GetAction(kMechActionEyeBeam)->GetActionHeuristic(context));
    EXPECT_FLOAT_EQ(0.0f, battle->GetAction(kMechActionRamAttack)->GetActionHeuristic(context)) << "disabled";
    EXPECT_EQ(0u, battle->Step(mpMech)) << "a target";
    EXPECT_EQ("emp slam", mpMech->LastRequest()) << "the first step may attack: Battling was entered long ago";

    // The slam cools down; the eye beam alone still runs at 0.5.
    EXPECT_EQ(0.0f, battle->GetAction(kMechActionEMPSlam)->GetActionHeuristic(context));
    mpMech->mRequests.clear();
    battle->Step(mpMech);
    EXPECT_EQ("eye beam", mpMech->LastRequest());

    // A full roll beats an earlier half.
    Advance(1000);
    // After the second that has passed both attacks are available again. The slam comes first in
    // the order but still scores 0.5, while the eye beam now scores 1, so the higher score wins
    // and order decides ties alone.
    mBlock.maActions[kMechActionEyeBeam].mfProbability = 1.0f;
    mpMech->mRequests.clear();
    battle->Step(mpMech);
    EXPECT_EQ("eye beam", mpMech->LastRequest());
}

// The windows hold both ends; the wrong kind of target, a stunned one for
// the ram and the standard melee, a disabled attack and the cooldown (across
// the timer's wrap) score 0.
TEST_F(MechBattleTest, AnAttackScoresZeroOutsideItsWindowKindCooldownOrAgainstAStunnedTarget)
{
    mBlock.maActions[kMechActionMeleeKick].mfMinDistance = 100.0f; // 10 units, squared
    mBlock.maActions[kMechActionMeleeKick].mfMaxDistance = 400.0f;
    // This is 256 ms before the counter wraps. It is set before the battle is made, so the times
    // the battle takes at its start also lie on the far side of the wrap.
    CGameTimer::suGameTimerLowerOrderMilliseconds = 0xFFFFFF00u;
    B_MechAttack* battle = Battle();
    CMechAction* kick = battle->GetAction(kMechActionMeleeKick); // against the player's mech only
    constexpr uint32_t kGorbo = SBossActionParams::kTargetBigGorbo;
    // The limits are 100 and 400, squared, and both ends count as inside: 10 gives 100 and 20
    // gives 400. Just outside, 9.9 gives 98.01 and 20.1 gives 404.01, and the score drops to 0.
    EXPECT_FLOAT_EQ(1.0f, kick->GetActionHeuristic(Context(10.0f, kGorbo)));
    EXPECT_FLOAT_EQ(1.0f, kick->GetActionHeuristic(Context(20.0f, kGorbo)));
    EXPECT_EQ(0.0f, kick->GetActionHeuristic(Context(9.9f, kGorbo)));
    EXPECT_EQ(0.0f, kick->GetActionHeuristic(Context(20.1f, kGorbo)));
    // At 15 units the distance is well inside the window, 225 between 100 and 400. The score is 0
    // because Context uses Zeth when no kind is given, and the kick does not take that kind.
    EXPECT_EQ(0.0f, kick->GetActionHeuristic(Context(15.0f)));
    constexpr uint32_t kOther = SBossActionParams::kTargetOther;
    EXPECT_EQ(0.0f, battle->GetAction(kMechActionEMPSlam)->GetActionHeuristic(Context(15.0f, kOther)));
    EXPECT_FLOAT_EQ(1.0f, battle->GetAction(kMechActionMeleeStomp)->GetActionHeuristic(Context(15.0f, kOther)));

    CMechAction* ram = battle->GetAction(kMechActionRamAttack);
    CMechAction* melee = battle->GetAction(kMechActionMeleeStandard);
    EXPECT_FLOAT_EQ(1.0f, ram->GetActionHeuristic(Context(15.0f)));
    EXPECT_FLOAT_EQ(1.0f, melee->GetActionHeuristic(Context(15.0f, kGorbo)));
    mpZeth->miForcedPhysical = 3; // stunned
    EXPECT_EQ(0.0f, ram->GetActionHeuristic(Context(15.0f)));
    EXPECT_EQ(0.0f, melee->GetActionHeuristic(Context(15.0f, kGorbo)));
    // The kick is allowed against a stunned target, so the same stun that silences the ram and the
    // standard melee leaves its score alone.
    EXPECT_FLOAT_EQ(1.0f, kick->GetActionHeuristic(Context(15.0f, kGorbo)));
    mpZeth->miForcedPhysical = -1;

    mpMech->mabEnabled[kMechActionMeleeKick] = false;
    EXPECT_EQ(0.0f, kick->GetActionHeuristic(Context(15.0f, kGorbo)));
    mpMech->mabEnabled[kMechActionMeleeKick] = true;

    // Asking for an attack is what starts its cooldown, even when the test does it directly. The
    // clock stands 256 ms before the wrap, so 999 ms later it reads 743; the unsigned difference
    // is still 999, and one more millisecond completes the 1000.
    kick->DesireAction(Context(15.0f, kGorbo));
    EXPECT_EQ("kick", mpMech->LastRequest());
    Advance(999); // past the timer's wrap
    EXPECT_EQ(0.0f, kick->GetActionHeuristic(Context(15.0f, kGorbo)));
    Advance(1);
    EXPECT_FLOAT_EQ(1.0f, kick->GetActionHeuristic(Context(15.0f, kGorbo)));
}

// A hit by the player mech's heat beam less than a second ago lifts an
// available ram to 1.1, above every roll; a heal within reach of the rock
// scores 2.1 even disabled and cooling down, and is the heal, not a summoning.
TEST_F(MechBattleTest, AHeatBeamHitLiftsTheRamAndAHealInRangeBeatsEverything)
{
    // Holds the ram's own roll at 0.5, so a score of 1.1 can come from the hit alone. The other
    // attacks keep their probability and can reach 1, which is what the ram has to beat in the
    // step below.
    mBlock.maActions[kMechActionRamAttack].mfProbability = 0.0f;
    B_MechAttack* battle = Battle();
    const CMechAction::SActionContext context = Context(20.0f);
    CMechAction* ram = battle->GetAction(kMechActionRamAttack);
    EXPECT_FLOAT_EQ(0.5f, ram->GetActionHeuristic(context));
    mpMech->HitBy(kDamageGorboHeatBeamEyes, CGameTimer::GetMilliseconds() - 500);
    EXPECT_FLOAT_EQ(1.1f, ram->GetActionHeuristic(context));
    battle->Step(mpMech);
    EXPECT_EQ("ram", mpMech->LastRequest());
    // The ram was just used and would score 0 while cooling down. Waiting a full second makes it
    // available again, so that the 0.5 below shows the age of the hit and not the cooldown. A hit
    // exactly 1000 ms old no longer counts.
    Advance(1000);
    mpMech->HitBy(kDamageGorboHeatBeamEyes, CGameTimer::GetMilliseconds() - 1000);
    EXPECT_FLOAT_EQ(0.5f, ram->GetActionHeuristic(context)) << "a second ago";
    // This hit is as fresh as can be but of another damage type, so the ram keeps its plain score:
    // both the type and the time have to fit.
    mpMech->HitBy(kDamageStandard, CGameTimer::GetMilliseconds());
    EXPECT_FLOAT_EQ(0.5f, ram->GetActionHeuristic(context));

    CMechAction* heal = battle->GetAction(kMechActionHeal);
    // What the heal asks for depends on mbInHealingRange: out of reach it summons a rock, in reach
    // it heals. The request also starts the cooldown, which the later score of 2.1 has to
    // override.
    heal->DesireAction(context);
    EXPECT_EQ("summon rock", mpMech->LastRequest()) << "no rock in reach";
    mpMech->mabEnabled[kMechActionHeal] = false;
    EXPECT_EQ(0.0f, heal->GetActionHeuristic(context));
    mpMech->mbInHealingRange = true;
    EXPECT_FLOAT_EQ(2.1f, heal->GetActionHeuristic(context)) << "disabled and cooling down";
    // Gives the heal its strongest rival: the ram has cooled down by now and would score 1.1, yet
    // the heal's 2.1 is chosen.
    mpMech->HitBy(kDamageGorboHeatBeamEyes, CGameTimer::GetMilliseconds());
    mpMech->mRequests.clear();
    battle->Step(mpMech);
    EXPECT_EQ("heal", mpMech->LastRequest());

    // Against a stunned target an available heal doubles its roll.
    mpMech->mbInHealingRange = false;
    mpMech->mabEnabled[kMechActionHeal] = true;
    // Out of reach the heal follows the usual rules again, so its cooldown has to pass first. Its
    // roll of 1 is then doubled to 2, which stays just under the 2.1 of a heal with the rock in
    // reach.
    Advance(1000);
    mpZeth->miForcedPhysical = 3;
    EXPECT_FLOAT_EQ(2.0f, heal->GetActionHeuristic(context));
}

// With nothing to use the mech keeps its window: it backs away inside the
// minimum, advances between minimum and maximum and beyond, and stands
// facing the target when told to stand still.
TEST_F(MechBattleTest, WithoutAnAttackTheMechKeepsItsDistanceOrStandsStill)
{
    // The window runs from 10 to 20 units, squared. It has to be set before the battle is made,
    // because the windows are handed to the mech when the behaviour begins, and a later change in
    // the block would not show in maWindows.
    mBlock.maMovement[CParamBlockAIMech::kMechTargetZeth] = SMechMovementParams{100.0f, 400.0f};
    B_MechAttack* battle = Battle();
    EXPECT_FLOAT_EQ(100.0f, mpMech->maWindows[1].mfMinDistance) << "Start hands the windows over";
    OnlyEnable({});
    struct SCase
    {
        float z;
        int subState;
    };
    // Squared, the three distances are 25, 225 and 900 against a window of 100 to 400: too close,
    // inside and too far. The run is the substate the mech gives from GetMovementStateBattling, so
    // advancing uses the mech's own choice of gait.
    const SCase cases[] = {
        {5.0f, CGameOidAI::kMovingBackup}, {15.0f, CGameOidAI::kMovingRun}, {30.0f, CGameOidAI::kMovingRun}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.z);
        mpZeth->Place(Vector3(0.0f, 0.0f, c.z));
        // Back to idle between the cases, so that the movement checked was started by this step
        // and is not left over from the case before.
        mpMech->AIDesireIdle();
        battle->Step(mpMech);
        EXPECT_EQ(CGameOidAI::kStateMoving, mpMech->GetState());
        EXPECT_EQ(c.subState, mpMech->GetMovingSubState());
        EXPECT_TRUE(mpMech->mRequests.empty());
    }
    mpMech->meMovement = kMechMovementStandStill;
    // Yaw 0 looks along +z, so a target straight out along +x lies a quarter turn away. Moving it
    // off the mech's forward axis makes the turn visible while the mech stays idle.
    mpZeth->Place(Vector3(10.0f, 0.0f, 0.0f));
    battle->Step(mpMech);
    EXPECT_EQ(CGameOidAI::kStateIdle, mpMech->GetState());
    EXPECT_NEAR(Qorv::kHalfPi, mpMech->GetTargetFacingYaw(), 1e-5f);
}

// While the mech attacks the machine mirrors it and a designer request
// waits; once the mech is free the request starts its episode and is cleared.
TEST_F(MechBattleTest, ADesignerRequestWaitsForTheAttackAndTheRamIsAbortedWhenItOvershoots)
{
    // Plays a mech through ram, kick, stomp and taunt by setting miPhysical. The battle reads that
    // state at each step and moves its machine to match, so the machine follows what the mech
    // does, not what was asked of it.
    B_MechAttack* battle = Battle();
    OnlyEnable({});
    mpMech->meDesigner = kMechDesignerTaunt;
    mpMech->miPhysical = B_MechAttack::kPhysicalRam;
    mpMech->mVelocity = Vector3(0.0f, 0.0f, 5.0f); // towards the target
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateRamAttack, battle->GetMachine().GetCurrentState());
    EXPECT_EQ(kMechDesignerTaunt, mpMech->meDesigner) << "waits";
    EXPECT_EQ("ram", mpMech->LastRequest()) << "the charge is re-aimed";
    // The target lies at z = 20, so a velocity along +z closes in on it and one along -z carries
    // the mech away. The reversed velocity means the charge has gone past, and the battle gives it
    // up instead of aiming again.
    mpMech->mVelocity = Vector3(0.0f, 0.0f, -5.0f);
    battle->Step(mpMech);
    EXPECT_EQ("abort ram", mpMech->LastRequest()) << "the target is behind the charge";
    mpMech->mVelocity = Vector3(0.0f, 0.0f, 5.0f);
    mpMech->EnterBossFreeZone(Vector3(0.0f, 0.0f, 0.0f));
    battle->Step(mpMech);
    EXPECT_EQ("abort ram", mpMech->LastRequest()) << "a free zone";
    mpMech->LeaveBossFreeZone();

    mpMech->miPhysical = B_MechAttack::kPhysicalKick;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateMelee, battle->GetMachine().GetCurrentState());
    EXPECT_EQ("kick", mpMech->LastRequest());
    // Emptied so the check can show that the stomp's step asked for nothing. A stomp shares the
    // melee state with the kick, but unlike the kick it gets no new request with a fresh yaw.
    mpMech->mRequests.clear();
    mpMech->miPhysical = B_MechAttack::kPhysicalStomp;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateMelee, battle->GetMachine().GetCurrentState());
    EXPECT_TRUE(mpMech->mRequests.empty()) << "a stomp is left alone";

    // Free: the taunt episode starts, the request is cleared, and it runs to its end.
    mpMech->miPhysical = -1;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateTaunt, battle->GetMachine().GetCurrentState());
    EXPECT_EQ(kMechDesignerNone, mpMech->meDesigner);
    EXPECT_EQ("special taunt", mpMech->LastRequest());
    // The episode works in two halves. The request alone does not set the flag; it is set once a
    // step sees the mech in the taunt. Without it, a mech that has not yet begun would look the
    // same as one that has finished.
    EXPECT_EQ(0, battle->GetEpisodeFlags() & B_MechAttack::kFlagSpecialTauntStarted) << "the mech did not taunt";
    mpMech->miPhysical = B_MechAttack::kPhysicalTaunt;
    battle->Step(mpMech);
    EXPECT_NE(0, battle->GetEpisodeFlags() & B_MechAttack::kFlagSpecialTauntStarted);
    // A second request arrives in mid-episode. It neither cuts the taunt short nor gets lost: it
    // is still there when the machine is back in Battling, where the next step can take it up.
    mpMech->meDesigner = kMechDesignerChangeArea;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateTaunt, battle->GetMachine().GetCurrentState()) << "the taunt runs on";
    mpMech->miPhysical = -1;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateBattling, battle->GetMachine().GetCurrentState()) << "the mech taunts no more";
    EXPECT_EQ(kMechDesignerChangeArea, mpMech->meDesigner) << "not looked at during an episode";
}

// Without a target the mech taunts once the taunt has cooled down, else idles.
TEST_F(MechBattleTest, WithoutATargetTheMechTauntsWhenItMayElseIdles)
{
    B_MechAttack* battle = Battle();
    mpMech->mpTarget = nullptr;
    // A step answers 1 without a target, against 0 with one. The taunt here is the human's timed
    // state, so no request reaches the mech's own interface and the list stays empty.
    EXPECT_EQ(1u, battle->Step(mpMech));
    EXPECT_EQ(CGameOidAIHuman::kStateSimpleTimed, mpMech->GetState()) << "the human's taunt";
    EXPECT_TRUE(mpMech->mRequests.empty());
    mpMech->ChangeState(CGameOidAI::kStateIdle);
    // Using the taunt by hand starts its cooldown, so the next step may not taunt. The mech is
    // then set moving, since an idle result would prove nothing if it had been idle already.
    battle->GetAction(kMechActionTaunt)->DesireAction(Context(20.0f));
    mpMech->ChangeState(CGameOidAI::kStateMoving);
    EXPECT_EQ(1u, battle->Step(mpMech));
    EXPECT_EQ(CGameOidAI::kStateIdle, mpMech->GetState());
}

// An area change walks to the entering waypoint of a connection drawn from
// the local generator (below 2 of 4: the second), jumping between jump
// waypoints, and ends on arrival; without a first area it ends at once.
TEST_F(MechBattleTest, AnAreaChangeWalksToAConnectionAndAnnouncesTheArrival)
{
    // The graph has two ways out of a: along z over the jump pair to b at 30, and sideways to c at
    // x = 10. The path's last waypoint therefore tells which connection was drawn.
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* takeOff = Waypoint(0, 10, true);
    CWaypoint* landing = Waypoint(0, 20, true);
    CWaypoint* b = Waypoint(0, 30);
    CWaypoint* c = Waypoint(10, 0);
    Chain({a, takeOff, landing, b});
    // Names takeOff again along with c, so a ends up with both neighbours: the chain to b stays
    // whole and c can be reached as well.
    Connect(a, {takeOff, c});
    Connect(c, {a});
    mBlock.mpNavigationMesh = Mesh({a, takeOff, landing, b, c});
    CMechBattleArea* home = Area(a);
    CMechBattleArea* far = Area(b);
    CMechBattleArea* side = Area(c);
    home->mapConnections[0] = side;
    home->mapConnections[1] = far;

    // This battle begins while the block's first area is still unset, so it has nowhere to start
    // from. The request is cleared all the same, so it is not tried again at every step.
    B_MechAttack* lost = Battle();
    mpMech->meDesigner = kMechDesignerChangeArea;
    lost->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateBattling, lost->GetMachine().GetCurrentState()) << "no first area";
    EXPECT_EQ(kMechDesignerNone, mpMech->meDesigner);

    mBlock.mapBattleAreas[0] = home;
    // Seeds whose first draw of four is below 2, and not.
    uint32_t toFar = 0, toSide = 0;
    // Searches for a seed rather than writing one down, so the test holds whatever numbers the
    // generator gives. Each try uses a generator of its own and leaves the shared one alone.
    while (Qorv::Random(toFar).urand(4) >= 2)
        ++toFar;
    while (Qorv::Random(toSide).urand(4) < 2)
        ++toSide;
    // The choice of connection must be the first draw after this seed. A draw added anywhere
    // between here and the step would shift the sequence and could send the mech to the other
    // area.
    gLclRandom.SetSeed(toSide);
    B_MechAttack* sideways = Battle();
    mpMech->meDesigner = kMechDesignerChangeArea;
    sideways->Step(mpMech);
    EXPECT_EQ(side, sideways->GetCurrentArea()) << "connection 1";
    ASSERT_FALSE(sideways->GetPathfinder()->GetPath().empty());
    EXPECT_EQ(c, sideways->GetPathfinder()->GetPath().back());

    gLclRandom.SetSeed(toFar);
    B_MechAttack* battle = Battle();
    mpMech->meDesigner = kMechDesignerChangeArea;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateAreaTransition, battle->GetMachine().GetCurrentState());
    EXPECT_EQ(far, battle->GetCurrentArea()) << "connection 2";
    ASSERT_FALSE(battle->GetPathfinder()->GetPath().empty());
    EXPECT_EQ(b, battle->GetPathfinder()->GetPath().back());

    // Along the path, waypoints passed within 5 units: the jump from take-off to landing.
    mpMech->Place(Vector3(0.0f, 0.0f, 4.9f));
    battle->Step(mpMech);
    // The mech is 4.9 units from a, inside the 5 that count as passed, so the path has moved on to
    // the next waypoint.
    EXPECT_EQ(takeOff, battle->GetPathfinder()->GetCurrentWaypoint());
    // Half a unit short of take-off, which counts as reached. As both this waypoint and the next
    // are jump waypoints, the battle asks for a jump straight to the landing's position instead of
    // walking there.
    mpMech->Place(Vector3(0.0f, 0.0f, 9.5f));
    battle->Step(mpMech);
    EXPECT_EQ("jump", mpMech->LastRequest());
    EXPECT_EQ(landing->GetPosition(), mpMech->mJumpTo);
    mpMech->Place(Vector3(0.0f, 0.0f, 20.5f));
    battle->Step(mpMech);
    EXPECT_EQ(b, battle->GetPathfinder()->GetCurrentWaypoint());
    mpMech->Place(Vector3(0.0f, 0.0f, 29.5f));
    // Arrival takes two steps: this one uses up the last waypoint, and the next finds the path
    // empty, sets the reached flag and returns to Battling. Code waiting for the flag must allow
    // for that extra step.
    battle->Step(mpMech); // b reached
    EXPECT_EQ(0, mpMech->GetAIFlags() & CGameOidAI::kAIFlagReachedDestination);
    EXPECT_EQ(B_MechAttack::kStateAreaTransition, battle->GetMachine().GetCurrentState());
    battle->Step(mpMech);
    EXPECT_NE(0, mpMech->GetAIFlags() & CGameOidAI::kAIFlagReachedDestination);
    EXPECT_EQ(B_MechAttack::kStateBattling, battle->GetMachine().GetCurrentState());
}

// A pad kill walks to the waypoint nearest the current area's enabled pad,
// asks for the stomp until the mech takes it, and ends with it; a disabled
// pad or no area ends it at once. The alien's death during it destroys the pad.
TEST_F(MechBattleTest, APadKillWalksToThePadStompsItAndTheAliensDeathDestroysIt)
{
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* b = Waypoint(0, 20);
    Chain({a, b});
    mBlock.mpNavigationMesh = Mesh({a, b});
    CTriggerZone* leash = Zone(Vector3(0.0f, 0.0f, 100.0f));
    CMechBattleArea* area = Area(a);
    area->mpOuterLeashZone = leash;
    auto* pad = new CLandingPad();
    mObjects.push_back(pad);
    // The pad at z = 22 is 2 units from b and 22 from a, so the path has to end at b, not at the
    // pad itself.
    pad->SetPlacement(Vector3(0.0f, 0.0f, 22.0f), Qorv::Quat());
    area->mpLandingPad = pad;
    mBlock.mapBattleAreas[0] = area;
    B_MechAttack* battle = Battle();

    mpMech->meDesigner = kMechDesignerKillLandingZone;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateBattling, battle->GetMachine().GetCurrentState()) << "no area is current";

    // The mech walks into the outer leash zone: the area becomes current.
    CTriggerEvent enter(leash, leash->GetEnterEventID(), static_cast<CRigidBodyOwner*>(mpMech));
    B_MechAttack::OnOuterEnterBattleArea(enter, battle);
    ASSERT_EQ(area, battle->GetCurrentArea());
    // Asked again because the request before was used up when its episode ended at once. A failed
    // pad kill does not wait for conditions to improve.
    mpMech->meDesigner = kMechDesignerKillLandingZone;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateBattling, battle->GetMachine().GetCurrentState()) << "the pad is disabled";

    pad->Enable();
    mpMech->meDesigner = kMechDesignerKillLandingZone;
    battle->Step(mpMech);
    ASSERT_EQ(B_MechAttack::kStateLandingZoneMDK, battle->GetMachine().GetCurrentState());
    ASSERT_FALSE(battle->GetPathfinder()->GetPath().empty());
    EXPECT_EQ(b, battle->GetPathfinder()->GetPath().back()) << "the waypoint nearest the pad";
    mpMech->Place(Vector3(0.0f, 0.0f, 19.5f));
    // This step uses up the last waypoint and asks for nothing yet; the attack on the pad is
    // requested from the following step on, once there is no waypoint left to walk to.
    battle->Step(mpMech);
    EXPECT_EQ(nullptr, battle->GetPathfinder()->GetCurrentWaypoint()) << "reached within 5 units";
    EXPECT_TRUE(mpMech->mRequests.empty());
    battle->Step(mpMech);
    EXPECT_EQ("attack pad", mpMech->LastRequest());
    EXPECT_EQ(pad, mpMech->mpPad);
    EXPECT_EQ(0, battle->GetEpisodeFlags() & B_MechAttack::kFlagLandingPadAttackStarted);

    Qorv::Event death;
    B_MechAttack::OnZethDeath(death, battle);
    EXPECT_EQ("destroy pad", mpMech->LastRequest());

    // The same two halves as the taunt: the flag is set when the mech is seen attacking the pad,
    // the episode stays while that lasts, and it ends at the first step that finds the mech out of
    // it.
    mpMech->miPhysical = B_MechAttack::kPhysicalAttackLandingPad;
    battle->Step(mpMech);
    EXPECT_NE(0, battle->GetEpisodeFlags() & B_MechAttack::kFlagLandingPadAttackStarted);
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateLandingZoneMDK, battle->GetMachine().GetCurrentState());
    mpMech->miPhysical = -1;
    battle->Step(mpMech);
    EXPECT_EQ(B_MechAttack::kStateBattling, battle->GetMachine().GetCurrentState());
    mpMech->mRequests.clear();
    B_MechAttack::OnZethDeath(death, battle);
    EXPECT_TRUE(mpMech->mRequests.empty()) << "not during a pad kill";
}

// An outer leash zone entered while an area is current, or by a body that is
// no mech, changes nothing; the leash zones are enabled by the behaviour.
TEST_F(MechBattleTest, ALeashZoneEnteredWhileAnAreaIsCurrentChangesNothing)
{
    CMechBattleArea* first = Area(nullptr);
    CMechBattleArea* second = Area(nullptr);
    first->mpOuterLeashZone = Zone(Vector3(0.0f, 0.0f, 100.0f));
    second->mpOuterLeashZone = Zone(Vector3(0.0f, 0.0f, -100.0f));
    second->mpInnerLeashZone = Zone(Vector3(0.0f, 0.0f, -100.0f));
    // Slots 1 and 3 are filled and 0 and 2 left null, so the battle has to skip the gaps when it
    // enables and registers the zones instead of stopping at the first empty one.
    mBlock.mapBattleAreas[1] = first;
    mBlock.mapBattleAreas[3] = second;
    B_MechAttack* battle = Battle();
    EXPECT_TRUE(first->mpOuterLeashZone->IsEnabled());
    EXPECT_TRUE(second->mpInnerLeashZone->IsEnabled());
    EXPECT_EQ(1u, Qorv::GetReceiverCount(second->mpInnerLeashZone->GetEnterEventID()));

    CTriggerEvent byZeth(second->mpOuterLeashZone, second->mpOuterLeashZone->GetEnterEventID(),
                         static_cast<CRigidBodyOwner*>(mpZeth));
    // Sent through the event system, not by calling the handler, so this also covers the
    // registration made when the battle began. The event reaches the battle, which ignores it
    // because the body is not a mech.
    Qorv::SendEvent(byZeth.muEventId, byZeth, nullptr);
    EXPECT_EQ(nullptr, battle->GetCurrentArea()) << "not a mech";
    CTriggerEvent inner(second->mpInnerLeashZone, second->mpInnerLeashZone->GetEnterEventID(),
                        static_cast<CRigidBodyOwner*>(mpMech));
    Qorv::SendEvent(inner.muEventId, inner, nullptr);
    EXPECT_EQ(nullptr, battle->GetCurrentArea()) << "the inner zone does nothing";
    CTriggerEvent intoSecond(second->mpOuterLeashZone, second->mpOuterLeashZone->GetEnterEventID(),
                             static_cast<CRigidBodyOwner*>(mpMech));
    Qorv::SendEvent(intoSecond.muEventId, intoSecond, nullptr);
    EXPECT_EQ(second, battle->GetCurrentArea());
    CTriggerEvent intoFirst(first->mpOuterLeashZone, first->mpOuterLeashZone->GetEnterEventID(),
                            static_cast<CRigidBodyOwner*>(mpMech));
    Qorv::SendEvent(intoFirst.muEventId, intoFirst, nullptr);
    // The first area to be entered stays current, and walking into another outer zone does not
    // replace it. Handlers that rely on the current area may therefore meet one whose zone the
    // mech has since left.
    EXPECT_EQ(second, battle->GetCurrentArea()) << "an area is current";
}

// The alien respawning at an area's pad sends the mech to that area's
// locator and empties its custom slot; the behaviour in it, this very one,
// lives until the dispatch has returned and goes at the deferred release.
TEST_F(MechBattleTest, TheRespawnHandlerEmptiesTheSlotButTheBehaviourLivesUntilTheDispatchReturns)
{
    ASSERT_NE(nullptr, CObjectRegistry::spCurrentManager);
    CObGroup* pads = CObGroup::CreateObjectGroup("UFOLandingPositions");
    ASSERT_NE(nullptr, pads);
    mObjects.push_back(pads);
    auto* near = new CLandingPad();
    auto* far = new CLandingPad();
    for (CLandingPad* pad : {near, far})
    {
        // Pads go in at the front, so TearDown, which destroys in list order, removes them before
        // the group that refers to them.
        mObjects.insert(mObjects.begin(), pad);
        pads->AddObject(pad);
    }
    // Zeth stands at z = 20, so this pad is 5 units away and the other 180. The near area sits in
    // slot 2, behind the far one in slot 0, so taking the first area in the block would give the
    // wrong answer.
    near->SetPlacement(Vector3(0.0f, 0.0f, 25.0f), Qorv::Quat());
    far->SetPlacement(Vector3(0.0f, 0.0f, 200.0f), Qorv::Quat());
    near->Enable();
    far->Enable();
    CLocator spot;
    CMechBattleArea* farArea = Area(nullptr);
    farArea->mpLandingPad = far;
    CMechBattleArea* nearArea = Area(nullptr);
    nearArea->mpLandingPad = near;
    nearArea->mpZethDeathTeleport = &spot;
    mBlock.mapBattleAreas[0] = farArea;
    mBlock.mapBattleAreas[2] = nearArea;

    // Made by hand and not with Battle(), which would keep a reference for TearDown. Creation
    // gives one reference and the slot takes another; once the creator's is released the count is
    // 1, so emptying the slot drops the last one.
    auto* battle = static_cast<B_MechAttack*>(mBlock.MakeBehavior());
    mpMech->GotoCustomBehavior(battle);
    battle->Release(); // the creator's: the slot holds the only one
    battle->Begin(mpMech);
    ASSERT_EQ(1, battle->GetReferenceCount());
    const uint64_t respawn = mpZeth->MakeEventID(CGameOidZeth::sRespawnEvent);
    ASSERT_TRUE(Qorv::RegisterForEvent(respawn, &B_MechAttack::OnZethRespawn, battle));
    CGameEvent event(mpZeth, respawn);
    // The handler empties the slot that holds the very behaviour it runs for. Destroying that
    // behaviour here would remove its registrations while the dispatch is still going through
    // them, so its last reference is moved to the deferred list instead.
    Qorv::SendEvent(respawn, event, nullptr);

    EXPECT_EQ(nullptr, mpMech->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    EXPECT_EQ("teleport", mpMech->LastRequest());
    EXPECT_EQ(&spot, mpMech->mpTeleportedTo);
    EXPECT_EQ(1u, B_MechAttack::GetDeferredReleaseCount());
    EXPECT_EQ(1, battle->GetReferenceCount()) << "held back, alive";
    EXPECT_EQ(nearArea, battle->GetCurrentArea());
    // This drops the last reference, so battle must not be used from here on. The checks that
    // follow ask the class and the event system, not the object.
    B_MechAttack::ReleaseDeferred();
    EXPECT_EQ(0u, B_MechAttack::GetDeferredReleaseCount());
    EXPECT_EQ(0u, Qorv::GetReceiverCount(respawn)) << "gone, and its registrations with it";
}

// ---- the travel ----

class MechTravelTest : public MechBattleTest
{
protected:
    // The travel as the mech's running custom behaviour.
    B_MechTravel* Travel(FakeMech* mech, CNavigationMesh* mesh, CWaypoint* target)
    {
        // The order matters: the block needs its mesh and target before the behaviour is made, the
        // slot must hold the behaviour before the creator lets go, and UpdateAIState makes the
        // custom slot current before Begin. The pointer returned is good only while the slot holds
        // the behaviour, which ends on arrival.
        mTravelBlock.mpNavigationMesh = mesh;
        mTravelBlock.mpNavigationTarget = target;
        auto* travel = static_cast<B_MechTravel*>(mTravelBlock.MakeBehavior());
        mech->GotoCustomBehavior(travel);
        travel->Release();
        mech->UpdateAIState();
        EXPECT_EQ(CGameOidAI::kBehaviorCustom, mech->GetCurrentBehavior());
        travel->Begin(mech);
        return travel;
    }
    static bool Arrived(const FakeMech* mech)
    {
        return (mech->GetAIFlags() & CGameOidAI::kAIFlagReachedDestination) != 0;
    }

    CParamBlockBehavior_MechTravel mTravelBlock;
};

TEST_F(MechTravelTest, ATravelWalksWithinSixUnitsJumpsAndEndsAtItsTarget)
{
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* takeOff = Waypoint(0, 20, true);
    CWaypoint* landing = Waypoint(0, 40, true);
    Chain({a, takeOff, landing});
    CNavigationMesh* mesh = Mesh({a, takeOff, landing});
    // One unit before a, so the plan covers all three waypoints and a still has to be passed.
    mpMech->Place(Vector3(0.0f, 0.0f, -1.0f));
    B_MechTravel* travel = Travel(mpMech, mesh, landing);
    ASSERT_EQ(3u, travel->GetPathfinder()->GetPath().size());
    mpMech->Place(Vector3(0.0f, 0.0f, 5.9f));
    travel->Step(mpMech);
    EXPECT_EQ(takeOff, travel->GetPathfinder()->GetCurrentWaypoint()) << "passed a within 6 units";
    EXPECT_EQ(CGameOidAI::kStateMoving, mpMech->GetState());
    // The mech is 5.9 units beyond take-off, inside the 6 allowed, so having overshot the waypoint
    // still counts as reaching it and the jump is asked for.
    mpMech->Place(Vector3(0.0f, 0.0f, 25.9f));
    travel->Step(mpMech);
    EXPECT_EQ("jump", mpMech->LastRequest());
    EXPECT_EQ(landing->GetPosition(), mpMech->mJumpTo);
    EXPECT_FALSE(Arrived(mpMech));
    mpMech->Place(Vector3(0.0f, 0.0f, 40.0f));
    // Reaching the target and ending the walk happen in the same step here, unlike the battle's
    // area change, which needs one more. The slot is given up with it, so travel is not used after
    // this call.
    travel->Step(mpMech);
    EXPECT_TRUE(Arrived(mpMech)) << "the run that reaches the target ends the walk";
    EXPECT_EQ(CGameOidAI::kBehaviorNone, mpMech->GetCurrentBehavior());
}

// Standing at the target, without a waypoint near or without a target, the
// first run ends the walk and reports the destination.
TEST_F(MechTravelTest, ATravelAtItsTargetOrWithNothingPlannedEndsInItsFirstStep)
{
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* b = Waypoint(0, 20);
    Chain({a, b});
    CNavigationMesh* mesh = Mesh({a, b});
    struct SCase
    {
        const char* what;
        CNavigationMesh* mesh;
        CWaypoint* target;
    };
    // A mesh without waypoints: the target b is valid, but there is nothing to start a path from.
    CNavigationMesh* empty = Mesh({});
    const SCase cases[] = {{"at its target", mesh, b}, {"no waypoint near", empty, b}, {"no target", mesh, nullptr}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new mech for each case, since the reached flag and the emptied slot of one would carry
        // into the next. All stand at z = 20, which is on b, so the first case has already
        // arrived.
        auto* mech = PlaceHuman<FakeMech>(c.what, Vector3(0.0f, 0.0f, 20.0f), kWithAIBlock);
        B_MechTravel* travel = Travel(mech, c.mesh, c.target);
        // Begin alone does not report arrival, even with nothing to walk. The flag comes from the
        // first step, so whoever started the travel sees it begin before it ends.
        EXPECT_FALSE(Arrived(mech));
        travel->Step(mech);
        EXPECT_TRUE(Arrived(mech));
        EXPECT_EQ(nullptr, mech->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
        EXPECT_EQ(CGameOidAI::kBehaviorNone, mech->GetCurrentBehavior());
    }
}

} // namespace
