// The ground state: falls capped and landed exactly, slopes, the airborne
// hysteresis, water buoyancy and drag, and the two-result ground ray.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/motion/CMotionGroundState.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/visual/CRenderWorld.h"
#include "platform/physics/Body.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"

using Qorv::Vector3;
namespace Kit = Qorv::PhysicsKit;

namespace {

// The ground ray starts this far above the object's position, so an object standing exactly on the
// ground gets a reported height of 1, not 0.
constexpr float kFindHeight = 1.0f;

// Ground found directly under the position at groundY: the height the ray reports.
float Above(float y, float groundY)
{
    // For example, an object at 5 over ground at 1.5 gives 5 + 1 - 1.5 = 4.5. The tests pass -1
    // where no ground was found.
    return y + kFindHeight - groundY;
}

// Unit normal in the x-y plane that leans toward +x: y = 0.8 gives (0.6, 0.8, 0). y must lie
// within -1 to 1, or the root is not a number.
Vector3 SlopeNormal(float y)
{
    return Vector3(std::sqrt(1.0f - y * y), y, 0.0f);
}

} // namespace

TEST(GroundState, RestsOnFlatGroundAndLandsExactlyWhenFallingPastIt)
{
    CMotionGroundState state;
    Vector3 position(2, 0, 3);
    state.HandleGround(position, 1.0f / 30.0f, 9.8f, 100.0f, kFindHeight, 0, 0, 0, 0.0f, Above(0, 0), Above(0, 0));
    EXPECT_FALSE(state.IsAirborne());
    EXPECT_EQ(Vector3(2, 0, 3), position);
    EXPECT_EQ(0.0f, state.mfFallSpeed);

    position = Vector3(0, 5, 0);
    // At 90 or more a step of 0.1 covers at least 9 units, which would end below -4, far past the
    // ground at 1.5. The object must stop on the ground itself, with fall speed and airborne flag
    // cleared.
    state.mfFallSpeed = 90.0f;
    state.muFlags |= CMotionGroundState::kFlagAirborne;
    state.HandleGround(position, 0.1f, 9.8f, 100.0f, kFindHeight, 0, 0, 0, 1.5f, Above(5, 1.5f), Above(5, 1.5f));
    EXPECT_EQ(1.5f, position.y);
    EXPECT_FALSE(state.IsAirborne());
    EXPECT_EQ(0.0f, state.mfFallSpeed);
}

TEST(GroundState, WithNoGroundTheFallIsCappedAndMeasuredAgainstTheKillHeight)
{
    // The current render world is taken away for the one call and put back before the checks, so
    // that other tests find it unchanged.
    CRenderWorld* world = CRenderWorld::spCurrent;
    CRenderWorld::spCurrent = nullptr;
    CMotionGroundState state;
    // Gravity adds 9.8 * 0.1 = 0.98, which makes 100.48 and is cut to the cap of 100. The step
    // then drops 100 * 0.1 = 10, from 500 to 490.
    state.mfFallSpeed = 99.5f;
    Vector3 position(0, 500, 0);
    state.HandleGround(position, 0.1f, 9.8f, 100.0f, kFindHeight, 0, 0, 0, 0.0f, -1.0f, -1.0f);
    CRenderWorld::spCurrent = world;
    EXPECT_EQ(100.0f, state.mfFallSpeed);
    EXPECT_FLOAT_EQ(490.0f, position.y);
    EXPECT_TRUE(state.IsAirborne());
    EXPECT_FLOAT_EQ(490.0f, state.mfHeightAboveGround); // no render world: kill height 0
}

