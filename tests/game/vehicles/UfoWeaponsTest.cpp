// The saucer's weapons: its five weapons from "UFOParams", which types are
// allowed, cycling, the timed change between held weapons (a second request
// while retracting only changes the target, one while extending reverses),
// abduction mode, aiming down by "Aim Pitch Down Angle", the block's link
// refusals and its sonic-boom mark, the height above the ground found by a
// ray down, the flyer body that a player's saucer takes into the world; and,
// driven through the button map, the abduction buttons, the fire button and
// the EMP click's rumble.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/input/Controls.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CVibration.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/vehicles/ufo/CParamBlockWeaponElectroCone.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"
#include "game/vehicles/ufo/CWeaponPhaseSplitter.h"
#include "game/world/CGameTriggerZones.h"
#include "platform/PlatformInput.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/UfoTestBlocks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingVibrationDevice.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using Type = CGameOidUfo::EWeaponType;
namespace UfoInput = Qorv::PlatformInput;

class WeaponsUfo : public CGameOidUfo
{
public:
    using CGameOidUfo::_changeWeapon;
    using CGameOidUfo::_getCycleWeapon;
    using CGameOidUfo::_handleWeaponAiming;
    using CGameOidUfo::_setAbductionRayMode;
    using CGameOidUfo::_setCloakState;
    using CGameOidUfo::_updateHeightAboveGround;
    using CGameOidUfo::_updateWeaponChange;
    using CGameOidUfo::mapWeaponsUfo;
    ~WeaponsUfo() override { mpPlayer = nullptr; }
    // Driven and active, without the activation's camera and sound work.
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
};

std::vector<std::string> sUfoScriptCalls;

int ufoScriptCaller(const char* name, const SScriptArg* args, int count)
{
    const std::string entry = name;
    if (entry.rfind("GBL_OnUFO", 0) == 0)
        sUfoScriptCalls.push_back(entry + (count == 1 && args[0].meType == SScriptArg::kObject ? "(saucer)" : "()"));
    return CScriptCallSeam::kStatusOk;
}

using UfoBlockUnderTest = QorvTest::UfoTestBlocks::Block;

class UfoWeaponsTest : public QorvTest::GameWorldTest, protected QorvTest::UfoTestBlocks
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 5000;
        CInventoryManager::Instance()->Reset();
        ASSERT_TRUE(RegisterUfoParams(mModel.Get()));
        mpUfo.reset(new WeaponsUfo());
        ASSERT_EQ(0u, mpUfo->Init());
    }
    void TearDown() override
    {
        mpUfo.reset();
        UnregisterUfoParams();
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    static void Unlock(std::initializer_list<unsigned int> upgradeables)
    {
        for (unsigned int upgradeable : upgradeables)
            CInventoryManager::Instance()->SetUpgradeableUnlockState(upgradeable, true, false);
    }
    // Parked ticks: the current weapon, then the change; the clock moved first.
    void Ticks(int count, uint32_t ms = 50)
    {
        for (int i = 0; i < count; ++i)
        {
            CGameTimer::suGameTimerLowerOrderMilliseconds += ms;
            mpUfo->PreCollideUpdate(ms * 0.001f);
        }
    }

    std::unique_ptr<WeaponsUfo> mpUfo;
};

TEST_F(UfoWeaponsTest, TheFiveWeaponsTakeTheirBlocksFromUFOParams)
{
    for (int type = 0; type < CGameOidUfo::kNumWeapons; ++type)
    {
        const auto t = static_cast<Type>(type);
        ASSERT_NE(nullptr, mpUfo->GetWeaponUfoByType(t)) << type;
        EXPECT_EQ(mpUfo->GetOwnWeapon(t), mpUfo->GetWeaponUfoByType(t));
        EXPECT_EQ(mBlock.GetWeaponParams(type), mpUfo->GetOwnWeapon(t)->GetParams()) << type;
    }
    EXPECT_EQ(&mRay, mpUfo->GetAbductionRay().GetTuning());
    EXPECT_EQ(nullptr, mpUfo->GetWeaponUfoByType(static_cast<Type>(5)));
    EXPECT_EQ(nullptr, mpUfo->GetWeaponUfoByType(CGameOidUfo::kWeaponNone));
}

