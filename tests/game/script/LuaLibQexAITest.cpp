// The "qex" functions on AI actors and AI vehicles, called from script on
// named actors, behaviour blocks that record what they make, and least
// vehicles: behaviour slots, following, scares, forced targets, hypnosis and
// the vehicles' commands.
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/ai/RecordingBehavior.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include "engine/ai/BehaviorEmpty.h"
#include "engine/core/system/CallTrace.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "game/ai/CGameOidAI.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/bosses/behaviors/B_CarDebug.h"
#include "game/ai/behaviors/B_Follow.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Follow.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/script/LuaLibQex.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/CGameOidAIScooter.h"
#include "game/bosses/cars/CGameOidAITank.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <string>

namespace LuaLibQexAITests {

using QorvTest::RecordingBehaviorBlock;

// Runs short Lua scripts against a small game world and checks, through the C++ objects, what each
// "qex" call did to them. The fixture builds two actors that share one tuning block, and two
// recording blocks that keep the last behaviour they made and a count of them. A test runs a
// script, then compares an actor's slot or a vehicle's agent with what the block recorded. Actors
// show the change as soon as the script returns, while vehicles need an update first. The game
// clock, the call trace and the Lua state outlive a test's own objects, so setup and teardown must
// stay paired.
class LuaLibQexAITest : public QorvTest::GameWorldTest
{
protected:
    // The order matters: the world comes first, the tuning block before the actors that take it,
    // and Lua before the libraries that register in it. A failed ASSERT here skips the test body,
    // but TearDown still runs.
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // The clock is a static shared by the whole test program, so its value is kept for
        // TearDown before a fixed start time replaces it.
        muSavedTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        mpAIBlock = Place(new CParamBlockAI_Base(), "GuardTuning");
        mpAIBlock->miFaction = 1;
        mpGuard = Actor("Guard");
        mpOther = Actor("Other");
        mpBase = Place(new RecordingBehaviorBlock("base"), "BaseBlock");
        mpPush = Place(new RecordingBehaviorBlock("push"), "PushBlock");
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    // Undoes SetUp in reverse: Lua goes while the world's objects still exist, and the world goes
    // last.
    void TearDown() override
    {
        Lua::Shutdown();
        // The fear bomb test leaves the trace on after its last case; switching it off here keeps
        // later tests from recording.
        Qorv::CallTrace::Enable(false);
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedTime;
        GameWorldTest::TearDown();
    }
    // Named, registered and managed: the purge at the end deletes it.
    template <class T>
    static T* Place(T* object, const char* name)
    {
        object->SetName(name);
        CObjectRegistry::spCurrentManager->AddObject(object);
        CGameObject::ManageObject(object);
        return object;
    }
    // Needs mpAIBlock to be set, and hands it over before Init. The check is an EXPECT because
    // ASSERT can't be used in a function that returns a value.
    CGameOidAI* Actor(const char* name)
    {
        CGameOidAI* ai = Place(new CGameOidAI(), name);
        ai->SetAIParameterBlock(mpAIBlock);
        EXPECT_EQ(0u, ai->Init());
        return ai;
    }
    // Both actors hold this same block, so a change to it reaches Guard and Other alike; a test
    // that wants other tuning places a second block.
    CParamBlockAI_Base* mpAIBlock = nullptr;
    CGameOidAI* mpGuard = nullptr;
    CGameOidAI* mpOther = nullptr;
    // Two blocks, so a test can tell by pointer which of them made the behaviour it finds, and by
    // miMade how many each has made.
    RecordingBehaviorBlock* mpBase = nullptr;
    RecordingBehaviorBlock* mpPush = nullptr;
    uint32_t muSavedTime = 0;
};

// A pushed behaviour is the custom one; setting the base behaviour drops it;
// the attack block fills the three combat slots with one behaviour; a block
// name that finds nothing pushes nothing.
TEST_F(LuaLibQexAITest, BehaviourRowsFillTheActorsSlots)
{
    ASSERT_EQ(0, QorvTest::RunScript("qex.push_behavior('Guard', 'PushBlock')"));
    ASSERT_NE(nullptr, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    EXPECT_EQ(mpPush->mpLast, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    // The count of 1 also shows that the recording block's mpLast is a plain pointer that holds no
    // reference.
    EXPECT_EQ(1, mpPush->mpLast->GetReferenceCount()) << "the slot's only";
    // An unknown block name is no script error: the status stays 0 and the earlier behaviour keeps
    // its slot.
    ASSERT_EQ(0, QorvTest::RunScript("qex.push_behavior('Guard', 'NoBlock')"));
    EXPECT_EQ(mpPush->mpLast, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));

    ASSERT_EQ(0, QorvTest::RunScript("qex.set_base_behavior('Guard', 'BaseBlock')"));
    EXPECT_EQ(mpBase->mpLast, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
    EXPECT_EQ(nullptr, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCustom)) << "the custom behaviour is gone";

    ASSERT_EQ(0, QorvTest::RunScript("qex.set_attack_behavior('Guard', 'PushBlock')"));
    // The three slots must hold one shared object, not three made from the same block: the
    // pointers are equal and the count is 3, one reference for each slot.
    B_Base* combat = mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCombat);
    ASSERT_NE(nullptr, combat);
    EXPECT_EQ(combat, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCombatMech));
    EXPECT_EQ(combat, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCombatSaucer));
    EXPECT_EQ(3, combat->GetReferenceCount());

    // Leaving an argument out raises a Lua error, unlike a name that finds nothing, which passes
    // quietly.
    for (const char* call : {"qex.push_behavior('Guard')", "qex.set_base_behavior()", "qex.set_attack_behavior()",
                             "qex.push_behavior_group('Squad')"})
        EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript(call)) << call << ": a required argument is missing";
}

