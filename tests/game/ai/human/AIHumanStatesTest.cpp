// The AI human's state machine and locomotion: the order of a state change,
// which states let a behaviour's desire through, the timed state's kinds and
// leave rules, range attacks from Aim, water and crawling, backing up, the
// speed limit, voice-line rules and the random animation picks.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/ViewManager.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/CParamBlockHumanSounds.h"
#include "game/ai/behaviors/A_GenericCombatant.h"
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Combat.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "tests/game/hud/HudMinimapSupport.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidBomb.h"
#include "game/props/CInteractable.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/CWeapon.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "game/state/CParamBlockWorld.h"
#include "game/state/CQexCollisionMaterialParams.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

namespace {

using H = CGameOidAIHuman;
using Qorv::Vector3;

constexpr uint32_t kStatesTestStart = 500000;
constexpr float kHumanTick = 1.0f / 30.0f;

// Opens what the tests watch: the re-filter flag as the leave and enter
// handlers see it, and the water edges.
class StatesProbeHuman : public QorvTest::SteeredHuman
{
public:
    // A target's kind as the combat steps see it.
    void SetTag(uint32_t tag) { SetGameOidType(tag); }
    void SetInWater(bool inWater)
    {
        _setFlag(1, kFlag2InWater, inWater);
        if (inWater)
            _onEnterWater();
        else
            _onLeaveWater();
    }
    std::vector<uint8_t> mLeaveFlags;
    std::vector<uint8_t> mEnterFlags;
    void SetFaction(int faction) { miFaction = faction; }
    // The last blow taken: its action, type and inflictor; -1 before any.
    int miDamageAction = -1;
    int miDamageType = -1;
    int miInflictor = -1;

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3& hitPos,
                     EInflictorType inflictor) override
    {
        miDamageAction = static_cast<int>(action);
        miDamageType = static_cast<int>(type);
        miInflictor = static_cast<int>(inflictor);
        CGameOidAIHuman::_takeDamage(amount, action, type, hitPos, inflictor);
    }
    void _onLeaveState() override
    {
        mLeaveFlags.push_back(mauFlags[3]);
        CGameOidAIHuman::_onLeaveState();
    }
    void _onEnterState() override
    {
        CGameOidAIHuman::_onEnterState();
        mEnterFlags.push_back(mauFlags[3]);
    }
};

class StatesTestWeapon : public CWeapon
{
public:
    bool NeedsToReload() override { return mbReload; }
    void Reload() override { ++miReloads; }
    bool mbReload = false;
    int miPresses = 0;
    int miReloads = 0;

protected:
    void _triggerPress() override { ++miPresses; }
};

// Sound on with the test bank and one fire-and-forget archetype; sound goes
// back to its test state before the archetype goes.
struct SStatesSoundOn
{
    SStatesSoundOn()
    {
        SoundManager::SetForcedQuiet(false);
        mpSound.reset(QorvTest::MakeSingleArchetype("Yell", SoundManager::kCategorySFX,
                                                    CSoundArchetype::kSoundTypeFireAndForget));
        mbStarted = QorvTest::StartSoundWithTestBank(mDisc) >= 0;
    }
    ~SStatesSoundOn()
    {
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
    }
    DiscScratch mDisc;
    std::unique_ptr<CSoundSingleArchetype> mpSound;
    bool mbStarted = false;
};

class AIHumanStatesTest : public QorvTest::AIHumanFixture<>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = kStatesTestStart;

        mBlock.mfTurnRate = 2.0f;
        mAI.mfWalkRate = 2.0f;
        mAI.mfRunRate = 6.0f;
        mAI.mfBackupRate = 1.0f;
        mAI.mfSwimRate = 1.5f;
        mAI.mfCrawlTime = 2.0f;
        mAI.mfWalkStride = 1.0f;
        mAI.mfRunStride = 3.0f;
        mAI.mfBackupStride = 0.5f;
        mAI.mfSwimStride = 1.5f;
        mAI.mfCrawlStride = 0.5f;
        mAI.mfMaxSpeed = 5.0f;
        mAI.mfMaxAccel = 100.0f;
        mAI.mfMaxDecel = 100.0f;
    }
    StatesProbeHuman* MakeHuman()
    {
        if (!mpFigure)
            MakeFigure({"idle", "walk", "run", "crawl", "backup", "runfear", "investigatewalk", "Idle2"});
        return PlaceHuman<StatesProbeHuman>("Civ", Vector3(1.0f, 0.0f, 2.0f));
    }
    static void Tick(H* human, float dt = kHumanTick)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += CGameTimer::SecondsToMilliseconds(dt);
        human->PreCollideUpdate(dt);
    }
    static const char* CurrentAnim(const H* human)
    {
        return human->GetAnimOb() ? human->GetAnimOb()->GetCurAnimRefName() : "";
    }
};

// A change to the current state does nothing; a disabled human changes only
// to -1 (none); an enabled human idles in its motion scheme 3.
TEST_F(AIHumanStatesTest, AStateChangeToTheSameStateOrWhileDisabledDoesNothingButNone)
{
    StatesProbeHuman* human = MakeHuman();
    ASSERT_EQ(CGameOidProp::kStateIdle, human->GetState());
    EXPECT_EQ(CGameOidProp::kMotionSelfMovingSphere, human->GetMotionScheme());
    const size_t leaves = human->mLeaveFlags.size();
    human->ChangeState(CGameOidProp::kStateIdle);
    EXPECT_EQ(leaves, human->mLeaveFlags.size());

    human->Disable();
    ASSERT_EQ(CGameOidProp::kStateNone, human->GetState());
    human->ChangeState(CGameOidProp::kStateCarried);
    EXPECT_EQ(CGameOidProp::kStateNone, human->GetState());
    human->ChangeState(CGameOidProp::kStateNone);
    EXPECT_EQ(CGameOidProp::kStateNone, human->GetState());
}

// A human is aimed at by its block's offsets: the default, groin (type 1) and
// chest (type 2) points, turned with the human about its position.
TEST_F(AIHumanStatesTest, TheTargetPointsAreTheBlocksAimOffsetsTurnedWithTheHuman)
{
    mAI.mWeaponAimOffsetDefault = Vector3(0.0f, 1.0f, 0.0f);
    mAI.mWeaponAimOffsetGroin = Vector3(0.0f, 0.5f, 0.2f);
    mAI.mWeaponAimOffsetChest = Vector3(0.0f, 1.4f, 0.3f);
    StatesProbeHuman* human = MakeHuman();
    const struct
    {
        int type;
        Vector3 offset;
    } cases[] = {{0, mAI.mWeaponAimOffsetDefault},
                 {1, mAI.mWeaponAimOffsetGroin},
                 {2, mAI.mWeaponAimOffsetChest},
                 {7, mAI.mWeaponAimOffsetDefault}};
    for (const auto& c : cases)
    {
        Vector3 point;
        human->GetTargetPoint(point, static_cast<ETargetPointType>(c.type));
        EXPECT_EQ(Vector3(1.0f, 0.0f, 2.0f) + c.offset, point) << c.type;
    }
    Qorv::Quat turned;
    Qorv::QuatFromAxisAngle(turned, Vector3(0.0f, 1.0f, 0.0f), 0.5f * Qorv::kPi);
    human->InitializePosition(Vector3(1.0f, 0.0f, 2.0f), turned);
    Vector3 chest;
    human->GetTargetPoint(chest, static_cast<ETargetPointType>(2));
    EXPECT_NEAR(1.4f, chest.y, 1e-5f);
    EXPECT_NEAR(0.3f, std::hypot(chest.x - 1.0f, chest.z - 2.0f), 1e-5f) << "turned about the human";
    EXPECT_GT(std::fabs(chest.x - 1.0f), 0.29f) << "the forward offset turned a quarter";
}

// From a scheme-1 state (Thrown) to a scheme-3 state (Moving) the old state's
// leave handler sees the re-filter flag; the enter handler still does; it is
// clear once the change is done. Other changes never set it.
TEST_F(AIHumanStatesTest, TheCollisionRefilterFlagSpansOnlyASimulatedToSelfMovingChange)
{
    StatesProbeHuman* human = MakeHuman();
    human->ChangeState(H::kStateSimpleTimed);
    ASSERT_FALSE(human->mLeaveFlags.back() & H::kFlag4CollisionRefilter);
    human->ChangeState(CGameOidProp::kStateThrown);
    ASSERT_EQ(CGameOidProp::kMotionSimulated, human->GetMotionScheme());
    EXPECT_FALSE(human->mLeaveFlags.back() & H::kFlag4CollisionRefilter);

    human->ChangeState(CGameOidAI::kStateMoving);
    EXPECT_TRUE(human->mLeaveFlags.back() & H::kFlag4CollisionRefilter);
    EXPECT_TRUE(human->mEnterFlags.back() & H::kFlag4CollisionRefilter);
    EXPECT_FALSE(human->GetHumanFlags(3) & H::kFlag4CollisionRefilter);
    EXPECT_EQ(CGameOidProp::kMotionSelfMovingSphere, human->GetMotionScheme());
}

