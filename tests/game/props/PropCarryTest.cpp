// Props carried against their will: the saucer's abduction ray lifts and
// drops them, the mech holds (offset, then Z, Y, X turns), throws and stomps
// them, carriers place them, scripts attach them, and a dying prop knocks
// loose the props resting on it.
#include <cmath>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Scalar.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/physics/KitTypes.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

// Make builds enabled props from one shared block and box, and TearDown destroys whatever Make
// recorded. Tests change mBlock to suit their case, and since props keep a pointer to it, such a
// change can also reach props that already exist.
class PropCarryTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        PropManager::Init();
        // Without gravity, a velocity measured after a throw or a lift comes from that command
        // alone.
        PhysicsManager::SetGravity(0.0f);
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Qorv::Vector3(1.0f, 1.0f, 1.0f);
        mBox.muMotionType = CPhysicsParams::kMotionDynamic;
        mBlock.mpPhysicsParams = &mBox;
        mBlock.mfTorsoHeight = 1.0f;
        mBlock.mfMaxHealth = 100.0f;
        mBlock.mfDeathTimeUntilFade = 2.0f;
        mBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
    }
    void TearDown() override
    {
        // The props have to be destroyed and purged while the prop manager and the physics world
        // they live in are still up.
        for (CGameOidProp* prop : mProps)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // The block and the position are set before Init, and Enable comes last. Init returns 0 on
    // success; it is checked with EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    CGameOidProp* Make(const Qorv::Vector3& pos = Qorv::Vector3(0.0f, 0.0f, 0.0f),
                       const CParamBlockProp* block = nullptr)
    {
        CGameOidProp* prop = new CGameOidProp();
        prop->SetPropParameterBlock(block ? block : &mBlock);
        prop->InitializePosition(pos, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mProps.push_back(prop);
        return prop;
    }
    // Gives the packed layer and group that the rigid body really uses, for comparison with
    // CalcFilterInfo.
    static uint32_t Filter(const CGameOidProp* prop) { return prop->GetPhysicsBody()->GetRigidBody()->GetFilterInfo(); }
    static Qorv::Vector3 Velocity(const CGameOidProp* prop)
    {
        Qorv::Vector3 v;
        prop->GetPhysicsBody()->GetVelocity(v);
        return v;
    }

    CPhysicsParams mBox;
    CParamBlockProp mBlock;
    CParamBlockWorld mWorld;
    // Everything listed here is destroyed by TearDown, so a test that destroys its props itself
    // must clear the list.
    std::vector<CGameOidProp*> mProps;
};

// Sends the hand's origin through the hold matrix. The offset is applied first and then turned, so
// the origin lands on the rotated offset. A quarter turn about Z takes (1, 2, 3) to (-2, 1, 3),
// one about Y to (3, 2, -1) and one about X to (1, -3, 2).
TEST_F(PropCarryTest, TheMechHoldsAPropAtItsCarryOffsetThenTurnsItAboutZYX)
{
    mBlock.mCarryOffset = Qorv::Vector3(1.0f, 2.0f, 3.0f);
    const struct
    {
        Qorv::Vector3 angles; // radians: the first about Z, the third about X
        Qorv::Vector3 origin; // where the hand's origin lands
    } cases[] = {
        {Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(1.0f, 2.0f, 3.0f)},
        {Qorv::Vector3(Qorv::kHalfPi, 0.0f, 0.0f), Qorv::Vector3(-2.0f, 1.0f, 3.0f)},
        {Qorv::Vector3(0.0f, Qorv::kHalfPi, 0.0f), Qorv::Vector3(3.0f, 2.0f, -1.0f)},
        {Qorv::Vector3(0.0f, 0.0f, Qorv::kHalfPi), Qorv::Vector3(1.0f, -3.0f, 2.0f)},
        // Z first, then X: (1, 2, 3) -> (-2, 1, 3) -> (-2, -3, 1).
        {Qorv::Vector3(Qorv::kHalfPi, 0.0f, Qorv::kHalfPi), Qorv::Vector3(-2.0f, -3.0f, 1.0f)},
    };
    CGameOidProp* prop = Make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.angles.x << " " << c.angles.y << " " << c.angles.z);
        // The prop already exists at this point, so the matrix has to be worked out from the
        // block's current values on each call.
        mBlock.mCarryRotation = c.angles;
        Qorv::Matrix4 hold;
        prop->CalcGorboCarryTransMatrix(hold);
        Qorv::Vector3 p;
        Qorv::MatrixTransformPoint(p, Qorv::Vector3(0.0f, 0.0f, 0.0f), hold);
        // Half pi is not exact in floating point, so the turned coordinates miss whole numbers by
        // a tiny amount.
        EXPECT_NEAR(c.origin.x, p.x, 1e-5f);
        EXPECT_NEAR(c.origin.y, p.y, 1e-5f);
        EXPECT_NEAR(c.origin.z, p.z, 1e-5f);
    }
}

