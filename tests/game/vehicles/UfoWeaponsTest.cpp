// The saucer's weapons: its five weapons from "UFOParams", which types are
// allowed, cycling, the timed change between held weapons (a second request
// while retracting only changes the target, one while extending reverses),
// abduction mode, aiming down by "Aim Pitch Down Angle", the block's link
// refusals, the height above the ground found by a ray down, and the flyer
// body that a player's saucer takes into the world.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/missions/CInventoryManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/CSharedAvatarManager.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/world/CGameTriggerZones.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using Type = CGameOidUfo::EWeaponType;

class WeaponsUfo : public CGameOidUfo
{
public:
    using CGameOidUfo::_changeWeapon;
    using CGameOidUfo::_getCycleWeapon;
    using CGameOidUfo::_handleWeaponAiming;
    using CGameOidUfo::_setAbductionRayMode;
    using CGameOidUfo::_updateHeightAboveGround;
    using CGameOidUfo::_updateWeaponChange;
    using CGameOidUfo::mapWeaponsUfo;
};

std::vector<std::string> sUfoScriptCalls;

int ufoScriptCaller(const char* name, const SScriptArg* args, int count)
{
    const std::string entry = name;
    if (entry.rfind("GBL_OnUFO", 0) == 0)
        sUfoScriptCalls.push_back(entry + (count == 1 && args[0].meType == SScriptArg::kObject ? "(saucer)" : "()"));
    return CScriptCallSeam::kStatusOk;
}

class UfoBlockUnderTest : public CParamBlockUfo
{
public:
    using CParamBlockUfo::_onLink;
    using CParamBlockUfo::_onPostStuff;
};

class RayBlockUnderTest : public CParamBlockWeaponAbductionRay
{
public:
    using CParamBlockWeaponAbductionRay::_onPostStuff;
};

class UfoWeaponsTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 5000;
        CInventoryManager::Instance()->Reset();
        mRayBlock.mfMaxTetherLength = 20.0f;
        mRayBlock.mfRetScaleMinHeight = 5.0f;
        mRayBlock.mfRetScaleMaxHeight = 15.0f;
        mRayBlock.mpReticuleNoTarget = mModel.Get();
        mRayBlock.mpReticuleHasTarget = mModel.Get();
        mRayBlock.mpAbductionBeam = mModel.Get();
        ASSERT_EQ(0u, mRayBlock._onPostStuff());
        mBlock.mpPhysicsParams = &mBody;
        mBlock.mpDeathRayParams = &mPlain[0];
        mBlock.mpSonicBoomParams = &mPlain[1];
        mBlock.mpPhaseSplitterParams = &mPlain[2];
        mBlock.mpElectroConeParams = &mPlain[3];
        mBlock.mpAbductionRayParams = &mRayBlock;
        ASSERT_EQ(0u, mBlock._onPostStuff());
        // Loading named it after the stream's record (none here): renamed as the level names it.
        CObjectRegistry::spCurrentManager->RemoveObject(&mBlock);
        mBlock.SetName("UFOParams");
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&mBlock));
        mpUfo.reset(new WeaponsUfo());
        ASSERT_EQ(0u, mpUfo->Init());
    }
    void TearDown() override
    {
        mpUfo.reset();
        CObjectRegistry::spCurrentManager->RemoveObject(&mBlock);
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

    CPhysicsParams mBody;
    CParamBlockWeapon mPlain[4];
    RayBlockUnderTest mRayBlock;
    UfoBlockUnderTest mBlock;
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
    EXPECT_EQ(&mRayBlock, mpUfo->GetAbductionRay().GetTuning());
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
    mpUfo->SetCloaked(true);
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
        block.mpSonicBoomParams = &mPlain[1];
        block.mpPhaseSplitterParams = &mPlain[2];
        block.mpElectroConeParams = &mPlain[3];
        block.mpAbductionRayParams = &mRayBlock;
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