// Desires are dropped while firing, meleeing, dodging, stunned or zapped;
// a melee desire in Melee still turns the human.
TEST_F(AIHumanStatesTest, DesiresAreDroppedInBusyStatesButMeleeStillTurns)
{
    StatesProbeHuman* human = MakeHuman();
    const int busy[] = {H::kStateFire, H::kStateMelee, H::kStateDodge, H::kStateStunned, H::kStateZapped};
    for (int state : busy)
    {
        human->ChangeState(state);
        ASSERT_EQ(state, human->GetState());
        EXPECT_FALSE(human->CanDesireChangeState()) << state;
        human->AIDesireIdle(1.0f);
        human->AIDesireMove(CGameOidAI::kMovingRun, 1.0f);
        human->AIDesireCower();
        EXPECT_EQ(state, human->GetState());
        EXPECT_NE(1.0f, human->GetTargetFacingYaw()) << state;
    }
    human->ChangeState(H::kStateMelee);
    human->AIDesireMeleeAttack(0.75f);
    EXPECT_EQ(H::kStateMelee, human->GetState());
    EXPECT_FLOAT_EQ(0.75f, human->GetTargetFacingYaw());
}

// Kind 0 with time 0 sets no animation and ends on the next tick; kind 2
// never ends by itself, and with leave rule 1 the next desire replaces it.
TEST_F(AIHumanStatesTest, TimedStatesEndByTheirKind)
{
    StatesProbeHuman* human = MakeHuman();
    human->GetAnimOb()->ForcePose();
    ASSERT_STREQ("idle", CurrentAnim(human));
    human->ChangeStateSimpleTimed(H::kTimedSurprise, "walk", 0.0f, H::kDurationStretched, H::kCannotLeave);
    EXPECT_EQ(H::kStateSimpleTimed, human->GetState());
    EXPECT_STREQ("idle", CurrentAnim(human));
    human->AIDesireMove(CGameOidAI::kMovingRun, 0.0f);
    EXPECT_EQ(H::kStateSimpleTimed, human->GetState()); // may not be left
    Tick(human);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());

    human->ChangeStateSimpleTimed(H::kTimedIdleVariation, "Idle2", 0.0f, H::kDurationUntilDesire, H::kCanLeave);
    for (int i = 0; i < 300; ++i)
        Tick(human);
    EXPECT_EQ(H::kStateSimpleTimed, human->GetState());
    human->AIDesireMove(CGameOidAI::kMovingWalk, 0.0f);
    EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState());
}

// Kind 1 lasts its whole milliseconds; a surprise adds the "other" heat when
// the human looks at nothing.
TEST_F(AIHumanStatesTest, ATimedSurpriseLastsItsTimeAndAddsHeat)
{
    mAI.mfHeatAddSurprisedByOther = 2.5f;
    CHeatManager* heat = new CHeatManager();
    StatesProbeHuman* human = MakeHuman();
    human->ChangeStateSimpleTimed(H::kTimedSurprise, "walk", 0.1f, H::kDurationTimed, H::kCannotLeave);
    EXPECT_FLOAT_EQ(2.5f, heat->GetHeatValue());
    CGameObject::DestroyObject(heat);
    EXPECT_EQ(100u, human->GetSimpleTimedLength());
    Tick(human, 0.099f);
    EXPECT_EQ(H::kStateSimpleTimed, human->GetState());
    Tick(human, 0.001f);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
}

// After more than 0.2 s in Aim a range attack fires at once; at exactly
// 0.2 s it fires without the flag; a weapon needing a reload reloads.
TEST_F(AIHumanStatesTest, ARangeAttackFiresFromAimOrReloads)
{
    struct SCase
    {
        float mfAimed;
        bool mbReload;
        int miState;
        bool mbShotFired;
    };
    const SCase cases[] = {
        {0.25f, false, H::kStateFire, true},
        {0.2f, false, H::kStateFire, false},
        {0.25f, true, H::kStateReload, false},
    };
    for (const SCase& c : cases)
    {
        StatesProbeHuman* human = MakeHuman();
        auto* weapon = new StatesTestWeapon();
        weapon->mbReload = c.mbReload;
        human->SetWeapon(weapon);
        human->AIDesireAim(0.5f);
        ASSERT_EQ(H::kStateAim, human->GetState());
        Tick(human, c.mfAimed);
        human->AIDesireRangeAttack(0.5f, 0.1f, 20.0f);
        EXPECT_EQ(c.miState, human->GetState()) << c.mfAimed;
        EXPECT_EQ(c.mbShotFired, human->IsShotFired()) << c.mfAimed;
        EXPECT_FLOAT_EQ(20.0f, human->GetAimDistance());
    }
    // Without a weapon nothing changes outside Fire.
    StatesProbeHuman* unarmed = MakeHuman();
    unarmed->AIDesireRangeAttack(0.5f, 0.1f, 20.0f);
    EXPECT_EQ(CGameOidProp::kStateIdle, unarmed->GetState());
}

// In water every sub-state swims (walking when the figure cannot swim);
// leaving the water crawls for "Crawl Time" with desires ignored; then walks.
TEST_F(AIHumanStatesTest, WaterSwimsAndLeavingItCrawlsForTheCrawlTime)
{
    StatesProbeHuman* human = MakeHuman();
    EXPECT_FALSE(human->CanSwim());
    human->SetInWater(true);
    human->AIDesireMove(CGameOidAI::kMovingRun, 0.0f);
    EXPECT_EQ(CGameOidAI::kMovingSwim, human->GetMovingSubState());
    EXPECT_FLOAT_EQ(mAI.mfWalkRate, human->GetTargetSpeed());

    human->SetInWater(false);
    EXPECT_EQ(CGameOidAI::kMovingCrawl, human->GetMovingSubState());
    EXPECT_FALSE(human->CanDesireChangeState());
    human->AIDesireMove(CGameOidAI::kMovingRun, 0.0f);
    human->AIDesireIdle();
    EXPECT_EQ(CGameOidAI::kMovingCrawl, human->GetMovingSubState());
    Tick(human, 1.9f);
    EXPECT_EQ(CGameOidAI::kMovingCrawl, human->GetMovingSubState());
    Tick(human, 0.1f);
    EXPECT_EQ(CGameOidAI::kMovingWalk0, human->GetMovingSubState());
    EXPECT_STREQ("walk", CurrentAnim(human));
}

// A figure with "swim" swims at the swim rate.
TEST_F(AIHumanStatesTest, AFigureWithSwimSwimsAtTheSwimRate)
{
    MakeFigure({"idle", "walk", "swim"});
    StatesProbeHuman* human = MakeHuman();
    EXPECT_TRUE(human->CanSwim());
    human->AIDesireMove(CGameOidAI::kMovingSwim, 0.0f);
    EXPECT_FLOAT_EQ(mAI.mfSwimRate, human->GetTargetSpeed());
}

// Backing up faces the yaw and walks the other way.
TEST_F(AIHumanStatesTest, BackingUpFacesTheYawAndMovesOpposite)
{
    StatesProbeHuman* human = MakeHuman();
    human->AIDesireMove(CGameOidAI::kMovingBackup, 0.4f);
    EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState());
    EXPECT_FLOAT_EQ(0.4f, human->GetTargetFacingYaw());
    EXPECT_FLOAT_EQ(0.4f + Qorv::kPi, human->GetTargetMovementYaw());
    EXPECT_FLOAT_EQ(mAI.mfBackupRate, human->GetTargetSpeed());
}

// A desired speed above "Max Speed" is cut unless the human is deep-probed.
TEST_F(AIHumanStatesTest, SpeedIsCutToMaxSpeedUnlessProbed)
{
    StatesProbeHuman* human = MakeHuman();
    human->AIDesireMove(CGameOidAI::kMovingRun, 0.0f);
    ASSERT_FLOAT_EQ(6.0f, human->GetTargetSpeed());
    CGameOidProp::_updateMovement(1.0f, human);
    EXPECT_FLOAT_EQ(5.0f, human->GetSpeed());
    human->SetDeepProbed(true);
    CGameOidProp::_updateMovement(1.0f, human);
    EXPECT_FLOAT_EQ(6.0f, human->GetSpeed());
    // Acceleration limits the step.
    mAI.mfMaxDecel = 1.0f;
    human->AIDesireIdle();
    CGameOidProp::_updateMovement(0.5f, human);
    EXPECT_FLOAT_EQ(5.5f, human->GetSpeed());
}

// Turning is proportional to the angle left, the short way; in Melee the
// rate is capped at one half-turn per second times "Melee Turn Rate".
TEST_F(AIHumanStatesTest, TurningFollowsTheAngleLeftAndIsClampedInMelee)
{
    mAI.mfMeleeTurnRate = 2.0f;
    StatesProbeHuman* human = MakeHuman();
    human->AIDesireIdle(0.5f);
    CGameOidProp::_updateMovement(0.01f, human);
    // d = -0.5/pi, r = 5d: yaw moves by 0.01 * 5 * 0.5/pi * 2.
    EXPECT_NEAR(0.01f * 5.0f * 0.5f / Qorv::kPi * 2.0f, human->GetFacingYaw(), 1e-5f);

    // Entering the melee jumps to the wished yaw; a wish within it turns.
    StatesProbeHuman* melee = MakeHuman();
    melee->AIDesireMeleeAttack(0.0f);
    ASSERT_EQ(H::kStateMelee, melee->GetState());
    melee->AIDesireMeleeAttack(3.0f);
    CGameOidProp::_updateMovement(0.01f, melee);
    EXPECT_NEAR(0.01f * 1.0f * 2.0f, melee->GetFacingYaw(), 1e-5f);
}

