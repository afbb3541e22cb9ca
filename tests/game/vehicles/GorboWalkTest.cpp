// The mech walking and parked: the speed a stick input asks for with its
// hysteresis, the legs' turn input, the scripted input of a mech that does
// not answer the controller, the jump's landing and crush, a prop under the
// mech that dies on touch, the growing parked spheres, the zone lists,
// pickups held while the club/eat timer runs, and what a disabled mech does
// with what it carries.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/visual/CRenderWorld.h"
#include "game/pickups/CPickupObject.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr int kGorboTestChestBone = 11;
constexpr int kGorboTestMissingBone = 99;

// A mech over a test figure, with the walking rows the tests use.
class TestMech : public CGameOidGorbo
{
public:
    using CGameOidGorbo::_onDisable;
    using CGameOidGorbo::mGroundState;
    using CGameOidGorbo::mpAnimOb;
};

// A prop whose crushable flag the test sets.
class TestProp : public CGameOidProp
{
public:
    explicit TestProp(const CParamBlockProp* block, uint32_t tag = kTagProp)
    {
        mpParamBlock = block;
        SetGameOidType(tag);
    }
    void SetPosition(const Vector3& pos) { mPosition = pos; }
    bool IsDeadNow() const { return (muFlags & kFlagDead) != 0; }
};

class GorboWalkTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        mParams.mfWalkRate = 4.0f;
        mParams.mfRunRate = 8.0f;
        mParams.mfJumpSpeed = 8.0f;
        mParams.mfGravity = 20.0f;
        mParams.mfTorsoHeight = 3.0f;
        mParams.mfHopEffectVelThreshold = 6.0f;
        mParams.maParkedSpheres[0] = {-1, 1.0f, Vector3(0.0f, 1.0f, 0.0f)};
        mParams.maParkedSpheres[1] = {kGorboTestChestBone, 2.5f, Vector3(0.0f, 0.0f, 0.0f)};
        mParams.maParkedSpheres[2] = {kGorboTestMissingBone, 0.5f, Vector3(0.0f, 0.0f, 0.0f)};
        mCrushable.muFlagsA |= CParamBlockProp::kCrushableByBigGorbo;
        mPlain.muFlagsA &= ~CParamBlockProp::kCrushableByBigGorbo;
        mpFigureArchetype = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"jump", "idle", "walk", "run"});
        mMech.SetParams(&mParams);
        mMech.mpAnimOb = static_cast<CAnimObject*>(mpFigureArchetype->MakeVisual());
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        mMech._parkedCollisionDeactivate();
        if (mMech.mpAnimOb)
            CVisual::DestroyObject(mMech.mpAnimOb);
        mMech.mpAnimOb = nullptr;
        // Deleted here rather than destroyed, the props would not tell the
        // mech they are gone: tell it, as their destruction does.
        for (const auto& prop : mProps)
            mMech.OnGameObjectDestroyed(prop.get());
        mProps.clear();
        mpFigureArchetype.reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        GameWorldTest::TearDown();
    }
    TestProp& MakeProp(const CParamBlockProp* block, uint32_t tag = CGameOid::kTagProp)
    {
        mProps.emplace_back(new TestProp(block, tag));
        return *mProps.back();
    }
    static int Traced(const char* step)
    {
        int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::string(Qorv::CallTrace::Step(i)) == step ? 1 : 0;
        return count;
    }
    static int LastArg(const char* step, unsigned int which)
    {
        int arg = Qorv::CallTrace::kNoArg;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == step)
                arg = Qorv::CallTrace::Arg(i, which);
        return arg;
    }
    // Airborne at the height with the fall speed, then on the ground.
    void Land(float fallSpeed)
    {
        mMech.mGroundState.mfHeightAboveGround = 2.0f;
        mMech.mGroundState.mfFallSpeed = fallSpeed;
        mMech.ManageJump(1.0f / 30.0f, nullptr);
        mMech.mGroundState.mfHeightAboveGround = 0.0f;
        mMech.mGroundState.mfFallSpeed = 0.0f;
        mMech.ManageJump(1.0f / 30.0f, nullptr);
    }

    QorvTest::TestModel mModel;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigureArchetype;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    CParamBlockGorbo mParams;
    CParamBlockProp mPlain;
    CParamBlockProp mCrushable;
    TestMech mMech;
    std::vector<std::unique_ptr<TestProp>> mProps;
};

} // namespace

