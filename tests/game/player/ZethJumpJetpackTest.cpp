// The alien's hop and jetpack, driven by the jump button on the manual input
// backend: the hop and what refuses it, ignition and its rumbles, fuel and
// its recharge, the altitude cap, putting the pack away after landing with
// the flight statistics, the animation phase and the landing sound. The
// ground under the alien is a flat floor at height 0 that this file models
// itself, so that only the jump and jetpack steps of the tick run.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/input/Controls.h"
#include "engine/input/DebugControls.h"
#include "engine/input/InputClock.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CCollisionMaterialParams.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CGameModeMain.h"
#include "game/state/GameControls.h"
#include "game/state/CInventoryManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/state/CQexCollisionMaterialParams.h"
#include "platform/PlatformInput.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/RecordingVibrationDevice.h"

#include <gtest/gtest.h>

namespace {

namespace JetInput = Qorv::PlatformInput;
using Qorv::Vector3;

constexpr float kJetTick = 1.0f / 30.0f;
constexpr float kJetGravity = 20.0f;
constexpr uint32_t kJetButton = JetInput::kRemoteA;

double sJetInputNow = 500.0;
double jetInputNow()
{
    return sJetInputNow;
}

// The alien with its jump and jetpack steps and their state in reach.
class JetZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_jetpackDestroy;
    using CGameOidZeth::_jetpackManage;
    using CGameOidZeth::_jumpCheck;
    using CGameOidZeth::_manageJump;
    void Drive(CPlayer* player) { mpPlayer = player; }
    CMotionGroundState& Ground() { return mGroundState; }
    CZethJetpackPresentation& Pack() { return mJetpackPresentation; }
    void SetFuel(float fuel) { mfJetpackFuel = fuel; }
    void Place(const Vector3& at) { mPosition = at; }
    const Vector3& Position() const { return mPosition; }
    void SetVelocity(const Vector3& v) { mVelocity = v; }
    void Snatch(CGameOidAIHuman* human)
    {
        mpSnatchedHuman = human;
        mFlagsB.mbInBodySnatch = human != nullptr;
    }
    void StartLockout() { mActionLockoutTimer.Start(); }
    CAnimObject* Figure() const { return mpAnimOb; }
    const Vector3& FlightStart() const { return mJetpackFlightStart; }
};

class ZethJumpJetpackTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        mSavedMaxAltitude = CGameOidZeth::GetMaxAltitude();
        CGameOidZeth::SetMaxAltitude(8.0f);
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;

        // The jump button on A.
        mRemote.Start(&jetInputNow);
        Input(0);
        Input(0);

        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mpHop.reset(MakeSound("Hop"));
        mpThump.reset(MakeSound("Thump"));
        mpTakeoff = QorvTest::TestEffectArchetype::Make("JetTakeoff", 0.5f, 0.1f);
        mpLanding = QorvTest::TestEffectArchetype::Make("JetLanding", 0.5f, 0.1f);

        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mpBlock.reset(new CParamBlockZeth());
        mpBlock->SetDefaults();
        mpBlock->mpPhysicsParamBlock = nullptr;
        mpBlock->mfJumpSpeed = 6.0f;
        mpBlock->mfJetpackThrust = 30.0f;
        mpBlock->mfJetpackMaxUpwardSpeed = 4.0f;
        mpBlock->mfJetpackFuelRate = 0.4f;
        mpBlock->mfJetpackChargeRate = 0.25f;
        mpBlock->mpHopSoundRef = mpHop.get();
        mpBlock->mpTakeoffEffectArchetype = mpTakeoff;
        mpBlock->mpLandingEffectArchetype = mpLanding;
        mpBlock->mfLandMinFallingSpeed = 2.0f;
        mpBlock->mfLandMaxFallingSpeed = 8.0f; // the range above the minimum, as the block keeps it
        mpBlock->mfLandMinVolume = 0.5f;
        mpBlock->mfLandMaxVolume = 1.0f;
        mSuccess.mfLevel = 0.7f;
        mNoFuel.mfLevel = 0.3f;
        mpBlock->mpJetpackActivateSuccessVib = &mSuccess;
        mpBlock->mpJetpackNoFuelActivateVib = &mNoFuel;
        mEMPSequence.maPhases[CVibrationSequence::kSustained].miLoopCount = 1;
        mEMPSequence.maPhases[CVibrationSequence::kSustained].mfLevel = 1.0f;
        mpBlock->mpJetpackUnderEMPActivateVibSeq = &mEMPSequence;
        mpMode->mpZethParams = mpBlock.get();

        mpFigure =
            QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"idle", "Jump", "fly", "land", "fly_horizontal"});
        mpMode->mpZethArchetype = mpFigure.get();
        mpMode->mpAltZethArchetype = mpFigure.get();

        mPlayer.reset(new QorvTest::DrivingPlayer(0, CPlayer::kAvatarModeZeth));
        mThumpMaterial.mpZethLand = mpThump.get();
    }
    void TearDown() override
    {
        mZeths.clear();
        mPlayer.reset();
        CEffect::PurgeFireAndForgets();
        delete mpTakeoff;
        delete mpLanding;
        // The mixer's voice records of the sounds stopped here are released
        // only by an audio frame: pump one, so that they are not lost to the
        // tests after this one.
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        mpHop.reset();
        mpThump.reset();
        mpHerLand.reset();
        mpHisLand.reset();
        mpClick.reset();
        mpFigure.reset();
        mAnims.clear();
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpBlock.reset();
        JetInput::Remote(0).mLive = JetInput::SRemoteSample();
        Input(0);
        mRemote.Stop();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        CGameOidZeth::SetMaxAltitude(mSavedMaxAltitude);
        CInventoryManager::Instance()->Reset();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    static CSoundArchetype* MakeSound(const char* name)
    {
        return QorvTest::MakeSingleArchetype(name, SoundManager::kCategorySFX,
                                             CSoundArchetype::kSoundTypeFireAndForget);
    }
    // One poll and controls update with the jump button down or up.
    static void Input(bool jump)
    {
        sJetInputNow += kJetTick;
        JetInput::Remote(0).mLive.muButtons = jump ? kJetButton : 0u;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // A fuelled alien driven by player 0, standing on the floor.
    JetZeth& MakeZeth()
    {
        mZeths.emplace_back(new JetZeth());
        JetZeth& zeth = *mZeths.back();
        EXPECT_EQ(0u, zeth.Init());
        zeth.Drive(mPlayer.get());
        zeth.SetFuel(1.0f);
        Stand(zeth, Vector3(0.0f, 0.0f, 0.0f));
        return zeth;
    }
    void Stand(JetZeth& zeth, const Vector3& at)
    {
        zeth.Place(at);
        CMotionGroundState& ground = zeth.Ground();
        ground.muFlags &= ~CMotionGroundState::kFlagAirborne;
        ground.mfFallSpeed = 0.0f;
        ground.mfHeightAboveGround = 0.0f;
        ground.mpGroundMaterial = &mThumpMaterial;
    }
    void Hover(JetZeth& zeth, float height, float fallSpeed = 0.0f)
    {
        zeth.Place(Vector3(0.0f, height, 0.0f));
        CMotionGroundState& ground = zeth.Ground();
        ground.muFlags |= CMotionGroundState::kFlagAirborne;
        ground.mfFallSpeed = fallSpeed;
        ground.mfHeightAboveGround = height;
    }
    // The jump and jetpack steps of one tick in the tick's order, with the
    // floor's vertical motion between them: gravity while airborne, landing
    // at height 0, sideways drift of `drift` units a second.
    void Step(JetZeth& zeth, bool jump, float drift = 0.0f)
    {
        CGameTimer::Advance(kJetTick);
        Input(jump);
        zeth._jumpCheck();
        zeth._jetpackManage(kJetTick);
        CMotionGroundState& ground = zeth.Ground();
        Vector3 at = zeth.Position();
        const Vector3 was = at;
        if (ground.IsAirborne())
        {
            if (!zeth.GetFlagsB().mbJetpackThrusting)
                ground.mfFallSpeed += kJetGravity * kJetTick;
            at.y -= ground.mfFallSpeed * kJetTick;
            at.x += drift * kJetTick;
            if (at.y <= 0.0f)
            {
                at.y = 0.0f;
                ground.muFlags &= ~CMotionGroundState::kFlagAirborne;
            }
        }
        zeth.Place(at);
        zeth.SetVelocity((at - was) * (1.0f / kJetTick));
        if (!ground.IsAirborne())
            ground.mfFallSpeed = 0.0f;
        ground.mfHeightAboveGround = at.y;
        zeth._manageJump(kJetTick);
        zeth.Pack().Update(kJetTick, zeth.Figure(), zeth.Position());
    }
    static unsigned int Item(CInventoryManager::EInventoryItemGeneral item)
    {
        return CInventoryManager::Instance()->GetItemCount(CInventoryManager::InventoryItemSpec(item));
    }

    DiscScratch mDisc;
    std::unique_ptr<CSoundArchetype> mpHop;
    std::unique_ptr<CSoundArchetype> mpThump;
    // A human's landing sounds; fixture members, as the sounds they play
    // outlive the test's body.
    std::unique_ptr<CSoundArchetype> mpHerLand;
    std::unique_ptr<CSoundArchetype> mpHisLand;
    std::unique_ptr<CSoundArchetype> mpClick;
    QorvTest::TestEffectArchetype* mpTakeoff = nullptr;
    QorvTest::TestEffectArchetype* mpLanding = nullptr;
    std::unique_ptr<CParamBlockZeth> mpBlock;
    CVibration mSuccess;
    CVibration mNoFuel;
    CVibrationSequence mEMPSequence;
    CQexCollisionMaterialParams mThumpMaterial;
    CGameModeMain* mpMode = nullptr;
    CGameMode* mpSavedMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::unique_ptr<QorvTest::DrivingPlayer> mPlayer;
    std::vector<std::unique_ptr<JetZeth>> mZeths;
    QorvTest::RecordingVibrationDevice mRumble{0};
    QorvTest::ButtonARemote mRemote;
    float mSavedMaxAltitude = CGameOidZeth::kDefaultMaxAltitude;
};

} // namespace

