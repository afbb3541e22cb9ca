// The AI actor: its slots and the selection among them, the focus and scary
// objects, fear, the damage reaction, the behaviour-change callbacks (also
// from the "qex" script table) and the reached-destination event.
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/ai/RecordingBehavior.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include "engine/core/memory/Memory.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Default.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CPlayerManager.h"
#include "game/weapons/CWeapon.h"
#include "game/state/CParamBlockWorld.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::Vector3;
using QorvTest::RecordingBehavior;
using QorvTest::RecordingBehaviorBlock;
using QorvTest::SBehaviorAnswers;

constexpr uint32_t kActorTestStart = 100000; // game milliseconds
// Used in the AI block and in the selection table, so the cases at and just below the limit follow
// it when it changes.
constexpr float kFleeThreshold = 10.0f;

// An AI actor whose inner workings the tests reach; its investigate and flee
// factories make behaviours of the blocks it is given.
class SelectionActor : public CGameOidAI
{
public:
    // The class also serves as the thing an actor looks at: the tag then says whether it passes
    // for an alien, a mech, a saucer or a prop.
    explicit SelectionActor(const Vector3& pos = Vector3(0.0f, 0.0f, 0.0f), uint32_t tag = kTagAIHuman)
    {
        SetGameOidType(tag);
        mPosition = pos;
    }
    using CGameOidAI::_setFocusObject;
    using CGameOidAI::_setScaryObject;
    // Changes the one bit and keeps the rest of the status byte. The cast is needed because the
    // bit operations yield an int.
    void SetShrunk(bool on)
    {
        muStatusB = static_cast<uint8_t>(on ? (muStatusB | kStatusBShrunk) : (muStatusB & ~kStatusBShrunk));
    }
    // Must be set before Init, which is when the factories below are asked for their behaviours. A
    // null block leaves the slot empty.
    const CParamBlockBehavior* mpInvestigateBlock = nullptr;
    const CParamBlockBehavior* mpFleeBlock = nullptr;

protected:
    B_Base* _createInvestigateBehavior() override
    {
        return mpInvestigateBlock ? mpInvestigateBlock->MakeBehavior() : nullptr;
    }
    B_Base* _createFleeBehavior() override { return mpFleeBlock ? mpFleeBlock->MakeBehavior() : nullptr; }
};

// Turns a slot number into its bit in a mask, for example slot 5 into 32.
constexpr unsigned int slotBit(int slot)
{
    return 1u << slot;
}

struct SScriptCall
{
    std::string mName;
    CGameObject* mpObject;
};
// Global because the recorder is installed as a plain function and has no fixture to write to. The
// fixture empties it before and after each test.
std::vector<SScriptCall> gActorScriptCalls;

// Keeps the name and the first argument's object, or null for a call without arguments, and
// reports success to the caller.
int recordActorScriptCall(const char* name, const CScriptCallSeam::SArg* args, int count)
{
    gActorScriptCalls.push_back({name, count > 0 ? args[0].mpObject : nullptr});
    return CScriptCallSeam::kStatusOk;
}

// Much of the AI's state is static: the clock, the world block, the player list, the callbacks and
// the forced default. The fixture saves or clears these around each test, so an actor made by Make
// starts from known settings.
class AIActor : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // The clock is replaced by a fixed time that moves only through Advance, so the times an
        // actor records can be compared exactly.
        muSavedTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
        CGameTimer::suGameTimerLowerOrderMilliseconds = kActorTestStart;
        mpSavedWorld = CParamBlockWorld::spInstance;
        mpSavedPlayer = CPlayerManager::smapPlayerList[0];
        miSavedPlayers = CPlayerManager::smiNumPlayers;
        gActorScriptCalls.clear();
        CScriptCallSeam::SetCaller(&recordActorScriptCall);
        // Fear of 10 makes an actor flee, it is capped at 100 and it fades by 5 a second. The
        // expected values in the fear and damage tests follow from these numbers.
        mAIBlock.mfFearFleeThreshold = kFleeThreshold;
        mAIBlock.mfMaxFear = 100.0f;
        mAIBlock.mfFearDecayRate = 5.0f;
        mAIBlock.miFaction = 1;
    }
    void TearDown() override
    {
        // The actors go first, before the static state is put back and the world is torn down.
        mActors.clear();
        // Callbacks belong to the slots and not to an actor, so one left set would be called for
        // the actors of later tests.
        for (int slot = 0; slot < CGameOidAI::kBehaviorCount; ++slot)
            CGameOidAI::SetBehaviorChangeScriptCallback(static_cast<CGameOidAI::EAIBehaviors>(slot), nullptr);
        CGameOidAI::ForceDefaultBehavior(false);
        CScriptCallSeam::SetCaller(nullptr);
        gActorScriptCalls.clear();
        CPlayerManager::smapPlayerList[0] = mpSavedPlayer;
        CPlayerManager::smiNumPlayers = miSavedPlayers;
        CParamBlockWorld::spInstance = mpSavedWorld;
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedTime;
        GameWorldTest::TearDown();
    }

    // An actor with the AI block and a behaviour in each slot of the mask:
    // investigate and flee from its factories at initialisation, the others
    // through their setters.
    SelectionActor* Make(unsigned int slots, const Vector3& pos = Vector3(0.0f, 0.0f, 0.0f))
    {
        // The fixture owns the actor. The returned pointer stays good when the vector grows,
        // because the vector moves the owning pointers and not the actors.
        mActors.push_back(std::make_unique<SelectionActor>(pos));
        SelectionActor* actor = mActors.back().get();
        actor->SetName("Selector");
        actor->SetAIParameterBlock(&mAIBlock);
        // The order matters here: the AI block and the two factory blocks must be in place before
        // Init.
        actor->mpInvestigateBlock = (slots & slotBit(1)) ? &mBlocks[1] : nullptr;
        actor->mpFleeBlock = (slots & slotBit(5)) ? &mBlocks[5] : nullptr;
        EXPECT_EQ(0u, actor->Init());
        if (slots & slotBit(0))
            actor->SetDefaultBehavior(&mBlocks[0]);
        // Called even when the mask has no combat slot; null blocks just leave those slots empty.
        actor->SetCombatBehaviors((slots & slotBit(2)) ? &mBlocks[2] : nullptr,
                                  (slots & slotBit(3)) ? &mBlocks[3] : nullptr,
                                  (slots & slotBit(4)) ? &mBlocks[4] : nullptr);
        if (slots & slotBit(6))
            actor->GotoCustomBehaviorParams(&mBlocks[6]);
        if (slots & slotBit(7))
            actor->GotoHypnotizedBehaviorParams(&mBlocks[7]);
        return actor;
    }
    // Something for an actor to look at.
    SelectionActor* Target(uint32_t tag, const Vector3& pos)
    {
        // A target is not initialised and gets no AI block: it offers a tag, a position and
        // listeners, which is what a focus needs.
        mActors.push_back(std::make_unique<SelectionActor>(pos, tag));
        mActors.back()->SetName("Target");
        return mActors.back().get();
    }
    // Moves the clock and nothing else. An actor notices the new time when UpdateAIState or one of
    // its time queries runs.
    void Advance(uint32_t ms) { CGameTimer::suGameTimerLowerOrderMilliseconds += ms; }
    // What the agent is really running, which can differ from the current slot's behaviour between
    // a slot change and the next selection.
    static B_Base* Running(const CGameOidAI& actor) { return static_cast<B_Base*>(actor.GetAgent()->GetBehavior()); }

    // One block per slot, with the slot number as index. Each block counts the behaviours it has
    // made and remembers the last, which lets the tests see sharing.
    RecordingBehaviorBlock mBlocks[CGameOidAI::kBehaviorCount] = {
        RecordingBehaviorBlock("default"),       RecordingBehaviorBlock("investigate"),
        RecordingBehaviorBlock("combat"),        RecordingBehaviorBlock("mech combat"),
        RecordingBehaviorBlock("saucer combat"), RecordingBehaviorBlock("flee"),
        RecordingBehaviorBlock("custom"),        RecordingBehaviorBlock("hypnotized"),
    };
    CParamBlockAI_Base mAIBlock;
    std::vector<std::unique_ptr<SelectionActor>> mActors;

