// The scripted stand-in body: its layer and radius from the level, its body in
// the world while enabled, and control of its pose seen by trigger zones.
#include <gtest/gtest.h>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerZone.h"
#include "game/world/CScriptedBody.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

using namespace QorvTest;

namespace {

class ScriptedBodyTest : public PhysicsObjectTest
{};

TEST_F(ScriptedBodyTest, ItsKeyframedSphereIsInTheWorldWhileEnabledAndControlMovesItThroughAZone)
{
    CScriptedBody* walker = new CScriptedBody();
    // The radius has to be set before Init, which builds the shape from it.
    walker->mfRadius = 0.25f;
    ASSERT_EQ(0u, walker->Init());
    const Qorv::PhysicsKit::Body* body = walker->GetPhysicsBody()->GetRigidBody()->GetKitBody();
    // The low five bits of the filter info hold the layer, which is why layers run from 0 to 31.
    EXPECT_EQ(CScriptedBody::kDefaultLayer, body->GetFilterInfo() & 31u);
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Keyframed, body->GetMotionKind());
    EXPECT_FLOAT_EQ(0.25f, body->GetShape()->GetSphereRadius());
    // Init creates the body but leaves it out of the world; Enable adds it and Disable takes it
    // out again.
    EXPECT_FALSE(walker->GetPhysicsBody()->IsAdded());

    CTriggerZone* zone = new CTriggerZone(Qorv::Vector3(4, 0, 0), Qorv::Quat(), Qorv::Vector3(2, 2, 2), kTriggerZoneBox,
                                          0, kTriggerZoneFixed);
    zone->Enable();
    walker->Enable();
    EXPECT_TRUE(walker->GetPhysicsBody()->IsAdded());
    // The control position is the zone's centre. The zone counts its occupants during a tick, so
    // both the entry here and the exit after Disable need a Tick before the count is read.
    walker->SetControlPos(Qorv::Vector3(4, 0, 0));
    Tick();
    EXPECT_EQ(1u, zone->GetOccupantCount());
    Qorv::Vector3 pos;
    walker->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(4, 0, 0), pos);
    walker->Disable();
    EXPECT_FALSE(walker->GetPhysicsBody()->IsAdded());
    Tick();
    EXPECT_EQ(0u, zone->GetOccupantCount());
    CGameObject::DestroyObject(walker);
    CGameObject::DestroyObject(zone);
}

TEST_F(ScriptedBodyTest, ALayerOrRadiusOutOfRangeFailsTheInit)
{
    struct SCase
    {
        int32_t layer;
        float radius;
    };
    // Each case has one value out of range: a layer just below 0 or just above 31, or a radius
    // that is zero or negative.
    for (const SCase& bad : {SCase{-1, 0.5f}, SCase{32, 0.5f}, SCase{8, 0.0f}, SCase{8, -1.0f}})
    {
        CScriptedBody* walker = new CScriptedBody();
        walker->miLayer = bad.layer;
        walker->mfRadius = bad.radius;
        EXPECT_NE(0u, walker->Init()) << bad.layer << " " << bad.radius;
        // A failed Init must leave no body behind, besides returning a nonzero result.
        EXPECT_EQ(nullptr, walker->GetPhysicsBody());
        delete walker;
    }
}

TEST_F(ScriptedBodyTest, WithSimulatedParamsItFallsOntoTheGroundAndAnnouncesItsFirstRestOnce)
{
    PhysicsManager::SetGravity(-9.8f);
    CPhysicsParams groundParams;
    groundParams.mDimensions = Qorv::Vector3(20, 1, 20);
    CPhysicsBody ground;
    ASSERT_TRUE(ground.SetupPhysicsBody(&groundParams, 1, 0, nullptr, CPhysicsBody::kOptionFixedOnly));
    // The slab is 1 high, so a centre at -0.5 puts its top face at y = 0.
    ground.SetPos(Qorv::Vector3(0, -0.5f, 0));
    ground.Add();

    CPhysicsParams* crateParams = new CPhysicsParams();
    // The params take the place of the default keyframed sphere: their motion type makes the body
    // dynamic, so it falls.
    crateParams->muMotionType = CPhysicsParams::kMotionDynamic;
    CScriptedBody* crate = new CScriptedBody();
    crate->miLayer = 11;
    crate->mpParams = crateParams;
    ASSERT_EQ(0u, crate->Init());
    EXPECT_TRUE(crate->GetPhysicsBody()->IsDynamic());
    int rests = 0;
    // Registered before Enable so that no rest can be missed. The handler gets the address of the
    // local counter, which must outlive the crate's events.
    Qorv::RegisterForEvent(
        crate->GetRestEventID(), [](Qorv::Event&, void* count) { ++*static_cast<int*>(count); }, &rests);
    crate->SetControlPos(Qorv::Vector3(1, 2, 8));
    crate->Enable();
    // Allows at most 300 updates, ten seconds at 30 a second, and stops at the first rest.
    // PostCollideUpdate is called by hand after each Tick, so the rest is looked for once the body
    // has moved.
    for (int tick = 0; tick < 30 * 10 && !crate->HasRested(); ++tick)
    {
        Tick();
        crate->PostCollideUpdate(1.0f / 30.0f);
    }
    ASSERT_TRUE(crate->HasRested());
    EXPECT_EQ(1, rests);
    Qorv::Vector3 pos;
    crate->GetProvidedPos(pos);
    // With the ground's top at 0, a centre near 0.5 means the crate lies on the surface and has
    // not sunk in or stopped above it.
    EXPECT_NEAR(0.5f, pos.y, 0.02f);
    crate->GetPhysicsBody()->SetVelocity(Qorv::Vector3(0, 1, 0)); // awake and asleep again: no second rest
    // Runs its full length with no early exit, because it has to show that a second announcement
    // does not come.
    for (int tick = 0; tick < 30 * 5; ++tick)
    {
        Tick();
        crate->PostCollideUpdate(1.0f / 30.0f);
    }
    EXPECT_EQ(1, rests);
    // The crate goes before the params it points to.
    CGameObject::DestroyObject(crate);
    CGameObject::DestroyObject(crateParams);
}

} // namespace