TEST_F(UfoWeaponsTest, AllowedTypesFollowTheUnlocksAndTheCloak)
{
    EXPECT_TRUE(mpUfo->IsAllowedWeapon(CGameOidUfo::kWeaponNone));
    EXPECT_FALSE(mpUfo->IsAllowedWeapon(static_cast<Type>(5)));
    EXPECT_FALSE(mpUfo->IsAllowedWeapon(CGameOidUfo::kWeaponDeathRay));
    Unlock({13, 16, 15, 14, 12});
    for (int type = 0; type < 5; ++type)
        EXPECT_TRUE(mpUfo->IsAllowedWeapon(static_cast<Type>(type))) << type;
    mpUfo->_setCloakState(true);
    for (int type = 0; type < 4; ++type)
        EXPECT_FALSE(mpUfo->IsAllowedWeapon(static_cast<Type>(type))) << type;
    EXPECT_TRUE(mpUfo->IsAllowedWeapon(CGameOidUfo::kWeaponAbductionRay)) << "the ray is allowed cloaked";
    EXPECT_EQ(CGameOidUfo::kWeaponNone, mpUfo->_getCycleWeapon(CGameOidUfo::kWeaponDeathRay, true));
}

// Only the death ray unlocked: cycling either way comes back to it after 4
// steps. Nothing of 0..3 unlocked: none. The ray itself is never cycled to.
TEST_F(UfoWeaponsTest, CyclingWrapsWithinTheFourHeldWeapons)
{
    Unlock({12});
    EXPECT_EQ(CGameOidUfo::kWeaponNone, mpUfo->_getCycleWeapon(CGameOidUfo::kWeaponDeathRay, true));
    Unlock({13});
    for (bool forward : {true, false})
        EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, mpUfo->_getCycleWeapon(CGameOidUfo::kWeaponDeathRay, forward));
    Unlock({14});
    EXPECT_EQ(CGameOidUfo::kWeaponElectroCone, mpUfo->_getCycleWeapon(CGameOidUfo::kWeaponDeathRay, true));
    EXPECT_EQ(CGameOidUfo::kWeaponElectroCone, mpUfo->_getCycleWeapon(CGameOidUfo::kWeaponDeathRay, false));
    EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, mpUfo->_getCycleWeapon(CGameOidUfo::kWeaponElectroCone, true));
    EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, mpUfo->_getCycleWeapon(CGameOidUfo::kWeaponNone, true));
}

// Out from nothing takes the weapon's 500 ms; a change retracts (1000 ms) then
// extends the next. A second request while retracting only changes the
// target, and the HUD shows it at once. The fraction steps 0.05 a tick.
TEST_F(UfoWeaponsTest, ASecondRequestWhileRetractingOnlyChangesTheTarget)
{
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponDeathRay, false);
    EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, mpUfo->GetCurrentWeaponType());
    EXPECT_NE(0u, mpUfo->GetUfoFlags() & CGameOidUfo::kUfoFlagExtending);
    EXPECT_TRUE(mpUfo->GetCurrentWeapon()->IsSelected());
    Ticks(9);
    EXPECT_NE(0u, mpUfo->GetUfoFlags() & CGameOidUfo::kUfoFlagChangeInProgress);
    Ticks(1);
    EXPECT_EQ(0u, mpUfo->GetUfoFlags() & CGameOidUfo::kUfoFlagChangeInProgress) << "500 ms out";
    EXPECT_EQ(1.0f, mpUfo->GetWeaponExtension());

    mpUfo->_changeWeapon(CGameOidUfo::kWeaponElectroCone, false);
    EXPECT_STREQ("HUD_UFO_ELECTROCONE", mpUfo->GetCurrentWeaponTagName()) << "the pending weapon's tag at once";
    EXPECT_FALSE(mpUfo->GetCurrentWeapon()->IsEnabled());
    Ticks(2);
    EXPECT_NEAR(0.9f, mpUfo->GetWeaponExtension(), 1e-5f);
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponPhaseSplitter, false);
    EXPECT_EQ(CGameOidUfo::kWeaponPhaseSplitter, mpUfo->GetPendingWeaponType());
    EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, mpUfo->GetCurrentWeaponType());
    EXPECT_EQ(CWeaponUfo::kTransitionRetracting, mpUfo->GetCurrentWeapon()->GetTransitionState());
    Ticks(17);
    EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, mpUfo->GetCurrentWeaponType()) << "the retract's 1000 ms run on";
    Ticks(1);
    EXPECT_EQ(CGameOidUfo::kWeaponPhaseSplitter, mpUfo->GetCurrentWeaponType());
    EXPECT_FALSE(mpUfo->GetOwnWeapon(CGameOidUfo::kWeaponDeathRay)->IsSelected());
    EXPECT_NE(0u, mpUfo->GetUfoFlags() & CGameOidUfo::kUfoFlagExtending);
    EXPECT_EQ(0.0f, mpUfo->GetWeaponExtension());
    EXPECT_STREQ("HUD_UFO_PHASESPLIT", mpUfo->GetCurrentWeaponTagName());
}