// A line with a minimum delay is silent on its first request; asked every
// tick it is heard at most once per drawn delay; a random-stream line is
// dropped while another plays anywhere.
TEST_F(AIHumanStatesTest, VoiceLinesKeepToTheirDelaysAndTheOneStream)
{
    SStatesSoundOn on;
    ASSERT_TRUE(on.mbStarted);
    CSoundSingleArchetype* sound = on.mpSound.get();
    SVoiceSoundData& line = mSounds.maVoices[CParamBlockHumanSounds::kRunning];
    line.mpSoundArch = sound;
    line.mfChance = 100.0f;
    line.mfMinDelay = 1.0f;
    line.mfMaxDelay = 1.0f;
    StatesProbeHuman* human = MakeHuman();
    EXPECT_FALSE(human->_playHumanSound(CParamBlockHumanSounds::kRunning));
    int heard = 0;
    const unsigned int playing = SoundManager::GetFireAndForgetCount();
    for (int tick = 0; tick < 90; ++tick)
    {
        Tick(human);
        heard += human->_playHumanSound(CParamBlockHumanSounds::kRunning) ? 1 : 0;
    }
    EXPECT_EQ(2, heard); // 3 s of ticks, one silent delay first
    EXPECT_LT(playing, SoundManager::GetFireAndForgetCount());

    // No chance: never heard. No sound at all: nothing changes.
    SVoiceSoundData& yell = mSounds.maVoices[CParamBlockHumanSounds::kAggroYell];
    yell.mpSoundArch = sound;
    yell.mfChance = 0.0f;
    EXPECT_FALSE(human->_playHumanSound(CParamBlockHumanSounds::kAggroYell));
    EXPECT_FALSE(human->_playHumanSound(CParamBlockHumanSounds::kShrink));
    EXPECT_EQ(&yell, human->GetLastVoiceLine());

    CAudioRandomStream stream;
    SVoiceSoundData& scream = mSounds.maVoices[CParamBlockHumanSounds::kZapped];
    scream.mpRandomStream = &stream;
    scream.mfChance = 100.0f;
    const uint32_t saved = CAudioRandomStream::suTotalNumInstances;
    CAudioRandomStream::suTotalNumInstances = 1;
    EXPECT_FALSE(human->_playHumanSound(CParamBlockHumanSounds::kZapped));
    CAudioRandomStream::suTotalNumInstances = saved;
    EXPECT_FALSE(stream.IsEnabled());
}

// Without a usable first name the standard comes back; with both names the
// draw splits at 0.666 and 0.333, with one at 0.5.
TEST_F(AIHumanStatesTest, RandomPicksSplitByTheirThresholds)
{
    MakeFigure({"idle", "walk", "runfear", "runfear2", "investigatewalk2"});
    StatesProbeHuman* human = MakeHuman();
    EXPECT_STREQ("std", human->_randomlyPickAnimation("std", nullptr, "runfear2"));
    EXPECT_STREQ("std", human->_randomlyPickAnimation("std", "missing", "runfear2"));

    int counts[3] = {};
    int pairCounts[2] = {};
    for (int i = 0; i < 300; ++i)
    {
        Qorv::Random next(Qorv::gDefaultRandom.GetState());
        const float r = next.frand1();
        const char* picked = human->_randomlyPickAnimation("std", "runfear", "runfear2");
        const char* expected = r > 0.666f ? "runfear2" : (r > 0.333f ? "runfear" : "std");
        ASSERT_STREQ(expected, picked) << r;
        counts[r > 0.666f ? 2 : (r > 0.333f ? 1 : 0)]++;

        Qorv::Random again(Qorv::gDefaultRandom.GetState());
        const float s = again.frand1();
        const char* single = human->_randomlyPickAnimation("std", "runfear", "missing");
        ASSERT_STREQ(s > 0.5f ? "runfear" : "std", single) << s;
        pairCounts[s > 0.5f ? 1 : 0]++;
    }
    for (int n : counts)
        EXPECT_GT(n, 0);
    EXPECT_GT(pairCounts[0], 0);
    EXPECT_GT(pairCounts[1], 0);
}

// Idle plays an ambient move once the ambient time passes, then draws the
// next delay; entering Idle plays "idle".
TEST_F(AIHumanStatesTest, IdlePlaysAnAmbientMoveWhenItsDelayPasses)
{
    mBlock.mfIdleAmbientDelay = 1.0f;
    mBlock.mfIdleAmbientVariance = 0.0f;
    MakeFigure({"idle", "IdleAmbient1", "IdleAmbient2"});
    StatesProbeHuman* human = MakeHuman();
    human->GetAnimOb()->ForcePose();
    EXPECT_STREQ("idle", CurrentAnim(human));
    Tick(human, 0.5f);
    EXPECT_STREQ("idle", CurrentAnim(human));
    Tick(human, 0.6f);
    human->GetAnimOb()->ForcePose();
    const std::string now = CurrentAnim(human);
    EXPECT_TRUE(now == "IdleAmbient1" || now == "IdleAmbient2") << now;
    EXPECT_FLOAT_EQ(0.0f, human->GetTimeInState());
    EXPECT_FLOAT_EQ(1.0f, human->GetIdleAmbientTimer());
}

// The physical state the rest of the game reads, by state and sub-state.
TEST_F(AIHumanStatesTest, ThePhysicalStateFollowsStateAndSubState)
{
    StatesProbeHuman* human = MakeHuman();
    EXPECT_EQ(1, human->GetPhysicalState());
    human->AIDesireMove(CGameOidAI::kMovingRun, 0.0f);
    EXPECT_EQ(5, human->GetPhysicalState());
    human->AIDesireMove(CGameOidAI::kMovingBackup, 0.0f);
    EXPECT_EQ(6, human->GetPhysicalState());
    human->AIDesireMove(CGameOidAI::kMovingWalk, 0.0f);
    EXPECT_EQ(4, human->GetPhysicalState());
    human->AIDesireAim(0.0f);
    EXPECT_EQ(9, human->GetPhysicalState());
    human->ChangeState(H::kStateCower);
    EXPECT_EQ(0, human->GetPhysicalState());
}

// Footsteps and landings play the ground material's sound for the human's
// sex; other events, no material or no sound play nothing.
TEST_F(AIHumanStatesTest, FootstepsPlayTheGroundsSoundForTheHumansSex)
{
    SStatesSoundOn on;
    ASSERT_TRUE(on.mbStarted);
    char footstep[] = "FOOTSTEP";
    char land[] = "LAND";
    char other[] = "WAVE";
    const char* savedStep = CGameOidZeth::mpAnimEventId_FOOTSTEP;
    const char* savedLand = CGameOidZeth::mpAnimEventId_LAND;
    CGameOidZeth::mpAnimEventId_FOOTSTEP = footstep;
    CGameOidZeth::mpAnimEventId_LAND = land;
    CQexCollisionMaterialParams dirt;
    dirt.mpHumanMaleFootstep = on.mpSound.get();
    dirt.mpHumanFemaleLand = on.mpSound.get();

    StatesProbeHuman* human = MakeHuman();
    const unsigned int before = SoundManager::GetFireAndForgetCount();
    human->HandleAnimNotificationEvent(footstep);
    EXPECT_EQ(before, SoundManager::GetFireAndForgetCount()) << "no material";
    human->GetGroundState().mpGroundMaterial = &dirt;
    human->HandleAnimNotificationEvent(other);
    human->HandleAnimNotificationEvent(land);
    EXPECT_EQ(before, SoundManager::GetFireAndForgetCount()) << "no male landing";
    human->HandleAnimNotificationEvent(footstep);
    EXPECT_EQ(before + 1, SoundManager::GetFireAndForgetCount());

    mAI.mbFemale = true;
    StatesProbeHuman* woman = MakeHuman();
    EXPECT_TRUE(woman->IsFemale());
    woman->GetGroundState().mpGroundMaterial = &dirt;
    woman->HandleAnimNotificationEvent(footstep);
    EXPECT_EQ(before + 1, SoundManager::GetFireAndForgetCount()) << "no female step";
    woman->HandleAnimNotificationEvent(land);
    EXPECT_EQ(before + 2, SoundManager::GetFireAndForgetCount());

    human->GetGroundState().mpGroundMaterial = nullptr;
    woman->GetGroundState().mpGroundMaterial = nullptr;
    CGameOidZeth::mpAnimEventId_FOOTSTEP = savedStep;
    CGameOidZeth::mpAnimEventId_LAND = savedLand;
}

// The radioactive colour pulses between the world's two colours once per
// cycle; an elapsed time equal to the cycle is kept, only a larger one wraps.
TEST_F(AIHumanStatesTest, TheRadioactiveColourPulsesOncePerCycle)
{
    const float savedTime = H::sfRadioactiveZombieTimeParameter;
    uint8_t savedColor[4];
    std::copy(H::sauRadioactiveZombieColor, H::sauRadioactiveZombieColor + 4, savedColor);
    {
        CParamBlockWorld world;
        world.mfRadioactiveCycleTime = 2.0f;
        world.mBaseRadioactiveZombieColor = Qorv::Color(0, 0, 0, 255);
        world.mZombieColorControl = Qorv::Color(200, 100, 50, 255);
        H::sfRadioactiveZombieTimeParameter = 0.0f;
        H::GlobalUpdate(0.5f); // a quarter cycle: all control
        EXPECT_EQ(200, H::sauRadioactiveZombieColor[0]);
        EXPECT_EQ(100, H::sauRadioactiveZombieColor[1]);
        EXPECT_EQ(255, H::sauRadioactiveZombieColor[3]);
        H::GlobalUpdate(1.5f);
        EXPECT_FLOAT_EQ(2.0f, H::sfRadioactiveZombieTimeParameter);
        EXPECT_NEAR(100, H::sauRadioactiveZombieColor[0], 1);
        H::GlobalUpdate(0.5f);
        EXPECT_FLOAT_EQ(0.5f, H::sfRadioactiveZombieTimeParameter);
    }
    H::sfRadioactiveZombieTimeParameter = savedTime;
    std::copy(savedColor, savedColor + 4, H::sauRadioactiveZombieColor);
}