TEST_F(GorboWalkTest, TheStickAsksForAWalkOrARunWithHysteresisWhileRunning)
{
    const struct
    {
        float input;
        bool running;
        float speed;
    } cases[] = {{0.75f, false, 4.0f}, {0.75f, true, 8.0f}, {0.81f, false, 8.0f}, {0.8f, false, 4.0f},
                 {0.25f, false, 0.0f}, {0.25f, true, 4.0f}, {0.2f, true, 0.0f},   {0.31f, false, 4.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.speed, CGameOidGorbo::TargetSpeed(mParams, c.input, c.running))
            << "input " << c.input << (c.running ? " running" : " from rest");
}

TEST_F(GorboWalkTest, TheTurnInputIsTheWrappedErrorInHalfTurnsTimesFive)
{
    const struct
    {
        float heading;
        float angle;
        float turn;
    } cases[] = {{0.0f, -Qorv::kPi, 5.0f},
                 {0.0f, Qorv::kPi, 5.0f}, // half a turn either way: +5
                 {0.0f, -Qorv::kPi / 5.0f, 1.0f},
                 {0.0f, Qorv::kPi / 5.0f, -1.0f},
                 {3.0f, -3.0f, 5.0f * (6.0f / Qorv::kPi - 2.0f)},
                 {1.0f, 1.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.turn, CGameOidGorbo::TurnInput(c.heading, c.angle), 1e-4f)
            << "heading " << c.heading << ", angle " << c.angle;
}

TEST_F(GorboWalkTest, AMechThatDoesNotAnswerTheControllerWalksOnBesideItsHeading)
{
    CGameOidGorbo* saved = gActiveGorboController;
    TestMech other;
    gActiveGorboController = &other;
    mMech.SetHeadingYaw(0.5f);
    float speed = 0.0f;
    float angle = 0.0f;
    mMech.GetDesiredSpeedAndAngle(speed, angle);
    EXPECT_EQ(1.0f, speed);
    EXPECT_FLOAT_EQ(0.5f + Qorv::kPi / 8.0f, angle);
    gActiveGorboController = &mMech;
    mMech.GetDesiredSpeedAndAngle(speed, angle);
    EXPECT_EQ(0.0f, speed) << "no player: no stick";
    gActiveGorboController = saved;
}

TEST_F(GorboWalkTest, AJumpLandsBigAFallBelowTheThresholdLandsSmallAndTheHopTimerRuns)
{
    mMech.GetFlags().mbJumpRequested = true;
    Land(2.0f);
    EXPECT_EQ(1, mMech.GetLastHopLanding()) << "a jump always lands big";
    EXPECT_FALSE(mMech.GetFlags().mbJumpRequested);
    EXPECT_FALSE(mMech.GetFlags().mbJumpAnimPlaying);
    EXPECT_EQ(500u, mMech.GetHopLandingTimer().muDuration);
    EXPECT_FALSE(mMech.GetHopLandingTimer().HasRunOut());

    Land(5.0f);
    EXPECT_EQ(0, mMech.GetLastHopLanding()) << "a ledge below the threshold";
    Land(6.0f);
    EXPECT_EQ(1, mMech.GetLastHopLanding()) << "at the threshold";
    EXPECT_EQ(0.0f, mMech.GetPeakFallSpeed());
    EXPECT_EQ(3, Traced("CGameOidGorbo::_triggerHopLanding"));
}

TEST_F(GorboWalkTest, AFallingMechCrushesOnlyACrushablePropHitBelowItsSphereCentre)
{
    TestProp& plain = MakeProp(&mPlain);
    TestProp& can = MakeProp(&mCrushable);
    mMech.mGroundState.mfHeightAboveGround = 2.0f;
    mMech.mGroundState.mfFallSpeed = 3.0f;
    mMech.ManageJump(1.0f / 30.0f, &plain);
    EXPECT_FALSE(plain.IsDeadNow()) << "not crushable";
    mMech.ManageJump(1.0f / 30.0f, &can);
    EXPECT_TRUE(can.IsDeadNow()) << "the last contact (the origin) lies below the centre";

    TestProp& high = MakeProp(&mCrushable);
    mMech.SetPosition(Vector3(0.0f, -10.0f, 0.0f)); // the contact now lies above the centre
    mMech.ManageJump(1.0f / 30.0f, &high);
    EXPECT_FALSE(high.IsDeadNow());
}

TEST_F(GorboWalkTest, APropBelowTheMechThatTouchesItsBodyDiesWhateverItsFlag)
{
    mMech.SetPosition(Vector3(0.0f, 1.0f, 0.0f));
    TestProp& under = MakeProp(&mPlain);
    under.SetPosition(Vector3(0.5f, 0.5f, 0.0f));
    TestProp& beside = MakeProp(&mCrushable);
    beside.SetPosition(Vector3(2.0f, 1.5f, 0.0f));
    mMech.BodyEnter(&under);
    mMech.BodyEnter(&beside);
    EXPECT_TRUE(under.IsDeadNow());
    EXPECT_FALSE(beside.IsDeadNow());
}

TEST_F(GorboWalkTest, ParkedSpheresStartSmallAndGrowOneUnitASecondAMissingBoneStaysPut)
{
    mMech.SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    mMech._parkedCollisionActivate();
    ASSERT_TRUE(mMech.IsParkedCollisionActive());
    for (int i = 0; i < CGameOidGorbo::kParkedSpheres; ++i)
        EXPECT_FLOAT_EQ(0.1f, mMech.GetParkedSphere(i).mfRadius) << i;
    EXPECT_EQ(Vector3(10.0f, 1.0f, 0.0f), mMech.GetParkedSphere(0).mCentre) << "the origin frame";
    const Vector3 missing = mMech.GetParkedSphere(2).mCentre;

    mMech.SetPosition(Vector3(20.0f, 0.0f, 0.0f));
    mMech._parkedCollisionUpdate(0.5f);
    EXPECT_FLOAT_EQ(0.6f, mMech.GetParkedSphere(1).mfRadius);
    EXPECT_FLOAT_EQ(0.5f, mMech.GetParkedSphere(2).mfRadius) << "held at its full radius";
    EXPECT_EQ(Vector3(20.0f, 1.0f, 0.0f), mMech.GetParkedSphere(0).mCentre);
    EXPECT_EQ(missing, mMech.GetParkedSphere(2).mCentre) << "no such bone: left where it was";
    mMech._parkedCollisionUpdate(5.0f);
    EXPECT_FLOAT_EQ(1.0f, mMech.GetParkedSphere(0).mfRadius);
    EXPECT_FLOAT_EQ(2.5f, mMech.GetParkedSphere(1).mfRadius);

    mMech._parkedCollisionDeactivate();
    mMech._parkedCollisionActivate();
    EXPECT_FLOAT_EQ(0.1f, mMech.GetParkedSphere(1).mfRadius) << "each activation grows them again";
}

TEST_F(GorboWalkTest, AZoneListsAPropEachTimeItEntersAndADestroyedPropLeavesEveryList)
{
    TestProp& prop = MakeProp(&mPlain);
    TestProp& other = MakeProp(&mPlain);
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &prop);
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &other);
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &prop);
    EXPECT_EQ(3, mMech.GetZonePropCount(CGameOidGorbo::kZoneStep)) << "no duplicate check";
    mMech.ZonePropLeave(CGameOidGorbo::kZoneStep, &prop);
    ASSERT_EQ(2, mMech.GetZonePropCount(CGameOidGorbo::kZoneStep));
    EXPECT_EQ(&prop, mMech.GetZoneProp(CGameOidGorbo::kZoneStep, 0)) << "the last entry took the freed slot";
    EXPECT_EQ(&other, mMech.GetZoneProp(CGameOidGorbo::kZoneStep, 1));

    for (int i = 0; i < CGameOidGorbo::kZoneCapacity + 2; ++i)
        mMech.ZonePropEnter(CGameOidGorbo::kZoneClub, &other);
    EXPECT_EQ(CGameOidGorbo::kZoneCapacity, mMech.GetZonePropCount(CGameOidGorbo::kZoneClub)) << "a full list";
    mMech.ZonePropEnter(CGameOidGorbo::kZoneBelch, &prop);

    mMech.OnGameObjectDestroyed(&other);
    EXPECT_EQ(0, mMech.GetZonePropCount(CGameOidGorbo::kZoneClub));
    EXPECT_EQ(1, mMech.GetZonePropCount(CGameOidGorbo::kZoneStep));
    EXPECT_EQ(1, mMech.GetZonePropCount(CGameOidGorbo::kZoneBelch));
}

