/*
 * Builds a small world in which a player-driven alien meets humans, and lets a test move it one
 * step at a time. SetUp fills the parameter blocks, makes the figure and the human archetype, then
 * creates the player and the alien; MakeHuman adds humans to that scene. A test sends buttons
 * through Input, runs the alien's own code through Step or Upkeep, and reads the outcome from the
 * alien, the inventory or the recorded script calls. The call list and the input clock outlive a
 * test: SetUp empties the list, while the clock runs on.
 */
#pragma once
// The alien and the humans of the contest and body-snatch tests: an alien
// driven by player 0 with a tuning block and a figure, humans made by an AI
// archetype with a figure of their own, the remote's buttons for the leave
// action (minus) and the script calls each test hears. The contests' outcome
// is set on the alien instead of played.
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/input/Controls.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CGameObject.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/props/CParamBlockProp.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CInventoryManager.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include <gtest/gtest.h>

namespace QorvTest {

constexpr float kContestTick = 1.0f / 30.0f;
constexpr uint32_t kContestLeaveButton = Qorv::PlatformInput::kRemoteMinus; // "PK Bodysnatch"

// Raises inherited members to public so that a test can call one stage of the alien's update
// directly and look at the state it leaves.
class ContestZeth : public CGameOidZeth
{
public:
    using CGameOidAvatar::mGroundState;
    using CGameOidAvatar::mPosition;
    using CGameOidZeth::_bodySnatchTarget;
    using CGameOidZeth::_canBodySnatchTarget;
    using CGameOidZeth::_canHypnotiseTarget;
    using CGameOidZeth::_canPKCarryTarget;
    using CGameOidZeth::_canPKExtractTarget;
    using CGameOidZeth::_canPKTarget;
    using CGameOidZeth::_canPKTransmogrifyTarget;
    using CGameOidZeth::_handleCurrentPKMode;
    using CGameOidZeth::_manageBodySnatch;
    using CGameOidZeth::_startPKFreeze;
    using CGameOidZeth::mapWeapons;

