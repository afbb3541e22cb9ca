// The alien's weapon handling, driven by the fire and cycle buttons on the
// manual input backend: arming and pressing the trigger, what refuses the
// arming, the EMP's spaced clicks, cycling over the allowed weapons, the
// script switches, the sequences that take the trigger away, aiming through
// the pointer with lead on a moving target, the HUD's queries, the
// recently-fired-at answer the AI dodges by and the slam marker.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/input/Controls.h"
#include "engine/input/DebugControls.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CRenderWorld.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CGameModeMain.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CVibration.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/CParamBlockWeaponDisintegrator.h"
#include "game/weapons/CParamBlockWeaponZapper.h"
#include "game/weapons/CWeaponZapper.h"
#include "platform/PlatformInput.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/MotionExpect.h"
#include "tests/support/RecordingVibrationDevice.h"

#include <gtest/gtest.h>

namespace {

namespace WeaponInput = Qorv::PlatformInput;
using Qorv::Vector3;
using QorvTest::ButtonARemote;

constexpr float kWeaponTick = 1.0f / 30.0f;
constexpr int kFireEntry = 37;       // the button map's attack
constexpr int kCyclePlusEntry = 34;  // next weapon
constexpr int kCycleMinusEntry = 36; // previous weapon
constexpr uint32_t kFireButton = WeaponInput::kRemoteA;
constexpr uint32_t kPlusButton = WeaponInput::kRemotePlus;
constexpr uint32_t kMinusButton = WeaponInput::kRemoteMinus;
constexpr int kHoldTicks = 20; // two thirds of a second: past the lockout and the fire hold

double sWeaponInputNow = 900.0;
double weaponInputNow()
{
    return sWeaponInputNow;
}

// The alien with its weapon steps and their state in reach.
class WeaponZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_changeWeapon;
    using CGameOidZeth::_getAimVectorFromPointer;
    using CGameOidZeth::_getWeaponTarget;
    using CGameOidZeth::_handleWeaponLogic;
    using CGameOidZeth::mActionLockoutTimer;
    using CGameOidZeth::mAimVector;
    using CGameOidZeth::miPKAbility;
    using CGameOidZeth::mLastShotDirection;
    using CGameOidZeth::mLastShotTimer;
    using CGameOidZeth::mPKSlamTargetMatrix;
    using CGameOidZeth::mpPKSlamTarget;
    ~WeaponZeth() override { mpPlayer = nullptr; }
    // Driven and active, without the activation's camera and sound work.
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    void Place(const Vector3& at) { mPosition = at; }
    void UseWeapon(EWeaponType type, CWeapon* weapon) { mapWeapons[type] = weapon; }
};

// A weapon whose muzzle and shot speed the test sets.
class LeadWeapon : public CWeapon
{
public:
    void GetProjectileStartPos(Vector3& out) override { out = mMuzzle; }
    float GetProjectileSpeed() override { return mfSpeed; }
    Vector3 mMuzzle{0.0f, 0.0f, 0.0f};
    float mfSpeed = 12.0f;
};

// An AI human on the run: the human's class answers for it, at a set velocity.
class RunningHuman : public CGameOidProp
{
public:
    void* GetAs(const void* classInfo) override
    {
        if (classInfo == &CGameOidAIHuman::s_ClassInfo)
            return &mHuman;
        if (mbAnswersAsAI && classInfo == &CGameOidAI::s_ClassInfo)
            return static_cast<CGameOidAI*>(&mHuman);
        return CGameOidProp::GetAs(classInfo);
    }
    void GetVelocity(Vector3& out) const override { out = mVelocity; }
    void SetHealth(float health) { mfHealth = health; }
    CGameOidAIHuman mHuman;
    Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    bool mbAnswersAsAI = false;
};

class ZethWeaponsTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        // Before the fixture puts its own update manager and world in place,
        // so that the game's controls start on the process's own.
        QorvTest::StartGameOnce();
        GameWorldTest::SetUp();
        mSavedClock = CGameTimer::suGameTimerLowerOrderMilliseconds;
        CGameTimer::Reset();
        mSavedInventory = *CInventoryManager::Instance();
        CInventoryManager::Instance()->Reset();
        mSavedZapperSwitch = g_QexIniData.muOtherEnableZapper;
        mSavedDisintegratorSwitch = g_QexIniData.muOtherEnableDisintegrator;
        g_QexIniData.muOtherEnableZapper = 1;
        g_QexIniData.muOtherEnableDisintegrator = 1;
        mSavedPause = GameState::GetPauseFlags();
        GameState::SetPauseFlags(0);
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;

        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mpBlock.reset(new CParamBlockZeth());
        mpMode->mpZethParams = mpBlock.get();
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mSphere.muMotionType = CPhysicsParams::kMotionKeyframed;
        mpBlock->mpPhysicsParamBlock = &mSphere;
        mDisintegratorBlock.miMaxAmmo = 100;
        mpBlock->mpDisintegratorParamBlock = &mDisintegratorBlock;
        mEMPSequence.maPhases[CVibrationSequence::kSustained].miLoopCount = 1;
        mEMPSequence.maPhases[CVibrationSequence::kSustained].mfLevel = 1.0f;
        mpBlock->mpWeaponFireUnderEMPVibSeq = &mEMPSequence;

        mRemote.Start(&weaponInputNow, kFireEntry);
        mRemote.Bind(kCyclePlusEntry, ButtonARemote::kButtonPlus);
        mRemote.Bind(kCycleMinusEntry, ButtonARemote::kButtonMinus);
        Input(0);
        Input(0);
        mPlayer.reset(new QorvTest::DrivingPlayer(0, CPlayer::kAvatarModeZeth));
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        mZeths.clear();
        mPlayer.reset();
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpBlock.reset();
        WeaponInput::Remote(0).mLive = WeaponInput::SRemoteSample();
        Input(0);
        mRemote.Stop();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        GameState::SetPauseFlags(mSavedPause);
        g_QexIniData.muOtherEnableZapper = mSavedZapperSwitch;
        g_QexIniData.muOtherEnableDisintegrator = mSavedDisintegratorSwitch;
        *CInventoryManager::Instance() = mSavedInventory;
        CGameTimer::suGameTimerLowerOrderMilliseconds = mSavedClock;
        GameWorldTest::TearDown();
    }

    // One poll and controls update with these remote buttons down.
    static void Input(uint32_t buttons)
    {
        sWeaponInputNow += kWeaponTick;
        WeaponInput::Remote(0).mLive.muButtons = buttons;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // One weapon tick with these buttons down.
    static void Tick(WeaponZeth& zeth, uint32_t buttons = 0)
    {
        CGameTimer::Advance(kWeaponTick);
        Input(buttons);
        zeth._handleWeaponLogic(kWeaponTick);
    }
    // A driven alien with the disintegrator in hand.
    WeaponZeth& MakeZeth()
    {
        mZeths.emplace_back(new WeaponZeth());
        WeaponZeth& zeth = *mZeths.back();
        EXPECT_EQ(0u, zeth.Init());
        zeth.Drive(mPlayer.get());
        EXPECT_TRUE(zeth._changeWeapon(CGameOidZeth::kWeaponDisintegrator));
        return zeth;
    }
    // The weapons of the mask's bits may be held.
    static void Allow(unsigned int mask)
    {
        CInventoryManager* inventory = CInventoryManager::Instance();
        // By weapon type; the shrink ray (-1) comes with its bonus instead.
        const int upgradeables[] = {
            CInventoryManager::kUpgradeableZapper,
            CInventoryManager::kUpgradeableDisintegrator,
            CInventoryManager::kUpgradeableDeepProbe,
            CInventoryManager::kUpgradeableIonDetonator,
            -1,
            CInventoryManager::kUpgradeableZombieGun,
            CInventoryManager::kUpgradeableBallLightning,
        };
        for (unsigned int type = 0; type < CGameOidZeth::kNumWeapons; ++type)
            if (upgradeables[type] >= 0)
                inventory->SetUpgradeableUnlockState(static_cast<unsigned int>(upgradeables[type]), (mask >> type) & 1u,
                                                     false);
        inventory->SetUnlockSelection(CInventoryManager::kUnlockableShrinkRay,
                                      (mask >> CGameOidZeth::kWeaponShrinkRay) & 1u);
    }
    static unsigned int Traced(const char* step)
    {
        unsigned int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::string(Qorv::CallTrace::Step(i)) == step ? 1u : 0u;
        return count;
    }

    std::unique_ptr<CParamBlockZeth> mpBlock;
    CParamBlockWeaponDisintegrator mDisintegratorBlock;
    CPhysicsParams mSphere;
    CVibrationSequence mEMPSequence;
    CGameModeMain* mpMode = nullptr;
    CGameMode* mpSavedMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    std::unique_ptr<QorvTest::DrivingPlayer> mPlayer;
    std::vector<std::unique_ptr<WeaponZeth>> mZeths;
    QorvTest::RecordingVibrationDevice mRumble{0};
    ButtonARemote mRemote;
    CInventoryManager mSavedInventory;
    uint32_t mSavedClock = 0;
    uint32_t mSavedZapperSwitch = 1;
    uint32_t mSavedDisintegratorSwitch = 1;
    uint32_t mSavedPause = 0;
};

} // namespace