// An interaction teleports the human to the spot, faces its yaw and plays the
// archetype's animation for its type; a spot type without one only teleports;
// a second request while interacting is ignored; the transition out plays the
// transition for its type and goes to rest.
TEST_F(AIHumanStatesTest, InteractionsTakeTheSpotAndPlayTheTypesAnimation)
{
    MakeFigure({"idle", "Interact1", "InteractTransition1"});
    auto* figure = static_cast<CAnimObjectAIArchetype*>(mpFigure.get());
    figure->maiInteractableTypes[0] = 4;
    figure->maiTransitionTypes[0] = 4;
    CInteractable bench(Vector3(3.0f, 0.0f, 5.0f), 0.5f, 4, 2.0f, false, true);
    CInteractable well(Vector3(6.0f, 0.0f, 1.0f), 0.25f, 9, 2.0f, false, false);

    StatesProbeHuman* human = MakeHuman();
    human->AIDesireInteract(&well);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
    EXPECT_FLOAT_EQ(6.0f, PosOf(human).x);

    human->AIDesireInteract(&bench);
    EXPECT_EQ(H::kStateInteract, human->GetState());
    EXPECT_FLOAT_EQ(3.0f, PosOf(human).x);
    EXPECT_FLOAT_EQ(5.0f, PosOf(human).z);
    EXPECT_FLOAT_EQ(0.5f, human->GetTargetFacingYaw());
    EXPECT_EQ(CGameOidProp::kMotionAtRest, human->GetMotionScheme());
    human->AIDesireInteract(&well);
    EXPECT_FLOAT_EQ(3.0f, PosOf(human).x) << "ignored while interacting";

    human->AIDesireTransitionFromInteraction(-1);
    EXPECT_EQ(H::kStateInteract, human->GetState());
    human->AIDesireTransitionFromInteraction(4);
    EXPECT_EQ(H::kStateTransitionFromInteract, human->GetState());
    EXPECT_EQ(CGameOidProp::kMotionAtRest, human->GetMotionScheme());
}

// A surprise lasts the AI block's "Surprise Time" and may not be left; a
// timed special animation ends in Idle after its time.
TEST_F(AIHumanStatesTest, SurpriseAndSpecialAnimationsRunTheirTimes)
{
    mAI.mfSurpriseTime = 0.5f;
    StatesProbeHuman* human = MakeHuman();
    human->AIDesireSurprise(1.25f);
    EXPECT_EQ(H::kStateSimpleTimed, human->GetState());
    EXPECT_EQ(H::kTimedSurprise, human->GetSimpleTimedSubState());
    EXPECT_EQ(500u, human->GetSimpleTimedLength());
    EXPECT_EQ(H::kCannotLeave, human->GetSimpleTimedLeaveRule());
    EXPECT_FLOAT_EQ(1.25f, human->GetTargetFacingYaw());
    Tick(human, 0.5f);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());

    human->AIDesireSpecialAnim(0.2f, true);
    EXPECT_EQ(H::kDurationTimed, human->GetSimpleTimedDuration());
    Tick(human, 0.1f);
    EXPECT_EQ(H::kStateSimpleTimed, human->GetState());
    Tick(human, 0.1f);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
}

// Fire waits Min + r (Max - Min) of aiming, shoots once, holds for "Firing
// Frame Delay" and goes back to Aim, or to Reload when the weapon asks.
TEST_F(AIHumanStatesTest, FireShootsOnceAfterItsRandomAimDelay)
{
    mAI.mfMinAimingDelay = 0.5f;
    mAI.mfMaxAimingDelay = 1.0f;
    mAI.mfFiringFrameDelay = 0.3f;
    mAI.mfReloadTime = 0.4f;
    for (const bool reload : {false, true})
    {
        StatesProbeHuman* human = MakeHuman();
        auto* weapon = new StatesTestWeapon();
        human->SetWeapon(weapon);
        Qorv::Random copy(Qorv::gDefaultRandom.GetState());
        const float r = copy.frand1();
        const uint32_t aimMs = static_cast<uint32_t>(1000.0f * (0.5f + r * 0.5f));
        const uint32_t start = CGameTimer::GetMilliseconds();
        human->AIDesireRangeAttack(0.5f, 0.0f, 10.0f); // from Idle: no shot on entry
        ASSERT_EQ(H::kStateFire, human->GetState());
        EXPECT_EQ(0, weapon->miPresses);
        while (weapon->miPresses == 0 && CGameTimer::GetMilliseconds() - start < 2000)
            Tick(human, 0.01f);
        const uint32_t shotAt = CGameTimer::GetMilliseconds() - start;
        EXPECT_GE(shotAt, aimMs);
        EXPECT_LT(shotAt, aimMs + 11);
        EXPECT_TRUE(human->IsShotFired());
        weapon->mbReload = reload;
        while (human->GetState() == H::kStateFire && CGameTimer::GetMilliseconds() - start < 4000)
            Tick(human, 0.01f);
        EXPECT_EQ(1, weapon->miPresses) << "one shot per Fire";
        EXPECT_GE(CGameTimer::GetMilliseconds() - start - shotAt, 300u);
        EXPECT_EQ(reload ? H::kStateReload : H::kStateAim, human->GetState());
        if (reload)
        {
            weapon->mbReload = false;
            Tick(human, 0.39f);
            EXPECT_EQ(H::kStateReload, human->GetState());
            Tick(human, 0.02f);
            EXPECT_EQ(1, weapon->miReloads);
            EXPECT_EQ(H::kStateAim, human->GetState());
        }
    }
}

// Each shot flashes the shooter on every local minimap that does not already
// mark it as an enemy.
TEST_F(AIHumanStatesTest, AShotFlashesTheShooterOnMinimapsThatDoNotMarkIt)
{
    mAI.mfFiringFrameDelay = 0.1f;
    QorvTest::PlacedMinimaps minimaps;
    CQEXHud* hud = CQEXHud::Create(2);
    ASSERT_NE(nullptr, hud);
    StatesProbeHuman* human = MakeHuman();
    auto* weapon = new StatesTestWeapon();
    human->SetWeapon(weapon);
    hud->GetMinimap(1)->AddBlip(CMapBlip::ENEMY, human, false);
    human->AIDesireRangeAttack(0.0f, 0.0f, 10.0f);
    while (weapon->miPresses == 0 && human->GetState() == H::kStateFire)
        Tick(human, 0.01f);
    EXPECT_EQ(1, weapon->miPresses);
    EXPECT_TRUE(hud->GetMinimap(0)->ContainsBlip(CMapBlip::ENEMYSHOT, human));
    EXPECT_FALSE(hud->GetMinimap(1)->ContainsBlip(CMapBlip::ENEMYSHOT, human)) << "already an enemy there";
    CQEXHud::DestroyInstance();
}

std::vector<std::string> gBombScriptCalls;
int recordBombScriptCall(const char* name, const CScriptCallSeam::SArg*, int)
{
    gBombScriptCalls.emplace_back(name);
    return CScriptCallSeam::kStatusOk;
}

// A carrier at a plant fraction of 0 drops its bomb on the first tick of the
// state, tells the scripts and drops nothing more. The carried bomb sleeps
// and wakes with its carrier, so a carrier made asleep leaves no live bomb in
// the world.
TEST_F(AIHumanStatesTest, PlantingDropsTheCarriedBombOnceAndTellsTheScripts)
{
    CParamBlockBomb bombBlock;
    bombBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
    CPropArchetype bombArchetype;
    bombArchetype.SetName("Bomb");
    bombArchetype.mpParamBlock = &bombBlock;
    mAI.mpBombArchetype = static_cast<CNamedObject*>(&bombArchetype);
    mAI.mfBombPlantPointAnimFraction = 0.0f;
    MakeFigure({"idle", "walk", "run", "plantbomb"});
    StatesProbeHuman* human = MakeHuman();
    CGameOidBomb* bomb = human->GetCarriedBomb();
    ASSERT_NE(nullptr, bomb);
    EXPECT_TRUE(bomb->IsEnabled());
    human->Disable();
    EXPECT_FALSE(bomb->IsEnabled());
    human->Enable();
    EXPECT_TRUE(bomb->IsEnabled());
    gBombScriptCalls.clear();
    CScriptCallSeam::SetCaller(&recordBombScriptCall);
    human->AIDesirePlaceBomb();
    ASSERT_EQ(H::kStatePlantBomb, human->GetState());
    Tick(human);
    EXPECT_EQ(nullptr, human->GetCarriedBomb());
    EXPECT_TRUE(bomb->GetBombFlags() & CGameOidBomb::kBombPlanted);
    const auto drops = [] {
        return std::count(gBombScriptCalls.begin(), gBombScriptCalls.end(), "GBL_OnPropCarrierDropping");
    };
    EXPECT_EQ(1, drops());
    Tick(human);
    EXPECT_EQ(1, drops()) << "dropped once";
    CScriptCallSeam::SetCaller(nullptr);
    CGameObject::DestroyObject(bomb);
    mAI.mpBombArchetype = nullptr;
}