private:
    uint32_t muSavedTime = 0;
    CParamBlockWorld* mpSavedWorld = nullptr;
    CPlayer* mpSavedPlayer = nullptr;
    int miSavedPlayers = 0;
};

TEST_F(AIActor, StartsWithEmptySlotsExpiredTimesAndTheSharedDefaultBehaviour)
{
    // Made directly and not through Make, so it has neither an AI block nor an initialisation
    // behind it.
    SelectionActor actor;
    EXPECT_EQ(CGameOidAI::kBehaviorNone, actor.GetCurrentBehavior());
    for (int slot = 0; slot < CGameOidAI::kBehaviorCount; ++slot)
        EXPECT_EQ(nullptr, actor.GetBehaviorSlot(static_cast<CGameOidAI::EAIBehaviors>(slot))) << slot;
    // The start time lies half the 32-bit range in the past. The unsigned subtraction wraps:
    // 100000 - 2147483648 becomes 2147583648. A new actor thereby counts as not recently hurt, as
    // the check below confirms.
    EXPECT_EQ(kActorTestStart - 0x80000000u, actor.GetLastDamageTime());
    EXPECT_EQ(kActorTestStart - 0x80000000u, actor.GetFocusTime());
    EXPECT_EQ(kActorTestStart - 0x80000000u, actor.GetScaryTime());
    EXPECT_FALSE(actor.GetRecentlyDamaged());
    EXPECT_EQ(kInterestNone, actor.GetMostInterestingObjectType());
    EXPECT_EQ(FLT_MAX, actor.CalculateMostInterestingObjectDistSquared());
    EXPECT_EQ(CGameOidAI::kMovingNone, actor.GetMovingSubState());
    EXPECT_EQ(0, actor.GetStatusB() & CGameOidProp::kStatusBHitByMechZones) << "the prop's bit is cleared";
    // Compares addresses: the actor runs the one shared default, not a copy of its own.
    EXPECT_EQ(&GameAIProcess::Behavior::Default(), static_cast<B_Default*>(Running(actor)));
    EXPECT_EQ(14, actor.GetRigidBodyOwnerType());
    EXPECT_EQ(&actor, actor.GetAs(&CGameOidAI::s_ClassInfo));
    EXPECT_NE(nullptr, actor.GetAs(&CGameOidProp::s_ClassInfo));
    Vector3 out;
    EXPECT_FALSE(actor.GetScaryObjectPosition(out));
}

// ---- the selection ----

enum EFocusKind
{
    // The order is that of the tags array in the selection test, which is indexed by these values.
    // A new kind needs an entry in both places.
    kNoFocus,
    kFocusAlien,
    kFocusMech,
    kFocusSaucer,
    kFocusNoticed,
};

// One row sets up an actor and names the slot it must choose. Fear and the two flight flags go in
// through a scary object, the focus through a target of the given kind.
struct SSelectionCase
{
    const char* mpWhat;
    unsigned int muSlots;
    float mfFear;
    bool mbForcedFlee;
    bool mbFleeWhenForcedDefault;
    EFocusKind meFocus;
    bool mbForceDefault;
    bool mbShrunk;
    bool mbDefaultVetoes;
    int miExpected;
};

// The digit is the slot: 0 default, 1 investigate, 2 combat, 3 mech combat, 4 saucer combat, 5
// flee, 6 custom and 7 hypnotized.
constexpr unsigned int S0 = slotBit(0), S1 = slotBit(1), S2 = slotBit(2), S3 = slotBit(3), S4 = slotBit(4),
                       S5 = slotBit(5), S6 = slotBit(6), S7 = slotBit(7);