// Follows one prop through pick-up, carry and drop. Its damage type is 7 in the ray and 6 once
// dropped, and the drop leaves it in the Thrown state with the ray's flag cleared.
TEST_F(PropCarryTest, TheAbductionRayLiftsAPropOnItsLayerAndDropsItBackAsAFallingThrow)
{
    CGameOidProp* prop = Make();
    // Read before the ray puts its own group into the body's filter, since the drop must bring
    // this one back.
    const uint16_t ownGroup = prop->GetCollisionGroup();
    prop->AbductionRayPickUp();
    EXPECT_NE(0, prop->GetStatusC() & CGameOidProp::kStatusCInAbductionRay);
    prop->AbductionRayCarry(0x12345u, Qorv::Vector3(0.0f, 3.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f), 0.0f,
                            QorvTest::kTick30Hz);
    ASSERT_EQ(CGameOidProp::kStateThrown, prop->GetState());
    EXPECT_EQ(7, prop->GetCollisionDamageType());
    EXPECT_EQ(5.0f, prop->GetSettleMeasure());
    // The ray passed 0x12345, but only the low 16 bits, 0x2345, reach the filter.
    EXPECT_EQ(Qorv::PhysicsKit::CalcFilterInfo(25, 0x2345), Filter(prop)) << "layer 25 with the ray's group";
    EXPECT_NEAR(3.0f, Velocity(prop).y, 1e-4f) << "the impulse on a body of mass 1";
    EXPECT_FALSE(prop->UpdateAndCheckSettled(QorvTest::kTick30Hz)) << "never settled in the ray";

    prop->AbductionRayDrop();
    EXPECT_EQ(6, prop->GetCollisionDamageType());
    EXPECT_EQ(0, prop->GetStatusC() & CGameOidProp::kStatusCInAbductionRay);
    // After the drop the body is on layer 11, with its own group again.
    EXPECT_EQ(Qorv::PhysicsKit::CalcFilterInfo(11, ownGroup), Filter(prop));

    // This prop is picked up but never carried, so no flight has begun. Dropping it only clears
    // the flag: it stays idle and has no damage type.
    CGameOidProp* idle = Make(Qorv::Vector3(5.0f, 0.0f, 0.0f));
    idle->AbductionRayPickUp();
    idle->AbductionRayDrop();
    EXPECT_EQ(CGameOidProp::kStateIdle, idle->GetState());
    EXPECT_EQ(0, idle->GetCollisionDamageType());
    EXPECT_EQ(0, idle->GetStatusC() & CGameOidProp::kStatusCInAbductionRay);
}

// Each tick closes 4 times the tick length, 4/30, of the turn that is left, so the steps shrink.
// From 90 degrees, 78, 67.6 and about 58.6 remain, which means the prop has turned 12, 22.4 and
// about 31.4 degrees.
TEST_F(PropCarryTest, InTheRayAReorientingPropClosesFourThirtiethsOfItsTurnEachTick)
{
    mBlock.muFlagsA |= CParamBlockProp::kReorientOnSaucerCarry;
    CGameOidProp* prop = Make();
    float remaining = Qorv::kHalfPi;
    for (int tick = 0; tick < 3; ++tick)
    {
        prop->AbductionRayCarry(1u, Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::kHalfPi,
                                QorvTest::kTick30Hz);
        remaining *= 1.0f - 4.0f / 30.0f;
        Qorv::Quat rot;
        prop->GetPhysicsBody()->GetRot(rot);
        // For a turn about Y alone, twice the arc tangent of y over w gives the angle back from
        // the quaternion.
        EXPECT_NEAR(Qorv::kHalfPi - remaining, 2.0f * std::atan2(rot.y, rot.w), 1e-4f) << tick;
    }
}

TEST_F(PropCarryTest, APropWhoseDynamicsAreForbiddenIgnoresTheRayAndThrowsButIsStillCarried)
{
    // The prop is made pushable as well, so that the refused stomp below can only be due to the
    // forbidden dynamics.
    mBlock.muFlagsA |= CParamBlockProp::kDisableDynamics | CParamBlockProp::kPushableByBigGorbo;
    CGameOidProp* prop = Make();
    prop->AbductionRayCarry(1u, Qorv::Vector3(0.0f, 3.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f), 0.0f,
                            QorvTest::kTick30Hz);
    prop->GorboStomp(Qorv::Vector3(1.0f, 0.0f, 0.0f), 4.0f);
    prop->GorboThrow(Qorv::Vector3(1.0f, 0.0f, 0.0f), 4.0f, 0);
    EXPECT_EQ(CGameOidProp::kStateIdle, prop->GetState());
    // Carrying places the prop directly instead of letting physics move it, so it still works
    // here.
    prop->ControlMotionUpdate(Qorv::Vector3(1.0f, 2.0f, 3.0f), Qorv::Quat(), QorvTest::kTick30Hz);
    EXPECT_EQ(CGameOidProp::kStateCarried, prop->GetState());
    Qorv::Vector3 pos;
    prop->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 3.0f), pos);
    EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 3.0f), prop->GetProposedPosition());
}