// A fire press refused by the action lockout, a psychokinesis freeze or
// disabled weapons does not arm: holding on past the refusal never presses
// the trigger. A tap shorter than the fire hold never presses it either. In
// every case a fresh press afterwards arms, and its hold presses.
TEST_F(ZethWeaponsTest, OnlyAnArmingPressHeldPastTheFireHoldPressesTheTrigger)
{
    struct SCase
    {
        const char* what;
        void (*refuse)(WeaponZeth&); // before the press
        void (*allow)(WeaponZeth&);  // once the press has been refused
        int holdTicks;
        bool presses;
        bool armedAfter; // a tap stays armed: only a held trigger's release disarms
    };
    const SCase cases[] = {
        {"free", [](WeaponZeth&) {}, [](WeaponZeth&) {}, kHoldTicks, true, false},
        {"action lockout", [](WeaponZeth& z) { z.mActionLockoutTimer.Start(); }, [](WeaponZeth&) {}, kHoldTicks, false,
         false},
        {"psychokinesis freeze", [](WeaponZeth& z) { z.FlagsA().mbPKFreeze = true; },
         [](WeaponZeth& z) { z.FlagsA().mbPKFreeze = false; }, kHoldTicks, false, false},
        {"weapons disabled", [](WeaponZeth& z) { z.EnableWeapons(false); },
         [](WeaponZeth& z) { z.EnableWeapons(true); }, kHoldTicks, false, false},
        {"a tap", [](WeaponZeth&) {}, [](WeaponZeth&) {}, 1, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        WeaponZeth& zeth = MakeZeth();
        CWeapon* weapon = zeth.GetCurrentWeapon();
        ASSERT_NE(nullptr, weapon);
        c.refuse(zeth);
        bool pressed = false;
        for (int tick = 0; tick < c.holdTicks; ++tick)
        {
            Tick(zeth, kFireButton);
            if (tick == 0)
                c.allow(zeth);
            pressed = pressed || weapon->IsTriggerHeld() || weapon->IsWeaponFiring();
        }
        for (int tick = 0; tick < 3; ++tick)
        {
            Tick(zeth);
            pressed = pressed || weapon->IsTriggerHeld();
        }
        EXPECT_EQ(c.presses, pressed);
        EXPECT_EQ(c.armedAfter, zeth.GetFlagsB().mbFireArmed);

        for (int tick = 0; tick < 4; ++tick)
            Tick(zeth, kFireButton);
        EXPECT_TRUE(weapon->IsTriggerHeld()) << "a fresh press arms";
        Tick(zeth);
        mZeths.clear();
    }
}

// After arming, the hold presses the trigger once (the humans around are
// scared once) and the disintegrator fires every tick; the firing flags and
// the last shot follow. The release lets go and ends the arming; the
// recently-fired flag outlasts the firing by a quarter of a second.
TEST_F(ZethWeaponsTest, AHeldFirePressesOnceFiresAndTheReleaseDisarms)
{
    WeaponZeth& zeth = MakeZeth();
    CWeapon* weapon = zeth.GetCurrentWeapon();
    Qorv::CallTrace::Enable(true);
    Tick(zeth, kFireButton);
    EXPECT_TRUE(zeth.GetFlagsB().mbFireArmed);
    EXPECT_FALSE(weapon->IsTriggerHeld()) << "not held long enough yet";
    for (int tick = 0; tick < 10; ++tick)
        Tick(zeth, kFireButton);
    EXPECT_TRUE(weapon->IsTriggerHeld());
    EXPECT_EQ(1u, Traced("CGameOidAI::InstantaneousScaryObject"));
    EXPECT_TRUE(weapon->IsWeaponFiring());
    EXPECT_TRUE(zeth.GetFlagsB().mbFiring);
    EXPECT_TRUE(zeth.IsFiring());
    EXPECT_TRUE(zeth.GetFaceTargetTimer().IsRunning());
    EXPECT_LT(weapon->GetAmmoCount(), 100u) << "shots were spent";
    Vector3 at;
    zeth.GetProvidedPos(at);
    const Vector3 ahead = at + zeth.GetAimVector() * 10.0f;
    EXPECT_NE(CGameOidZeth::kNotFiredAt, zeth.GetRecentlyFiredAt(ahead, 0.5f, nullptr));
    QorvTest::ExpectNearVector(zeth.GetAimVector(), zeth.mLastShotDirection, 1e-6f);

    Tick(zeth);
    EXPECT_FALSE(weapon->IsTriggerHeld());
    EXPECT_FALSE(zeth.GetFlagsB().mbFireArmed);
    EXPECT_FALSE(zeth.GetFlagsB().mbFiring);
    EXPECT_TRUE(zeth.IsFiring()) << "fired within the last quarter second";
    for (int tick = 0; tick < 8; ++tick)
        Tick(zeth);
    EXPECT_FALSE(zeth.IsFiring());
    for (int tick = 0; tick < 4; ++tick)
        Tick(zeth, kFireButton);
    EXPECT_TRUE(weapon->IsTriggerHeld());
    EXPECT_EQ(2u, Traced("CGameOidAI::InstantaneousScaryObject")) << "a new press scares again";
}

// Under an EMP with the weapons disabled, every fire press cancels, and the
// click with its rumble comes at most once a second.
TEST_F(ZethWeaponsTest, FirePressesUnderTheEMPClickAtMostOnceASecond)
{
    WeaponZeth& zeth = MakeZeth();
    zeth.EnableWeapons(false);
    zeth.SetEMPEffect(CGameOidLocalAvatar::kEMPUntilCleared);
    mRumble.mCalls.clear();
    std::vector<uint32_t> clicks;
    for (int tick = 0; tick < 45; ++tick)
    {
        const size_t before = mRumble.mCalls.size();
        Tick(zeth, tick % 2 == 0 ? kFireButton : 0u);
        if (mRumble.mCalls.size() > before)
        {
            EXPECT_EQ("Sequence", mRumble.mCalls.back().mKind);
            clicks.push_back(CGameTimer::GetMilliseconds());
        }
        EXPECT_FALSE(zeth.GetCurrentWeapon()->IsTriggerHeld());
        EXPECT_FALSE(zeth.GetFlagsB().mbFireArmed);
    }
    ASSERT_EQ(2u, clicks.size());
    EXPECT_GE(clicks[1] - clicks[0], CGameOidZeth::kEMPClickMs);
    EXPECT_LT(clicks[1] - clicks[0], CGameOidZeth::kEMPClickMs + 100u);
}

// The next allowed weapon wraps around both ends; with nothing allowed the
// answer is -1. The shrink ray is allowed by its bonus alone.
TEST_F(ZethWeaponsTest, CyclingFindsTheNextAllowedWeaponAroundTheEnds)
{
    using Z = CGameOidZeth;
    const struct
    {
        Z::EWeaponType from;
        int direction;
        unsigned int allowed; // bits by weapon type
        Z::EWeaponType expected;
    } cases[] = {
        {Z::kWeaponBallLightning, +1, 1u << Z::kWeaponZapper, Z::kWeaponZapper},
        {Z::kWeaponBallLightning, +1, 0u, Z::kWeaponNone},
        {Z::kWeaponZapper, -1, 1u << Z::kWeaponZapper, Z::kWeaponZapper},
        {Z::kWeaponNone, +1, 1u << Z::kWeaponIonMine, Z::kWeaponIonMine},
        {Z::kWeaponNone, -1, (1u << Z::kWeaponDeepProbe) | (1u << Z::kWeaponZombieGun), Z::kWeaponZombieGun},
        {Z::kWeaponDeepProbe, +1, 1u << Z::kWeaponShrinkRay, Z::kWeaponShrinkRay},
        {Z::kWeaponZapper, -1, 0x7Fu, Z::kWeaponBallLightning},
    };
    WeaponZeth& zeth = MakeZeth();
    for (const auto& c : cases)
    {
        Allow(c.allowed);
        EXPECT_EQ(c.expected, zeth.GetCycleWeapon(c.from, c.direction))
            << c.from << " by " << c.direction << " over " << c.allowed;
    }
    Allow(0x7Fu);
    for (int type : {-1, 7, 1000})
        EXPECT_FALSE(zeth.IsAllowedWeapon(static_cast<Z::EWeaponType>(type))) << type;
}

// The cycle buttons act on release, not during the lockout, and with no
// weapon allowed they put the weapon away.
TEST_F(ZethWeaponsTest, TheCycleButtonsStepOnReleaseAndPutTheWeaponAwayWhenNoneIsAllowed)
{
    WeaponZeth& zeth = MakeZeth();
    ASSERT_TRUE(zeth._changeWeapon(CGameOidZeth::kWeaponZapper));
    Allow((1u << CGameOidZeth::kWeaponZapper) | (1u << CGameOidZeth::kWeaponIonMine));
    auto click = [&](uint32_t button) {
        Tick(zeth, button);
        Tick(zeth);
    };
    Tick(zeth, kPlusButton);
    EXPECT_EQ(CGameOidZeth::kWeaponZapper, zeth.GetCurrentWeaponIndex()) << "not while held";
    Tick(zeth);
    EXPECT_EQ(CGameOidZeth::kWeaponIonMine, zeth.GetCurrentWeaponIndex());
    EXPECT_EQ(zeth.GetWeapon(CGameOidZeth::kWeaponIonMine), zeth.GetCurrentWeapon());
    EXPECT_STREQ("HUD_IONMINE", zeth.GetCurrentWeaponTagName());
    click(kMinusButton);
    EXPECT_EQ(CGameOidZeth::kWeaponZapper, zeth.GetCurrentWeaponIndex());

    zeth.mActionLockoutTimer.Start();
    click(kPlusButton);
    EXPECT_EQ(CGameOidZeth::kWeaponZapper, zeth.GetCurrentWeaponIndex()) << "locked out";

    CGameTimer::Advance(0.5f);
    Allow(0u);
    click(kPlusButton);
    EXPECT_EQ(CGameOidZeth::kWeaponNone, zeth.GetCurrentWeaponIndex());
    EXPECT_EQ(nullptr, zeth.GetCurrentWeapon());
    EXPECT_FALSE(zeth.GetWeapon(CGameOidZeth::kWeaponZapper)->IsSelected());
    EXPECT_STREQ("HUD_INVALID_ZETH_WEAPON_NAME", zeth.GetCurrentWeaponTagName());
}

// The script switches take the zapper or the disintegrator out of the hand:
// each gives way to the other while that one is on, else to no weapon.
TEST_F(ZethWeaponsTest, TheScriptSwitchesTradeTheZapperAndTheDisintegrator)
{
    using Z = CGameOidZeth;
    const struct
    {
        bool zapper;
        bool disintegrator;
        Z::EWeaponType held;
        Z::EWeaponType expected;
    } cases[] = {
        {false, true, Z::kWeaponZapper, Z::kWeaponDisintegrator},
        {false, false, Z::kWeaponZapper, Z::kWeaponNone},
        {true, false, Z::kWeaponDisintegrator, Z::kWeaponZapper},
        {false, false, Z::kWeaponDisintegrator, Z::kWeaponNone},
        {false, false, Z::kWeaponIonMine, Z::kWeaponIonMine},
        {true, true, Z::kWeaponZapper, Z::kWeaponZapper},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.zapper << c.disintegrator << " holding " << c.held);
        WeaponZeth& zeth = MakeZeth();
        ASSERT_TRUE(zeth._changeWeapon(c.held));
        g_QexIniData.muOtherEnableZapper = c.zapper;
        g_QexIniData.muOtherEnableDisintegrator = c.disintegrator;
        Tick(zeth);
        EXPECT_EQ(c.expected, zeth.GetCurrentWeaponIndex());
        EXPECT_EQ(zeth.GetWeapon(c.expected), zeth.GetCurrentWeapon());
        mZeths.clear();
    }
}