// Most rows fill several slots, so that the winner has rivals. Shrinking beats hypnosis, which
// beats the custom behaviour; forced flight beats combat, combat beats fear, and fear beats
// investigating. For example, fear 50 is over the threshold of 10, yet with a hostile alien and
// slot 2 filled the answer is 2; for the mech without slot 3 the same fear gives 5.
const SSelectionCase kSelectionCases[] = {
    {"fear exactly at the threshold flees", S0 | S5, kFleeThreshold, false, false, kNoFocus, false, false, false, 5},
    {"fear below the threshold stays", S0 | S5, kFleeThreshold - 0.5f, false, false, kNoFocus, false, false, false, 0},
    {"fear without a flee behaviour stays", S0, 50.0f, false, false, kNoFocus, false, false, false, 0},
    {"a hostile focus with combat beats fear", S0 | S2 | S5, 50.0f, false, false, kFocusAlien, false, false, false, 2},
    {"flight forced by the scary object beats combat", S0 | S2 | S5, 0.0f, true, false, kFocusAlien, false, false,
     false, 5},
    {"forced flight needs a flee behaviour", S0 | S2, 0.0f, true, false, kFocusAlien, false, false, false, 2},
    {"the mech without its slot: fear flees", S0 | S1 | S2 | S5, 50.0f, false, false, kFocusMech, false, false, false,
     5},
    {"the mech without its slot: investigated", S0 | S1 | S2 | S5, 0.0f, false, false, kFocusMech, false, false, false,
     1},
    {"the mech without its slot: the default", S0 | S2, 0.0f, false, false, kFocusMech, false, false, false, 0},
    {"the mech with its slot", S0 | S2 | S3, 0.0f, false, false, kFocusMech, false, false, false, 3},
    {"the saucer with its slot", S0 | S2 | S4, 0.0f, false, false, kFocusSaucer, false, false, false, 4},
    {"the saucer without its slot", S0 | S2 | S3, 0.0f, false, false, kFocusSaucer, false, false, false, 0},
    {"anything noticed is investigated", S0 | S1, 0.0f, false, false, kFocusNoticed, false, false, false, 1},
    {"a noticed object is not fought", S0 | S2, 0.0f, false, false, kFocusNoticed, false, false, false, 0},
    {"the default's veto beats fear and combat", S0 | S2 | S5, 50.0f, false, false, kFocusAlien, false, false, true, 0},
    {"forced default beats combat and fear", S0 | S2 | S5, 50.0f, false, false, kFocusAlien, true, false, false, 0},
    {"forced default with the scary object's leave and slot 5 flees", S0 | S5, 0.0f, false, true, kNoFocus, true, false,
     false, 5},
    {"forced default with the leave but no flee behaviour", S0, 0.0f, false, true, kNoFocus, true, false, false, 0},
    {"shrunk flees", S0 | S2 | S5, 0.0f, false, false, kFocusAlien, false, true, false, 5},
    {"the custom behaviour holds against combat", S0 | S2 | S6, 0.0f, false, false, kFocusAlien, false, false, false,
     6},
    {"the custom behaviour holds against fear", S0 | S5 | S6, 50.0f, false, false, kNoFocus, false, false, false, 6},
    {"the custom behaviour holds against interest", S0 | S1 | S6, 0.0f, false, false, kFocusNoticed, false, false,
     false, 6},
    {"the custom behaviour replaces the default", S0 | S6, 0.0f, false, false, kNoFocus, false, false, false, 6},
    {"hypnosis beats the custom behaviour and fear", S0 | S5 | S6 | S7, 50.0f, false, false, kFocusAlien, false, false,
     false, 7},
    {"forced default beats the custom behaviour", S0 | S6, 0.0f, false, false, kNoFocus, true, false, false, 0},
    {"shrinking beats hypnosis and the custom behaviour", S0 | S5 | S6 | S7, 0.0f, false, false, kNoFocus, false, true,
     false, 5},
};

TEST_F(AIActor, TheSelectionAppliesItsRulesInOrder)
{
    for (const SSelectionCase& c : kSelectionCases)
    {
        // Written for each row, so a veto does not carry over, and before Make, so it is in place
        // when the default behaviour is made.
        mBlocks[0].mAnswers.mbCanSwitchFromAsDefault = !c.mbDefaultVetoes;
        SelectionActor* actor = Make(c.muSlots);
        // The scare is additive, so the fear becomes the row's value. A row with a flight flag but
        // no fear still needs the scary object, because the flag comes with it.
        if (c.mfFear > 0.0f || c.mbForcedFlee || c.mbFleeWhenForcedDefault)
            actor->_setScaryObject(Vector3(1.0f, 0.0f, 0.0f), c.mfFear, true, c.mbForcedFlee,
                                   c.mbFleeWhenForcedDefault);
        if (c.meFocus != kNoFocus)
        {
            // Indexed by EFocusKind; entry 0 is a filler, since kNoFocus does not get here. The
            // target stands 3 away, hence the squared distance of 9.
            const uint32_t tags[] = {0, CGameOid::kTagZeth, CGameOid::kTagGorbo, CGameOid::kTagUfo, CGameOid::kTagProp};
            const bool hostile = c.meFocus != kFocusNoticed;
            actor->_setFocusObject(Target(tags[c.meFocus], Vector3(3.0f, 0.0f, 0.0f)), 9.0f,
                                   hostile ? kInterestHostile : kInterestWalkingActor,
                                   hostile ? CGameOidAI::kFocusHostile : CGameOidAI::kFocusInterest);
        }
        // This switch is static and holds for all actors, so it is turned off again at the end of
        // the row.
        CGameOidAI::ForceDefaultBehavior(c.mbForceDefault);
        actor->SetShrunk(c.mbShrunk);
        actor->UpdateAIState();
        EXPECT_EQ(c.miExpected, actor->GetCurrentBehavior()) << c.mpWhat;
        // The slot number alone would not show a failed hand-over, so the agent's behaviour is
        // compared as well.
        EXPECT_EQ(actor->GetBehaviorSlot(static_cast<CGameOidAI::EAIBehaviors>(c.miExpected)), Running(*actor))
            << c.mpWhat << ": the agent runs the slot's behaviour";
        actor->SetShrunk(false);
        CGameOidAI::ForceDefaultBehavior(false);
    }
}

// A custom behaviour that lets itself be left and is finished then gives its
// slot up; one that lets only the investigation through keeps it.
TEST_F(AIActor, AFinishedCustomBehaviourGivesItsSlotUpWhenLeft)
{
    // With these answers the custom behaviour may be left and reports itself finished. The hostile
    // alien then wins with combat, and the custom slot is emptied on the way out.
    mBlocks[6].mAnswers = {true, true, true, true};
    SelectionActor* finished = Make(S0 | S2 | S6);
    finished->_setFocusObject(Target(CGameOid::kTagZeth, Vector3(2.0f, 0.0f, 0.0f)), 4.0f, kInterestHostile,
                              CGameOidAI::kFocusHostile);
    finished->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorCombat, finished->GetCurrentBehavior());
    EXPECT_EQ(nullptr, finished->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));

    // Here just two answers are yes. An object worth investigating is in view and slot 1 is
    // filled, yet the custom behaviour must stay current and keep its slot.
    mBlocks[6].mAnswers = {false, true, false, true};
    SelectionActor* investigating = Make(S0 | S1 | S2 | S6);
    investigating->_setFocusObject(Target(CGameOid::kTagProp, Vector3(2.0f, 0.0f, 0.0f)), 4.0f, kInterestDeadBody,
                                   CGameOidAI::kFocusInterest);
    investigating->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorCustom, investigating->GetCurrentBehavior())
        << "let go for the investigation, but not for any slot";
    EXPECT_NE(nullptr, investigating->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
}