// "Weapon Params" holds the block as the level's linker stores it, a game
// object: a generic gun block arms the human with a generic gun over it, a
// block of another kind arms it with nothing.
TEST_F(AIHumanStatesTest, AWeaponBlockArmsTheHumanWithAGenericGun)
{
    CParamBlockWeaponGenericGun gunBlock;
    CParamBlockBehavior_Combat notAWeapon;
    struct SCase
    {
        CGameObject* mpBlock;
        bool mbArmed;
    };
    for (const SCase& c : {SCase{&gunBlock, true}, SCase{&notAWeapon, false}})
    {
        mAI.mpWeaponParams = c.mpBlock;
        StatesProbeHuman* human = MakeHuman();
        auto* gun = human->GetWeapon()
                        ? static_cast<CWeaponGenericGun*>(human->GetWeapon()->GetAs(&CWeaponGenericGun::s_ClassInfo))
                        : nullptr;
        EXPECT_EQ(c.mbArmed, gun != nullptr);
        if (gun)
        {
            EXPECT_EQ(&gunBlock, gun->GetParamBlock());
        }
    }
    mAI.mpWeaponParams = nullptr;
}

// The dodge runs sideways at the dodge speed; the desired speed stays "Run
// Rate" for the translate share of "Dodge Time", then the human recovers.
TEST_F(AIHumanStatesTest, DodgeRunsForItsTranslateShareThenRecovers)
{
    mAI.mfRunRate = 6.0f;
    mAI.mfDodgeTime = 0.6f;
    mAI.mfDodgeRecoverTime = 0.3f;
    for (const float ratio : {0.5f, 1.0f})
    {
        mAI.mfDodgeTranslateRatio = ratio;
        StatesProbeHuman* human = MakeHuman();
        human->AIDesireDodge(true, 0.0f);
        ASSERT_EQ(H::kStateDodge, human->GetState());
        EXPECT_FLOAT_EQ(Qorv::kPi * 0.5f, human->GetTargetMovementYaw());
        Tick(human, 0.4f);
        EXPECT_FLOAT_EQ(ratio < 1.0f ? 0.0f : 6.0f, human->GetTargetSpeed()) << ratio;
        Tick(human, 0.15f);
        EXPECT_FLOAT_EQ(ratio < 1.0f ? 0.0f : 6.0f, human->GetTargetSpeed()) << ratio;
        Tick(human, 0.1f); // past the dodge: recovering
        EXPECT_TRUE(human->GetHumanFlags(1) & H::kFlag2DodgeRecovering);
        EXPECT_FLOAT_EQ(0.0f, human->GetTargetSpeed());
        EXPECT_EQ(H::kStateDodge, human->GetState());
        Tick(human, 0.31f);
        EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
        EXPECT_FALSE(human->GetHumanFlags(1) & H::kFlag2DodgeRecovering);
    }
}

// The melee lunges at its speed, resolves its hit once after "Melee Lunge
// Time" (nothing perceived: no damage), stops turning, and runs out its time.
TEST_F(AIHumanStatesTest, MeleeResolvesOnceAfterTheLungeAndRunsOut)
{
    mAI.mfMeleeTime = 0.8f;
    mAI.mfMeleeLungeTime = 0.3f;
    mAI.mfMeleeLungeSpeed = 4.0f;
    StatesProbeHuman* human = MakeHuman();
    human->AIDesireMeleeAttack(1.0f);
    ASSERT_EQ(H::kStateMelee, human->GetState());
    EXPECT_FLOAT_EQ(4.0f, human->GetTargetSpeed());
    Tick(human, 0.3f); // exactly the lunge time: not yet
    EXPECT_FALSE(human->GetHumanFlags(1) & H::kFlag2MeleeHitResolved);
    Tick(human, 0.02f);
    EXPECT_TRUE(human->GetHumanFlags(1) & H::kFlag2MeleeHitResolved);
    EXPECT_FLOAT_EQ(0.0f, human->GetTargetSpeed());
    human->AIDesireMeleeAttack(-1.0f); // turns the wish, but the blow is struck
    Tick(human, 0.1f);
    EXPECT_FLOAT_EQ(1.0f, human->GetTargetFacingYaw());
    Tick(human, 0.4f);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
}

// The one hit test after the lunge lands only on a hostile focus within the
// hit distance and the 0.8 cone of the facing; a zombie's blow is its own kind.
TEST_F(AIHumanStatesTest, MeleeStrikesOnlyAFocusInReachAndAhead)
{
    mAI.mfMeleeTime = 0.8f;
    mAI.mfMeleeLungeTime = 0.3f;
    mAI.mfMeleeLungeSpeed = 0.0f;
    mAI.mfMeleeHitDistance = 1.5f;
    mAI.mfMeleeAttackDamage = 5.0f;
    struct SCase
    {
        const char* mpWhat;
        Vector3 mOffset; // from the striker, which faces +z
        bool mbZombie;
        bool mbHit;
    };
    const SCase cases[] = {
        {"ahead in reach", Vector3(0.0f, 0.0f, 1.0f), false, true},
        {"ahead, out of reach", Vector3(0.0f, 0.0f, 1.6f), false, false},
        {"behind", Vector3(0.0f, 0.0f, -1.0f), false, false},
        {"beside", Vector3(1.0f, 0.0f, 0.2f), false, false},
        {"a zombie's blow", Vector3(0.0f, 0.0f, 1.0f), true, true},
    };
    for (const SCase& c : cases)
    {
        StatesProbeHuman* striker = MakeHuman();
        StatesProbeHuman* target = MakeHuman();
        target->InitializePosition(PosOf(striker) + c.mOffset, Qorv::Quat());
        if (c.mbZombie)
        {
            striker->SetZombie(true);
            striker->SetFaction(1);
            target->SetFaction(2);
        }
        striker->SeeObject(target, kInterestHostile, Qorv::Dot(c.mOffset, c.mOffset), CGameOidAI::kFocusHostile);
        ASSERT_EQ(target, striker->GetMostInterestingObject()) << c.mpWhat;
        striker->AIDesireMeleeAttack(0.0f);
        ASSERT_EQ(H::kStateMelee, striker->GetState()) << c.mpWhat;
        const float health = target->GetHealth();
        Tick(striker, 0.32f);
        Tick(striker, 0.1f);
        EXPECT_EQ(c.mbHit, target->GetHealth() < health) << c.mpWhat;
        if (c.mbHit)
        {
            EXPECT_FLOAT_EQ(health - 5.0f, target->GetHealth()) << c.mpWhat;
            EXPECT_EQ(c.mbZombie ? 13 : 5, target->miDamageAction) << c.mpWhat;
            EXPECT_EQ(c.mbZombie ? 14 : 6, target->miDamageType) << c.mpWhat;
            EXPECT_EQ(striker->GetDesignerType() - 14, target->miInflictor) << c.mpWhat;
        }
        Tick(striker, 0.4f);
        EXPECT_EQ(CGameOidProp::kStateIdle, striker->GetState()) << c.mpWhat << ": the state runs out";
    }
}

// Smart movement on a world of water (the sea far above) or of nothing.
class MoveSmartTest : public AIHumanStatesTest
{
protected:
    void SetUp() override
    {
        AIHumanStatesTest::SetUp();
        muSavedProbes = CSolidGroundChecker::suProbeCount;
    }
    void TearDown() override
    {
        CWaterHeightManager::Shutdown();
        CSolidGroundChecker::suProbeCount = muSavedProbes;
        AIHumanStatesTest::TearDown();
    }
    void Flood(float* sea)
    {
        CWaterHeightManager::Init();
        CWaterHeightManager::Instance()->SetSeaLevelSource(sea);
    }
    // The side the next draw of the default generator picks.
    static bool NextSide()
    {
        Qorv::Random copy(Qorv::gDefaultRandom.GetState());
        const float r = copy.frand1();
        return (r < 1.0f ? r : 0.0f) < 0.5f;
    }
    uint32_t muSavedProbes = 0;
};

