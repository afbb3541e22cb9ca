// The on-foot alien's animation choice, read back through its animated
// object: the walk/run blend and the walk's time scale, the side and lean
// overlays, the aim and turn-in-place poses, the ambient idles after a quiet
// spell, and footsteps from the animation events.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/TimeSync.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/input/Controls.h"
#include "engine/input/DebugControls.h"
#include "engine/input/InputClock.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/GameControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/ProtoControls.h"
#include "game/state/CQexCollisionMaterialParams.h"
#include "platform/PlatformInput.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

namespace {

namespace AnimInput = Qorv::PlatformInput;
using Qorv::kPi;
using Qorv::Vector3;

constexpr float kAnimTick = Qorv::TimeSync::kGameTickLength;
constexpr float kDeg = kPi / 180.0f;

double sAnimInputNow = 900.0;
double animInputNow()
{
    return sAnimInputNow;
}

// The block with its load-time conversions in reach.
class AnimParams : public CParamBlockZeth
{
public:
    using CParamBlockZeth::_onPostStuff;
};

// The alien with the state the animation choice reads opened up.
class AnimZeth : public CGameOidZeth
{
public:
    using CGameOidAvatar::mfYaw;
    using CGameOidAvatar::mGroundState;
    using CGameOidAvatar::mpAnimOb;
    using CGameOidAvatar::mPosition;
    using CGameOidAvatar::mpPlayer;
    using CGameOidZeth::_getAimVectorFromPointer;
    using CGameOidZeth::_handleWeaponLogic;
    using CGameOidZeth::_longIdleUpdate;
    using CGameOidZeth::_turnOffSubBlendAnims;
    using CGameOidZeth::_updateAnims;
    using CGameOidZeth::mAimPitch;
    using CGameOidZeth::mAimVector;
    using CGameOidZeth::mAimYaw;
    using CGameOidZeth::mfGroundSpeed;
    using CGameOidZeth::mfMotionYaw;
    using CGameOidZeth::mfRunBlend;
    using CGameOidZeth::mIdleTimer;
    using CGameOidZeth::mpCurrentWeapon;
    using CGameOidZeth::mpParams;
    using CGameOidZeth::mpSnatchedHuman;
    using CGameOidZeth::mpVisual;
    using CGameOidZeth::muIdleCount;

    ~AnimZeth() override { mpPlayer = nullptr; }
    CAnimObject& Figure() const { return *mpAnimOb; }
    // Moving at the speed with the facing d from the direction of travel.
    void Move(float speed, float d)
    {
        mfGroundSpeed = speed;
        mfMotionYaw = 0.0f;
        mfYaw = d;
    }
};

// Every name the animation choice requests; the overlays are sub-animations.
const char* const kStateNames[] = {
    "idle",
    "walk",
    "run",
    "walk_back",
    "run_back",
    "land",
    "Jump",
    "fly",
    "fly_horizontal",
    "turn_left_start",
    "turn_right_start",
    "idle_ambient1",
    "idle_ambient2",
    "idle_long_delay",
    "knockdown",
    "knockdownforward",
    "getup",
    "getupforward",
    "death_fall_land",
    "walk_bodysnatched",
    "run_bodysnatched",
    "idle_bodysnatched",
    "backup_bodysnatched",
    "bodysnatch_trans",
    "IdleAmbient1",
    "IdleAmbient2",
};
const char* const kOverlayNames[] = {
    "siderun_left_partial",  "siderun_right_partial",  "sidewalk_left_partial", "sidewalk_right_partial",
    "run_lean_left_partial", "run_lean_right_partial", "run_lean_fwd_partial",  "aimup_partial",
    "aimdown_partial",       "aimleft_partial",        "aimright_partial",      "fireweapon_partial",
    "pk_target_partial",     "pk_carry_partial",
};
constexpr float kAmbient1Length = 2.0f;
constexpr float kLongIdleLength = 4.0f;

class ZethAnimsTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        GameWorldTest::SetUp();
        CGameTimer::Reset();