// An empty default slot keeps the shared default behaviour running and says
// so once per actor, at debug level.
TEST_F(AIActor, AnEmptyDefaultSlotKeepsTheSharedDefaultAndIsLoggedOncePerActor)
{
    // The message is written at debug level, so the level is lowered for the test and restored
    // before the lines are counted.
    const Qorv::Log::ELevel saved = Qorv::Log::GetLevel();
    Qorv::Log::SetLevel(Qorv::Log::kDebug);
    std::vector<std::string> lines;
    {
        QorvTest::LogCapture capture;
        // One actor has combat but no default, the other has no behaviours at all. Both fall back
        // to the shared default on their first selection.
        SelectionActor* first = Make(S2);
        SelectionActor* second = Make(0);
        first->UpdateAIState();
        second->UpdateAIState();
        first->_setFocusObject(Target(CGameOid::kTagZeth, Vector3(2.0f, 0.0f, 0.0f)), 4.0f, kInterestHostile,
                               CGameOidAI::kFocusHostile);
        first->UpdateAIState();
        EXPECT_EQ(CGameOidAI::kBehaviorCombat, first->GetCurrentBehavior());
        // Sends the first actor from combat back to the empty default slot, a second chance to log
        // that must not be taken.
        first->ForgetAboutFocusObject();
        first->UpdateAIState();
        EXPECT_EQ(CGameOidAI::kBehaviorDefault, first->GetCurrentBehavior());
        EXPECT_EQ(&GameAIProcess::Behavior::Default(), static_cast<B_Default*>(Running(*first)));
        EXPECT_EQ(&GameAIProcess::Behavior::Default(), static_cast<B_Default*>(Running(*second)));
        // Copied out because the capture ends with this scope.
        lines = capture.Texts(Qorv::Log::kDebug);
    }
    Qorv::Log::SetLevel(saved);
    int said = 0;
    // Both actors are named "Selector", so their lines are identical. A total of 2 therefore means
    // one each, although the first actor met the empty slot twice.
    for (const std::string& line : lines)
        said += line == "AI: Selector has no default behaviour: it stands still" ? 1 : 0;
    EXPECT_EQ(2, said) << "once for each actor";
}

// ---- slots ----

TEST_F(AIActor, EqualCombatBlocksShareOneBehaviourAndSettersLetTheNextSelectionChoose)
{
    SelectionActor* actor = Make(S0);
    actor->UpdateAIState();
    ASSERT_EQ(CGameOidAI::kBehaviorDefault, actor->GetCurrentBehavior());

    // Equal blocks must not produce separate behaviours. One is made, and its count of 3 is one
    // reference per slot, the creator's having been given back.
    actor->SetCombatBehaviors(&mBlocks[2], &mBlocks[2], &mBlocks[2]);
    EXPECT_EQ(1, mBlocks[2].miMade);
    B_Base* shared = actor->GetBehaviorSlot(CGameOidAI::kBehaviorCombat);
    EXPECT_EQ(shared, actor->GetBehaviorSlot(CGameOidAI::kBehaviorCombatMech));
    EXPECT_EQ(shared, actor->GetBehaviorSlot(CGameOidAI::kBehaviorCombatSaucer));
    EXPECT_EQ(3, shared->GetReferenceCount());
    // The setter also clears the current slot, so the next UpdateAIState chooses afresh instead of
    // holding on to a replaced behaviour.
    EXPECT_EQ(CGameOidAI::kBehaviorNone, actor->GetCurrentBehavior());

    // The saucer's block now differs from the first one but equals the mech's, so sharing must be
    // tested against both.
    actor->SetCombatBehaviors(&mBlocks[2], &mBlocks[3], &mBlocks[3]);
    EXPECT_EQ(mBlocks[3].mpLast, actor->GetBehaviorSlot(CGameOidAI::kBehaviorCombatMech));
    EXPECT_EQ(mBlocks[3].mpLast, actor->GetBehaviorSlot(CGameOidAI::kBehaviorCombatSaucer));
    EXPECT_EQ(1, mBlocks[3].miMade) << "the saucer's block is the mech's";
    // A null block empties its slot; it does not fall back to a neighbour's behaviour.
    actor->SetCombatBehaviors(nullptr, &mBlocks[3], nullptr);
    EXPECT_EQ(nullptr, actor->GetBehaviorSlot(CGameOidAI::kBehaviorCombat));
    EXPECT_NE(nullptr, actor->GetBehaviorSlot(CGameOidAI::kBehaviorCombatMech));
    EXPECT_EQ(nullptr, actor->GetBehaviorSlot(CGameOidAI::kBehaviorCombatSaucer));
}

TEST_F(AIActor, CustomAndHypnotisedBehavioursTakeTheirOwnReference)
{
    SelectionActor* actor = Make(S0);
    // Starts with the creator's reference, which the test holds until Release. The counts then run
    // 2 with the slot, 3 with the agent, 2 when the slot is emptied and 1 when the agent moves on.
    auto* custom = new RecordingBehavior("mine");
    actor->GotoCustomBehavior(custom);
    EXPECT_EQ(2, custom->GetReferenceCount());
    actor->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorCustom, actor->GetCurrentBehavior());
    EXPECT_EQ(3, custom->GetReferenceCount()) << "the creator's, the slot's and the agent's";
    actor->GotoCustomBehavior(nullptr);
    EXPECT_EQ(2, custom->GetReferenceCount()) << "the agent still runs it";
    actor->UpdateAIState();
    EXPECT_EQ(1, custom->GetReferenceCount());
    custom->Release();

    // Given a block instead of a behaviour, the actor makes one itself. Until the agent runs it,
    // the slot's reference is the one left.
    actor->GotoHypnotizedBehaviorParams(&mBlocks[7]);
    EXPECT_EQ(1, mBlocks[7].mpLast->GetReferenceCount()) << "the creator's went back";
    // Filling the slot is not enough: the actor counts as hypnotized once the selection has made
    // that slot current.
    EXPECT_FALSE(actor->IsHypnotized());
    actor->UpdateAIState();
    EXPECT_TRUE(actor->IsHypnotized());
}