TEST(GroundState, SlidesDownSlopesOfNormalYUpTo078AndStandsOnSteeperNormals)
{
    struct SCase
    {
        float mfNormalY;
        bool mbSlides;
    };
    // The limit itself belongs to the sliding side: 0.78 slides and 0.8 stands still.
    for (const SCase& c : {SCase{0.75f, true}, SCase{0.78f, true}, SCase{0.8f, false}, SCase{1.0f, false}})
    {
        CMotionGroundState state;
        state.mGroundNormal = SlopeNormal(c.mfNormalY);
        Vector3 position(0, 0, 0);
        state.HandleGround(position, 0.1f, 9.8f, 100.0f, kFindHeight, 0, 0, 0, 0.0f, Above(0, 0), Above(0, 0));
        EXPECT_FALSE(state.IsAirborne());
        if (c.mbSlides)
        {
            // Down the slope (toward +x, where the normal leans), at the fall speed.
            const float s = std::sqrt(1.0f - c.mfNormalY * c.mfNormalY);
            // The slide direction (normalY, -s) is perpendicular to the normal (s, normalY) and
            // has length 1. With normalY = 0.75 the 0.098 units of the step become about 0.0735
            // along x and -0.0648 along y.
            EXPECT_NEAR(0.98f * 0.1f * c.mfNormalY, position.x, 1e-5f) << c.mfNormalY;
            EXPECT_NEAR(-0.98f * 0.1f * s, position.y, 1e-5f) << c.mfNormalY;
            EXPECT_NEAR(0.98f, state.mfFallSpeed, 1e-5f);
        }
        else
        {
            EXPECT_EQ(Vector3(0, 0, 0), position) << c.mfNormalY;
            EXPECT_EQ(0.0f, state.mfFallSpeed);
        }
    }
}

TEST(GroundState, NearTheGroundOnlyAnObjectAlreadyAirborneRisingOrOverSteepGroundStaysUp)
{
    struct SCase
    {
        bool mbWasAirborne;
        float mfFallSpeed;
        float mfNormalY;
        bool mbAirborne;
    };
    // In order: already airborne, on the ground, rising (a negative fall speed), and grounded over
    // normals on either side of the steepness limit, which lies between 0.7 and 0.71. The second
    // case differs from each of the three that stay up in one value.
    const SCase kCases[] = {
        {true, 0.0f, 1.0f, true},  {false, 0.0f, 1.0f, false},  {false, -1.0f, 1.0f, true},
        {false, 0.0f, 0.7f, true}, {false, 0.0f, 0.71f, false},
    };
    for (const SCase& c : kCases)
    {
        CMotionGroundState state;
        state.muFlags = c.mbWasAirborne ? CMotionGroundState::kFlagAirborne : 0;
        state.mfFallSpeed = c.mfFallSpeed;
        state.mGroundNormal = SlopeNormal(c.mfNormalY);
        Vector3 position(0, 0.3f, 0);
        // Without gravity and with a step of 0.001 the object hardly moves: the rising case gains
        // 0.001, which is why the height check allows 2e-3. What decides is the state, not the
        // distance travelled.
        state.HandleGround(position, 0.001f, 0.0f, 100.0f, kFindHeight, 0, 0, 0, 0.0f, Above(0.3f, 0), Above(0.3f, 0));
        EXPECT_EQ(c.mbAirborne, state.IsAirborne()) << c.mbWasAirborne << " " << c.mfFallSpeed << " " << c.mfNormalY;
        if (c.mbAirborne)
        {
            EXPECT_NEAR(0.3f, state.mfHeightAboveGround, 2e-3f);
        }
        else if (c.mfNormalY > 0.78f)
        {
            // The case with normal 0.71 is left out of this check, as it is grounded but still on
            // a slope it slides down.
            EXPECT_EQ(0.0f, position.y); // snapped onto the ground
        }
    }
}