// A request while extending turns the weapon back from where it is; an
// immediate change skips both transitions; asking for none puts it away.
TEST_F(UfoWeaponsTest, ARequestWhileExtendingReversesAndImmediateChangesSkipTheTransitions)
{
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponDeathRay, false);
    Ticks(5);
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponSonicBoom, false);
    EXPECT_NE(0u, mpUfo->GetUfoFlags() & CGameOidUfo::kUfoFlagRetracting);
    EXPECT_EQ(0u, mpUfo->GetUfoFlags() & CGameOidUfo::kUfoFlagExtending);
    EXPECT_EQ(CWeaponUfo::kTransitionRetracting, mpUfo->GetCurrentWeapon()->GetTransitionState());

    mpUfo->_changeWeapon(CGameOidUfo::kWeaponElectroCone, true);
    EXPECT_EQ(CGameOidUfo::kWeaponElectroCone, mpUfo->GetCurrentWeaponType());
    EXPECT_EQ(CGameOidUfo::kWeaponNone, mpUfo->GetPendingWeaponType());
    EXPECT_EQ(0u, mpUfo->GetUfoFlags() & (CGameOidUfo::kUfoFlagChangeInProgress | CGameOidUfo::kUfoFlagRetracting));
    EXPECT_FALSE(mpUfo->GetOwnWeapon(CGameOidUfo::kWeaponDeathRay)->IsSelected());

    mpUfo->_changeWeapon(CGameOidUfo::kWeaponNone, false);
    Ticks(20);
    EXPECT_EQ(CGameOidUfo::kWeaponNone, mpUfo->GetCurrentWeaponType());
    EXPECT_EQ(nullptr, mpUfo->GetCurrentWeapon());
    EXPECT_STREQ("", mpUfo->GetCurrentWeaponTagName());
}

TEST_F(UfoWeaponsTest, AbductionModeSwitchesTheRayOnAndDisarmsTheHeldWeapon)
{
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponDeathRay, true);
    mpUfo->_setAbductionRayMode(true);
    EXPECT_TRUE(mpUfo->IsInAbductionRayMode());
    EXPECT_TRUE(mpUfo->GetAbductionRay().IsSelected());
    EXPECT_TRUE(mpUfo->GetAbductionRay().GetTargeting().IsActivated());
    EXPECT_FALSE(mpUfo->GetCurrentWeapon()->IsEnabled());
    mpUfo->_setAbductionRayMode(false);
    EXPECT_FALSE(mpUfo->GetAbductionRay().GetTargeting().IsActivated());
    EXPECT_TRUE(mpUfo->GetCurrentWeapon()->IsEnabled());
}

// The default 26 degrees is converted once; the forward aim is tilted down by it.
TEST_F(UfoWeaponsTest, TheAimTiltsDownByTheAngleConvertedOnce)
{
    EXPECT_NEAR(26.0f * 0.01745329f, mBlock.mfAimPitchDownAngle, 1e-6f);
    mpUfo->SetYaw(0.5f * 3.14159265f);
    Vector3 aim;
    mpUfo->_handleWeaponAiming(aim);
    EXPECT_NEAR(-std::sin(26.0f * 0.01745329f), aim.y, 1e-5f);
    EXPECT_NEAR(std::cos(26.0f * 0.01745329f), aim.x, 1e-5f);
    EXPECT_NEAR(0.0f, aim.z, 1e-5f);
}