// Swimmers walk into water and non-swimmers steer 108 degrees aside in the
// same call (wait 0); the answer 1.9 units from the last probe is reused.
TEST_F(MoveSmartTest, WaterStopsOnlyNonSwimmersAndNearProbesAreCached)
{
    float sea = 100.0f;
    Flood(&sea);
    MakeFigure({"idle", "walk", "run", "swim"});
    StatesProbeHuman* swimmer = MakeHuman();
    ASSERT_TRUE(swimmer->CanSwim());
    A_MoveSmart mover;
    mover.Execute(swimmer, CGameOidAI::kMovingWalk, 0.5f);
    EXPECT_EQ(A_MoveSmart::kModeNormal, mover.GetMode());
    EXPECT_FLOAT_EQ(0.5f, swimmer->GetTargetMovementYaw());
    EXPECT_EQ(1u, CSolidGroundChecker::suProbeCount - muSavedProbes);
    // The sea drains: no ground at all now, but 1.9 units on the old answer holds.
    sea = -100.0f;
    swimmer->InitializePosition(Vector3(1.0f + 1.9f * std::sin(0.5f), 0.0f, 2.0f + 1.9f * std::cos(0.5f)),
                                Qorv::Quat());
    mover.Execute(swimmer, CGameOidAI::kMovingWalk, 0.5f);
    EXPECT_EQ(A_MoveSmart::kModeNormal, mover.GetMode());
    EXPECT_EQ(1u, CSolidGroundChecker::suProbeCount - muSavedProbes);
    swimmer->InitializePosition(Vector3(1.0f + 2.1f * std::sin(0.5f), 0.0f, 2.0f + 2.1f * std::cos(0.5f)),
                                Qorv::Quat());
    mover.Execute(swimmer, CGameOidAI::kMovingWalk, 0.5f);
    // The wanted way, then the go-around way.
    EXPECT_EQ(3u, CSolidGroundChecker::suProbeCount - muSavedProbes);
    EXPECT_EQ(A_MoveSmart::kModeGoingAround, mover.GetMode()) << "a drop stops swimmers too";

    sea = 100.0f;
    mpFigure.reset();
    MakeFigure({"idle", "walk", "run"});
    StatesProbeHuman* walker = MakeHuman();
    ASSERT_FALSE(walker->CanSwim());
    A_MoveSmart dry;
    EXPECT_EQ(A_MoveSmart::kModeNormal, dry.GetMode());
    dry.Execute(walker, CGameOidAI::kMovingWalk, 0.0f);
    EXPECT_EQ(A_MoveSmart::kModeGoingAround, dry.GetMode());
    EXPECT_EQ(CGameOidAI::kStateMoving, walker->GetState());
    // The go-around way is water too: a second go-around in the same call.
    EXPECT_EQ(2u, dry.GetStuckFactor());
    EXPECT_NE(0.0f, walker->GetTargetMovementYaw());
}

// Water beyond z = -3, solid ground before it.
int32_t waterBeyondMinusThree(const Vector3& point)
{
    return point.z < -3.0f ? CSolidGroundChecker::kWater : CSolidGroundChecker::kSolidGround;
}

// The probe 4 units ahead of an actor on its wanted way: however it turns
// where it stands, the answer holds until the actor has gone 2 units from
// where it was probed. A go-around's way is probed afresh and leaves the
// wanted way's answer as it was.
TEST_F(MoveSmartTest, TheWantedWayIsProbedOncePerTwoUnitsWalkedHoweverTheActorTurns)
{
    CSolidGroundChecker::spGroundMap = &waterBeyondMinusThree;
    const auto ahead = [](const Vector3& actor, float yaw) {
        return actor + Vector3(std::sin(yaw), 0.0f, std::cos(yaw)) * A_MoveSmart::kProbeAhead;
    };
    const Vector3 start(0.0f, 0.0f, 0.0f);
    const Vector3 on(0.0f, 0.0f, -2.1f);
    const struct
    {
        const char* mpWhat;
        bool mbWanted;
        Vector3 mActor;
        float mfYaw;
        int32_t miAnswer;
        uint32_t muProbes; // in all so far
    } steps[] = {
        {"the first probe", true, start, 0.0f, CSolidGroundChecker::kSolidGround, 1},
        {"a quarter turn in place", true, start, Qorv::kHalfPi, CSolidGroundChecker::kSolidGround, 1},
        {"about face, water behind", true, start, Qorv::kPi, CSolidGroundChecker::kSolidGround, 1},
        {"1.9 units walked", true, Vector3(0.0f, 0.0f, -1.9f), Qorv::kPi, CSolidGroundChecker::kSolidGround, 1},
        {"2.1 units walked", true, on, Qorv::kPi, CSolidGroundChecker::kWater, 2},
        {"1.9 units on the last point", true, Vector3(0.0f, 0.0f, -0.2f), Qorv::kPi, CSolidGroundChecker::kWater, 2},
        {"a go-around's way", false, on, Qorv::kPi + A_MoveSmart::kAvoidAngle, CSolidGroundChecker::kSolidGround, 3},
        {"the wanted way again", true, on, Qorv::kPi, CSolidGroundChecker::kWater, 3},
    };
    CSolidGroundChecker checker;
    for (const auto& step : steps)
    {
        const Vector3 point = ahead(step.mActor, step.mfYaw);
        EXPECT_EQ(step.miAnswer,
                  step.mbWanted ? checker.CheckGroundAhead(point, step.mActor) : checker.CheckGround(point))
            << step.mpWhat;
        EXPECT_EQ(step.muProbes, CSolidGroundChecker::suProbeCount - muSavedProbes) << step.mpWhat;
    }
    CSolidGroundChecker::spGroundMap = nullptr;
}

// Backing into a drop: the test runs along yaw + pi; the human goes around
// running forwards (sub-state 2) 108 degrees off that, on a side kept 10 s.
TEST_F(MoveSmartTest, BackingIntoADropGoesAroundForwardsOnAKeptSide)
{
    StatesProbeHuman* human = MakeHuman();
    const Vector3 at = PosOf(human);
    const float backYaw = Qorv::kPi; // backing up while facing 0
    // Solid ground only where either side would lead.
    const float yawA = AIWrapAngle(backYaw - A_MoveSmart::kAvoidAngle);
    const float yawB = AIWrapAngle(backYaw + A_MoveSmart::kAvoidAngle);
    QorvTest::Walker groundA(at + Vector3(std::sin(yawA), 0.0f, std::cos(yawA)) * 4.0f, false, 5);
    QorvTest::Walker groundB(at + Vector3(std::sin(yawB), 0.0f, std::cos(yawB)) * 4.0f, false, 5);
    const bool side = NextSide();
    A_MoveSmart mover;
    mover.Execute(human, CGameOidAI::kMovingBackup, 0.0f);
    ASSERT_EQ(A_MoveSmart::kModeGoingAround, mover.GetMode());
    EXPECT_EQ(side, mover.GetSide());
    EXPECT_NEAR(side ? yawA : yawB, mover.GetGoAroundYaw(), 1e-5f);
    EXPECT_NEAR(side ? yawA : yawB, human->GetTargetMovementYaw(), 1e-5f);
    EXPECT_EQ(CGameOidAI::kMovingRun, human->GetMovingSubState());
    EXPECT_EQ(1u, mover.GetStuckFactor());
    // After the go-around time the wanted way is tried again: the side holds
    // whatever the generator says, inside its 10 s.
    const uint32_t sideStart = mover.GetSideTimer().muStart;
    for (int i = 0; i < 3; ++i)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += 3001;
        mover.Execute(human, CGameOidAI::kMovingBackup, 0.0f);
        EXPECT_EQ(side, mover.GetSide());
        EXPECT_EQ(sideStart, mover.GetSideTimer().muStart);
    }
    // More than the stuck time (1 s) since the last go-around: the count is gone.
    EXPECT_EQ(0u, mover.GetStuckFactor());
}

// A wall (the body pushed back) is gone around a quarter turn from the push
// at once, without a ground probe, on the quarter nearer the wanted way
// (measured the short way round, across +-pi too). A head-on push leaves both
// as near: the quarter slid along last time holds. Still pressed along the
// go-around way, the same call keeps that way.
TEST_F(MoveSmartTest, AWallIsGoneAroundOnTheQuarterOfItsPushNearerTheWantedWay)
{
    float sea = 100.0f;
    Flood(&sea);
    MakeFigure({"idle", "walk", "run", "swim"});
    const struct
    {
        float mfPush;
        float mfWanted;
        float mfAvoid;
    } cases[] = {
        {Qorv::kPi - 0.1f, 0.0f, Qorv::kHalfPi - 0.1f},
        {-Qorv::kPi + 0.1f, 0.0f, -Qorv::kHalfPi + 0.1f},
        {Qorv::kPi - 0.3f, 0.5f, Qorv::kHalfPi - 0.3f},
        {-0.2f, 3.0f, -0.2f - Qorv::kHalfPi},               // the wanted way across +-pi from its quarter
        {0.2f, -3.0f, 0.2f + Qorv::kHalfPi},                // and the other way
        {2.0f, -1.3f, 2.0f + Qorv::kHalfPi - Qorv::kTwoPi}, // the quarter itself wraps
        {Qorv::kPi, 0.0f, Qorv::kHalfPi},                   // head-on: a new mover's quarter, push - pi/2
        {-Qorv::kPi, 0.0f, Qorv::kHalfPi},                  // the same push written as -pi
    };
    for (const auto& c : cases)
    {
        StatesProbeHuman* human = MakeHuman();
        human->Obstruct(c.mfPush);
        const uint32_t probes = CSolidGroundChecker::suProbeCount;
        A_MoveSmart mover;
        mover.Execute(human, CGameOidAI::kMovingWalk, c.mfWanted);
        EXPECT_EQ(A_MoveSmart::kModeGoingAround, mover.GetMode()) << c.mfPush << " " << c.mfWanted;
        EXPECT_NEAR(c.mfAvoid, mover.GetGoAroundYaw(), 1e-5f) << c.mfPush << " " << c.mfWanted;
        EXPECT_NEAR(c.mfAvoid, human->GetTargetMovementYaw(), 1e-5f) << c.mfPush << " " << c.mfWanted;
        EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState());
        EXPECT_EQ(probes, CSolidGroundChecker::suProbeCount) << "the push answers first";
    }

    // One mover pressed again and again, each time after the go-around ran
    // out: the quarter is chosen when a press begins and held while it lasts,
    // even as the push swings past head-on. A step free of the wall (over
    // water, which a swimmer walks on) ends the press.
    const struct
    {
        bool mbFreedBefore;
        float mfPush;
        float mfWanted;
        float mfAvoid;
    } presses[] = {
        {false, Qorv::kPi, -0.2f, -Qorv::kHalfPi},              // upper quarter nearer
        {false, Qorv::kPi - 0.1f, 0.0f, -Qorv::kHalfPi - 0.1f}, // held, though the lower is nearer now
        {true, Qorv::kPi, 0.0f, -Qorv::kHalfPi},                // a new head-on press: the last quarter
        {true, Qorv::kPi - 0.1f, 0.0f, Qorv::kHalfPi - 0.1f},   // a new press: the nearer quarter
    };
    StatesProbeHuman* human = MakeHuman();
    A_MoveSmart mover;
    for (const auto& p : presses)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += 3001;
        mover.Execute(human, CGameOidAI::kMovingWalk, p.mfWanted); // back to normal, no test
        ASSERT_EQ(A_MoveSmart::kModeNormal, mover.GetMode());
        if (p.mbFreedBefore)
        {
            human->Unobstruct();
            mover.Execute(human, CGameOidAI::kMovingWalk, p.mfWanted);
            ASSERT_EQ(A_MoveSmart::kModeNormal, mover.GetMode());
        }
        human->Obstruct(p.mfPush);
        mover.Execute(human, CGameOidAI::kMovingWalk, p.mfWanted);
        EXPECT_NEAR(p.mfAvoid, mover.GetGoAroundYaw(), 1e-5f) << p.mfPush << " " << p.mbFreedBefore;
    }
}