TEST(GroundState, WaterDragNeverReversesTheFallAndGroundUnderTheSeaFloats)
{
    struct SCase
    {
        float mfDrag;
        float mfFallSpeed;
    };
    // Gravity brings the fall speed from 1 to 1.98 before drag. A drag of 20 would take off 1.98 *
    // 20 * 0.1 = 3.96 and turn the fall into a rise, so it stops at 0; a drag of 2 takes off 0.396
    // and leaves 1.584.
    for (const SCase& c : {SCase{20.0f, 0.0f}, SCase{2.0f, 1.98f - 1.98f * 2.0f * 0.1f}})
    {
        CMotionGroundState state;
        state.mfFallSpeed = 1.0f;
        Vector3 position(0, -100, 0); // 20 under the sea, far above the sea bed
        state.HandleGround(position, 0.1f, 9.8f, 100.0f, kFindHeight, 0, 0.0f, c.mfDrag, -150.0f, Above(-100, -150),
                           Above(-100, -150));
        EXPECT_NEAR(c.mfFallSpeed, state.mfFallSpeed, 1e-5f) << c.mfDrag;
        EXPECT_EQ(-80.0f, state.mfWaterHeight);
    }

    // Ground found at -90 lies under the sea: buoyancy lifts the object off it.
    CMotionGroundState state;
    // The object is 5 under the water surface at -80 and 5 above the ground.
    Vector3 position(0, -85, 0);
    state.HandleGround(position, 0.1f, 9.8f, 100.0f, kFindHeight, 0, 10.0f, 0.0f, -90.0f, Above(-85, -90),
                       Above(-85, -90));
    // Lift grows with depth: 5 deep * 10 buoyancy * 0.1 s = 5 against 0.98 from gravity, which
    // gives about -4.02. Negative means rising, so the object leaves the ground and is airborne.
    EXPECT_NEAR(0.98f - 5.0f * 10.0f * 0.1f, state.mfFallSpeed, 1e-5f);
    EXPECT_GT(position.y, -85.0f);
    EXPECT_TRUE(state.IsAirborne());

    state.UpdateWaterState(Vector3(0, -80.5f, 0), 0.0f);
    EXPECT_TRUE(state.IsUnderWater());
    // The point is 0.5 below the surface, so a margin of exactly 0.5 already counts as out of the
    // water.
    state.UpdateWaterState(Vector3(0, -80.5f, 0), 0.5f);
    EXPECT_FALSE(state.IsUnderWater());
}

namespace {

// Owner handed to the bodies that Box() makes. It lives in the fixture, so it outlasts them:
// TearDown releases them before the members go.
struct GroundBodyOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return 18; }
};

class GroundStateRayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager comes first, then the world, then the collision queries; TearDown goes the
        // other way round, with the bodies released ahead of both shutdowns.
        PhysicsManager::Init(0.0f);
        PhysicsManager::CreateWorldWithBounds(Vector3(-100, -100, -100), Vector3(100, 100, 100));
        ISect::SphereColInit(4, 6, 4, 0xFFFFFFFFu);
    }
    void TearDown() override
    {
        for (CGameRigidBody* body : mBodies)
            body->Release();
        ISect::SphereColShutdown();
        PhysicsManager::Shutdown();
    }
    // Adds a fixed box centred on the given point, with half sizes, so its top is at at.y +
    // half.y. The fixture keeps the reference and releases it in TearDown; a caller must not
    // release the returned body.
    CGameRigidBody* Box(const Vector3& at, const Vector3& half, uint32_t layer)
    {
        Kit::BodyDesc desc;
        desc.shape = Kit::Shape::CreateBox(Kit::Vec3{half.x, half.y, half.z}, 0.0f);
        desc.position = Kit::Vec3{at.x, at.y, at.z};
        desc.motion = Kit::MotionKind::Fixed;
        desc.filterInfo = Kit::CalcFilterInfo(layer, 0);
        CGameRigidBody* body = CGameRigidBody::Create(desc, &mOwner);
        // The shape was needed to create the body; this drops the reference that CreateBox gave to
        // this function.
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mBodies.push_back(body);
        return body;
    }

    GroundBodyOwner mOwner;
    std::vector<CGameRigidBody*> mBodies;
};

} // namespace

