// The scripted stand-in body: its layer and radius from the level, its body in
// the world while enabled, and control of its pose seen by trigger zones.
#include <gtest/gtest.h>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/physics/CPhysicsBody.h"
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
    walker->mfRadius = 0.25f;
    ASSERT_EQ(0u, walker->Init());
    const Qorv::PhysicsKit::Body* body = walker->GetPhysicsBody()->GetRigidBody()->GetKitBody();
    EXPECT_EQ(CScriptedBody::kDefaultLayer, body->GetFilterInfo() & 31u);
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Keyframed, body->GetMotionKind());
    EXPECT_FLOAT_EQ(0.25f, body->GetShape()->GetSphereRadius());
    EXPECT_FALSE(walker->GetPhysicsBody()->IsAdded());

    CTriggerZone* zone = new CTriggerZone(Qorv::Vector3(4, 0, 0), Qorv::Quat(), Qorv::Vector3(2, 2, 2), kTriggerZoneBox,
                                          0, kTriggerZoneFixed);
    zone->Enable();
    walker->Enable();
    EXPECT_TRUE(walker->GetPhysicsBody()->IsAdded());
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
    for (const SCase& bad : {SCase{-1, 0.5f}, SCase{32, 0.5f}, SCase{8, 0.0f}, SCase{8, -1.0f}})
    {
        CScriptedBody* walker = new CScriptedBody();
        walker->miLayer = bad.layer;
        walker->mfRadius = bad.radius;
        EXPECT_NE(0u, walker->Init()) << bad.layer << " " << bad.radius;
        EXPECT_EQ(nullptr, walker->GetPhysicsBody());
        delete walker;
    }
}

} // namespace