// A human walks at a wall it wants to go through, turning at its turn rate:
// the body stays pressed while it turns, so each step asks again. The wall is
// a segment the test holds the body's circle out of, reporting the push as
// the body's collision does. The sea stands over everything, so a swimmer's
// ground probes find water and only the wall is in its way.
TEST_F(MoveSmartTest, AHumanPressedAgainstAWallKeepsOneSideAndGetsRoundItsEnd)
{
    float sea = 100.0f;
    Flood(&sea);
    MakeFigure({"idle", "walk", "run", "swim"});
    constexpr float kRadius = 0.5f;
    constexpr float kDt = 1.0f / 30.0f;
    constexpr int kSteps = 600; // 20 s
    const struct
    {
        const char* mpWhat;
        float mfSlant; // the wall's turn about its middle, 3 ahead
    } walls[] = {{"head-on", 0.0f}, {"slant", 0.4f}};
    for (const auto& w : walls)
    {
        const Vector3 along(std::cos(w.mfSlant), 0.0f, -std::sin(w.mfSlant));
        const Vector3 middle(0.0f, 0.0f, 3.0f);
        const Vector3 a = middle - along * 4.0f;
        const Vector3 b = middle + along * 4.0f;
        StatesProbeHuman* human = MakeHuman();
        ASSERT_TRUE(human->CanSwim());
        human->Place(Vector3(0.0f, 0.0f, 0.0f));
        A_MoveSmart mover;
        int presses = 0;
        int sideSeen = 0; // -1 / +1: the quarter of the push gone along
        bool flipped = false;
        int step = 0;
        for (; step < kSteps && PosOf(human).z < 8.0f; ++step)
        {
            mover.Execute(human, CGameOidAI::kMovingWalk, 0.0f);
            float push = 0.0f;
            if (human->GetMovementObstructed(push) && mover.GetMode() == A_MoveSmart::kModeGoingAround)
            {
                const int side = AIWrapAngle(mover.GetGoAroundYaw() - push) < 0.0f ? -1 : 1;
                flipped = flipped || (sideSeen != 0 && side != sideSeen);
                sideSeen = side;
            }
            CGameTimer::suGameTimerLowerOrderMilliseconds += CGameTimer::SecondsToMilliseconds(kDt);
            CGameOidProp::_updateMovement(kDt, human);
            const float yaw = human->GetMovementYaw();
            const Vector3 from = PosOf(human);
            const Vector3 wanted = from + Vector3(std::sin(yaw), 0.0f, std::cos(yaw)) * (human->GetSpeed() * kDt);
            // Out of the wall along the way from its nearest point.
            const Vector3 ab = b - a;
            const float t = std::clamp(Qorv::Dot(wanted - a, ab) / Qorv::Dot(ab, ab), 0.0f, 1.0f);
            const Vector3 off = wanted - (a + ab * t);
            const float d = std::sqrt(Qorv::Dot(off, off));
            const Vector3 held = d > 0.0f && d < kRadius ? wanted + off * ((kRadius - d) / d) : wanted;
            human->Place(held);
            const float dx = held.x - wanted.x;
            const float dz = held.z - wanted.z;
            if (std::fabs(dx) > 0.01f || std::fabs(dz) > 0.01f)
            {
                human->Obstruct(std::atan2(dx, dz));
                ++presses;
            }
            else
            {
                human->Unobstruct();
            }
        }
        EXPECT_GT(presses, 1) << w.mpWhat << ": the wall is met";
        EXPECT_FALSE(flipped) << w.mpWhat << ": one side while pressed";
        EXPECT_LT(step, kSteps) << w.mpWhat << ": round the wall's end, at " << PosOf(human).x << " " << PosOf(human).z;
    }
}

// A wait time holds the human still; the obstruction clearing returns it to normal.
TEST_F(MoveSmartTest, AWaitHoldsStillUntilItRunsOutOrTheWayClears)
{
    StatesProbeHuman* human = MakeHuman();
    A_MoveSmart mover(3.0f, 0.5f);
    mover.Execute(human, CGameOidAI::kMovingWalk, 0.0f); // nothing under: a drop
    EXPECT_EQ(A_MoveSmart::kModeWaiting, mover.GetMode());
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState()) << "no move while waiting";
    CGameTimer::suGameTimerLowerOrderMilliseconds += 500;
    mover.Execute(human, CGameOidAI::kMovingWalk, 0.0f);
    EXPECT_EQ(A_MoveSmart::kModeGoingAround, mover.GetMode());
    // Created expired: a fresh mover's timers all read as run out.
    A_MoveSmart fresh;
    EXPECT_TRUE(fresh.GetGoAroundTimer().HasExpired());
    EXPECT_TRUE(fresh.GetSideTimer().HasExpired());
    EXPECT_TRUE(fresh.GetStuckTimer().HasExpired());
    EXPECT_EQ(3000u, fresh.GetGoAroundTimer().muDuration);
    EXPECT_EQ(10000u, fresh.GetSideTimer().muDuration);
    EXPECT_EQ(1000u, fresh.GetStuckTimer().muDuration);
    EXPECT_EQ(0u, fresh.GetWaitTimer().muDuration);
}

// Combat steps against a second human standing d along +z; no local player
// shoots, the way is clear of sight blockers and there is no ground (the
// mover goes around, still running).
class CombatStepTest : public AIHumanStatesTest
{
protected:
    void SetUp() override
    {
        AIHumanStatesTest::SetUp();
        mAI.mfMeleeTime = 0.5f;
        mAI.mfFiringFrameDelay = 0.1f;
        mCombat.mfMeleeAttackRange = 2.5f * 2.5f;
        mCombat.mfMinShootDistance = 5.0f * 5.0f;
        mCombat.mfMaxShootDistance = 25.0f * 25.0f;
        mCombat.mfMaxChaseAndShootDistance = 30.0f * 30.0f;
        mCombat.mfMaxChaseDistance = 50.0f * 50.0f;
        mCombat.mfTimeBetweenShots = 2.0f;
    }
    StatesProbeHuman* Fighter()
    {
        StatesProbeHuman* human = MakeHuman();
        human->SetWeapon(new StatesTestWeapon());
        return human;
    }
    StatesProbeHuman* TargetAt(float d)
    {
        StatesProbeHuman* target = MakeHuman();
        target->InitializePosition(Vector3(1.0f, 0.0f, 2.0f + d), Qorv::Quat());
        return target;
    }
    // One step with the surprise already spent.
    static void Step(A_GenericCombatant& action, H* human, CGameOid* target) { action.Execute(human, target); }

    CParamBlockBehavior_Combat mCombat;
};

// The first step opens with a surprise and goes on to the band's request;
// the fighter fires once the surprise has run.
TEST_F(CombatStepTest, TheFirstStepIsASurpriseThenTheBandsAttack)
{
    mAI.mfSurpriseTime = 0.5f;
    StatesProbeHuman* human = Fighter();
    StatesProbeHuman* target = TargetAt(10.0f);
    A_GenericCombatant action(&mCombat);
    action.Reset();
    Step(action, human, target);
    EXPECT_FALSE(action.IsSurprisePending());
    EXPECT_EQ(H::kStateSimpleTimed, human->GetState());
    EXPECT_EQ(H::kTimedSurprise, human->GetSimpleTimedSubState());
    Tick(human, 0.51f);
    Step(action, human, target);
    EXPECT_EQ(H::kStateFire, human->GetState());
}