TEST_F(AIActor, BehaviourDoneEmptiesTheCurrentSlotWhateverTheCaller)
{
    SelectionActor* actor = Make(S0 | S6);
    actor->UpdateAIState();
    ASSERT_EQ(CGameOidAI::kBehaviorCustom, actor->GetCurrentBehavior());
    RecordingBehavior stranger("stranger");
    // The caller's identity is not checked: a behaviour the actor has never seen still ends the
    // current slot.
    actor->BehaviorDone(&stranger);
    EXPECT_EQ(nullptr, actor->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    EXPECT_EQ(CGameOidAI::kBehaviorNone, actor->GetCurrentBehavior());
    // Emptying the slot does not stop the agent, which holds its own reference, so the behaviour
    // stays valid until the next selection replaces it.
    EXPECT_EQ(mBlocks[6].mpLast, Running(*actor)) << "the agent keeps it until the next selection";
    // The current slot is already none, so this second call must not empty the default slot.
    actor->BehaviorDone(nullptr); // nothing current: nothing happens
    EXPECT_NE(nullptr, actor->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
    actor->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorDefault, actor->GetCurrentBehavior());
}

// ---- callbacks ----

TEST_F(AIActor, TheSlotsCallbackRunsOnEachEntryIntoTheSlot)
{
    // Registered for the slot and not for an actor; the actor that enters the slot is passed as
    // the argument.
    CGameOidAI::SetBehaviorChangeScriptCallback(CGameOidAI::kBehaviorCombat, "OnCombat");
    SelectionActor* actor = Make(S0 | S2);
    actor->_setFocusObject(Target(CGameOid::kTagZeth, Vector3(2.0f, 0.0f, 0.0f)), 4.0f, kInterestHostile,
                           CGameOidAI::kFocusHostile);
    actor->UpdateAIState();
    actor->UpdateAIState();
    ASSERT_EQ(1u, gActorScriptCalls.size()) << "the same slot twice: one call";
    EXPECT_EQ("OnCombat", gActorScriptCalls[0].mName);
    EXPECT_EQ(static_cast<CGameObject*>(actor), gActorScriptCalls[0].mpObject);
    // Even a null custom behaviour clears the current slot, so choosing combat again counts as a
    // new entry and calls the script once more.
    actor->GotoCustomBehavior(nullptr);
    actor->UpdateAIState();
    EXPECT_EQ(2u, gActorScriptCalls.size()) << "after a custom behaviour is set, the same slot calls again";
}

TEST_F(AIActor, AFlushedLevelsCallbacksAndForcedDefaultDoNotActAfterwards)
{
    for (int slot = 0; slot < CGameOidAI::kBehaviorCount; ++slot)
        CGameOidAI::SetBehaviorChangeScriptCallback(static_cast<CGameOidAI::EAIBehaviors>(slot), "GoneLevel");
    CGameOidAI::ForceDefaultBehavior(true);
    // Drops both kinds of static state at once, the callback names of the slots and the forced
    // default.
    CGameOidAI::FlushLevel();
    EXPECT_FALSE(CGameOidAI::IsDefaultBehaviorForced());
    for (int slot = 0; slot < CGameOidAI::kBehaviorCount; ++slot)
        EXPECT_STREQ("", CGameOidAI::GetBehaviorChangeScriptCallback(static_cast<CGameOidAI::EAIBehaviors>(slot)))
            << slot;
    // Has a default and a combat slot and gets a hostile focus. A forced default that survived the
    // flush would show as slot 0, a surviving callback as a recorded call.
    SelectionActor* actor = Make(S0 | S2);
    actor->_setFocusObject(Target(CGameOid::kTagZeth, Vector3(2.0f, 0.0f, 0.0f)), 4.0f, kInterestHostile,
                           CGameOidAI::kFocusHostile);
    actor->UpdateAIState();
    ASSERT_EQ(CGameOidAI::kBehaviorCombat, actor->GetCurrentBehavior()) << "no longer pinned to the default";
    EXPECT_TRUE(gActorScriptCalls.empty());

    // The next level's script registers its own, which are called.
    CGameOidAI::SetBehaviorChangeScriptCallback(CGameOidAI::kBehaviorCombat, "NextLevel");
    // The actor is already in combat. Clearing the current slot lets the next selection enter it
    // again and so reach the new callback.
    actor->GotoCustomBehavior(nullptr);
    actor->UpdateAIState();
    ASSERT_EQ(1u, gActorScriptCalls.size());
    EXPECT_EQ("NextLevel", gActorScriptCalls[0].mName);
}

TEST_F(AIActor, ACallbackNameKeepsItsFirstSixtyThreeCharacters)
{
    const std::string name(70, 'x');
    // The setter returns the name as it was stored, so a caller can see the cut from 70 characters
    // to 63.
    const std::string stored = CGameOidAI::SetBehaviorChangeScriptCallback(CGameOidAI::kBehaviorFlee, name.c_str());
    EXPECT_EQ(name.substr(0, 63), stored);
    EXPECT_EQ(stored, CGameOidAI::GetBehaviorChangeScriptCallback(CGameOidAI::kBehaviorFlee));
}

TEST_F(AIActor, ScriptsSetCallbacksByKindInAnyCaseAndForceTheDefault)
{
    // The fixture does not start Lua, so this test starts it and shuts it down at its end.
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    ASSERT_EQ(0, LuaLibGame::Init());
    LuaLibQex::Init();
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_behavior_callback(\"Combat\", \"Fight\") "
                                     "qex.set_behavior_callback(\"FLEE\", \"Run\") "
                                     "qex.set_behavior_callback(\"investigate\", \"Look\") "
                                     "qex.set_behavior_callback(\"default\", \"Rest\") "
                                     "qex.set_behavior_callback(\"custom\", \"Nope\") "
                                     "qex.force_base_behavior(true)"));
    // In slot order: "combat" sets the three combat slots together. "custom" matches no kind a
    // script may set, so its slot stays empty and the script still succeeds.
    const char* expected[CGameOidAI::kBehaviorCount] = {"Rest", "Look", "Fight", "Fight", "Fight", "Run", "", ""};
    for (int slot = 0; slot < CGameOidAI::kBehaviorCount; ++slot)
        EXPECT_STREQ(expected[slot],
                     CGameOidAI::GetBehaviorChangeScriptCallback(static_cast<CGameOidAI::EAIBehaviors>(slot)))
            << slot;
    EXPECT_TRUE(CGameOidAI::IsDefaultBehaviorForced());
    EXPECT_EQ(0, QorvTest::RunScript("qex.force_base_behavior(false)"));
    EXPECT_FALSE(CGameOidAI::IsDefaultBehaviorForced());
    EXPECT_NE(0, QorvTest::RunScript("qex.set_behavior_callback(\"combat\")")) << "both arguments are required";
    Lua::Shutdown();
}

// ---- focus ----