// The saucer and mech entries and psychokinesis take the trigger away: a
// held trigger is cancelled and the firing pose ends; the entries also stop
// the facing.
TEST_F(ZethWeaponsTest, EntrySequencesAndPsychokinesisCancelAHeldTrigger)
{
    const struct
    {
        const char* what;
        void (*set)(WeaponZeth&);
        bool stopsFacing;
    } cases[] = {
        {"saucer entry", [](WeaponZeth& z) { z.FlagsA().mbSaucerEntry = true; }, true},
        {"mech entry", [](WeaponZeth& z) { z.FlagsA().mbMechEntry = true; }, true},
        {"psychokinesis", [](WeaponZeth& z) { z.FlagsB().mbPKMode = true; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WeaponZeth& zeth = MakeZeth();
        CWeapon* weapon = zeth.GetCurrentWeapon();
        for (int tick = 0; tick < 5; ++tick)
            Tick(zeth, kFireButton);
        ASSERT_TRUE(weapon->IsTriggerHeld());
        ASSERT_TRUE(zeth.GetFlagsB().mbFiring);
        zeth.FlagsB().mbFacingCamera = true;
        zeth.FlagsB().mbWeaponFaceTarget = true;
        c.set(zeth);
        Tick(zeth, kFireButton);
        EXPECT_FALSE(weapon->IsTriggerHeld());
        EXPECT_FALSE(weapon->IsWeaponFiring());
        EXPECT_FALSE(zeth.GetFlagsB().mbFiring);
        EXPECT_EQ(!c.stopsFacing, zeth.GetFlagsB().mbFacingCamera);
        EXPECT_EQ(!c.stopsFacing, zeth.GetFlagsB().mbWeaponFaceTarget);
        Input(0);
        mZeths.clear();
    }
}

// The AI's dodge: only a press within 200 ms, only from between 3 and 20
// units, only inside the cone; the side tells which way the shot passes.
TEST_F(ZethWeaponsTest, RecentlyFiredAtAnswersTheSideWithinTheRangeAndTheTime)
{
    WeaponZeth& zeth = MakeZeth();
    zeth.Place(Vector3(2.0f, 0.0f, 2.0f));
    EXPECT_EQ(CGameOidZeth::kNotFiredAt, zeth.GetRecentlyFiredAt(Vector3(2, 0, 12), 0.5f, nullptr)) << "never fired";
    zeth.mLastShotDirection = Vector3(0.0f, 0.0f, 1.0f);
    zeth.mLastShotTimer.Start();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float offside = 1.0f / std::sqrt(101.0f);
    const struct
    {
        const char* what;
        Vector3 pos;
        float minDot;
        int expected;
        float side;
    } cases[] = {
        {"3 units ahead", {2, 0, 5}, 0.5f, 2, 0.0f},
        {"20 units ahead", {2, 0, 22}, 0.5f, 2, 0.0f},
        {"passing on the right", {3, 0, 12}, 0.5f, 1, offside},
        {"passing on the left", {1, 0, 12}, 0.5f, 0, -offside},
        {"straight on", {2, 0, 12}, 0.5f, 0, 0.0f},
        {"outside the cone", {12, 0, 12}, 0.9f, 2, 0.0f},
        {"behind", {2, 0, -8}, -0.5f, 2, 0.0f},
        {"not a number", {nan, 0, 12}, 0.5f, 2, 0.0f},
    };
    for (const auto& c : cases)
    {
        float side = 99.0f;
        EXPECT_EQ(c.expected, zeth.GetRecentlyFiredAt(c.pos, c.minDot, &side)) << c.what;
        if (c.expected != CGameOidZeth::kNotFiredAt)
        {
            EXPECT_NEAR(c.side, side, 1e-6f) << c.what;
        }
    }
    CGameTimer::suGameTimerLowerOrderMilliseconds += CGameOidZeth::kLastShotMs - 1;
    EXPECT_EQ(1, zeth.GetRecentlyFiredAt(Vector3(3, 0, 12), 0.5f, nullptr)) << "199 ms on";
    CGameTimer::suGameTimerLowerOrderMilliseconds += 1;
    EXPECT_EQ(CGameOidZeth::kNotFiredAt, zeth.GetRecentlyFiredAt(Vector3(3, 0, 12), 0.5f, nullptr)) << "200 ms on";
}

// The HUD shows the pointer reticule unless weapons and psychokinesis are
// both off, the alien carries, the body-snatch transition runs or the game is
// paused (either of the two lowest pause bits).
TEST_F(ZethWeaponsTest, TheReticuleHidesWhileNothingCanAimOrTheGameIsPaused)
{
    const struct
    {
        const char* what;
        bool weaponsOff, pkOff, carrying, transition;
        uint32_t pause;
        bool shown;
    } cases[] = {
        {"free", false, false, false, false, 0u, true},
        {"weapons off", true, false, false, false, 0u, true},
        {"psychokinesis off", false, true, false, false, 0u, true},
        {"both off", true, true, false, false, 0u, false},
        {"carrying", false, false, true, false, 0u, false},
        {"body-snatch transition", false, false, false, true, 0u, false},
        {"paused", false, false, false, false, GameState::kPauseFlagPaused, false},
        {"simulation paused", false, false, false, false, GameState::kPauseFlagSimPaused, false},
        {"another pause bit", false, false, false, false, 0x4u, true},
    };
    WeaponZeth& zeth = MakeZeth();
    for (const auto& c : cases)
    {
        zeth.FlagsB().mbWeaponsDisabled = c.weaponsOff;
        zeth.FlagsB().mbPKDisabled = c.pkOff;
        zeth.FlagsB().mbPKCarrying = c.carrying;
        zeth.FlagsB().mbBodySnatchTransition = c.transition;
        GameState::SetPauseFlags(c.pause);
        EXPECT_EQ(c.shown, zeth.ShowTargetingReticule()) << c.what;
    }
}

// The HUD's weapon tags by index, the point others aim at, and the end of a
// mission clearing every weapon's script callback.
TEST_F(ZethWeaponsTest, TagsTargetPointAndClearedAmmoCallbacks)
{
    WeaponZeth& zeth = MakeZeth();
    const char* const tags[] = {"HUD_ZAP",       "HUD_DISINTEGRATOR", "HUD_DEEPPROBE",    "HUD_IONMINE",
                                "HUD_SHRINKRAY", "HUD_ZOMBIEGUN",     "HUD_BALLLIGHTNING"};
    for (int type = 0; type < static_cast<int>(CGameOidZeth::kNumWeapons); ++type)
    {
        ASSERT_TRUE(zeth._changeWeapon(static_cast<CGameOidZeth::EWeaponType>(type)));
        EXPECT_STREQ(tags[type], zeth.GetCurrentWeaponTagName());
    }

    mpBlock->mfTorsoHeight = 1.6f;
    zeth.Place(Vector3(1.0f, 2.0f, 3.0f));
    Vector3 point;
    zeth.GetTargetPoint(point, kTargetPointDefault);
    QorvTest::ExpectNearVector(Vector3(1.0f, 2.8f, 3.0f), point, 1e-6f);

    for (int type = 0; type < static_cast<int>(CGameOidZeth::kNumWeapons); ++type)
        zeth.GetWeapon(static_cast<CGameOidZeth::EWeaponType>(type))->SetEmptyRatioCallback("OnLow", 0.5f);
    zeth.ClearWeaponAmmoCallbacks();
    for (int type = 0; type < static_cast<int>(CGameOidZeth::kNumWeapons); ++type)
    {
        const CWeapon* weapon = zeth.GetWeapon(static_cast<CGameOidZeth::EWeaponType>(type));
        EXPECT_STREQ("", weapon->GetEmptyRatioCallbackName()) << type;
        EXPECT_EQ(-1.0f, weapon->GetEmptyRatioThreshold()) << type;
        EXPECT_FALSE(weapon->HasEmptyRatioCallbackFired()) << type;
    }
}

// The slam marker copies the tuning's model into a one-level graphics object
// that follows the slam matrix; without a model there is none.
TEST_F(ZethWeaponsTest, TheSlamMarkerIsACopyOfTheTuningsModelOnTheSlamMatrix)
{
    WeaponZeth& plain = MakeZeth();
    EXPECT_EQ(nullptr, plain.mpPKSlamTarget);
    mpBlock->mpPKSlamTarget = mModel.Get();
    WeaponZeth& zeth = MakeZeth();
    ASSERT_NE(nullptr, zeth.mpPKSlamTarget);
    EXPECT_EQ(1u, zeth.mpPKSlamTarget->GetNumLods());
    EXPECT_EQ(&zeth.mPKSlamTargetMatrix, zeth.mpPKSlamTarget->GetMatrix());
    ASSERT_NE(nullptr, zeth.mpPKSlamTarget->GetActiveObject());
    EXPECT_NE(mModel.Get(), zeth.mpPKSlamTarget->GetActiveObject()) << "a copy, not the tuning's own";

    // Drawn with the alien only while it carries with the carry ability.
    struct SCase
    {
        const char* mpName;
        bool mbCarrying;
        int miAbility;
        bool mbDrawn;
    };
    const SCase cases[] = {{"not carrying", false, CGameOidZeth::kPKAbilityCarry, false},
                           {"carrying", true, CGameOidZeth::kPKAbilityCarry, true},
                           {"carrying for a contest", true, CGameOidZeth::kPKAbilityExtract, false}};
    for (const SCase& c : cases)
    {
        zeth.FlagsB().mbPKCarrying = c.mbCarrying;
        zeth.miPKAbility = c.miAbility;
        const unsigned int before = zeth.mpPKSlamTarget->muRenders;
        zeth.Render();
        EXPECT_EQ(before + (c.mbDrawn ? 1u : 0u), zeth.mpPKSlamTarget->muRenders) << c.mpName;
    }
    zeth.FlagsB().mbPKCarrying = false;
    zeth.miPKAbility = CGameOidZeth::kPKAbilityNone;
}

namespace {

// Aiming through the local player's view: the pointer's ray from the eye at
// (0, 2, -6) looking along +z, over a small targeting grid.
class ZethWeaponsViewTest : public ZethWeaponsTest
{
protected:
    void SetUp() override
    {
        ZethWeaponsTest::SetUp();
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
        mpLocal = CPlayerManager::GetLocalPlayer(0);
        ASSERT_NE(nullptr, mpLocal);
        ASSERT_NE(nullptr, mpLocal->GetView());
        mpLocal->GetView()->GetLCamera()->SetPosLookAtUp(kEye, kEye + Vector3(0, 0, 1), Vector3(0, 1, 0));
        ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 8, 8));

        mLeadBlock.mfAimingSphereRadius = 10.0f;
        mLeadBlock.maFireRows[0].mfRange = 36.0f;
        mLeadBlock.mTargetingParams.mfConeCosine = std::cos(0.5f);
        mLeadBlock.mTargetingParams.mfAngleDistancePriority = 0.5f;
        mHumanBlock.mfMaxHealth = 10.0f;
        mHumanBlock.mfCollideRadius = 0.5f;
        mHumanBlock.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        mHumanBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
    }
    void TearDown() override
    {
        if (mpHuman)
            CGameObject::DestroyObject(mpHuman);
        mZeths.clear();
        CGameObject::PurgeDeadObjects();
        CSpacialManager::DestroyInstance();
        CPlayerManager::Shutdown();
        ZethWeaponsTest::TearDown();
    }
    // The alien at the origin, driven by the view's player, holding the lead weapon.
    WeaponZeth& AimingZeth()
    {
        WeaponZeth& zeth = MakeZeth();
        zeth.Drive(mpLocal);
        zeth.Place(Vector3(0, 0, 0));
        EXPECT_TRUE(mLead.Initialize(&zeth, &mLeadBlock, true));
        mLead.mMuzzle = Vector3(0.5f, 1.5f, 0.5f);
        zeth.UseWeapon(CGameOidZeth::kWeaponDeepProbe, &mLead);
        EXPECT_TRUE(zeth._changeWeapon(CGameOidZeth::kWeaponDeepProbe));
        return zeth;
    }
    // A human whose target point is 20 units from the eye along the view.
    RunningHuman& Human()
    {
        mpHuman = new RunningHuman();
        mpHuman->SetPropParameterBlock(&mHumanBlock);
        EXPECT_EQ(0u, mpHuman->Init());
        mpHuman->InitializePosition(Vector3(0, kEye.y, 14), Qorv::Quat());
        Vector3 point;
        mpHuman->GetTargetPoint(point, kTargetPointDefault);
        mpHuman->InitializePosition(Vector3(0, 2.0f * kEye.y - point.y, 14), Qorv::Quat());
        mpHuman->SetGameOidType(CGameOid::kTagAIHuman);
        mpHuman->Enable();
        return *mpHuman;
    }
    // The pointer's world point at the depth: the view's centre, as the pointer is lost.
    Vector3 PointerAt(float depth) const
    {
        Vector3 point;
        EXPECT_TRUE(mpLocal->GetView()->GetWorldCoords(Vector3(0.5f, 0.5f, depth), point));
        return point;
    }

    static constexpr Vector3 kEye{0.0f, 2.0f, -6.0f};
    CLocalPlayer* mpLocal = nullptr;
    CParamBlockWeapon mLeadBlock;
    LeadWeapon mLead;
    CParamBlockProp mHumanBlock;
    RunningHuman* mpHuman = nullptr;
};

} // namespace