        // Button A on the manual backend, for the input the idles wait out.
        mRemote.Start(&animInputNow);
        Press();

        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));

        mParams.SetDefaults();
        mParams.mfWalkRate = 2.5f;
        mParams.mfAnimWalkRate = 2.0f;
        mParams.mfAnimRunRate = 5.0f;
        mParams.mfAnimRunWalkBlendThreshold = 4.5f; // k = 0.5
        mParams.mfMaxTurningTwistAngle = 80.0f;
        mParams.mfMinTurningTwistAngle = 15.0f;
        mParams.mfIdleAnimationDelay = 3.0f;
        mParams.mfIdleAnimationDelayRange = 1.0f;
        mParams.miIdleSpecialCount = 2;
        Convert(mParams);

        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        mpFigure.reset(new CAnimObjectArchetype(64));
        mpFigure->PostStuff();
        for (const char* name : kStateNames)
            Add(name,
                std::strcmp(name, "idle_ambient1") == 0     ? kAmbient1Length
                : std::strcmp(name, "idle_long_delay") == 0 ? kLongIdleLength
                                                            : 1.0f,
                CAnimStateMachine::kKindState);
        for (const char* name : kOverlayNames)
            Add(name, 1.0f, CAnimStateMachine::kKindSub);

        mPlayer.reset(new QorvTest::DrivingPlayer(0, CPlayer::kAvatarModeZeth));
        mSavedFootstep = CGameOidZeth::mpAnimEventId_FOOTSTEP;
        CGameOidZeth::mpAnimEventId_FOOTSTEP = mFootstepId;
        mSavedRandom = gLclRandom.GetState();
    }
    void TearDown() override
    {
        gLclRandom.SetSeed(mSavedRandom);
        CGameOidZeth::mpAnimEventId_FOOTSTEP = mSavedFootstep;
        mZeths.clear();
        mPlayer.reset();
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        mSounds.clear();
        mpFigure.reset();
        mAnims.clear();
        AnimInput::Remote(0).mLive = AnimInput::SRemoteSample();
        Poll(0.0);
        mRemote.Stop();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }

    static void Convert(AnimParams& params) { ASSERT_EQ(0u, params._onPostStuff()); }
    void Add(const char* name, float seconds, int kind)
    {
        mAnims.push_back(QorvTest::MakeTestAnimation(seconds));
        mpFigure->AddReferenceAnim(name, mAnims.back().get(), kind);
    }
    // One poll of the controller after the input clock moved on.
    static void Poll(double seconds)
    {
        sAnimInputNow += seconds;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // A press and release of A: the controller's last input is now.
    static void Press()
    {
        AnimInput::Remote(0).mLive.muButtons = AnimInput::kRemoteA;
        Poll(kAnimTick);
        AnimInput::Remote(0).mLive.muButtons = 0;
        Poll(kAnimTick);
    }
    CSoundArchetype* Sound(const char* name)
    {
        mSounds.emplace_back(
            QorvTest::MakeSingleArchetype(name, SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeFireAndForget));
        return mSounds.back().get();
    }

    // An alien driven by player 0, standing idle on the ground with its own figure.
    AnimZeth& MakeZeth(const CParamBlockZeth* params = nullptr)
    {
        mZeths.emplace_back(new AnimZeth());
        AnimZeth& zeth = *mZeths.back();
        zeth.mpParams = params ? params : &mParams;
        zeth.mpPlayer = mPlayer.get();
        CVisual* visual = mpFigure->MakeVisual();
        EXPECT_NE(nullptr, visual);
        zeth.mpVisual = visual; // the alien destroys it
        zeth.mpAnimOb = static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo));
        zeth.mpAnimOb->mpListener = &zeth;
        zeth.mGroundState.muFlags &= ~CMotionGroundState::kFlagAirborne;
        zeth.mGroundState.mfHeightAboveGround = 0.0f;
        zeth.mGroundState.mpGroundMaterial = &mMaterial;
        zeth.mPosition = Vector3(3.0f, 0.0f, -2.0f);
        zeth.mIdleTimer.SetDurationSeconds(mParams.mfIdleAnimationDelay);
        zeth.Figure().RequestAnim("idle", 0.0f);
        return zeth;
    }
    static float Weight(const AnimZeth& zeth, const char* overlay)
    {
        return zeth.Figure().GetSubAnimBlendWeight(overlay);
    }
    static float TimeScale(const AnimZeth& zeth, const char* name)
    {
        const CAnimObject& figure = zeth.Figure();
        auto* node = static_cast<Qorv::AnimNodeTimeBased*>(figure.GetAnimNode(figure.GetAnimNum(name)));
        return node ? node->GetScale() : -1.0f;
    }
    static std::string Current(const AnimZeth& zeth) { return zeth.Figure().GetCurAnimRefName(); }

    DiscScratch mDisc;
    AnimParams mParams;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::vector<std::unique_ptr<CSoundArchetype>> mSounds;
    CQexCollisionMaterialParams mMaterial;
    std::unique_ptr<QorvTest::DrivingPlayer> mPlayer;
    std::vector<std::unique_ptr<AnimZeth>> mZeths;
    char mFootstepId[9] = "FOOTSTEP";
    const char* mSavedFootstep = nullptr;
    uint32_t mSavedRandom = 0;
    QorvTest::ButtonARemote mRemote;
};

} // namespace