TEST_F(GorboWalkTest, APickupWaitsForTheClubEatTimerAndASecondOneSettlesTheFirst)
{
    mParams.mafEatChargeAdd[0] = 7.0f;
    mMech.SetMaxCharge(1000.0f);
    auto first = std::make_unique<CPickupObject>();
    auto second = std::make_unique<CPickupObject>();
    first->Enable();
    second->Enable();
    mMech.GetClubEatTimer().Start(1000);
    mMech.OfferPickup(first.get());
    EXPECT_EQ(first.get(), mMech.GetPendingPickup());
    EXPECT_TRUE(first->IsEnabled()) << "waits";
    EXPECT_EQ(0, Traced("CGameOidGorbo::AddCharge"));

    mMech.OfferPickup(second.get());
    EXPECT_FALSE(first->IsEnabled()) << "the first is settled at once";
    EXPECT_EQ(7, LastArg("CGameOidGorbo::AddCharge", 0));
    EXPECT_EQ(1, LastArg("CGameOidGorbo::AddCharge", 1)) << "without timing";
    EXPECT_EQ(second.get(), mMech.GetPendingPickup());

    mMech.GetClubEatTimer().Expire();
    auto third = std::make_unique<CPickupObject>();
    third->Enable();
    mMech.OfferPickup(third.get());
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_FALSE(third->IsEnabled()) << "accepted at once";
    EXPECT_EQ(0, LastArg("CGameOidGorbo::AddCharge", 1)) << "with timing";
    EXPECT_EQ(nullptr, mMech.GetPendingPickup());
    mMech.OfferPickup(third.get());
    EXPECT_EQ(3, Traced("CGameOidGorbo::AddCharge")) << "an accepted pickup is ignored";
}