// Auto-aim leads a moving target: the aim is normalise(D + V x |D| / speed)
// for D from the muzzle to the target's point; a shot without speed aims at
// the target itself. The targeted human answers the HUD's queries.
TEST_F(ZethWeaponsViewTest, AutoAimLeadsTheTargetByTheShotsFlightTime)
{
    WeaponZeth& zeth = AimingZeth();
    RunningHuman& human = Human();
    human.mVelocity = Vector3(3.0f, 0.0f, 1.0f);
    human.SetHealth(4.0f);
    human.mHuman.mfBrainHealth = 25.0f; // of 100
    Vector3 point;
    human.GetTargetPoint(point, kTargetPointDefault);
    const Vector3 toTarget = point - mLead.mMuzzle;
    for (float speed : {12.0f, 0.0f})
    {
        SCOPED_TRACE(speed);
        mLead.mfSpeed = speed;
        zeth._getAimVectorFromPointer(zeth.mAimVector, true);
        const float flight = speed > 0.0f ? Qorv::VectorLength(toTarget) / speed : 0.0f;
        QorvTest::ExpectNearVector(Qorv::VectorNormalisedOrZ(toTarget + human.mVelocity * flight), zeth.mAimVector,
                                   1e-5f);
    }
    EXPECT_TRUE(zeth.HasAnyTarget());
    EXPECT_TRUE(zeth.HasMindProbeAnyTarget());
    EXPECT_FLOAT_EQ(0.4f, zeth.GetTargetHealthPerc());
    EXPECT_FLOAT_EQ(0.25f, zeth.GetTargetBrainHealthPerc());
    human.mHuman.mbBrainExtracted = true;
    EXPECT_FALSE(zeth.HasMindProbeAnyTarget());

    // Without auto-aim the aim runs from the alien to the pointer's point and nothing is targeted.
    zeth._getAimVectorFromPointer(zeth.mAimVector, false);
    QorvTest::ExpectNearVector(Qorv::VectorNormalisedOrZ(PointerAt(10.0f)), zeth.mAimVector, 1e-5f);
    EXPECT_FALSE(zeth.HasAnyTarget());
    EXPECT_EQ(0.0f, zeth.GetTargetHealthPerc());
    EXPECT_EQ(0.0f, zeth.GetTargetBrainHealthPerc());
}