TEST_F(AIActor, AFocusIsReplacedOnlyByANearerEqualOrAHigherPriority)
{
    SelectionActor* actor = Make(S0);
    SelectionActor* first = Target(CGameOid::kTagZeth, Vector3(5.0f, 0.0f, 0.0f));
    SelectionActor* farther = Target(CGameOid::kTagZeth, Vector3(8.0f, 0.0f, 0.0f));
    SelectionActor* nearer = Target(CGameOid::kTagZeth, Vector3(3.0f, 0.0f, 0.0f));
    SelectionActor* forced = Target(CGameOid::kTagUfo, Vector3(30.0f, 0.0f, 0.0f));
    SelectionActor* forcedAgain = Target(CGameOid::kTagBuilding, Vector3(40.0f, 0.0f, 0.0f));

    // The caller supplies the squared distance: 5 away is 25. While a focus is set the actor
    // listens to it, which the listener count shows.
    actor->_setFocusObject(first, 25.0f, kInterestHostile, CGameOidAI::kFocusHostile);
    EXPECT_EQ(first, actor->GetMostInterestingObject());
    EXPECT_EQ(kActorTestStart, actor->GetFocusTime());
    EXPECT_EQ(1u, first->GetListenerCount());
    // Moves the clock so that a refused sighting which wrongly renewed the focus time would be
    // seen.
    Advance(100);
    actor->_setFocusObject(farther, 64.0f, kInterestHostile, CGameOidAI::kFocusHostile);
    EXPECT_EQ(first, actor->GetMostInterestingObject()) << "farther at equal priority: kept";
    EXPECT_EQ(kActorTestStart, actor->GetFocusTime());
    // A repeat sighting of the same object at a lower priority must not weaken it from hostile to
    // mere interest.
    actor->_setFocusObject(first, 25.0f, kInterestUnidentified, CGameOidAI::kFocusInterest);
    EXPECT_EQ(kInterestHostile, actor->GetMostInterestingObjectType()) << "the same object keeps its higher priority";
    EXPECT_EQ(CGameOidAI::kFocusHostile, actor->GetFocusPriority());
    actor->_setFocusObject(nearer, 9.0f, kInterestHostile, CGameOidAI::kFocusHostile);
    EXPECT_EQ(nearer, actor->GetMostInterestingObject()) << "nearer: replaced";
    EXPECT_EQ(0u, first->GetListenerCount()) << "the old focus is no longer heard";
    EXPECT_EQ(1u, nearer->GetListenerCount());
    actor->_setFocusObject(first, 25.0f, kInterestDeadBody, CGameOidAI::kFocusInterest);
    EXPECT_EQ(nearer, actor->GetMostInterestingObject()) << "a lower priority: kept";
    // The saucer is 30 away, so its squared distance of 900 would lose to 9 at equal priority.
    // Forced priority outranks hostile and distance is not considered.
    actor->_setFocusObject(forced, 900.0f, kInterestHostile, CGameOidAI::kFocusForced);
    EXPECT_EQ(forced, actor->GetMostInterestingObject()) << "priority 4 however far";
    EXPECT_EQ(CPlayer::kAvatarModeUfo, actor->GetAttackedAvatarMode());
    // Between two forced sightings the newer wins, even though 1600 is farther than 900. This
    // differs from the hostile sightings above, where the nearer one wins.
    actor->_setFocusObject(forcedAgain, 1600.0f, kInterestHostile, CGameOidAI::kFocusForced);
    EXPECT_EQ(forcedAgain, actor->GetMostInterestingObject()) << "a forced focus replaces a forced one";
    EXPECT_EQ(CPlayer::kAvatarModeGorbo, actor->GetAttackedAvatarMode()) << "a building is fought as the mech";

    actor->GotoHypnotizedBehaviorParams(&mBlocks[7]);
    actor->UpdateAIState();
    ASSERT_TRUE(actor->IsHypnotized());
    // Nearer and of forced priority, so it would win in any other state; hypnosis blocks it.
    actor->_setFocusObject(nearer, 9.0f, kInterestHostile, CGameOidAI::kFocusForced);
    EXPECT_EQ(forcedAgain, actor->GetMostInterestingObject()) << "any focus ignored while hypnotised";
    actor->ForgetAboutFocusObject();
    EXPECT_EQ(nullptr, actor->GetMostInterestingObject()) << "but a clear is not";
    EXPECT_EQ(kInterestNone, actor->GetMostInterestingObjectType());
    EXPECT_EQ(0u, forcedAgain->GetListenerCount());
}

TEST_F(AIActor, ADestroyedFocusIsForgotten)
{
    SelectionActor* actor = Make(S0);
    // Not put into mActors, because DestroyObject below takes care of it and the fixture would
    // delete it a second time.
    auto* target = new SelectionActor(Vector3(2.0f, 0.0f, 0.0f), CGameOid::kTagZeth);
    actor->_setFocusObject(target, 4.0f, kInterestHostile, CGameOidAI::kFocusHostile);
    Vector3 at;
    // No scary object has been set, so the position comes from the hostile focus.
    ASSERT_TRUE(actor->GetScaryObjectPosition(at));
    EXPECT_EQ(2.0f, at.x) << "a hostile focus is the scary position";
    EXPECT_EQ(4.0f, actor->CalculateMostInterestingObjectDistSquared());
    CGameObject::DestroyObject(target);
    // The focus is already gone before dead objects are purged, so the actor reacts to the
    // destruction itself.
    EXPECT_EQ(nullptr, actor->GetMostInterestingObject());
    EXPECT_EQ(kInterestNone, actor->GetMostInterestingObjectType());
    EXPECT_EQ(CGameOidAI::kFocusNone, actor->GetFocusPriority());
    SelectionActor* next = Target(CGameOid::kTagZeth, Vector3(50.0f, 0.0f, 0.0f));
    // Squared distance 2500 at a lower priority would lose to the old focus (4, hostile). Its
    // acceptance shows that the old focus left nothing behind.
    actor->_setFocusObject(next, 2500.0f, kInterestHostile, CGameOidAI::kFocusInterest);
    EXPECT_EQ(next, actor->GetMostInterestingObject()) << "without a focus any sighting goes on";
}

// ---- fear ----