TEST_F(UfoWeaponsTest, ABlockMissingItsBodyOrAWeaponBlockFailsItsLink)
{
    EXPECT_EQ(0u, mBlock._onLink());
    void* UfoBlockUnderTest::*const fields[] = {
        &UfoBlockUnderTest::mpPhysicsParams,      &UfoBlockUnderTest::mpDeathRayParams,
        &UfoBlockUnderTest::mpAbductionRayParams, &UfoBlockUnderTest::mpPhaseSplitterParams,
        &UfoBlockUnderTest::mpSonicBoomParams,    &UfoBlockUnderTest::mpElectroConeParams};
    QorvTest::LogCapture log;
    for (void* UfoBlockUnderTest::*field : fields)
    {
        UfoBlockUnderTest block;
        block.mpPhysicsParams = &mBody;
        block.mpDeathRayParams = &mPlain[0];
        block.mpSonicBoomParams = &mSplitter[0];
        block.mpPhaseSplitterParams = &mSplitter[1];
        block.mpElectroConeParams = &mPlain[3];
        block.mpAbductionRayParams = &mRay;
        block.*field = nullptr;
        EXPECT_NE(0u, block._onLink());
        block.*field = &mBody; // a reference of another class is no better
        EXPECT_EQ(field == &UfoBlockUnderTest::mpPhysicsParams, block._onLink() == 0u);
    }
    EXPECT_EQ(11u, log.Texts(Qorv::Log::kError).size());
}

TEST_F(UfoWeaponsTest, TheHeightAboveTheGroundComesFromARayDown)
{
    mpUfo->SetPosition(Vector3(0.0f, 12.0f, 0.0f));
    mpUfo->_updateHeightAboveGround();
    EXPECT_EQ(-1.0f, mpUfo->GetHeightAboveGround()) << "nothing below";
    RigidBodyDesc desc;
    CollisionShape* box = CollisionShapes::CreateBox(Vector3(10.0f, 1.0f, 10.0f));
    desc.shape = box;
    desc.position = ToKit(Vector3(0.0f, -1.0f, 0.0f));
    desc.filterInfo = CollisionShapes::FilterInfo(1, 0);
    QorvTest::PlainOwner owner(Vector3(0.0f, 0.0f, 0.0f));
    CGameRigidBody* ground = CGameRigidBody::Create(desc, &owner);
    CollisionShapes::Release(box);
    ASSERT_NE(nullptr, ground);
    PhysicsManager::AddEntity(ground);
    Tick();
    mpUfo->_updateHeightAboveGround();
    // Within the box's rounded surface.
    EXPECT_NEAR(12.0f, mpUfo->GetHeightAboveGround(), 0.15f);
    EXPECT_EQ(mpUfo->GetHeightAboveGround(), mpUfo->GetProbeHeight());
    PhysicsManager::RemoveEntity(ground);
    ground->Release();
}

// The link clears the phase splitter's mark and sets the sonic boom's, in
// that order: one block named in both slots ends as the sonic boom's. Each of
// the saucer's two splitters then listens to its own upgradeable. A plain
// weapon block in a splitter slot links, but that weapon refuses it, logged.
TEST_F(UfoWeaponsTest, TheLinkMarksTheSonicBoomsBlockAndEachSplitterListensToItsOwnUpgradeable)
{
    EXPECT_TRUE(mSplitter[0].IsSonicBoom());
    EXPECT_FALSE(mSplitter[1].IsSonicBoom());
    CInventoryManager* inventory = CInventoryManager::Instance();
    EXPECT_EQ(static_cast<void*>(mpUfo->GetOwnWeapon(CGameOidUfo::kWeaponSonicBoom)),
              inventory->GetUpgradeCallbackUser(CInventoryManager::kUpgradeableSonicBoom));
    EXPECT_EQ(static_cast<void*>(mpUfo->GetOwnWeapon(CGameOidUfo::kWeaponPhaseSplitter)),
              inventory->GetUpgradeCallbackUser(CInventoryManager::kUpgradeablePhaseSplit));

    UfoBlockUnderTest both;
    both.mpPhysicsParams = &mBody;
    both.mpDeathRayParams = &mPlain[0];
    both.mpSonicBoomParams = &mSplitter[1];
    both.mpPhaseSplitterParams = &mSplitter[1];
    both.mpElectroConeParams = &mPlain[3];
    both.mpAbductionRayParams = &mRay;
    ASSERT_EQ(0u, both._onLink());
    EXPECT_TRUE(mSplitter[1].IsSonicBoom());
    mSplitter[1].SetSonicBoom(false);

    mpUfo.reset();
    mBlock.mpPhaseSplitterParams = &mPlain[2];
    ASSERT_EQ(0u, mBlock._onLink());
    QorvTest::LogCapture log;
    mpUfo.reset(new WeaponsUfo());
    ASSERT_EQ(0u, mpUfo->Init());
    EXPECT_EQ(nullptr, mpUfo->GetWeaponUfoByType(CGameOidUfo::kWeaponPhaseSplitter));
    EXPECT_NE(nullptr, mpUfo->GetWeaponUfoByType(CGameOidUfo::kWeaponSonicBoom));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), "UFO: weapon HUD_UFO_PHASESPLIT did not take its block"));
}