// The zapper's first target is the best object it may zap: a car flagged
// "Invalid Zapper Initial Target" on the pointer's ray does not hide the
// soldier behind it, and when both are flagged nothing is targeted.
TEST_F(ZethWeaponsViewTest, TheZapperTargetsPastWhatMayNotBeZappedFirst)
{
    WeaponZeth& zeth = AimingZeth();
    CParamBlockWeaponZapper tuning;
    tuning.mfAimingSphereRadius = mLeadBlock.mfAimingSphereRadius;
    tuning.maFireRows[0].mfRange = mLeadBlock.maFireRows[0].mfRange;
    tuning.mTargetingParams = mLeadBlock.mTargetingParams;
    auto zapper = std::make_unique<CWeaponZapper>();
    ASSERT_TRUE(zapper->Initialize(&zeth, &tuning, false));
    zeth.UseWeapon(CGameOidZeth::kWeaponZapper, zapper.get());
    ASSERT_TRUE(zeth._changeWeapon(CGameOidZeth::kWeaponZapper));

    RunningHuman& soldier = Human(); // 20 from the eye
    soldier.SetHealth(4.0f);
    CParamBlockProp carBlock;
    carBlock.mfMaxHealth = mHumanBlock.mfMaxHealth;
    carBlock.mfCollideRadius = mHumanBlock.mfCollideRadius;
    carBlock.mCollisionExtents = mHumanBlock.mCollisionExtents;
    carBlock.muFlagsB = mHumanBlock.muFlagsB;
    auto* car = new CGameOidProp(); // 12 from the eye, on the same ray
    car->SetPropParameterBlock(&carBlock);
    ASSERT_EQ(0u, car->Init());
    car->InitializePosition(Vector3(0, kEye.y, 6), Qorv::Quat());
    Vector3 point;
    car->GetTargetPoint(point, kTargetPointDefault);
    car->InitializePosition(Vector3(0, 2.0f * kEye.y - point.y, 6), Qorv::Quat());
    car->SetGameOidType(CGameOid::kTagCar);
    car->Enable();

    const struct
    {
        const char* what;
        bool carRefused;
        bool soldierRefused;
        CGameOid* target;
    } cases[] = {
        {"both may be zapped: the nearer", false, false, car},
        {"the nearer may not: the one behind it", true, false, &soldier},
        {"neither may: none", true, true, nullptr},
        {"only the farther may not: the nearer", false, true, car},
    };
    for (const auto& c : cases)
    {
        carBlock.muFlagsA = c.carRefused ? CParamBlockProp::kInvalidZapperInitialTarget : 0u;
        mHumanBlock.muFlagsA = c.soldierRefused ? CParamBlockProp::kInvalidZapperInitialTarget : 0u;
        zeth._getAimVectorFromPointer(zeth.mAimVector, true);
        EXPECT_EQ(c.target, zeth._getWeaponTarget()) << c.what;
    }
    mHumanBlock.muFlagsA = 0u;
    EXPECT_TRUE(zeth._changeWeapon(CGameOidZeth::kWeaponNone));
    zeth.UseWeapon(CGameOidZeth::kWeaponZapper, nullptr);
    CGameObject::DestroyObject(car);
}