// Every AI of the group in turn; other members are passed over.
TEST_F(LuaLibQexAITest, GroupRowsReachEveryActorOfTheGroup)
{
    // The tuning block stands between the two actors on purpose: a walk that stopped at the first
    // member that is no AI would never reach Other.
    auto* squad = Place(new CObGroup(), "Squad");
    squad->AddObject(mpGuard);
    squad->AddObject(mpAIBlock);
    squad->AddObject(mpOther);
    ASSERT_EQ(0, QorvTest::RunScript("qex.push_behavior_group('Squad', 'PushBlock')"));
    // Each actor gets a behaviour of its own, so two are made. Other comes last in the group, so
    // mpLast is the one in its slot.
    EXPECT_EQ(2, mpPush->miMade);
    EXPECT_NE(nullptr, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    EXPECT_EQ(mpPush->mpLast, mpOther->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    ASSERT_EQ(0, QorvTest::RunScript("qex.set_base_behavior_group('Squad', 'BaseBlock')"));
    EXPECT_EQ(2, mpBase->miMade);
    for (CGameOidAI* ai : {mpGuard, mpOther})
    {
        EXPECT_NE(nullptr, ai->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
        EXPECT_EQ(nullptr, ai->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    }
    // A group nobody knows is passed over without an error, as an unknown block is.
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_base_behavior_group('Nobody', 'BaseBlock')"));
}

// The follow behaviour follows the object given, whatever its block names,
// and the actor's slot holds its only reference.
TEST_F(LuaLibQexAITest, FollowingInstallsAFollowBehaviourOnTheGivenObject)
{
    auto* block = Place(new CParamBlockBehavior_Follow(), "TailBlock");
    // The block names Guard, yet the script makes Guard follow Other. Had the block's name won,
    // Guard would be following itself and the check below would fail.
    std::strcpy(block->macFollowTargetName, "Guard");
    ASSERT_EQ(0, QorvTest::RunScript("qex.ai_follow('Other', 'TailBlock', 'Guard') "
                                     "qex.ai_follow('Guard', 'TailBlock', 'Other')"));
    auto* follow = dynamic_cast<B_Follow*>(mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    ASSERT_NE(nullptr, follow);
    EXPECT_EQ(static_cast<CGameOid*>(mpOther), follow->GetFollowedGameOid());
    EXPECT_EQ(1, follow->GetReferenceCount());
    // The new follow behaviour takes the slot that held the old one's only reference, so the old
    // pointer must not be used again and is fetched anew.
    ASSERT_EQ(0, QorvTest::RunScript("qex.ai_follow('Guard', 'TailBlock', 'Nobody')"));
    follow = dynamic_cast<B_Follow*>(mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    ASSERT_NE(nullptr, follow);
    EXPECT_EQ(nullptr, follow->GetFollowedGameOid()) << "an unknown object: nobody to follow";
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.ai_follow()"));
}

// A heard scare of the amount given, 1000 when left out, at the locatable;
// a NaN amount would poison every fear it reached.
TEST_F(LuaLibQexAITest, AFearBombScaresWithOneThousandUnlessToldOtherwise)
{
    auto* spot = Place(new CLocator(), "Spot");
    spot->SetControlPos(Qorv::Vector3(4.0f, 0.0f, 2.0f));
    struct SCase
    {
        // One script line with the status it must return and the fear the trace must show, where 0
        // stands for no recorded step.
        const char* call;
        int status;
        int recordedFear; // hundredths; 0: no scare
    };
    // The trace holds hundredths: the default 1000 reads 100000 and 25.5 reads 2550. In Lua 0/0 is
    // NaN, which must fail as an error, while an unknown locator just scares nobody.
    const SCase cases[] = {
        {"qex.fear_bomb('Spot')", 0, 100000}, {"qex.fear_bomb('Spot', 25.5)", 0, 2550},
        {"qex.fear_bomb('Nobody')", 0, 0},    {"qex.fear_bomb('Spot', 0/0)", LUA_ERRRUN, 0},
        {"qex.fear_bomb()", LUA_ERRRUN, 0},
    };
    for (const SCase& c : cases)
    {
        // Switched on anew for each case, since the counts below are of this one call and must not
        // include steps from the case before.
        Qorv::CallTrace::Enable(true);
        EXPECT_EQ(c.status, QorvTest::RunScript(c.call)) << c.call;
        if (c.recordedFear == 0)
            EXPECT_EQ(0u, Qorv::CallTrace::Count()) << c.call;
        else
        {
            // An ASSERT, because the lines after it read step 0, which must exist.
            ASSERT_EQ(1u, Qorv::CallTrace::Count()) << c.call;
            EXPECT_STREQ("CGameOidAI::InstantaneousScaryObject", Qorv::CallTrace::Step(0));
            EXPECT_EQ(c.recordedFear, Qorv::CallTrace::Arg(0, 0)) << c.call;
            EXPECT_EQ(100, Qorv::CallTrace::Arg(0, 1)) << c.call << ": the full range";
        }
    }
}

// Tuning, forced targets and hypnosis, each asked of the named actor.
TEST_F(LuaLibQexAITest, TuningForcedTargetsAndHypnosisOfANamedActor)
{
    auto* strict = Place(new CParamBlockAI_Base(), "StrictTuning");
    // Differs from the faction 1 of the shared block, so GetFaction shows that the new tuning is
    // really in use.
    strict->miFaction = 2;
    // Here the block name may be left out: both a missing and an unknown name return 0 and keep
    // the old tuning, where push_behavior raises an error for a missing one.
    ASSERT_EQ(0, QorvTest::RunScript("qex.user_set_ai_params('Guard') qex.user_set_ai_params('Guard', 'Nope')"));
    EXPECT_EQ(mpAIBlock, mpGuard->GetAIParameterBlock()) << "no block, no change";
    ASSERT_EQ(0, QorvTest::RunScript("qex.user_set_ai_params('Guard', 'StrictTuning')"));
    EXPECT_EQ(strict, mpGuard->GetAIParameterBlock());
    EXPECT_EQ(2, mpGuard->GetFaction());

    // A forced target gives Guard a focus process at once; the same call without a target takes it
    // away again.
    ASSERT_EQ(0, QorvTest::RunScript("qex.set_override_hostile('Guard', 'Other', true)"));
    EXPECT_NE(nullptr, mpGuard->GetFocusProcess());
    ASSERT_EQ(0, QorvTest::RunScript("qex.set_override_hostile('Guard')"));
    EXPECT_EQ(nullptr, mpGuard->GetFocusProcess()) << "its own perception again";

    EXPECT_EQ("false", QorvTest::ScriptValue("v = qex.is_hypnotized('Guard')"));
    mpGuard->GotoHypnotizedBehaviorParams(mpPush);
    // A plain actor reads as hypnotised only after this update has chosen the behaviour; the human
    // further down needs none.
    mpGuard->UpdateAIState();
    EXPECT_EQ("true", QorvTest::ScriptValue("v = qex.is_hypnotized('Guard')"));
    // Three answers are possible: true, false, and nil for a name that belongs to something other
    // than an actor.
    EXPECT_EQ("nil", QorvTest::ScriptValue("v = qex.is_hypnotized('GuardTuning')")) << "not an actor";

    auto* human = Place(new CGameOidAIHuman(), "Local1");
    // The second call names a plain actor, which is not a human. It must pass without an error, or
    // the whole script would fail.
    ASSERT_EQ(0, QorvTest::RunScript("qex.set_override_hypnosis_behavior('Local1', 'PushBlock') "
                                     "qex.set_override_hypnosis_behavior('Guard', 'BaseBlock')"));
    EXPECT_EQ(mpPush, human->GetOverrideHypnosisBehavior());
    ASSERT_EQ(0, QorvTest::RunScript("qex.set_override_hypnosis_behavior('Local1', 'NoBlock')"));
    EXPECT_EQ(mpPush, human->GetOverrideHypnosisBehavior()) << "a block that names nothing changes nothing";
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.set_override_hypnosis_behavior('Local1')"));

    // A human reads as hypnotised from the hypnosis on, before its choice runs
    // the behaviour: its "Hypnotized" event is sent in between.
    EXPECT_EQ("false", QorvTest::ScriptValue("v = qex.is_hypnotized('Local1')"));
    // No UpdateAIState follows, on purpose: the next line must read true before any update has
    // run.
    human->GotoHypnotizedBehaviorParams(mpPush);
    EXPECT_EQ("true", QorvTest::ScriptValue("v = qex.is_hypnotized('Local1')"));
}

// The passenger override reads only the first four characters, in their case.
TEST_F(LuaLibQexAITest, ThePassengerOverrideReadsTheFirstFourCharacters)
{
    auto* car = Place(new CGameOidAICar(), "Cab");
    struct SCase
    {
        const char* text;
        CGameOidAICar::EPassengerOverride value;
    };
    // "hid" is one character short and "HIDE" is in the wrong case, so both fall back to the
    // default, while "showing" counts as "show".
    const SCase cases[] = {
        {"hideXYZ", CGameOidAICar::kPassengersHidden}, {"show", CGameOidAICar::kPassengersShown},
        {"hide", CGameOidAICar::kPassengersHidden},    {"none", CGameOidAICar::kPassengersDefault},
        {"hid", CGameOidAICar::kPassengersDefault},    {"HIDE", CGameOidAICar::kPassengersDefault},
        {"showing", CGameOidAICar::kPassengersShown},  {"", CGameOidAICar::kPassengersDefault},
    };
    for (const SCase& c : cases)
    {
        // Starts from a value other than the expected one, so a call that did nothing would fail.
        // For "hid" the car goes from shown to default, which proves that unknown text resets the
        // override and doesn't just leave it.
        car->SetPassengersOverride(CGameOidAICar::kPassengersShown == c.value ? CGameOidAICar::kPassengersHidden
                                                                              : CGameOidAICar::kPassengersShown);
        ASSERT_EQ(0, QorvTest::RunScript(std::string("qex.set_passenger_override('Cab', '") + c.text + "')")) << c.text;
        EXPECT_EQ(c.value, car->GetPassengersOverride()) << c.text;
    }
    // The last case left the override at its default, so it is set to hidden again before asking
    // what the car makes of it.
    ASSERT_EQ(0, QorvTest::RunScript("qex.set_passenger_override('Cab', 'hideXYZ')"));
    EXPECT_FALSE(car->ArePassengersShown());
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.set_passenger_override('Cab')"));
}

// The commands reach the vehicle or boss of their class; another class, or
// an unknown name, is no vehicle.
TEST_F(LuaLibQexAITest, VehicleAndBossCommandsReachTheirVehicles)
{
    auto* tank = Place(new CGameOidAITank(), "Tank");
    auto* mech = Place(new CGameOidAIMech(), "Boss");
    auto* scooter = Place(new CGameOidAIScooter(), "Scooter");
    auto* car = Place(new CGameOidAICar(), "Cab");
    // The two calls use opposite pairs, so swapped arguments or a flag that is never cleared would
    // show.
    ASSERT_EQ(0, QorvTest::RunScript("qex.tank_enable_weapons('Tank', false, true)"));
    EXPECT_FALSE(tank->IsWeaponEnabled());
    EXPECT_TRUE(tank->IsSecondaryWeaponEnabled());
    ASSERT_EQ(0, QorvTest::RunScript("qex.tank_enable_weapons('Tank', true, false)"));
    EXPECT_TRUE(tank->IsWeaponEnabled());
    EXPECT_FALSE(tank->IsSecondaryWeaponEnabled());

    // The second call names a tank, which is no mech: it is ignored and the script still returns
    // 0. Both delays are exact as floats, so plain equality is enough.
    ASSERT_EQ(0, QorvTest::RunScript("qex.mech_set_taunt_delays('Boss', 2.5, 7) "
                                     "qex.mech_set_taunt_delays('Tank', 1, 1)"));
    EXPECT_EQ(2.5f, mech->GetMinTauntDelay());
    EXPECT_EQ(7.0f, mech->GetMaxTauntDelay());
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.mech_set_taunt_delays('Boss', 0/0, 7)"));
    // The NaN is refused before anything is stored, so the earlier 2.5 still stands.
    EXPECT_EQ(2.5f, mech->GetMinTauntDelay());

    // Each command goes first to one vehicle and then, below, to another, so both its effect and
    // its lack of effect are seen.
    ASSERT_EQ(0, QorvTest::RunScript("qex.scooter_play_throw_anim('Cab') qex.dropoff_passengers('Scooter')"));
    EXPECT_FALSE(scooter->IsThrowing()) << "a plain car has no rider";
    EXPECT_TRUE(scooter->PassengersSpawned()) << "a scooter is a car";
    ASSERT_EQ(0, QorvTest::RunScript("qex.scooter_play_throw_anim('Scooter') qex.dropoff_passengers('Boss')"));
    EXPECT_TRUE(scooter->IsThrowing());
    EXPECT_FALSE(car->PassengersSpawned());
    for (const char* call : {"qex.tank_enable_weapons('Tank', true)", "qex.scooter_play_throw_anim()",
                             "qex.dropoff_passengers()", "qex.mech_set_taunt_delays('Boss', 1)"})
        EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript(call)) << call;
}

// A push on a vehicle replaces what drives it, but only at its next update;
// a car that drove nobody gets an agent. The last push before the update
// wins, also over the next block of a behaviour that just finished; a block
// that makes no behaviour changes nothing; under debug control the pushed
// behaviour waits to be given back. A group reaches actors and vehicles.
TEST_F(LuaLibQexAITest, APushedBlockDrivesAVehicleFromItsNextUpdate)
{
    auto* van = Place(new CGameOidAICar(), "Van");
    // A plain block of the base class, which makes no behaviour when asked.
    Place(new CParamBlockBehavior(), "NullBlock");
    // Reads through the van's agent, which doesn't exist until the first push, so it may be called
    // only after that.
    const auto running = [van]() -> const Qorv::AgentBehavior* { return van->GetAgent()->GetBehavior(); };
    // Turns a behaviour into a pointer to the agent's base type, so it can be compared with what
    // running returns.
    const auto as = [](const Qorv::AgentBehavior& behavior) { return &behavior; };
    ASSERT_EQ(0, QorvTest::RunScript("qex.push_behavior('Van', 'PushBlock')"));
    ASSERT_NE(nullptr, van->GetAgent());
    EXPECT_EQ(van, van->GetAgent()->GetActor());
    EXPECT_EQ(as(Qorv::AIAgent::Behavior::Empty), running()) << "not before the update";
    van->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ(as(*mpPush->mpLast), running());

    ASSERT_EQ(0, QorvTest::RunScript("qex.push_behavior('Van', 'BaseBlock') qex.push_behavior('Van', 'PushBlock')"));
    // Reports the driving behaviour as finished and offers BaseBlock as the next one while a push
    // is still waiting.
    van->DrivingBehaviorDone(mpBase);
    van->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ(as(*mpPush->mpLast), running());
    // The one behaviour BaseBlock made came from the push above; had the finished behaviour's next
    // block been used as well, the count would be 2.
    EXPECT_EQ(1, mpBase->miMade) << "the finished behaviour's next block is not made";
    EXPECT_EQ(2, mpPush->mpLast->GetReferenceCount()) << "the agent's and the car's";

    // Captures from here on, so it must stand before the pushes whose warning is checked.
    QorvTest::LogCapture log;
    ASSERT_EQ(0, QorvTest::RunScript("qex.push_behavior('Van', 'NullBlock') qex.push_behavior('Nobody', 'PushBlock')"));
    van->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ(as(*mpPush->mpLast), running());
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    // Exactly one warning: the push to the unknown "Nobody" adds none.
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("car Van: the pushed block NullBlock makes no behaviour"));

    van->SetDebugBehavior();
    ASSERT_EQ(0, QorvTest::RunScript("qex.push_behavior('Van', 'BaseBlock')"));
    van->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ(as(GameAIProcess::Behavior::CarDebug()), running()) << "the pad keeps the car";
    van->EndDebugControl();
    // No update comes between: ending debug control hands the car to the waiting behaviour at
    // once.
    EXPECT_EQ(as(*mpBase->mpLast), running());

    auto* convoy = Place(new CObGroup(), "Convoy");
    convoy->AddObject(mpGuard);
    // The van must come after Guard: the block makes one behaviour for each member in turn, and
    // the last check compares the van's with mpLast.
    convoy->AddObject(van);
    ASSERT_EQ(0, QorvTest::RunScript("qex.push_behavior_group('Convoy', 'PushBlock')"));
    // The actor's slot is filled as soon as the script returns, while the van still waits for the
    // update on the next line.
    EXPECT_NE(nullptr, mpGuard->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    van->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ(as(*mpPush->mpLast), running());
}

} // namespace LuaLibQexAITests