// Covers a prop that may not be pushed, one that is held and then thrown, and a loose one that is
// stomped. A mech throw gives damage type 4 and records the thrower; a stomp gives type 5 and
// leaves the thrower at none.
TEST_F(PropCarryTest, TheMechThrowsWhatItCarriesAndStompsOnlyPushableLooseProps)
{
    // Has to be stomped before the shared block receives its pushable flag below.
    CGameOidProp* stubborn = Make(Qorv::Vector3(-5.0f, 0.0f, 0.0f));
    stubborn->GorboStomp(Qorv::Vector3(1.0f, 0.0f, 0.0f), 4.0f);
    EXPECT_EQ(CGameOidProp::kStateIdle, stubborn->GetState()) << "not pushable";

    mBlock.muFlagsA |= CParamBlockProp::kPushableByBigGorbo;
    CGameOidProp* held = Make();
    held->ControlMotionUpdate(Qorv::Vector3(0.0f, 2.0f, 0.0f), Qorv::Quat(), QorvTest::kTick30Hz);
    ASSERT_TRUE(held->IsBeingCarried());
    held->GorboStomp(Qorv::Vector3(1.0f, 0.0f, 0.0f), 4.0f);
    EXPECT_EQ(CGameOidProp::kStateCarried, held->GetState()) << "a carried prop is not stomped";
    // The direction has length 1, so a speed of 10 gives 6 upwards and 8 along Z.
    held->GorboThrow(Qorv::Vector3(0.0f, 0.6f, 0.8f), 10.0f, kInflictorPlayer2);
    EXPECT_EQ(CGameOidProp::kStateThrown, held->GetState());
    EXPECT_FALSE(held->IsBeingCarried());
    EXPECT_EQ(4, held->GetCollisionDamageType());
    EXPECT_EQ(kInflictorPlayer2, held->GetThrower());
    EXPECT_NE(0, held->GetStatusC() & CGameOidProp::kStatusCRisingAfterMechThrow);
    EXPECT_NEAR(8.0f, Velocity(held).z, 1e-4f);

    CGameOidProp* loose = Make(Qorv::Vector3(5.0f, 0.0f, 0.0f));
    loose->GorboStomp(Qorv::Vector3(1.0f, 0.0f, 0.0f), 4.0f);
    EXPECT_EQ(CGameOidProp::kStateThrown, loose->GetState());
    EXPECT_EQ(5, loose->GetCollisionDamageType());
    EXPECT_EQ(kInflictorNone, loose->GetThrower()) << "a stomp credits nobody new";
    EXPECT_NEAR(4.0f, Velocity(loose).x, 1e-4f);
    // Starts as true so that the false expected below must have been written by the call.
    bool hit = true;
    loose->HitByBigButt(hit);
    EXPECT_FALSE(hit);
}

TEST_F(PropCarryTest, AnAttachedPropSharesItsParentsCollisionGroup)
{
    CGameOidProp* parent = Make();
    CGameOidProp* child = Make(Qorv::Vector3(0.0f, 2.0f, 0.0f));
    // Without differing groups at the start, the equality after attaching would prove nothing.
    ASSERT_NE(parent->GetCollisionGroup(), child->GetCollisionGroup());
    child->AttachToProp(parent, Qorv::Vector3(0.0f, 1.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f), true,
                        Qorv::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(parent->GetCollisionGroup(), child->GetCollisionGroup());
}

// The rise is the height difference divided by the distance. For the prop above it is 1 /
// sqrt(1.25), about 0.89, and for the one beside it 0.5 / sqrt(4.25), about 0.24. The prop at
// height 7 lies straight above, so only its distance spares it.
TEST_F(PropCarryTest, ADyingPropKnocksLooseOnlyThePropsRestingAboveIt)
{
    CSpacialManager* grid = CSpacialManager::CreateInstance();
    // The grid has to exist before the props are made, and it must outlive them, which is why this
    // test destroys and purges its props itself.
    ASSERT_TRUE(grid->Init(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(8.0f, 100.0f, 8.0f), 8, 8));
    mBlock.mCollisionExtents = Qorv::Vector3(0.5f, 0.5f, 0.5f);
    CGameOidProp* base = Make();
    CGameOidProp* above = Make(Qorv::Vector3(0.5f, 1.0f, 0.0f));  // rises 0.89
    CGameOidProp* beside = Make(Qorv::Vector3(2.0f, 0.5f, 0.0f)); // rises 0.24
    CGameOidProp* below = Make(Qorv::Vector3(0.0f, -1.0f, 0.0f));
    CGameOidProp* far = Make(Qorv::Vector3(0.0f, 7.0f, 0.0f)); // outside the box
    base->Kill();
    EXPECT_EQ(CGameOidProp::kStateThrown, above->GetState());
    EXPECT_EQ(CGameOidProp::kStateIdle, beside->GetState());
    EXPECT_EQ(CGameOidProp::kStateIdle, below->GetState());
    EXPECT_EQ(CGameOidProp::kStateIdle, far->GetState());
    for (CGameOidProp* prop : mProps)
        CGameObject::DestroyObject(prop);
    // Keeps TearDown from destroying the same props a second time.
    mProps.clear();
    CGameObject::PurgeDeadObjects();
    CSpacialManager::DestroyInstance();
}

} // namespace