// An alien standing on the pointer's point has no direction to it: the aim
// is +z. Without a weapon the depth is the psychokinesis carry offset.
TEST_F(ZethWeaponsViewTest, AZeroAimNormalisesToPlusZ)
{
    WeaponZeth& zeth = AimingZeth();
    ASSERT_TRUE(zeth._changeWeapon(CGameOidZeth::kWeaponNone));
    mpBlock->mfPKCarryForwardOffset = 5.0f;
    zeth.Place(PointerAt(5.0f));
    zeth.mAimVector = Vector3(1.0f, 0.0f, 0.0f);
    zeth._getAimVectorFromPointer(zeth.mAimVector, false);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 1.0f), zeth.mAimVector);
}

// The debug controls are the first local player's: one press of the hand-over
// (the chord with 2) hands over the first player's target only, however many
// local Zeths read the press in that tick.
TEST_F(ZethWeaponsViewTest, OnlyTheFirstPlayersZethHandsItsTargetToDebugControl)
{
    WeaponZeth& zeth = AimingZeth();
    Human().mbAnswersAsAI = true;
    // The debug controls are the process's own: released and put back however the test ends.
    struct SDebugControlsBack
    {
        bool mbWasEnabled = DebugControls::IsEnabled();
        ~SDebugControlsBack()
        {
            Input(0);
            DebugControls::Update();
            DebugControls::Enable(mbWasEnabled);
        }
    } back;
    zeth._getAimVectorFromPointer(zeth.mAimVector, true);
    ASSERT_TRUE(zeth.HasAnyTarget());
    DebugControls::Enable(true);
    const uint32_t chord = WeaponInput::kUnitC | WeaponInput::kUnitZ;
    Input(chord);
    DebugControls::Update();
    Input(chord | WeaponInput::kRemote2);
    DebugControls::Update();
    ASSERT_TRUE(DebugControls::CheckAction(DebugControls::kActionTrianglePressed));
    Qorv::CallTrace::Enable(true);

    QorvTest::DrivingPlayer second(1, CPlayer::kAvatarModeZeth);
    for (CLocalPlayer* player : {static_cast<CLocalPlayer*>(&second), mpLocal})
    {
        zeth.Drive(player);
        zeth._handleWeaponLogic(kWeaponTick);
        EXPECT_TRUE(zeth.HasAnyTarget()) << player->GetLocalPlayerIndex();
    }
    EXPECT_EQ(1u, Traced("CGameOidAI::SetDebugBehavior"));
}