// Running straight ahead, the forward lean shows the walk/run weight w and
// the walk plays at s x (w / "Anim Run Rate" + (1 - w) / "Anim Walk Rate"):
// just above "Walk Rate" nearly the walk's own pace, fully run at the blend
// threshold. A rate of 0 stills the walk instead of making its scale infinite.
TEST_F(ZethAnimsTest, TheRunWeightAndTheWalksTimeScaleFollowTheSpeed)
{
    struct Case
    {
        const char* what;
        float walkRate, animWalk, animRun, threshold;
        float speed;
        float w;
        float scale;
    };
    const Case cases[] = {
        {"just above the walk rate", 2.5f, 2.0f, 5.0f, 4.5f, 2.6f, 0.05f, 2.6f * (0.05f / 5.0f + 0.95f / 2.0f)},
        {"at the threshold", 2.5f, 2.0f, 5.0f, 4.5f, 4.5f, 1.0f, 4.5f / 5.0f},
        {"beyond the threshold", 2.5f, 2.0f, 5.0f, 4.5f, 7.0f, 1.0f, 7.0f / 5.0f},
        {"walking", 2.5f, 2.0f, 5.0f, 4.5f, 2.0f, 0.0f, 2.0f / 2.0f},
        {"threshold at the walk rate", 2.5f, 2.0f, 5.0f, 2.5f, 3.0f, 0.5f, 3.0f * (0.5f / 5.0f + 0.5f / 2.0f)},
        {"walk rate 0", 2.5f, 0.0f, 5.0f, 4.5f, 2.0f, 0.0f, 0.0f},
        {"run rate 0", 2.5f, 2.0f, 0.0f, 4.5f, 4.5f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto params = std::make_unique<AnimParams>();
        params->SetDefaults();
        params->mfWalkRate = c.walkRate;
        params->mfAnimWalkRate = c.animWalk;
        params->mfAnimRunRate = c.animRun;
        params->mfAnimRunWalkBlendThreshold = c.threshold;
        Convert(*params);
        AnimZeth& zeth = MakeZeth(params.get());
        zeth.Move(c.speed, 0.0f);
        zeth._updateAnims(kAnimTick);
        EXPECT_EQ("walk", Current(zeth));
        EXPECT_NEAR(c.w, Weight(zeth, "run_lean_fwd_partial"), 1e-5f);
        EXPECT_NEAR(c.scale, TimeScale(zeth, "walk"), 1e-5f);
        EXPECT_TRUE(std::isfinite(TimeScale(zeth, "walk")));
        for (const char* side : {"siderun_left_partial", "siderun_right_partial", "sidewalk_left_partial",
                                 "sidewalk_right_partial", "run_lean_left_partial", "run_lean_right_partial"})
            EXPECT_EQ(0.0f, Weight(zeth, side)) << side;
        mZeths.clear(); // before its block goes
    }
}

// The run blend eases toward its target by at most 2 per second both ways,
// so a run falls back to a walk within half a second; standing drops it.
TEST_F(ZethAnimsTest, TheRunBlendEasesAtTwoPerSecond)
{
    AnimZeth& zeth = MakeZeth();
    zeth.Move(4.5f, 0.0f);
    float previous = 0.0f;
    int ticks = 0;
    while (zeth.mfRunBlend < 1.0f && ticks < 100)
    {
        zeth._updateAnims(kAnimTick);
        ++ticks;
        const float blend = zeth.Figure().GetAnimBlendWeight();
        EXPECT_NEAR(zeth.mfRunBlend, blend, 1e-6f);
        EXPECT_LE(blend - previous, 2.0f * kAnimTick + 1e-6f) << ticks;
        previous = blend;
    }
    EXPECT_EQ(15, ticks); // the first tick at half a second
    EXPECT_EQ("walk", Current(zeth));

    zeth.Move(2.0f, 0.0f); // a walk
    ticks = 0;
    while (zeth.mfRunBlend > 0.0f && ticks < 100)
    {
        const float before = zeth.mfRunBlend;
        zeth._updateAnims(kAnimTick);
        ++ticks;
        EXPECT_LE(before - zeth.mfRunBlend, 2.0f * kAnimTick + 1e-6f) << ticks;
    }
    EXPECT_LE(ticks, 15);

    zeth.Move(4.5f, 0.0f);
    for (int i = 0; i < 10; ++i)
        zeth._updateAnims(kAnimTick);
    ASSERT_GT(zeth.mfRunBlend, 0.5f);
    zeth.Move(0.0f, 0.0f);
    zeth._updateAnims(kAnimTick);
    EXPECT_EQ(0.0f, zeth.mfRunBlend);
    EXPECT_EQ("idle", Current(zeth));
}

// At an angle d to the direction of travel: q = |d| / (pi/2) forwards, (pi -
// |d|) / (pi/2) backwards; the side is the sign of d. Running sideways gives
// full side overlays and no forward lean; in the air every one is 0.
TEST_F(ZethAnimsTest, SideAndLeanOverlaysFollowTheAngleToTheTravel)
{
    struct Case
    {
        const char* what;
        float speed;
        float d;
        const char* state;
        float siderun[2], sidewalk[2], lean[2], fwd; // left, right
    };
    const Case cases[] = {
        {"running sideways right", 4.5f, kPi / 2, "walk", {0, 1}, {0, 0}, {0, 1}, 0},
        {"running sideways left", 4.5f, -kPi / 2, "walk", {1, 0}, {0, 0}, {1, 0}, 0},
        {"running half right", 4.5f, kPi / 4, "walk", {0, 0.5f}, {0, 0}, {0, 0.5f}, 0.5f},
        {"running straight", 4.5f, 0.0f, "walk", {0, 0}, {0, 0}, {0, 0}, 1},
        {"half run half left", 3.5f, -kPi / 4, "walk", {0.25f, 0}, {0.25f, 0}, {0.25f, 0}, 0.25f},
        {"walking sideways right", 2.0f, kPi / 2, "walk", {0, 0}, {0, 1}, {0, 0}, 0},
        {"running back, half right", 4.5f, 3 * kPi / 4, "walk_back", {0, 0.5f}, {0, 0}, {0, 0.5f}, 0},
        {"walking back, half left", 2.0f, -3 * kPi / 4, "walk_back", {0, 0}, {0.5f, 0}, {0, 0}, 0},
        {"yaw two turns away", 4.5f, kPi / 4 + 2 * Qorv::kTwoPi, "walk", {0, 0.5f}, {0, 0}, {0, 0.5f}, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimZeth& zeth = MakeZeth();
        zeth.Move(c.speed, c.d);
        zeth._updateAnims(kAnimTick);
        EXPECT_EQ(c.state, Current(zeth));
        EXPECT_NEAR(c.siderun[0], Weight(zeth, "siderun_left_partial"), 1e-5f);
        EXPECT_NEAR(c.siderun[1], Weight(zeth, "siderun_right_partial"), 1e-5f);
        EXPECT_NEAR(c.sidewalk[0], Weight(zeth, "sidewalk_left_partial"), 1e-5f);
        EXPECT_NEAR(c.sidewalk[1], Weight(zeth, "sidewalk_right_partial"), 1e-5f);
        EXPECT_NEAR(c.lean[0], Weight(zeth, "run_lean_left_partial"), 1e-5f);
        EXPECT_NEAR(c.lean[1], Weight(zeth, "run_lean_right_partial"), 1e-5f);
        EXPECT_NEAR(c.fwd, Weight(zeth, "run_lean_fwd_partial"), 1e-5f);
        if (std::string(c.state) == "walk_back")
        {
            EXPECT_GT(TimeScale(zeth, "walk_back"), 0.0f);
        }

        // Airborne, the same motion clears all seven.
        zeth.mGroundState.muFlags |= CMotionGroundState::kFlagAirborne;
        zeth._updateAnims(kAnimTick);
        for (const char* name : kOverlayNames)
        {
            if (std::strstr(name, "side") || std::strstr(name, "lean"))
            {
                EXPECT_EQ(0.0f, Weight(zeth, name)) << name;
            }
        }
    }
}

// Aim pitch p gives aim-up 1.2 x |p| / (pi/2) upward (beyond full weight at a
// vertical aim) and aim-down |p| / (pi/2) downward.
TEST_F(ZethAnimsTest, AimPitchWeighsTheUpAndDownPoses)
{
    const struct
    {
        float pitch, up, down;
    } cases[] = {
        {kPi / 2, 1.2f, 0.0f}, {kPi / 4, 0.6f, 0.0f}, {-kPi / 2, 0.0f, 1.0f}, {-kPi / 4, 0.0f, 0.5f}, {0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        AnimZeth& zeth = MakeZeth();
        zeth.mAimPitch.Snap(c.pitch);
        zeth._updateAnims(kAnimTick);
        EXPECT_NEAR(c.up, Weight(zeth, "aimup_partial"), 1e-5f);
        EXPECT_NEAR(c.down, Weight(zeth, "aimdown_partial"), 1e-5f);
    }
}

// The twist e between facing and aim: moving, aim-left or aim-right at
// |e| / "Max Turning Twist Angle (deg)" (at most 1); standing, a turn pose
// held at that fraction (at most 0.9) once |e| passes the minimum twist, and
// none within it. A maximum twist of 0 counts as full twist.
TEST_F(ZethAnimsTest, TwistAimsWhileMovingAndTurnsInPlaceWhileStanding)
{
    struct Case
    {
        const char* what;
        float maxTwistDeg;
        float speed;
        float e; // facing minus aim
        float left, right;
        const char* turn; // the standing turn pose, or null
        float fraction;
    };
    const Case cases[] = {
        {"moving, aim to the left", 80.0f, 2.0f, 40 * kDeg, 0.5f, 0.0f, nullptr, 0},
        {"moving, aim far right", 80.0f, 2.0f, -120 * kDeg, 0.0f, 1.0f, nullptr, 0},
        {"standing within the minimum", 80.0f, 0.0f, 14 * kDeg, 0.0f, 0.0f, nullptr, 0},
        {"standing, twisted left", 80.0f, 0.0f, 40 * kDeg, 0.0f, 0.0f, "turn_left_start", 0.5f},
        {"standing, twisted right", 80.0f, 0.0f, -60 * kDeg, 0.0f, 0.0f, "turn_right_start", 0.75f},
        {"standing, twisted far", 80.0f, 0.0f, 170 * kDeg, 0.0f, 0.0f, "turn_left_start", 0.9f},
        {"moving, no maximum", 0.0f, 2.0f, 20 * kDeg, 1.0f, 0.0f, nullptr, 0},
        {"standing, no maximum", 0.0f, 0.0f, -20 * kDeg, 0.0f, 0.0f, "turn_right_start", 0.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto params = std::make_unique<AnimParams>();
        params->SetDefaults();
        params->mfMaxTurningTwistAngle = c.maxTwistDeg;
        params->mfMinTurningTwistAngle = 15.0f;
        Convert(*params);
        AnimZeth& zeth = MakeZeth(params.get());
        zeth.Move(c.speed, 0.3f);
        zeth.mfMotionYaw = 0.3f; // travelling the way it faces
        zeth.mAimYaw.Snap(0.3f - c.e);
        zeth._updateAnims(kAnimTick);
        EXPECT_NEAR(c.left, Weight(zeth, "aimleft_partial"), 1e-5f);
        EXPECT_NEAR(c.right, Weight(zeth, "aimright_partial"), 1e-5f);
        EXPECT_EQ(c.turn != nullptr, zeth.GetFlagsA().mbTurningInPlacePose);
        if (c.turn)
        {
            EXPECT_EQ(c.turn, Current(zeth));
            EXPECT_NEAR(c.fraction, zeth.Figure().GetAnimTimePercentage(c.turn), 1e-5f);
        }
        else if (c.speed == 0.0f)
        {
            EXPECT_EQ("idle", Current(zeth));
        }
        mZeths.clear();
    }
}

// Without a view to aim through, the aim follows the facing through the
// weapon step's dampers: once they settle, an alien standing or walking in
// any direction with a weapon in hand shows no twist.
TEST_F(ZethAnimsTest, AnAimAlongTheFacingSettlesToNoTwist)
{
    CWeapon weapon;
    for (float yaw : {1.0f, -2.5f, 3.1f})
    {
        SCOPED_TRACE(yaw);
        AnimZeth& zeth = MakeZeth();
        zeth.mpCurrentWeapon = &weapon;
        for (float speed : {0.0f, 2.0f})
        {
            zeth.Move(speed, yaw);
            zeth.mfMotionYaw = yaw;
            for (int tick = 0; tick < 30; ++tick)
            {
                zeth._getAimVectorFromPointer(zeth.mAimVector, false);
                zeth._handleWeaponLogic(kAnimTick);
                zeth._updateAnims(kAnimTick);
            }
            EXPECT_NEAR(yaw, zeth.mAimYaw.GetValue(), 1e-5f) << speed;
            EXPECT_EQ(speed == 0.0f ? "idle" : "walk", Current(zeth));
            for (const char* aim : {"aimup_partial", "aimdown_partial", "aimleft_partial", "aimright_partial"})
                EXPECT_NEAR(0.0f, Weight(zeth, aim), 1e-5f) << aim;
        }
    }
}

// Psychokinesis, a snatched body, a knockdown or a landing clear the aim and
// turn poses; a firing pose shows only the fire overlay; carrying and
// targeting show their poses outside a body snatch.
TEST_F(ZethAnimsTest, StatesClearTheAimPosesAndPickTheUpperBodyPose)
{
    AnimZeth& zeth = MakeZeth();
    zeth.mAimPitch.Snap(kPi / 4);
    zeth.mAimYaw.Snap(-kPi / 2);
    zeth._updateAnims(kAnimTick);
    ASSERT_TRUE(zeth.GetFlagsA().mbTurningInPlacePose);
    ASSERT_GT(Weight(zeth, "aimup_partial"), 0.0f);

    zeth.FlagsB().mbPKMode = true;
    zeth.FlagsB().mbPKCarrying = true;
    zeth._updateAnims(kAnimTick);
    EXPECT_FALSE(zeth.GetFlagsA().mbTurningInPlacePose);
    for (const char* aim : {"aimup_partial", "aimdown_partial", "aimleft_partial", "aimright_partial"})
        EXPECT_EQ(0.0f, Weight(zeth, aim)) << aim;
    EXPECT_EQ(1.0f, Weight(zeth, "pk_carry_partial"));
    EXPECT_EQ(0.0f, Weight(zeth, "pk_target_partial"));

    zeth.FlagsB().mbFiring = true;
    zeth.FlagsB().mbPKCarrying = false;
    zeth._updateAnims(kAnimTick);
    EXPECT_EQ(1.0f, Weight(zeth, "fireweapon_partial"));
    EXPECT_EQ(1.0f, Weight(zeth, "pk_carry_partial")) << "the firing pose leaves the others alone";

    zeth.FlagsB().mbFiring = false;
    zeth._updateAnims(kAnimTick);
    EXPECT_EQ(0.0f, Weight(zeth, "fireweapon_partial"));
    EXPECT_EQ(0.0f, Weight(zeth, "pk_carry_partial"));

    // Knocked down: every overlay goes and the knockdown plays, lying then getting up.
    zeth.FlagsB().mbPKMode = false;
    zeth.Move(4.5f, kPi / 2);
    zeth._updateAnims(kAnimTick);
    ASSERT_GT(Weight(zeth, "siderun_right_partial"), 0.0f);
    zeth.FlagsB().mbKnockedDown = true;
    zeth.FlagsB().mbLying = true;
    zeth.FlagsB().mbKnockdownForward = true;
    zeth._updateAnims(kAnimTick);
    EXPECT_EQ("knockdownforward", Current(zeth));
    EXPECT_EQ(0.0f, Weight(zeth, "siderun_right_partial"));
    zeth.FlagsB().mbLying = false;
    zeth.FlagsB().mbGettingUp = true;
    zeth._updateAnims(kAnimTick);
    EXPECT_EQ("getupforward", Current(zeth));
}

// Ambient idles wait for 0.5 s without input and for the idle timer; the
// count past "Idle Special Count" picks the long idle when the local
// generator's roll urand(100) < 75 succeeds. The timer then runs for the
// chosen animation's length, the delay and a draw from the range.
TEST_F(ZethAnimsTest, AmbientIdlesWaitForQuietAndTheLongIdleTakesALuckyRoll)
{
    AnimZeth& zeth = MakeZeth();
    Press();
    Poll(0.4);
    zeth.mIdleTimer.Expire();
    zeth._longIdleUpdate(kAnimTick);
    EXPECT_EQ("idle", Current(zeth)) << "input 0.4 s ago";
    EXPECT_TRUE(zeth.mIdleTimer.IsRunning());
    EXPECT_EQ(0u, zeth.muIdleCount);

    Poll(0.2); // 0.6 s of quiet, but the timer restarted
    zeth._longIdleUpdate(kAnimTick);
    EXPECT_EQ("idle", Current(zeth));

    // Seeds whose third idle rolls 74 (the long one) and 75 (an ambient one).
    auto thirdRoll = [](uint32_t seed) {
        Qorv::Random mirror(seed);
        for (int i = 0; i < 2; ++i)
        {
            mirror.urand(100);
            mirror.frand(1.0f);
        }
        return mirror.urand(100);
    };
    uint32_t lucky = 1;
    while (thirdRoll(lucky) != 74)
        ++lucky;
    uint32_t unlucky = 1;
    while (thirdRoll(unlucky) != 75)
        ++unlucky;
    for (uint32_t seed : {lucky, unlucky})
    {
        SCOPED_TRACE(seed);
        gLclRandom.SetSeed(seed);
        Qorv::Random mirror(seed);
        for (uint32_t round = 1; round <= 3; ++round)
        {
            zeth.mIdleTimer.Expire();
            zeth._longIdleUpdate(kAnimTick);
            const bool longIdle = round == 3 && mirror.urand(100) < 75;
            const char* expected = longIdle                 ? "idle_long_delay"
                                   : mirror.urand(100) < 50 ? "idle_ambient1"
                                                            : "idle_ambient2";
            const float length = longIdle ? kLongIdleLength : expected[12] == '1' ? kAmbient1Length : 1.0f;
            const float range = mirror.frand(1.0f);
            EXPECT_EQ(expected, Current(zeth)) << round;
            EXPECT_EQ(CGameClockTimer::SecondsToMs(length + 3.0f + range), zeth.mIdleTimer.GetDuration()) << round;
            EXPECT_TRUE(zeth.mIdleTimer.IsRunning());
            ASSERT_EQ(1u, zeth.Figure().GetStateMachine()->GetQueueCount());
            EXPECT_EQ(zeth.Figure().GetAnimNum("idle"), zeth.Figure().GetStateMachine()->GetQueuedState(0));
            EXPECT_EQ(longIdle ? 0u : round, zeth.muIdleCount);
        }
        EXPECT_EQ(seed == lucky, zeth.muIdleCount == 0u);
        zeth.muIdleCount = 0;
    }
}

// Busy aliens never idle: each of these restarts the timer and resets the count.
TEST_F(ZethAnimsTest, ABusyAlienRestartsTheIdleWait)
{
    struct Case
    {
        const char* what;
        void (*set)(AnimZeth&);
    };
    const Case cases[] = {
        {"controls disabled", [](AnimZeth&) { ProtoControls::Disable(); }},
        {"airborne", [](AnimZeth& z) { z.mGroundState.muFlags |= CMotionGroundState::kFlagAirborne; }},
        {"moving", [](AnimZeth& z) { z.mfGroundSpeed = 0.11f; }},
        {"knocked down", [](AnimZeth& z) { z.FlagsB().mbKnockedDown = true; }},
        {"lying", [](AnimZeth& z) { z.FlagsB().mbLying = true; }},
    };
    Poll(1.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimZeth& zeth = MakeZeth();
        zeth.muIdleCount = 2;
        zeth.mIdleTimer.SetDurationSeconds(3.0f);
        zeth.mIdleTimer.Expire();
        c.set(zeth);
        zeth._longIdleUpdate(kAnimTick);
        ProtoControls::Enable();
        EXPECT_EQ(0u, zeth.muIdleCount);
        EXPECT_TRUE(zeth.mIdleTimer.IsRunning());
        EXPECT_EQ("idle", Current(zeth));
    }
}

// The stored "FOOTSTEP" event plays the ground material's footstep at the
// alien; another event, the same text stored elsewhere, no material or a
// material without the sound play nothing. A snatched body steps as its
// human, with panning forced only for that call.
TEST_F(ZethAnimsTest, FootstepEventsPlayTheGroundsStep)
{
    CSoundArchetype* step = Sound("Step");
    CSoundArchetype* female = Sound("HerStep");
    CSoundArchetype* male = Sound("HisStep");
    mMaterial.mpZethFootstep = step;
    mMaterial.mpHumanFemaleFootstep = female;
    mMaterial.mpHumanMaleFootstep = male;
    CQexCollisionMaterialParams silent;
    char land[] = "LAND";
    char copy[] = "FOOTSTEP";

    AnimZeth& zeth = MakeZeth();
    struct Case
    {
        const char* what;
        char* event;
        CCollisionMaterialParams* material;
        CSoundArchetype* plays;
    };
    const Case cases[] = {
        {"footstep", mFootstepId, &mMaterial, step},
        {"another event", land, &mMaterial, nullptr},
        {"the text stored elsewhere", copy, &mMaterial, nullptr},
        {"no material", mFootstepId, nullptr, nullptr},
        {"no sound", mFootstepId, &silent, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        zeth.mGroundState.mpGroundMaterial = c.material;
        const unsigned int before = SoundManager::GetFireAndForgetCount();
        zeth.Figure().HandleAnimNotificationEvent(c.event); // as the event handler delivers it
        ASSERT_EQ(before + (c.plays ? 1u : 0u), SoundManager::GetFireAndForgetCount());
        if (c.plays)
        {
            const CSound* sound = SoundManager::GetFireAndForget(before);
            EXPECT_EQ(c.plays, sound->GetArchetype());
            EXPECT_EQ(Vector3(3.0f, 0.0f, -2.0f), sound->GetPosition());
        }
    }

    zeth.mGroundState.mpGroundMaterial = &mMaterial;
    zeth.FlagsB().mbInBodySnatch = true;
    CGameOidAIHuman human;
    zeth.mpSnatchedHuman = &human;
    for (bool isFemale : {true, false})
    {
        human.mbFemale = isFemale;
        const unsigned int before = SoundManager::GetFireAndForgetCount();
        zeth.HandleAnimNotificationEvent(mFootstepId);
        ASSERT_EQ(before + 1u, SoundManager::GetFireAndForgetCount());
        EXPECT_EQ(isFemale ? female : male, SoundManager::GetFireAndForget(before)->GetArchetype());
        EXPECT_FALSE(SoundManager::IsOverrideEnabled(SoundManager::kOverrideForcePanning));
    }
    zeth.mpSnatchedHuman = nullptr;
}