constexpr float kUfoControlsTick = 1.0f / 30.0f;
constexpr uint32_t kUfoFireButton = UfoInput::kRemoteA;      // "Saucer Attack" (71)
constexpr uint32_t kUfoRayButton = UfoInput::kRemoteB;       // "Saucer Abduction Ray Select" (72)
constexpr uint32_t kUfoPickupButton = UfoInput::kRemoteUp;   // "Saucer Abduction Pickup" (73)
constexpr uint32_t kUfoAbductButton = UfoInput::kRemoteDown; // "Saucer Abduct AI" (74)
constexpr uint32_t kUfoDrainButton = UfoInput::kRemoteLeft;  // "Saucer Abduction Drain" (75)
constexpr uint32_t kUfoDropButton = UfoInput::kRemoteMinus;  // "Saucer Abduction Drop" (76)

double sUfoInputNow = 900.0;
double ufoInputNow()
{
    return sUfoInputNow;
}

// The saucer driven by player 0's remote through the game's button map: the
// ground 10 m below, the ray's carryable crate on it.
class UfoControlsTest : public UfoWeaponsTest
{
protected:
    void SetUp() override
    {
        // Before the fixture puts its own update manager and world in place,
        // so that the game's controls start on the process's own.
        QorvTest::StartGameOnce();
        UfoWeaponsTest::SetUp();
        mRemote.Start(&ufoInputNow, {{71, QorvTest::ButtonARemote::kButtonA},
                                     {72, QorvTest::ButtonARemote::kButtonB},
                                     {73, 3},
                                     {74, 4},
                                     {75, 2},
                                     {76, QorvTest::ButtonARemote::kButtonMinus}});
        Input(0);
        Input(0);
        mPlayer.reset(new QorvTest::DrivingPlayer(0, CPlayer::kAvatarModeUfo));
        mpUfo->Drive(mPlayer.get());
        mpUfo->SetPosition(Vector3(0.0f, 10.0f, 0.0f));
        // Hovering where it is: the floor below it, no input to move it.
        mBlock.mfMinHeight = 5.0f;
        mEMPRumble.maPhases[CVibrationSequence::kSustained].miLoopCount = 1;
        mEMPRumble.maPhases[CVibrationSequence::kSustained].mfLevel = 0.75f;
        mBlock.mpUnderEMPVibSeq = &mEMPRumble;
    }
    void TearDown() override
    {
        if (mpGround)
        {
            PhysicsManager::RemoveEntity(mpGround);
            mpGround->Release();
        }
        mpGroundOwner.reset();
        for (uint32_t handle : mauProps)
            CGameObject::DestroyObject(CGameObject::FromHandle(handle));
        CGameObject::PurgeDeadObjects();
        mpUfo.reset();
        mPlayer.reset();
        UfoInput::Remote(0).mLive = UfoInput::SRemoteSample();
        Input(0);
        mRemote.Stop();
        UfoWeaponsTest::TearDown();
    }
    static void Input(uint32_t buttons)
    {
        sUfoInputNow += kUfoControlsTick;
        UfoInput::Remote(0).mLive.muButtons = buttons;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // One active tick with these buttons down.
    void Drive(uint32_t buttons, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(kUfoControlsTick);
            Input(buttons);
            mpUfo->PreCollideUpdate(kUfoControlsTick);
        }
    }
    void MakeGround()
    {
        RigidBodyDesc desc;
        CollisionShape* box = CollisionShapes::CreateBox(Vector3(20.0f, 1.0f, 20.0f));
        desc.shape = box;
        desc.position = ToKit(Vector3(0.0f, -1.0f, 0.0f));
        desc.filterInfo = CollisionShapes::FilterInfo(1, 0);
        mpGroundOwner.reset(new QorvTest::PlainOwner(Vector3(0.0f, 0.0f, 0.0f)));
        mpGround = CGameRigidBody::Create(desc, mpGroundOwner.get());
        CollisionShapes::Release(box);
        ASSERT_NE(nullptr, mpGround);
        PhysicsManager::AddEntity(mpGround);
        Tick();
    }
    CGameOidProp* Crate()
    {
        mPropBlock.mfMaxHealth = 10.0f;
        mPropBlock.mfCollideRadius = 0.5f;
        mPropBlock.mfTorsoHeight = 1.0f;
        mPropBlock.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        mPropBlock.muFlagsA |= CParamBlockProp::kCarryableBySaucer;
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        auto* crate = new CGameOidProp();
        crate->SetPropParameterBlock(&mPropBlock);
        crate->InitializePosition(Vector3(0.0f, 0.0f, 0.0f), Qorv::Quat());
        EXPECT_EQ(0u, crate->Init());
        crate->Enable();
        mauProps.push_back(crate->GetHandle());
        return crate;
    }