// A ledge on a layer shadows ignore stands over static ground: the object
// stands on the ledge while its shadow falls on the ground below.
TEST_F(GroundStateRayTest, OneRayFindsTheNearestGroundAndTheNearestShadowSurface)
{
    // The ledge's top is at 1 and the lower box's top at -2. From the ray start at 3 + 1 = 4 that
    // makes 3 down to the ledge and 6 down to the surface that takes the shadow.
    CGameRigidBody* ledge = Box(Vector3(0, 0.5f, 0), Vector3(2, 0.5f, 2), 11);
    Box(Vector3(0, -3, 0), Vector3(10, 1, 10), 1);
    CMotionGroundState state;
    Vector3 position(0, 3, 0);
    float groundY = 0, aboveGround = 0, aboveShadow = 0;
    state.FindGround(position, kFindHeight, 0, nullptr, groundY, aboveGround, aboveShadow, false);
    EXPECT_NEAR(1.0f, groundY, 1e-4f);
    EXPECT_NEAR(3.0f, aboveGround, 1e-4f);
    EXPECT_NEAR(6.0f, aboveShadow, 1e-4f);
    EXPECT_EQ(ledge, state.mpGroundBody);
    EXPECT_NEAR(1.0f, state.mShadowNormal.y, 1e-4f);

    // Through a ground-find phantom left elsewhere: the tick moves it over the object first.
    std::unique_ptr<CGroundFindPhantom> phantom(ISect::CreateGroundFindPhantom(Vector3(50, 0, 50), kFindHeight, 6, 0));
    // The world gets the inner phantom while the unique_ptr keeps the wrapper. The wrapper dies at
    // the end of the test body, before TearDown shuts the physics down.
    PhysicsManager::AddPhantom(phantom->GetKitPhantom());
    CMotionGroundState ticked;
    ticked.ManageGroundState(position, 1.0f / 30.0f, 9.8f, 100.0f, kFindHeight, 0, 0, 0, 0, phantom.get(), false);
    EXPECT_EQ(ledge, ticked.mpGroundBody);
    EXPECT_TRUE(ticked.IsAirborne());
    // The tick first drops the object by 9.8 / 900, about 0.011, so the heights are a little under
    // 2 and 5, hence the wide tolerance.
    EXPECT_NEAR(2.0f, ticked.mfHeightAboveGround, 0.02f);
    EXPECT_NEAR(5.0f, ticked.mfHeightAboveShadowSurface, 0.02f);
}

TEST_F(GroundStateRayTest, FootProbesFindGroundBesideAMissedCentreButNotSteepOrAbsentGround)
{
    Box(Vector3(1.1f, 0, 0), Vector3(0.9f, 1, 1), 1); // starts at x 0.2, top at 1
    struct SCase
    {
        bool mbFeet;
        float mfAbove;
    };
    // The centre ray at x = 0 passes beside the box and reports -1. With the foot probes the box's
    // top at 1 is found, and the height is still measured from the ray start: 2 + 1 - 1 = 2.
    for (const SCase& c : {SCase{false, -1.0f}, SCase{true, 2.0f}})
    {
        CMotionGroundState state;
        Vector3 position(0, 2, 0);
        // Starting at 5 shows that a miss writes the ground height too: it comes back as 0 and
        // does not keep the caller's value.
        float groundY = 5, aboveGround = 0, aboveShadow = 0;
        state.FindGround(position, kFindHeight, 0, nullptr, groundY, aboveGround, aboveShadow, c.mbFeet);
        EXPECT_NEAR(c.mfAbove, aboveGround, 1e-4f) << c.mbFeet;
        EXPECT_NEAR(c.mbFeet ? 1.0f : 0.0f, groundY, 1e-4f) << c.mbFeet;
    }

    // Out in the open every probe misses: the state falls freely.
    CMotionGroundState state;
    Vector3 position(50, 2, 50);
    // A null phantom is allowed here. One step from rest reaches a speed of 0.98 and falls 0.098.
    state.ManageGroundState(position, 0.1f, 9.8f, 100.0f, kFindHeight, 0, 0, 0, 0, nullptr, true);
    EXPECT_TRUE(state.IsAirborne());
    EXPECT_NEAR(2.0f - 0.098f, position.y, 1e-5f);
    // With nothing hit the ground normal points straight up, so no slope is left over to slide on.
    EXPECT_EQ(Vector3(0, 1, 0), state.mGroundNormal);
}