TEST_F(AIActor, ScaryObjectsAddOrRaiseFearByTheirKind)
{
    SelectionActor* actor = Make(S0);
    // After position and amount come three switches: additive, forced flight, and leave to flee
    // while the default is forced.
    actor->_setScaryObject(Vector3(1.0f, 0.0f, 0.0f), 5.0f, true, false, false);
    // Fear becomes 5 + 3 = 8, but 3 is less than the 5 of the current scary object, so position
    // and amount stay with the first.
    actor->_setScaryObject(Vector3(2.0f, 0.0f, 0.0f), 3.0f, true, false, false);
    EXPECT_EQ(8.0f, actor->GetFear()) << "additive scares add";
    Vector3 at;
    ASSERT_TRUE(actor->GetScaryObjectPosition(at));
    EXPECT_EQ(1.0f, at.x) << "the first one stays the scary object";
    EXPECT_EQ(5.0f, actor->GetScaryAmount());

    actor->_setScaryObject(Vector3(3.0f, 0.0f, 0.0f), 4.0f, false, false, false);
    EXPECT_EQ(8.0f, actor->GetFear()) << "a smaller one changes nothing";
    // A scare that is not additive counts only for what it exceeds the current amount: 9 - 5 = 4,
    // and 8 + 4 = 12. It then becomes the scary object.
    actor->_setScaryObject(Vector3(4.0f, 0.0f, 0.0f), 9.0f, false, false, false);
    EXPECT_EQ(12.0f, actor->GetFear()) << "a larger one adds the difference";
    ASSERT_TRUE(actor->GetScaryObjectPosition(at));
    EXPECT_EQ(4.0f, at.x);
    EXPECT_EQ(9.0f, actor->GetScaryAmount());

    // Its amount of 1 is below the current 9, so an ordinary scare would be ignored. Forced flight
    // takes over the object all the same and leaves the fear at 12.
    actor->_setScaryObject(Vector3(5.0f, 0.0f, 0.0f), 1.0f, false, true, true);
    EXPECT_EQ(12.0f, actor->GetFear()) << "forced flight adds no fear";
    const uint8_t flags =
        CGameOidAI::kAIFlagScaryObject | CGameOidAI::kAIFlagForcedFlee | CGameOidAI::kAIFlagFleeWhenForcedDefault;
    // Compares just these three bits, so other flags may be set without failing the test.
    EXPECT_EQ(flags, actor->GetAIFlags() & flags) << "but still sets the object";
}

TEST_F(AIActor, AScaryObjectIsDroppedAtTheFirstSelectionSixSecondsOn)
{
    SelectionActor* actor = Make(S0 | S2 | S5);
    actor->_setFocusObject(Target(CGameOid::kTagZeth, Vector3(2.0f, 0.0f, 0.0f)), 4.0f, kInterestHostile,
                           CGameOidAI::kFocusHostile);
    // Fear is 0, so the actor flees purely because of the flag. When the flag goes, the hostile
    // focus takes it back to combat.
    actor->_setScaryObject(Vector3(1.0f, 0.0f, 0.0f), 0.0f, false, true, true);
    actor->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorFlee, actor->GetCurrentBehavior());
    Advance(5999);
    actor->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorFlee, actor->GetCurrentBehavior()) << "kept just before";
    // Brings the age to exactly 6000 ms. The object goes during the selection that follows,
    // together with both of its flight flags.
    Advance(1);
    actor->UpdateAIState();
    EXPECT_EQ(0, actor->GetAIFlags() & (CGameOidAI::kAIFlagScaryObject | CGameOidAI::kAIFlagForcedFlee |
                                        CGameOidAI::kAIFlagFleeWhenForcedDefault));
    EXPECT_EQ(CGameOidAI::kBehaviorCombat, actor->GetCurrentBehavior());
}

TEST_F(AIActor, FearDecaysWithoutAScaryObjectAndStaysWithinTheBlocksRange)
{
    SelectionActor* actor = Make(S0);
    actor->_setScaryObject(Vector3(1.0f, 0.0f, 0.0f), 150.0f, true, false, false);
    // 150 goes in and 100 must come out after the update. Had the fear faded during this second as
    // well, it would read 95.
    actor->PreCollideUpdate(1.0f);
    EXPECT_EQ(100.0f, actor->GetFear()) << "clamped to Max Fear; no decay while the scary object is set";
    Advance(6000);
    actor->UpdateAIState(); // drops the scary object
    // Two seconds at 5 a second take 10 from the 100. The scary object had to be dropped first,
    // since fear does not fade while it is set.
    actor->PreCollideUpdate(2.0f);
    EXPECT_EQ(90.0f, actor->GetFear()) << "5 a second";
    actor->PreCollideUpdate(100.0f);
    EXPECT_EQ(0.0f, actor->GetFear()) << "never below 0";

    SelectionActor blockless;
    blockless._setScaryObject(Vector3(1.0f, 0.0f, 0.0f), 30.0f, true, false, false);
    blockless.PreCollideUpdate(0.0f);
    EXPECT_EQ(0.0f, blockless.GetFear()) << "without a block Max Fear is 0";
    EXPECT_EQ(0, blockless.GetFaction());
}

// ---- damage ----

TEST_F(AIActor, DamageScaresAndTurnsTheActorOnAHostilePlayer)
{
    CParamBlockWorld world;
    // Each point of damage adds 2 fear, so the hits of 5 below give 10.
    world.mfPerDamageTakenFear = 2.0f;
    QorvTest::DrivingPlayer player(0, CPlayer::kAvatarModeZeth);
    // Stands 3 from the actors at the origin, which gives the squared distance of 9 checked for
    // the hostile case.
    QorvTest::FakeActor alien(CGameOid::kTagZeth, Vector3(0.0f, 0.0f, 3.0f));
    player.Drive(CPlayer::kAvatarModeZeth, &alien);
    // The list holds one player, so player 1 can be found while player 2 lies outside it. The
    // fixture restores the old entry and count.
    CPlayerManager::smapPlayerList[0] = &player;
    CPlayerManager::smiNumPlayers = 1;

    struct SCase
    {
        const char* mpWhat;
        float mfDamage;
        int miFaction;
        EInflictorType meInflictor;
        float mfFear;
        bool mbFocus;
    };
    const SCase cases[] = {
        {"no damage", 0.0f, 1, kInflictorPlayer1, 0.0f, false},
        // Seen as hostile, the player scares the actor to its Max Fear.
        {"a hostile player", 5.0f, 1, kInflictorPlayer1, 100.0f, true},
        {"a player of the actor's own faction", 5.0f, 3, kInflictorPlayer1, 10.0f, false},
        {"nobody", 5.0f, 1, kInflictorNone, 10.0f, false},
        {"a player outside the list", 5.0f, 1, kInflictorPlayer2, 10.0f, false},
    };
    for (const SCase& c : cases)
    {
        // The block is shared by the actors, so the faction is set before this row's actor is
        // made.
        mAIBlock.miFaction = c.miFaction;
        SelectionActor* actor = Make(S0);
        // Separates the time of the hit from the time the actor was made, so the damage time
        // checked below must come from TakeDamage.
        Advance(33);
        actor->TakeDamage(c.mfDamage, kDamageActionPlain, kDamageStandard, Vector3(0.0f, 0.0f, 0.0f), c.meInflictor);
        // This also holds for the row without damage: the call itself counts as being hit, even
        // when health and fear do not change.
        EXPECT_EQ(CGameTimer::GetMilliseconds(), actor->GetLastDamageTime()) << c.mpWhat;
        EXPECT_TRUE(actor->GetRecentlyDamaged()) << c.mpWhat;
        EXPECT_EQ(c.mfFear, actor->GetFear()) << c.mpWhat;
        EXPECT_EQ(c.mbFocus ? &alien : nullptr, actor->GetMostInterestingObject()) << c.mpWhat;
        EXPECT_EQ(100.0f - c.mfDamage, actor->GetHealth()) << c.mpWhat << ": the prop's damage";
        if (c.mbFocus)
        {
            EXPECT_EQ(kInterestHostile, actor->GetMostInterestingObjectType());
            EXPECT_EQ(CGameOidAI::kFocusHostile, actor->GetFocusPriority());
            EXPECT_EQ(9.0f, actor->CalculateMostInterestingObjectDistSquared());
        }
        // The actor counts as recently damaged for less than a second: still at 999 ms, no longer
        // at 1000 ms.
        Advance(999);
        EXPECT_TRUE(actor->GetRecentlyDamaged()) << c.mpWhat;
        Advance(1);
        EXPECT_FALSE(actor->GetRecentlyDamaged()) << c.mpWhat;
    }
    mActors.clear(); // they listen to the alien
}