    QorvTest::ButtonARemote mRemote;
    std::unique_ptr<QorvTest::DrivingPlayer> mPlayer;
    CVibrationSequence mEMPRumble;
    QorvTest::RecordingVibrationDevice mRumble{0};
    CParamBlockProp mPropBlock;
    std::unique_ptr<QorvTest::PlainOwner> mpGroundOwner;
    CGameRigidBody* mpGround = nullptr;
    std::vector<uint32_t> mauProps;
};

// Abduction mode lasts while its button is held, and only with the ray
// unlocked; the ray's buttons reach it through the map: a pickup on release,
// a drain while held and its end on release, a drop on release.
TEST_F(UfoControlsTest, TheAbductionButtonsReachTheRayThroughTheButtonMap)
{
    MakeGround();
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponPhaseSplitter, true);
    Drive(kUfoRayButton, 2);
    EXPECT_FALSE(mpUfo->IsInAbductionRayMode()) << "the ray is locked";
    Unlock({12});
    Drive(kUfoRayButton);
    ASSERT_TRUE(mpUfo->IsInAbductionRayMode());
    EXPECT_FALSE(mpUfo->GetCurrentWeapon()->IsEnabled()) << "the held weapon is put away";
    CWeaponAbductionRay& ray = mpUfo->GetAbductionRay();
    CGameOidProp* crate = Crate();
    ray.GetTargeting().BodyEnter(crate);
    Drive(kUfoRayButton);
    ASSERT_EQ(crate, ray.GetHeldObject());

    Drive(kUfoRayButton | kUfoPickupButton);
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, ray.GetMode()) << "the pickup waits for the release";
    Drive(kUfoRayButton);
    EXPECT_EQ(CWeaponAbductionRay::kModeCarrying, ray.GetMode());
    EXPECT_EQ(crate, ray.GetCarriedObject());
    Drive(kUfoRayButton | kUfoAbductButton);
    Drive(kUfoRayButton);
    EXPECT_EQ(CWeaponAbductionRay::kModeCarrying, ray.GetMode()) << "a crate is not abducted";

    Drive(kUfoRayButton | kUfoDrainButton, 2);
    EXPECT_EQ(CWeaponAbductionRay::kModeDraining, ray.GetMode());
    Drive(kUfoRayButton);
    EXPECT_EQ(CWeaponAbductionRay::kModeCarrying, ray.GetMode()) << "the drain ends on release";
    Drive(kUfoRayButton | kUfoDropButton);
    Drive(kUfoRayButton);
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, ray.GetMode());

    Drive(0);
    EXPECT_FALSE(mpUfo->IsInAbductionRayMode());
    EXPECT_FALSE(ray.IsSelected());
    EXPECT_TRUE(mpUfo->GetCurrentWeapon()->IsEnabled());
}