// A press on the ground hops, unless the saucer can be entered there, the
// alien is stunned, in psychokinesis, dead, or the action lockout runs.
TEST_F(ZethJumpJetpackTest, APressOnTheGroundHopsUnlessRefused)
{
    struct Case
    {
        const char* what;
        void (*set)(JetZeth&);
        bool hops;
    };
    const Case cases[] = {
        {"free", [](JetZeth&) {}, true},
        {"saucer entry available", [](JetZeth& z) { z.FlagsB().mbSaucerEntryAvailable = true; }, false},
        {"stunned", [](JetZeth& z) { z.FlagsB().mbStunned = true; }, false},
        {"psychokinesis", [](JetZeth& z) { z.FlagsB().mbPKMode = true; }, false},
        {"action lockout", [](JetZeth& z) { z.StartLockout(); }, false},
        {"dead", [](JetZeth& z) { z.Die(kInflictorNone); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JetZeth& zeth = MakeZeth();
        c.set(zeth);
        Input(false);
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        Input(true);
        zeth._jumpCheck();
        EXPECT_EQ(c.hops, zeth.Ground().IsAirborne());
        EXPECT_EQ(c.hops ? -6.0f : 0.0f, zeth.Ground().mfFallSpeed);
        ASSERT_EQ(sounds + (c.hops ? 1u : 0u), SoundManager::GetFireAndForgetCount());
        if (c.hops)
        {
            EXPECT_EQ(mpHop.get(), SoundManager::GetFireAndForget(sounds)->GetArchetype());
        }
        EXPECT_FALSE(zeth.GetFlagsB().mbJetpackThrusting);
        Input(false);
    }
}

// In the air a press ignites the pack with fuel (with its rumble); without
// fuel it only rumbles; a disabled or already thrusting pack reacts only
// under EMP, with the EMP rumble; a snatched body never ignites.
TEST_F(ZethJumpJetpackTest, APressInTheAirIgnitesWithFuelAndOtherwiseOnlyRumbles)
{
    struct Case
    {
        const char* what;
        float fuel;
        bool disabled;
        bool thrusting;
        bool emp;
        bool snatched;
        bool ignites;
        const char* rumble;
        float level;
    };
    const Case cases[] = {
        {"fuelled", 1.0f, false, false, false, false, true, "OneShot", 0.7f},
        {"empty", 0.0f, false, false, false, false, false, "OneShot", 0.3f},
        {"disabled", 1.0f, true, false, false, false, false, "", 0.0f},
        {"already thrusting", 1.0f, false, true, false, false, false, "", 0.0f},
        {"disabled under EMP", 1.0f, true, false, true, false, false, "Sequence", 0.0f},
        {"thrusting under EMP", 1.0f, false, true, true, false, false, "Sequence", 0.0f},
        {"snatched body", 1.0f, false, false, false, true, false, "", 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JetZeth& zeth = MakeZeth();
        Hover(zeth, 3.0f);
        zeth.SetFuel(c.fuel);
        zeth.FlagsB().mbJetpackDisabled = c.disabled;
        zeth.FlagsB().mbInBodySnatch = c.snatched;
        if (c.emp)
            zeth.SetEMPEffect(5.0f);
        if (c.thrusting)
            zeth.SetControlledJetpack(true); // thrusting without the button
        Input(false);
        mRumble.mCalls.clear();
        Input(true);
        zeth._jumpCheck();
        EXPECT_EQ(c.ignites || c.thrusting, zeth.GetFlagsB().mbJetpackThrusting);
        EXPECT_EQ(c.rumble, mRumble.Kinds());
        if (std::string(c.rumble) == "OneShot")
        {
            EXPECT_EQ(c.level, mRumble.mCalls[0].mfLevel);
        }
        EXPECT_FALSE(zeth.Ground().mfFallSpeed < 0.0f) << "no hop in the air";
        Input(false);
    }
}

// Holding thrusts; releasing stops the thrust and the loop at once; a
// scripted jetpack keeps thrusting without the button.
TEST_F(ZethJumpJetpackTest, ReleasingStopsTheThrustButAControlledJetpackKeepsThrusting)
{
    JetZeth& zeth = MakeZeth();
    Hover(zeth, 2.0f);
    Step(zeth, false);
    Step(zeth, true);
    ASSERT_TRUE(zeth.GetFlagsB().mbJetpackThrusting);
    for (int i = 0; i < 5; ++i)
        Step(zeth, true);
    EXPECT_TRUE(zeth.GetFlagsB().mbJetpackThrusting) << "held";
    EXPECT_TRUE(zeth.Pack().IsOut());
    Step(zeth, false);
    EXPECT_FALSE(zeth.GetFlagsB().mbJetpackThrusting) << "released";

    zeth.SetControlledJetpack(true);
    for (int i = 0; i < 5; ++i)
        Step(zeth, false);
    EXPECT_TRUE(zeth.GetFlagsB().mbJetpackThrusting) << "scripted";
    EXPECT_TRUE(zeth.GetFlagsA().mbControlledJetpack);
    zeth.SetControlledJetpack(false);
    EXPECT_FALSE(zeth.GetFlagsB().mbJetpackThrusting);
}

// Fuel burns 0.4 a second while thrusting and recharges 0.25 a second only
// on the ground; an empty pack stops, unless unlimited fuel (unlockable 5)
// keeps 0.01 in it.
TEST_F(ZethJumpJetpackTest, FuelBurnsInFlightAndRechargesOnlyOnTheGround)
{
    JetZeth& zeth = MakeZeth();
    Hover(zeth, 2.0f);
    Step(zeth, false);
    for (int i = 0; i < 30; ++i)
        Step(zeth, true);
    EXPECT_NEAR(0.6f, zeth.GetJetpackFuel(), 1e-4f);
    zeth.SetControlledJetpack(false);
    Hover(zeth, 6.0f);
    zeth.Ground().mfFallSpeed = -kJetGravity; // coasting upward for a second
    for (int i = 0; i < 15; ++i)
        Step(zeth, false);
    ASSERT_TRUE(zeth.Ground().IsAirborne());
    EXPECT_NEAR(0.6f, zeth.GetJetpackFuel(), 1e-4f) << "no recharge in the air";
    while (zeth.Ground().IsAirborne())
        Step(zeth, false);
    for (int i = 0; i < 30; ++i)
        Step(zeth, false);
    EXPECT_NEAR(0.85f, zeth.GetJetpackFuel(), 1e-3f);
    for (int i = 0; i < 30; ++i)
        Step(zeth, false);
    EXPECT_EQ(1.0f, zeth.GetJetpackFuel()) << "at most full";

    for (bool unlimited : {false, true})
    {
        SCOPED_TRACE(unlimited ? "unlimited fuel" : "plain");
        CInventoryManager::Instance()->SetUnlockSelection(CInventoryManager::kUnlockableUnlimitedFuel, unlimited);
        Hover(zeth, 2.0f);
        zeth.SetFuel(0.05f);
        Step(zeth, false);
        Step(zeth, true);
        for (int i = 0; i < 10; ++i)
            Step(zeth, true);
        EXPECT_EQ(unlimited ? 0.01f : 0.0f, zeth.GetJetpackFuel());
        EXPECT_EQ(unlimited, zeth.GetFlagsB().mbJetpackThrusting);
        Step(zeth, false);
    }
}

// At or below the level's maximum altitude the thrust lifts up to the
// maximum upward speed; above it there is no lift, yet a thrusting alien
// never falls, and the fuel still burns. The first tick of a flight stops
// the vertical motion. The highest altitude is kept whole.
TEST_F(ZethJumpJetpackTest, AboveTheMaximumAltitudeThereIsNoLiftButNoFallEither)
{
    struct Case
    {
        const char* what;
        float height;
        bool flying; // the flight's first animation update has passed
        float fallBefore;
        float fallAfter;
    };
    const float lift = -30.0f * kJetTick;
    const Case cases[] = {
        {"first tick of a flight", 3.0f, false, 5.0f, 0.0f},
        {"lifting", 3.0f, true, 0.0f, lift},
        {"capped at the maximum upward speed", 3.0f, true, -3.9f, -4.0f},
        {"at the maximum altitude", 8.0f, true, 0.0f, lift},
        {"above it, falling", 8.5f, true, 2.0f, 0.0f},
        {"above it, rising", 8.5f, true, -1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CInventoryManager::Instance()->Reset();
        JetZeth& zeth = MakeZeth();
        Hover(zeth, c.height, c.fallBefore);
        zeth.SetControlledJetpack(true);
        zeth.FlagsB().mbJetpackFlight = c.flying;
        zeth._jetpackManage(kJetTick);
        EXPECT_NEAR(c.fallAfter, zeth.Ground().mfFallSpeed, 1e-5f);
        EXPECT_NEAR(1.0f - 0.4f * kJetTick, zeth.GetJetpackFuel(), 1e-6f);
        EXPECT_EQ(static_cast<unsigned int>(c.height), Item(CInventoryManager::kItemHighestJetpackAltitude));
    }
}

// The pack folds away 0.8 s after the landing (counted on the ground only);
// the flight's length, from where the thrust started to where the pack folds,
// updates the longest flight and the total distance in whole units.
TEST_F(ZethJumpJetpackTest, ThePackFoldsAwayAfterLandingAndTheFlightIsCounted)
{
    JetZeth& zeth = MakeZeth();
    Step(zeth, false);
    Step(zeth, true); // hop
    ASSERT_TRUE(zeth.Ground().IsAirborne());
    Step(zeth, false);
    Step(zeth, true); // ignite
    ASSERT_TRUE(zeth.GetFlagsB().mbJetpackThrusting);
    const Vector3 start = zeth.FlightStart();
    EXPECT_GT(start.y, 0.05f) << "where the thrust started";
    for (int i = 0; i < 20; ++i)
        Step(zeth, true, 9.0f);
    EXPECT_TRUE(zeth.Pack().IsOut());
    int airborneTicks = 0;
    while (zeth.Ground().IsAirborne() && airborneTicks < 200)
    {
        Step(zeth, false, 9.0f);
        ++airborneTicks;
        EXPECT_TRUE(zeth.Pack().IsOut()) << "not while airborne";
    }
    EXPECT_GT(airborneTicks, 2);
    EXPECT_EQ(0.8f, zeth.GetJetpackPutAwayDelay()) << "set on the first tick without thrust, kept in the air";
    const Vector3 landed = zeth.Position();
    int groundTicks = 0;
    while (zeth.Pack().IsOut() && groundTicks < 100)
    {
        Step(zeth, false);
        ++groundTicks;
    }
    EXPECT_NEAR(24, groundTicks, 1) << "0.8 s at 30 Hz";
    EXPECT_FALSE(zeth.Pack().IsOut());
    EXPECT_EQ(0.0f, zeth.GetJetpackPutAwayDelay());
    const Vector3 d1 = landed - start;
    const auto first = static_cast<unsigned int>(std::sqrt(d1.x * d1.x + d1.y * d1.y + d1.z * d1.z));
    EXPECT_GE(first, 5u);
    EXPECT_EQ(first, Item(CInventoryManager::kItemLongestJetpackFlight));
    EXPECT_EQ(first, Item(CInventoryManager::kItemTotalJetpackDistance));

    // A shorter second flight adds to the total only.
    Hover(zeth, 1.0f);
    Step(zeth, false);
    Step(zeth, true);
    const Vector3 start2 = zeth.FlightStart();
    for (int i = 0; i < 5; ++i)
        Step(zeth, true, 12.0f);
    for (int i = 0; i < 200 && (zeth.Ground().IsAirborne() || zeth.Pack().IsOut()); ++i)
        Step(zeth, false);
    ASSERT_FALSE(zeth.Pack().IsOut());
    const Vector3 d2 = zeth.Position() - start2;
    const auto second = static_cast<unsigned int>(std::sqrt(d2.x * d2.x + d2.y * d2.y + d2.z * d2.z));
    ASSERT_GT(second, 0u);
    ASSERT_LT(second, first);
    EXPECT_EQ(first, Item(CInventoryManager::kItemLongestJetpackFlight));
    EXPECT_EQ(first + second, Item(CInventoryManager::kItemTotalJetpackDistance));
}

// The jump and flight poses scrub the paused animations by the vertical
// speed (positive downward); beyond the jump speed they sway around the
// extreme pose; a jump speed of 0 leaves the pose at its start.
TEST_F(ZethJumpJetpackTest, ThePhaseFollowsTheVerticalSpeed)
{
    struct Case
    {
        float v;
        float jump;
        float phase; // of the jump's 0, 0.3, 0.6
    };
    const Case cases[] = {
        {-6.0f, 6.0f, 0.0f},
        {-3.0f, 6.0f, 0.15f},
        {0.0f, 6.0f, 0.3f},
        {3.0f, 6.0f, 0.45f},
        {6.0f, 6.0f, 0.6f},
        {-10.0f, 0.0f, 0.0f},
        {10.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 0.0f},
        {-6.0f - 6.0f * 0.45f, 6.0f, 0.3f * 0.15f},       // half a sway step rising: 15 % back toward the apex
        {6.0f + 6.0f * 1.25f, 6.0f, 0.3f + 0.85f * 0.3f}, // half a sway step falling
        {6.0f + 6.0f * 2.5f, 6.0f, 0.6f},                 // a whole step: the extreme again
    };
    for (const Case& c : cases)
    {
        const float phase = CGameOidZeth::JumpAnimPhase(c.v, c.jump, 0.0f, 0.3f, 0.6f);
        EXPECT_NEAR(c.phase, phase, 1e-5f) << "v " << c.v << " jump speed " << c.jump;
        EXPECT_FALSE(std::isnan(phase));
    }

    // In flight the pose is pulled toward the end at low speed: standing
    // still in the air halves the distance to 1.
    JetZeth& zeth = MakeZeth();
    Hover(zeth, 3.0f);
    zeth.SetControlledJetpack(true);
    zeth.SetVelocity(Vector3(0.0f, 0.0f, 0.0f));
    zeth._manageJump(kJetTick);
    EXPECT_STREQ("fly", zeth.Figure()->GetCurAnimRefName());
    EXPECT_NEAR(1.0f + (0.4f - 1.0f) * 0.5f, zeth.Figure()->GetAnimTimePercentage("fly"), 1e-3f);
    EXPECT_TRUE(zeth.GetFlagsB().mbJetpackFlight);
    zeth.SetVelocity(Vector3(3.8f, 0.0f, 0.0f));
    zeth._manageJump(kJetTick);
    EXPECT_NEAR(0.4f, zeth.Figure()->GetAnimTimePercentage("fly"), 1e-3f) << "full speed: no pull";
}

// Landing plays "land" then "idle" and the ground's landing sound at a
// volume between "Land- Min Volume" and "Land- Max Volume" by the falling
// speed; slower than "Land- Min Falling Speed" it is silent.
TEST_F(ZethJumpJetpackTest, LandingPlaysTheGroundsSoundByTheFallingSpeed)
{
    struct Case
    {
        float speed;
        bool sound;
        float volume;
    };
    const Case cases[] = {
        {1.9f, false, 0.0f}, {2.0f, true, 0.5f}, {6.0f, true, 0.75f}, {10.0f, true, 1.0f}, {30.0f, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "falling at " << c.speed);
        JetZeth& zeth = MakeZeth();
        Hover(zeth, 1.0f, c.speed);
        zeth._manageJump(kJetTick);
        ASSERT_TRUE(zeth.GetFlagsB().mbInJumpAnim);
        EXPECT_STREQ("Jump", zeth.Figure()->GetCurAnimRefName());
        Stand(zeth, Vector3(0.0f, 0.0f, 0.0f));
        zeth.SetVelocity(Vector3(0.0f, -c.speed, 0.0f));
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        zeth._manageJump(kJetTick);
        EXPECT_STREQ("land", zeth.Figure()->GetCurAnimRefName());
        ASSERT_EQ(1u, zeth.Figure()->GetStateMachine()->GetQueueCount());
        EXPECT_EQ(zeth.Figure()->GetAnimNum("idle"), zeth.Figure()->GetStateMachine()->GetQueuedState(0));
        EXPECT_FALSE(zeth.GetFlagsB().mbInJumpAnim);
        ASSERT_EQ(sounds + (c.sound ? 1u : 0u), SoundManager::GetFireAndForgetCount());
        if (c.sound)
        {
            const CSound* thump = SoundManager::GetFireAndForget(sounds);
            EXPECT_EQ(mpThump.get(), thump->GetArchetype());
            EXPECT_NEAR(c.volume, thump->GetVolumeScale(), 1e-5f);
        }
        // Standing on: nothing more.
        zeth._manageJump(kJetTick);
        EXPECT_EQ(sounds + (c.sound ? 1u : 0u), SoundManager::GetFireAndForgetCount());
    }
}

// A snatched body lands as its human: her or his landing sound of the ground
// at volume 1 whatever the fall, with panning forced for that call only; a
// fall too slow, a ground without the alien's own landing sound, or without
// the human's, is silent.
TEST_F(ZethJumpJetpackTest, ASnatchedBodyLandsWithItsHumansSound)
{
    mpHerLand.reset(MakeSound("HerLand"));
    mpHisLand.reset(MakeSound("HisLand"));
    CSoundArchetype* her = mpHerLand.get();
    CSoundArchetype* his = mpHisLand.get();
    mThumpMaterial.mpHumanFemaleLand = her;
    mThumpMaterial.mpHumanMaleLand = his;
    CQexCollisionMaterialParams noZethLand;
    noZethLand.mpHumanFemaleLand = her;
    noZethLand.mpHumanMaleLand = his;
    CQexCollisionMaterialParams noHumanLand;
    noHumanLand.mpZethLand = mpThump.get();
    CGameOidAIHuman human;
    struct Case
    {
        const char* what;
        bool female;
        float speed;
        CQexCollisionMaterialParams* material;
        CSoundArchetype* plays;
    };
    const Case cases[] = {
        {"female, slow landing", true, 2.0f, &mThumpMaterial, her},
        {"female, hard landing", true, 30.0f, &mThumpMaterial, her},
        {"male", false, 6.0f, &mThumpMaterial, his},
        {"too slow", true, 1.9f, &mThumpMaterial, nullptr},
        {"no alien landing sound", true, 6.0f, &noZethLand, nullptr},
        {"no human landing sound", false, 6.0f, &noHumanLand, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JetZeth& zeth = MakeZeth();
        human.mbFemale = c.female;
        zeth.Snatch(&human);
        Hover(zeth, 1.0f, c.speed);
        zeth._manageJump(kJetTick);
        ASSERT_TRUE(zeth.GetFlagsB().mbInJumpAnim);
        Stand(zeth, Vector3(0.0f, 0.0f, 0.0f));
        zeth.Ground().mpGroundMaterial = c.material;
        zeth.SetVelocity(Vector3(0.0f, -c.speed, 0.0f));
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        zeth._manageJump(kJetTick);
        ASSERT_EQ(sounds + (c.plays ? 1u : 0u), SoundManager::GetFireAndForgetCount());
        if (c.plays)
        {
            const CSound* land = SoundManager::GetFireAndForget(sounds);
            EXPECT_EQ(c.plays, land->GetArchetype());
            EXPECT_FLOAT_EQ(1.0f, land->GetVolumeScale());
        }
        EXPECT_FALSE(SoundManager::IsOverrideEnabled(SoundManager::kOverrideForcePanning));
        zeth.Snatch(nullptr);
    }

    // An override already set by someone else stays set.
    JetZeth& zeth = MakeZeth();
    zeth.Snatch(&human);
    Hover(zeth, 1.0f, 6.0f);
    zeth._manageJump(kJetTick);
    Stand(zeth, Vector3(0.0f, 0.0f, 0.0f));
    zeth.SetVelocity(Vector3(0.0f, -6.0f, 0.0f));
    SoundManager::EnableOverride(SoundManager::kOverrideForcePanning);
    zeth._manageJump(kJetTick);
    EXPECT_TRUE(SoundManager::IsOverrideEnabled(SoundManager::kOverrideForcePanning));
    SoundManager::DisableOverride(SoundManager::kOverrideForcePanning);
    zeth.Snatch(nullptr);
}

// Under EMP an ignition takes the pack out but gives no lift; pressing again
// and again fizzles once a second, with no flames.
TEST_F(ZethJumpJetpackTest, UnderEMPIgnitionsFizzleOnceASecondWithoutLift)
{
    mpClick.reset(MakeSound("JetClick"));
    const CSoundArchetype* click = mpClick.get();
    mpBlock->mpEMPJetpackClick = mpClick.get();
    JetZeth& zeth = MakeZeth();
    zeth.SetEMPEffect(-1.0f);
    Hover(zeth, 5.0f);
    std::vector<int> clicks;
    for (int tick = 0; tick < 70; ++tick)
    {
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        const bool press = tick % 2 == 0;
        Step(zeth, press);
        for (unsigned int i = sounds; i < SoundManager::GetFireAndForgetCount(); ++i)
            if (SoundManager::GetFireAndForget(i)->GetArchetype() == click)
                clicks.push_back(tick);
        EXPECT_FALSE(zeth.Pack().GetFlame1() && zeth.Pack().GetFlame1()->IsEnabled());
        zeth.Ground().mfFallSpeed = 0.0f; // hold the height: only the thrust may change it
        zeth.Place(Vector3(0.0f, 5.0f, 0.0f));
    }
    EXPECT_TRUE(zeth.Pack().IsOut());
    EXPECT_TRUE(zeth.Pack().IsEMPMode());
    ASSERT_EQ(3u, clicks.size());
    EXPECT_EQ(0, clicks[0]);
    EXPECT_NEAR(30, clicks[1] - clicks[0], 2);
    EXPECT_NEAR(30, clicks[2] - clicks[1], 2);
}

// A tuning block without any archetype, sound or rumble: the alien still
// hops, flies, lands and folds its (absent) pack away.
TEST_F(ZethJumpJetpackTest, ABlockWithoutArchetypesStillFlies)
{
    CParamBlockZeth bare;
    bare.SetDefaults();
    bare.mfJumpSpeed = 6.0f;
    bare.mfJetpackThrust = 30.0f;
    bare.mfJetpackMaxUpwardSpeed = 4.0f;
    bare.mfJetpackFuelRate = 0.4f;
    bare.mfJetpackChargeRate = 0.25f;
    bare.mfLandMaxFallingSpeed = 10.0f;
    mpMode->mpZethParams = &bare;
    JetZeth& zeth = MakeZeth();
    zeth.Ground().mpGroundMaterial = nullptr;
    Step(zeth, false);
    Step(zeth, true);
    Step(zeth, false);
    Step(zeth, true);
    for (int i = 0; i < 10; ++i)
        Step(zeth, true);
    EXPECT_GT(zeth.Position().y, 0.5f);
    EXPECT_EQ(nullptr, zeth.Pack().GetModel());
    for (int i = 0; i < 120; ++i)
        Step(zeth, false);
    EXPECT_FALSE(zeth.Ground().IsAirborne());
    EXPECT_FALSE(zeth.Pack().IsOut());
    mZeths.clear();
}

// With a dynamic shadow the pack casts into the alien's shadow, and leaves
// it before its model goes, so that the shadow never draws a freed model.
TEST_F(ZethJumpJetpackTest, ThePackCastsIntoTheAliensShadowUntilItIsDestroyed)
{
    mpFigure->muRenderFlags |= CMeshArchetype::kRenderDynamicShadow;
    mpBlock->mpJetpackAnimArchetype = mpFigure.get(); // any animated model will do
    JetZeth& zeth = MakeZeth();
    CDynamicShadow* shadow = zeth.Figure() ? zeth.Figure()->GetDynamicShadow() : nullptr;
    ASSERT_NE(nullptr, shadow);
    CAnimObject* model = zeth.Pack().GetModel();
    ASSERT_NE(nullptr, model);
    const Qorv::RenderObject* caster = model->GetGfxObject()->GetActiveObject();
    EXPECT_TRUE(shadow->HasShadowCaster(caster));
    zeth._jetpackDestroy();
    EXPECT_FALSE(shadow->HasShadowCaster(caster));
    EXPECT_EQ(nullptr, zeth.Pack().GetModel());
}

// Through the alien's own tick: under an EMP a press in the air ignites the
// pack, whose presentation has entered EMP mode, and the tick's presentation
// step answers with one click.
TEST_F(ZethJumpJetpackTest, TheTickFizzlesAnIgnitionUnderEMP)
{
    mpClick.reset(MakeSound("JetClick"));
    mpBlock->mpEMPJetpackClick = mpClick.get();
    JetZeth& zeth = MakeZeth();
    Hover(zeth, 5.0f);
    zeth.SetEMPEffect(-1.0f);
    Input(false);
    const unsigned int sounds = SoundManager::GetFireAndForgetCount();
    CGameTimer::Advance(kJetTick);
    Input(true);
    zeth.PreCollideUpdate(kJetTick);
    EXPECT_TRUE(zeth.Pack().IsEMPMode());
    EXPECT_TRUE(zeth.GetFlagsB().mbJetpackThrusting);
    int clicks = 0;
    for (unsigned int i = sounds; i < SoundManager::GetFireAndForgetCount(); ++i)
        clicks += SoundManager::GetFireAndForget(i)->GetArchetype() == mpClick.get() ? 1 : 0;
    EXPECT_EQ(1, clicks);
    EXPECT_FALSE(zeth.Pack().IsFizzlePending());
}