// ---- the weapon ----

// A weapon that records the avatar it is set against and refuses an unforced switch away.
class ActorTestWeapon : public CWeapon
{
public:
    void SetAttackingAvatar(CPlayer::EAvatarMode mode) override
    {
        modes.push_back(mode);
        CWeapon::SetAttackingAvatar(mode);
    }
    std::vector<int> modes;

protected:
    // Refuses an ordinary switch, so the weapon can be deselected only by force, which is what
    // Disable must do.
    bool _canSwitchFrom() override { return false; }
};

TEST_F(AIActor, TheWeaponIsSelectedWhileEnabledAndAimedAtTheFocusKind)
{
    SelectionActor* actor = Make(S0);
    // The actor takes ownership: setting another weapon, or none, destroys this one. The pointer
    // must not be used after that.
    auto* weapon = new ActorTestWeapon;
    actor->SetWeapon(weapon);
    actor->Enable();
    ASSERT_TRUE(actor->IsEnabled());
    EXPECT_TRUE(weapon->IsSelected());
    EXPECT_EQ(CGameOidAI::kBehaviorDefault, actor->GetCurrentBehavior()) << "enabling selects the default slot";
    // The three targets come nearer each time, with squared distances 4, 1 and 0.25, so each
    // replaces the one before and the weapon is told of each new kind.
    actor->_setFocusObject(Target(CGameOid::kTagUfo, Vector3(2.0f, 0.0f, 0.0f)), 4.0f, kInterestHostile,
                           CGameOidAI::kFocusHostile);
    actor->_setFocusObject(Target(CGameOid::kTagGorbo, Vector3(1.0f, 0.0f, 0.0f)), 1.0f, kInterestHostile,
                           CGameOidAI::kFocusHostile);
    actor->_setFocusObject(Target(CGameOid::kTagZeth, Vector3(0.5f, 0.0f, 0.0f)), 0.25f, kInterestHostile,
                           CGameOidAI::kFocusHostile);
    EXPECT_EQ((std::vector<int>{CPlayer::kAvatarModeUfo, CPlayer::kAvatarModeGorbo, CPlayer::kAvatarModeZeth}),
              weapon->modes);
    actor->Disable();
    EXPECT_FALSE(weapon->IsSelected()) << "deselected by force";
    actor->SetWeapon(nullptr); // destroys it
    EXPECT_EQ(nullptr, actor->GetWeapon());
}

// ---- events and states ----

void countReachedDestination(Qorv::Event&, void* data)
{
    // The data pointer is the counter that was given at registration.
    ++*static_cast<int*>(data);
}

TEST_F(AIActor, ReachingTheDestinationIsAnnouncedAtTheNextPreCollideUpdate)
{
    SelectionActor* actor = Make(S0);
    int received = 0;
    const uint64_t id = actor->MakeEventID(CGameOidAI::sReachedDestinationEvent);
    // Registers a C++ receiver and a script callback for the same event, since arrival must reach
    // both.
    ASSERT_TRUE(Qorv::RegisterForEvent(id, countReachedDestination, &received));
    ASSERT_TRUE(Qorv::RegisterScriptCallback(id, "OnArrived"));
    // Only marks the arrival; the event goes out with the next PreCollideUpdate, which also clears
    // the mark, so the update after that sends nothing.
    actor->NotifyReachedDestination();
    EXPECT_EQ(0, received);
    actor->PreCollideUpdate(0.033f);
    EXPECT_EQ(1, received);
    ASSERT_EQ(1u, gActorScriptCalls.size());
    EXPECT_EQ("OnArrived", gActorScriptCalls[0].mName);
    EXPECT_EQ(static_cast<CGameObject*>(actor), gActorScriptCalls[0].mpObject);
    actor->PreCollideUpdate(0.033f);
    EXPECT_EQ(1, received) << "once per notice";
    // Destroys the actor. The identifier is a plain number, so it can still be used to check that
    // nothing stays registered for it.
    mActors.clear();
    EXPECT_EQ(0u, Qorv::GetReceiverCount(id)) << "the actor's receivers go with it";
    EXPECT_EQ(nullptr, Qorv::GetScriptCallback(id));
}

TEST_F(AIActor, TheMovingStateStopsTheMovingWhenLeft)
{
    SelectionActor* actor = Make(S0);
    actor->Enable();
    ASSERT_TRUE(actor->IsEnabled());
    actor->ChangeState(CGameOidAI::kStateMoving);
    EXPECT_EQ(CGameOidAI::kStateMoving, actor->GetState());
    EXPECT_EQ(CGameOidProp::kMotionSelfMovingSphere, actor->GetMotionScheme());
    // Goes straight to another state without finishing the move. Leaving must clear the moving
    // sub-state, and the motion scheme changes from self-moving to controlled.
    actor->ChangeState(CGameOidProp::kStateCarried);
    EXPECT_EQ(CGameOidAI::kMovingNone, actor->GetMovingSubState());
    EXPECT_EQ(CGameOidProp::kMotionControlled, actor->GetMotionScheme());
    actor->Disable();
}

} // namespace