TEST_F(GorboWalkTest, ADisabledMechDropsAHumanButKeepsAnyOtherPropDisabled)
{
    TestProp& crate = MakeProp(&mPlain);
    crate.Enable();
    mMech.SetCarriedProp(&crate);
    mMech._onDisable();
    EXPECT_EQ(&crate, mMech.GetCarriedProp());
    EXPECT_FALSE(crate.IsEnabled());

    TestProp& human = MakeProp(&mPlain, CGameOid::kTagAIHuman);
    mMech.SetCarriedProp(&human);
    mMech._onDisable();
    EXPECT_EQ(nullptr, mMech.GetCarriedProp());
}

TEST_F(GorboWalkTest, ARamContactTooLowOrOutsideTheConeOrWithNothingThereHitsNoOne)
{
    const struct
    {
        const char* name;
        Vector3 contact;
    } cases[] = {{"below the reach of the centre", Vector3(0.0f, 1.4f, 2.0f)},
                 {"beside the heading", Vector3(2.0f, 3.0f, 0.0f)},
                 {"ahead, but no body there", Vector3(0.0f, 3.0f, 2.0f)}};
    for (const auto& c : cases)
        EXPECT_EQ(nullptr, GetISectContactBodyOwner(c.contact, Vector3(0.0f, 0.0f, 0.0f), 0.0f, 3.0f, 0.5f, 0.5f))
            << c.name;
}