    // The player belongs to the fixture and was attached by hand in Drive, so the pointer is
    // dropped before the base destructors run.
    ~ContestZeth() override { mpPlayer = nullptr; }
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    // Holds the prop in psychokinesis with the ability, as the menu leaves it.
    void Hold(CGameOidProp* prop, int ability)
    {
        // The listener has to leave the old target before the pointer is overwritten, or the old
        // prop would go on notifying an alien that no longer holds it.
        if (mpPKTarget)
            mpPKTarget->RemoveListener(&mPKTargetListener);
        mpPKTarget = prop;
        if (prop)
            prop->AddListener(&mPKTargetListener);
        miPKAbility = ability;
        // The mode is switched on even for a null prop, which gives a test the state of
        // psychokinesis without a target. The transition time restarts at zero so that nothing is
        // left over from an earlier hold.
        mFlagsB.mbPKMode = true;
        mfBodySnatchTransitionTime = 0.0f;
    }
    void SetYaw(float yaw) { mfYaw = yaw; }
    float GetYaw() const { return mfYaw; }
    void SetHealth(float health) { mfHealth = health; }
    float GetTransitionTime() const { return mfBodySnatchTransitionTime; }
    EWeaponType GetWeaponBeforeSnatch() const { return meWeaponBeforeSnatch; }
    CAnimObject* GetOwnFigure() const
    {
        return mpVisual ? static_cast<CAnimObject*>(mpVisual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    }
    float GetFallSpeed() const { return mGroundState.mfFallSpeed; }
};

// A human whose carried flag the test sets.
class ContestHuman : public CGameOidAIHuman
{
public:
    // Changes the held bit alone; the other flags of the human stay as they were.
    void SetCarried(bool carried) { muFlags = carried ? muFlags | kFlagHeld : muFlags & ~kFlagHeld; }
};

// One script call as it was heard: its name, its first argument if that was an object, and the
// alien in context at that moment.
struct SContestCall
{
    std::string mName;
    CGameObject* mpObject;
    CGameOid* mpContext;
};

// The list is a local static of an inline function, so every source file that includes this header
// shares the same one.
inline std::vector<SContestCall>& ContestCalls()
{
    static std::vector<SContestCall> sCalls;
    return sCalls;
}

// Stands in for the script engine: it records the call and reports success. The context is read
// here, during the call, because it need not be set any more once the call has returned.
inline int ContestCaller(const char* name, const SScriptArg* args, int count)
{
    // The count is tested first, so a call without arguments never reads args[0]; a first argument
    // of another kind is recorded as null.
    CGameObject* object = count > 0 && args[0].meType == SScriptArg::kObject ? args[0].mpObject : nullptr;
    ContestCalls().push_back({name, object, LuaLibQex::GetContextualZeth()});
    return CScriptCallSeam::kStatusOk;
}

// Returned by reference so that Input can move it. It is not reset between tests, so the remote
// sees time going forward from one test to the next.
inline double& ContestInputClock()
{
    static double sNow = 900.0;
    return sNow;
}

inline double ContestInputNow()
{
    return ContestInputClock();
}

// Every test starts from this scene: an alien that is initialised, driven and enabled, with no
// humans, no buttons down and an empty call list.
class ZethContestTest : public GameWorldTest
{
protected:
    void SetUp() override
    {
        // The game's controls start on the process's own update manager.
        StartGameOnce();
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        // Read before the test's own mode is constructed, because TearDown hands this value back
        // to GameState.
        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Qorv::Vector3(0.5f, 0.5f, 0.5f);
        mSphere.muMotionType = CPhysicsParams::kMotionKeyframed;
        // The blocks refer to each other, and are referred to by the mode, through plain addresses
        // of fixture members, so they must not be replaced while the alien lives.
        mBlock.mpPhysicsParamBlock = &mSphere;
        mBlock.mfMaxHealthBase = 100.0f;
        mBlock.mfHealthWarningThresholdRatio = 0.25f;
        mBlock.mfHealthHiddenThresholdRatio = 0.5f;
        mBlock.mfRegenerationDelay = 1000.0f;
        mBlock.mfBodysnatchTransitionDuration = 1.0f;
        mBlock.mfPKSuccessFreezeDuration = 0.5f;
        // The three ratios differ, so the rate at which health falls tells which level was used.
        mBlock.mfPKBaseHealthDecayRatio = 3.0f;
        mBlock.mfPKLevel1HealthDecayRatio = 2.0f;
        mBlock.mfPKLevel2HealthDecayRatio = 1.0f;
        mBlock.mfBodySnatchHealthWarningLevel = 0.5f;
        mBlock.mfJumpSpeed = 6.0f;
        mBlock.mfIdleAnimationDelay = 7.0f;
        mBlock.mfKnockdownDebounceTime = 5.0f;
        mBlock.mfPKTargetBreakRange = 100.0f;
        mpMode->mpZethParams = &mBlock;

        // The mesh scratch and the archetype slots are static, so both are emptied here before the
        // figure is built; otherwise entries of an earlier test could take part.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        mpFigure.reset(new CAnimObjectArchetype(16));
        mpFigure->PostStuff();
        for (const char* name : {"idle", "jump"})
        {
            mAnims.push_back(MakeTestAnimation(1.0f));
            // The figure receives a bare pointer and mAnims keeps the ownership, which is why
            // TearDown drops the figure before the animations.
            mpFigure->AddReferenceAnim(name, mAnims.back().get(), CAnimStateMachine::kKindState);
        }
        mpMode->mpZethArchetype = mpFigure.get();
        mpMode->mpAltZethArchetype = mpFigure.get();

        mHumanBlock.mfMaxHealth = 40.0f;
        mHumanBlock.mfCollideRadius = 0.5f;
        mHumanBlock.mCollisionExtents = Qorv::Vector3(0.5f, 1.0f, 0.5f);
        mHumanBlock.muFlagsA = CParamBlockProp::kPKTargetableByZeth | CParamBlockProp::kCarryClass1;
        mHumanBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mHumanBlock.mfIdleAmbientDelay = 5.0f; // the worn body idles on its own delay
        // All three entries are equal, so a contest regenerates at the same rate whichever of them
        // is read.
        mHumanBlock.mafBrainBattleRegenRate[0] = 2.0f;
        mHumanBlock.mafBrainBattleRegenRate[1] = 2.0f;
        mHumanBlock.mafBrainBattleRegenRate[2] = 2.0f;
        mHumanBlock.miNumBrainBattleParticles = 3;
        mpHumanType.reset(new CAIArchetype());
        mpHumanType->mpParamBlock = &mHumanBlock;
        mHumanAI.mbAllowHypnotize = true;
        mHumanAI.mbAllowBodysnatch = true;
        mpHumanType->mpAIParams = &mHumanAI;
        mpHumanType->mpVisualArchetype = mpFigure.get();
        mpHumanType->miDesignerType = 2;

        mRemote.Start(&ContestInputNow, {{47, ButtonARemote::kButtonMinus}});
        // Two polls with nothing down leave both the latest and the preceding sample without
        // buttons before the alien exists.
        Input(0);
        Input(0);
        mPlayer.reset(new DrivingPlayer(0, CPlayer::kAvatarModeZeth));
        mpZeth.reset(new ContestZeth());
        // A failure here skips the test body, but googletest still runs TearDown, which therefore
        // has to cope with a half-built scene.
        ASSERT_EQ(0u, mpZeth->Init());
        mpZeth->Drive(mPlayer.get());
        mpZeth->Enable();
        mPlayer->Drive(CPlayer::kAvatarModeZeth, mpZeth.get());
        // Done last, so script calls made while the alien is initialised and enabled do not appear
        // in a test's counts.
        ContestCalls().clear();
        CScriptCallSeam::SetCaller(&ContestCaller);
    }
    void TearDown() override
    {
        CScriptCallSeam::SetCaller(nullptr);
        Qorv::CallTrace::Enable(false);
        // The alien may still hold a human as its target and listen to it, so it goes first, while
        // the humans and the player exist.
        mpZeth.reset();
        for (CGameOidAIHuman* human : mHumans)
            CGameObject::DestroyObject(human);
        mHumans.clear();
        mPlayer.reset();
        // The sample is emptied and polled once more while the remote still runs, so a button held
        // at the end of a test does not reach the next one.
        Qorv::PlatformInput::Remote(0).mLive = Qorv::PlatformInput::SRemoteSample();
        Input(0);
        mRemote.Stop();
        mpHumanType.reset();
        // GameState gets the saved mode back before the test's mode is deleted, and that mode goes
        // before the figure it points to.
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpFigure.reset();
        mAnims.clear();
        CInventoryManager::Instance()->Reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    // An enabled human of the AI archetype, named, at the point facing yaw.
    ContestHuman* MakeHuman(const char* name, const Qorv::Vector3& at = Qorv::Vector3(0.0f, 0.0f, 3.0f),
                            float yaw = 0.0f)
    {
        auto* human = new ContestHuman();
        // The archetype, both parameter blocks and the name are in place before Init; the position
        // follows it, and Enable comes last.
        human->SetArchetype(*mpHumanType);
        human->SetPropParameterBlock(&mHumanBlock);
        human->SetAIParameterBlock(mpHumanType->mpAIParams);
        human->SetName(name);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(0u, human->Init());
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, yaw);
        human->InitializePosition(at, rot);
        human->Enable();
        mHumans.push_back(human);
        return human;
    }
    // Destroys a human of this test before its end.
    void Discard(CGameOidAIHuman* human)
    {
        // The entry is removed before the human is destroyed, so that TearDown does not destroy it
        // a second time.
        for (size_t i = 0; i < mHumans.size(); ++i)
            if (mHumans[i] == human)
                mHumans.erase(mHumans.begin() + static_cast<long>(i));
        CGameObject::DestroyObject(human);
    }
    static void Unlock(std::initializer_list<CInventoryManager::EUpgradeable> upgradeables)
    {
        for (CInventoryManager::EUpgradeable upgradeable : upgradeables)
            CInventoryManager::Instance()->SetUpgradeableUnlockState(upgradeable, true, false);
    }
    // One poll and controls update with the buttons down.
    static void Input(uint32_t buttons)
    {
        // The clock moves before the poll, so each sample gets a later time than the one before.
        ContestInputClock() += kContestTick;
        Qorv::PlatformInput::Remote(0).mLive.muButtons = buttons;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // One psychokinesis step of the ability running; the game clock moves first.
    bool Step(float dt = kContestTick)
    {
        CGameTimer::Advance(dt);
        mpZeth->_handleCurrentPKMode(dt);
        // The flag is read after the step, so the result turns false on the very step that ends
        // the contest.
        return mpZeth->GetFlagsA().mbInBrainBattle;
    }
    // One body-snatch upkeep with the buttons down.
    void Upkeep(uint32_t buttons = 0, float dt = kContestTick)
    {
        // The input clock moves by one fixed tick whatever dt is: Upkeep(0, 1.0f) advances the
        // game by a second and the remote by a thirtieth.
        Input(buttons);
        CGameTimer::Advance(dt);
        mpZeth->_manageBodySnatch(dt);
    }
    int CallsOf(const char* name) const
    {
        int count = 0;
        for (const SContestCall& call : ContestCalls())
            count += call.mName == name ? 1 : 0;
        return count;
    }
    static unsigned int Item(CInventoryManager::EInventoryItemGeneral item)
    {
        return CInventoryManager::Instance()->GetItemCount(CInventoryManager::InventoryItemSpec(item));
    }

    CParamBlockZeth mBlock;
    CPhysicsParams mSphere;
    CParamBlockProp mHumanBlock;
    CParamBlockAIHuman mHumanAI; // the default tuning, hypnosis and the snatch allowed
    std::unique_ptr<CAIArchetype> mpHumanType;
    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    ButtonARemote mRemote;
    std::unique_ptr<DrivingPlayer> mPlayer;
    std::unique_ptr<ContestZeth> mpZeth;
    // Plain pointers, because these objects have to be released through DestroyObject; the fixture
    // still owns them until Discard or TearDown.
    std::vector<CGameOidAIHuman*> mHumans;
};

} // namespace QorvTest