// Each band's request, with the boundaries in the nearer band.
TEST_F(CombatStepTest, EachBandMakesItsRequestAndABoundaryIsTheNearerBand)
{
    struct SCase
    {
        float mfDistance;
        uint32_t muTag;
        int miState;
        int miSubState;
    };
    const SCase cases[] = {
        {60.0f, 0, CGameOidProp::kStateIdle, -1},
        {50.0f, 0, CGameOidAI::kStateMoving, CGameOidAI::kMovingRun2}, // chase, not idle
        {40.0f, 0, CGameOidAI::kStateMoving, CGameOidAI::kMovingRun2},
        {28.0f, 0, H::kStateFire, -1},
        {10.0f, 0, H::kStateFire, -1},
        {4.0f, 0, H::kStateFire, -1}, // backing off, shooting while it may
        {2.5f, 0, H::kStateMelee, -1},
        {1.0f, 0, H::kStateMelee, -1},
        {1.0f, CGameOid::kTagGorbo, H::kStateFire, -1}, // a mech is never struck
        {1.0f, CGameOid::kTagUfo, H::kStateFire, -1},
    };
    for (const SCase& c : cases)
    {
        StatesProbeHuman* human = Fighter();
        StatesProbeHuman* target = TargetAt(c.mfDistance);
        if (c.muTag)
            target->SetTag(c.muTag);
        A_GenericCombatant action(&mCombat);
        Step(action, human, target);
        EXPECT_EQ(c.miState, human->GetState()) << c.mfDistance << " " << c.muTag;
        if (c.miSubState >= 0)
        {
            EXPECT_EQ(c.miSubState, human->GetMovingSubState()) << c.mfDistance;
        }
    }
}

// After a burst the fighter aims for "Time Between Shots" before firing again;
// a mech in melee range is backed away from while the spacing runs.
TEST_F(CombatStepTest, AfterABurstTheSpacingHoldsFireAndTheCloseBandBacksAway)
{
    StatesProbeHuman* human = Fighter();
    StatesProbeHuman* target = TargetAt(10.0f);
    A_GenericCombatant action(&mCombat);
    Step(action, human, target);
    ASSERT_EQ(H::kStateFire, human->GetState());
    Step(action, human, target); // firing: noted
    while (human->GetState() == H::kStateFire)
        Tick(human);
    ASSERT_EQ(H::kStateAim, human->GetState());
    Step(action, human, target); // the burst has ended: spacing starts
    EXPECT_FALSE(action.GetShotSpacingTimer().HasExpired());
    EXPECT_EQ(H::kStateAim, human->GetState());
    Tick(human, 1.9f);
    Step(action, human, target);
    EXPECT_EQ(H::kStateAim, human->GetState());
    StatesProbeHuman* mech = TargetAt(1.0f);
    mech->SetTag(CGameOid::kTagGorbo);
    Step(action, human, mech);
    EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState());
    EXPECT_EQ(CGameOidAI::kMovingRun, human->GetMovingSubState()) << "going around the drop behind it";
    Tick(human, 0.2f);
    human->ChangeState(H::kStateAim);
    Step(action, human, target);
    EXPECT_EQ(H::kStateFire, human->GetState());
}

// A knocked-down target is spared 3 to 5 s, drawn again while it stays down.
TEST_F(CombatStepTest, AFallenTargetIsSparedThreeToFiveSeconds)
{
    StatesProbeHuman* human = Fighter();
    StatesProbeHuman* target = TargetAt(10.0f);
    target->miForcedPhysical = 3;
    A_GenericCombatant action(&mCombat);
    Step(action, human, target);
    const uint32_t grace = action.GetGraceTimer().muDuration;
    EXPECT_GE(grace, 3000u);
    EXPECT_LT(grace, 5000u);
    EXPECT_EQ(H::kStateAim, human->GetState()) << "in range but spared";
    StatesProbeHuman* near = TargetAt(1.0f);
    near->miForcedPhysical = 3;
    Step(action, human, near);
    EXPECT_NE(H::kStateMelee, human->GetState());
    CGameTimer::suGameTimerLowerOrderMilliseconds += grace;
    human->ChangeState(CGameOidProp::kStateIdle);
    Step(action, human, target);
    EXPECT_FALSE(action.GetGraceTimer().HasExpired()) << "still down: drawn again";
    EXPECT_NE(H::kStateFire, human->GetState());
    target->miForcedPhysical = -1;
    CGameTimer::suGameTimerLowerOrderMilliseconds += 5000;
    Step(action, human, target);
    EXPECT_EQ(H::kStateFire, human->GetState());
}

// A reload runs on while the target is beyond melee range; inside it the
// normal steps strike.
TEST_F(CombatStepTest, AReloadRunsOnUnlessTheTargetComesWithinMelee)
{
    mAI.mfReloadTime = 2.0f;
    StatesProbeHuman* human = Fighter();
    human->ChangeState(H::kStateReload);
    A_GenericCombatant action(&mCombat);
    Step(action, human, TargetAt(4.0f));
    EXPECT_EQ(H::kStateReload, human->GetState());
    Step(action, human, TargetAt(2.0f));
    EXPECT_EQ(H::kStateMelee, human->GetState());
}

// The alien's last shot, which the alien keeps to itself.
class ZethShot : public CGameOidZeth
{
public:
    static CGameClockTimer CGameOidZeth::*Timer() { return &ZethShot::mLastShotTimer; }
    static Vector3 CGameOidZeth::*Direction() { return &ZethShot::mLastShotDirection; }
    static Vector3 CGameOid::*Position() { return &ZethShot::mPosition; }
};

// Combat steps while player 0's alien, 8 behind the fighter, has just fired
// past it on its right.
class CombatDodgeTest : public CombatStepTest
{
protected:
    void SetUp() override
    {
        CombatStepTest::SetUp();
        mAI.mfShotDodgeAngle = std::cos(15.0f * Qorv::kPi / 180.0f);
        mAI.mfDodgeTime = 0.5f;
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
    }
    void TearDown() override
    {
        CPlayerManager::Shutdown();
        CombatStepTest::TearDown();
    }
    void FireAlienPast(const H* human)
    {
        CGameOidZeth* zeth = CPlayerManager::GetLocalPlayer(0)->GetZeth();
        ASSERT_NE(nullptr, zeth);
        zeth->*ZethShot::Position() = PosOf(human) + Vector3(0.0f, 0.0f, -8.0f);
        zeth->*ZethShot::Direction() = Qorv::VectorNormalisedOrZ(Vector3(-0.05f, 0.0f, 1.0f));
        (zeth->*ZethShot::Timer()).Start();
        ASSERT_NE(CGameOidZeth::kNotFiredAt, CalcBeingShotAt(PosOf(human), mAI.mfShotDodgeAngle));
    }
};

// "Dodge Chance" 0 never dodges, 1 always does while the shot passes near; a
// fighter backing up never starts one.
TEST_F(CombatDodgeTest, TheDodgeChanceDecidesAndBackingUpNeverDodges)
{
    struct SCase
    {
        float mfChance;
        int miPhysical; // forced on the fighter; -1 its own
        int miState;
    };
    const SCase cases[] = {
        {0.0f, -1, H::kStateFire},
        {1.0f, -1, H::kStateDodge},
        {1.0f, 6, H::kStateFire},
    };
    for (const SCase& c : cases)
    {
        mCombat.mfDodgeChance = c.mfChance;
        StatesProbeHuman* human = Fighter();
        StatesProbeHuman* target = TargetAt(10.0f);
        FireAlienPast(human);
        human->miForcedPhysical = c.miPhysical;
        A_GenericCombatant action(&mCombat);
        for (int draw = 0; draw < 20; ++draw)
        {
            Step(action, human, target);
            EXPECT_EQ(c.miState, human->GetState()) << c.mfChance << " " << c.miPhysical << " draw " << draw;
            human->ChangeState(CGameOidProp::kStateIdle);
            CGameTimer::suGameTimerLowerOrderMilliseconds += 1000; // the next roll
            FireAlienPast(human);
        }
    }
}

// With both players' aliens shooting past, the shot passing nearest (the
// smaller side value) decides the side; an alien that has not fired lately
// counts for nothing.
TEST_F(CombatDodgeTest, TheShotPassingNearestDecidesTheSide)
{
    CPlayerManager::Shutdown();
    CPlayerManager::Init(2, 3u);
    const Vector3 point(1.0f, 0.0f, 2.0f);
    const auto fire = [&point](int player, float offset) {
        CGameOidZeth* zeth = CPlayerManager::GetLocalPlayer(player)->GetZeth();
        zeth->*ZethShot::Position() = point + Vector3(0.0f, 0.0f, -8.0f);
        zeth->*ZethShot::Direction() = Qorv::VectorNormalisedOrZ(Vector3(offset, 0.0f, 8.0f));
        (zeth->*ZethShot::Timer()).Start();
    };
    const float cosine = std::cos(15.0f * Qorv::kPi / 180.0f);
    fire(0, 0.6f);  // wide, on one side
    fire(1, -0.2f); // near, on the other
    const int nearSide = CalcBeingShotAt(point, cosine);
    ASSERT_NE(CGameOidZeth::kNotFiredAt, nearSide);
    fire(0, -0.6f);
    EXPECT_EQ(nearSide, CalcBeingShotAt(point, cosine)) << "both on the near shot's side";
    fire(0, 0.6f);
    CPlayerManager::GetLocalPlayer(1)->GetZeth()->*ZethShot::Timer() = CGameClockTimer();
    const int wideSide = CalcBeingShotAt(point, cosine);
    EXPECT_NE(CGameOidZeth::kNotFiredAt, wideSide);
    EXPECT_NE(nearSide, wideSide) << "only the wide shot is recent";
}

} // namespace