// The fire button presses the held weapon's trigger and its release lets go;
// under EMP the trigger stays free and each second at most one click plays
// the "Under EMP Vib. Seq." rumble on the driver's controller.
TEST_F(UfoControlsTest, FireHoldsTheTriggerAndUnderEMPOnlyRumblesOnceASecond)
{
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponSonicBoom, true);
    CWeaponUfo* weapon = mpUfo->GetCurrentWeapon();
    Drive(kUfoFireButton);
    EXPECT_TRUE(weapon->IsTriggerHeld());
    Drive(0);
    EXPECT_FALSE(weapon->IsTriggerHeld());

    mpUfo->SetEMPEffect(CGameOidLocalAvatar::kEMPUntilCleared);
    mRumble.mCalls.clear();
    std::vector<uint32_t> clicks;
    for (int tick = 0; tick < 45; ++tick)
    {
        const size_t before = mRumble.mCalls.size();
        Drive(tick % 2 == 0 ? kUfoFireButton : 0u);
        if (mRumble.mCalls.size() > before)
        {
            EXPECT_EQ("Sequence", mRumble.mCalls.back().mKind);
            ASSERT_FALSE(mRumble.mCalls.back().mEntries.empty());
            EXPECT_FLOAT_EQ(0.75f, mRumble.mCalls.back().mEntries[0].mfStrength);
            clicks.push_back(CGameTimer::GetMilliseconds());
        }
        EXPECT_FALSE(weapon->IsTriggerHeld());
    }
    ASSERT_EQ(2u, clicks.size());
    EXPECT_GE(clicks[1] - clicks[0], CGameOidUfo::kEMPClickIntervalMs);
    EXPECT_LT(clicks[1] - clicks[0], CGameOidUfo::kEMPClickIntervalMs + 100u);
    mpUfo->SetEMPEffect(0.0f);
}

// The special abduction zone sees the saucer by its flyer body: in the world,
// on the avatars' layer, only while a player flies the saucer; the level's
// script hears of the player taking and leaving it.
TEST_F(UfoWeaponsTest, ATakenSaucerFliesItsBodyWhichTheSpecialZoneSees)
{
    sUfoScriptCalls.clear();
    CScriptCallSeam::SetCaller(&ufoScriptCaller);
    CSharedAvatarManager::Instance()->SetUfo(mpUfo.get());
    mBody.muShapeKind = CPhysicsParams::kShapeSphere;
    mBody.mDimensions = Vector3(2.0f, 0.0f, 0.0f);
    mBody.muMotionType = CPhysicsParams::kMotionKeyframed;
    auto* zone = new CTriggerZoneSpecialAbduction();
    zone->mDimensions = Vector3(2.0f, 2.0f, 2.0f);
    ASSERT_EQ(0u, zone->Init());
    zone->Enable();
    zone->SetControlPos(Vector3(0.0f, 8.0f, 0.0f));
    mpUfo->ControlTeleport(Vector3(20.0f, 8.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_FALSE(mpUfo->IsPhysicsBodyInWorld()) << "parked: no flyer body";

    mpUfo->Activate(nullptr);
    ASSERT_TRUE(mpUfo->IsPhysicsBodyInWorld());
    EXPECT_EQ(CGameOidUfo::kFlyerBodyLayer,
              mpUfo->GetPhysicsBody().GetRigidBody()->GetKitBody()->GetFilterInfo() & 31u);
    Ticks(1);
    Tick();
    EXPECT_EQ(nullptr, mpUfo->GetAbductionRay().GetSpecialZone()) << "20 m away";
    mpUfo->ControlTeleport(Vector3(0.5f, 8.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    Ticks(1);
    Tick();
    EXPECT_EQ(zone, mpUfo->GetAbductionRay().GetSpecialZone());
    mpUfo->ControlTeleport(Vector3(20.0f, 8.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    Ticks(1);
    Tick();
    EXPECT_EQ(nullptr, mpUfo->GetAbductionRay().GetSpecialZone());

    mpUfo->Deactivate();
    EXPECT_FALSE(mpUfo->IsPhysicsBodyInWorld());
    EXPECT_EQ((std::vector<std::string>{"GBL_OnUFOEntered(saucer)", "GBL_OnUFOExited()"}), sUfoScriptCalls);
    CGameObject::DestroyObject(zone);
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
    CScriptCallSeam::SetCaller(nullptr);
}

} // namespace
