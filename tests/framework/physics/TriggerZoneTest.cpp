// Trigger zones: shape and size, occupants, events and script callbacks,
// enabling, destruction, keyframed motion, what each party of a pair hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "framework/event/EventRegistry.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/physics/CTriggerZoneArchetype.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

using namespace QorvTest;

namespace {

// Places bodies and zones, steps the physics, and compares what a zone counts with what its
// listeners were told. One step can be seen through three channels: the occupant count, registered
// event receivers, and recorded script calls; bodies that are not zones count direct callbacks
// instead. Zones come either from an archetype followed by Init or straight from the full
// constructor, and report nothing until enabled. Each test destroys its own zones, which also
// drops the receivers that point at the test's records. The two vectors here grow together, so an
// index names the same event in both.
struct Received
{
    std::vector<uint64_t> ids;
    std::vector<CRigidBodyOwner*> owners;
};

// The data pointer is the Received given at registration, so one handler serves the whole file.
void OnZoneEvent(Qorv::Event& event, void* data)
{
    // Checked before the cast below, which is valid only for a trigger event; a failed ASSERT
    // leaves the handler at once.
    ASSERT_EQ(CTriggerEvent::TriggerEventType(), event.muType);
    CTriggerEvent& trigger = static_cast<CTriggerEvent&>(event);
    static_cast<Received*>(data)->ids.push_back(trigger.muEventId);
    static_cast<Received*>(data)->owners.push_back(trigger.mpBodyOwner);
}

// A body owner on a keyframed sphere, solid or a trigger volume, that counts what it hears.
class CountingOwner final : public CRigidBodyOwner
{
public:
    CountingOwner(bool solid, const Qorv::Vector3& pos)
    {
        CPhysicsParams params;
        params.muShapeKind = CPhysicsParams::kShapeSphere;
        // Without the solid flag the sphere becomes a trigger volume, which is how the phantom
        // case of the last test is made.
        params.muFlags = solid ? CPhysicsParams::kFlagSolid : 0u;
        // Only x is set, as the sphere's radius.
        params.mDimensions = Qorv::Vector3(0.5f, 0.0f, 0.0f);
        // Passing this as the owner is what routes BodyEnter and BodyLeave to the counters. Both
        // counters are already zero here, since members are initialised before the constructor's
        // body runs.
        mBody.SetupPhysicsBody(&params, 0, 0, this, CPhysicsBody::kOptionKeyframedOnly);
        // Placed before Add, so the body enters the world where the test wants it and not at the
        // origin.
        mBody.SetPos(pos);
        mBody.Add();
    }
    int GetRigidBodyOwnerType() const override { return 12; }
    void BodyEnter(CRigidBodyOwner*) override { ++miEnters; }
    void BodyLeave(CRigidBodyOwner*) override { ++miLeaves; }

    CPhysicsBody mBody;
    int miEnters = 0;
    int miLeaves = 0;
};

// Several zones can report into one Received, so events are told apart by id.
int CountOf(const Received& received, uint64_t id)
{
    return static_cast<int>(std::count(received.ids.begin(), received.ids.end(), id));
}

class TriggerZoneTest : public PhysicsObjectTest
{
protected:
    // Makes a zone the way placed objects get one: archetype first, then Init, which returns 0 on
    // success. The caller owns the zone and ends it with CGameObject::DestroyObject; the fixture
    // does not track it.
    CTriggerZone* MakeZone(ETriggerZoneType shape, const Qorv::Vector3& dims, bool enable = true,
                           ETriggerZoneMotionType motion = kTriggerZoneFixed)
    {
        CTriggerZoneArchetype archetype;
        archetype.meShape = shape;
        archetype.mDimensions = dims;
        archetype.meMotionType = motion;
        CTriggerZone* zone = new CTriggerZone();
        zone->SetArchetype(archetype);
        EXPECT_EQ(0u, zone->Init());
        // Left out when a test needs to see the zone before it is in the world.
        if (enable)
            zone->Enable();
        return zone;
    }
    // Needs a zone that already has its event ids. Both ids get an event receiver and a script
    // callback, so one enter or leave shows up once in mReceived and once in ScriptCalls().
    void Listen(CTriggerZone* zone)
    {
        Qorv::RegisterForEvent(zone->GetEnterEventID(), OnZoneEvent, &mReceived);
        Qorv::RegisterForEvent(zone->GetLeaveEventID(), OnZoneEvent, &mReceived);
        Qorv::RegisterScriptCallback(zone->GetEnterEventID(), "OnEnter");
        Qorv::RegisterScriptCallback(zone->GetLeaveEventID(), "OnLeave");
    }

    // Receivers hold its address, so zones registered through Listen have to be destroyed before
    // the fixture goes.
    Received mReceived;
};

TEST_F(TriggerZoneTest, ABoxZoneHasItsFullDimensionsAndASphereTheXAsRadius)
{
    CTriggerZone* box = MakeZone(kTriggerZoneBox, Qorv::Vector3(4, 2, 6));
    // The body's shape wraps the volume, so the size is read from the bounding shape inside it.
    const Qorv::PhysicsKit::Shape* bounding = box->GetPhantomBody()->GetKitBody()->GetShape()->GetBoundingShape();
    // The archetype gives full sizes for a box: 4, 2 and 6 become half extents 2, 1 and 3. For a
    // sphere the x of 4 is the radius itself, not halved, and y and z play no part.
    EXPECT_FLOAT_EQ(2.0f, bounding->GetBoxHalfExtents().x);
    EXPECT_FLOAT_EQ(1.0f, bounding->GetBoxHalfExtents().y);
    EXPECT_FLOAT_EQ(3.0f, bounding->GetBoxHalfExtents().z);
    CTriggerZone* sphere = MakeZone(kTriggerZoneSphere, Qorv::Vector3(4, 2, 6));
    EXPECT_FLOAT_EQ(4.0f, sphere->GetPhantomBody()->GetKitBody()->GetShape()->GetBoundingShape()->GetSphereRadius());

    // A walker just inside the box's z face is seen; one just outside its x face is not.
    Walker inside(Qorv::Vector3(0, 0, 3.05f));
    Walker outside(Qorv::Vector3(2.15f, 0, 0));
    Tick();
    EXPECT_EQ(1u, box->GetOccupantCount());
    EXPECT_EQ(2u, sphere->GetOccupantCount());
    CGameObject::DestroyObject(box);
    CGameObject::DestroyObject(sphere);
}

TEST_F(TriggerZoneTest, EntersAndLeavesCountOccupantsAndSendOneEventAndScriptCallEach)
{
    CTriggerZone* zone = MakeZone(kTriggerZoneBox, Qorv::Vector3(4, 4, 4));
    Listen(zone);
    Walker first(Qorv::Vector3(0, 0, 0), true); // two parts inside: counted once
    Walker second(Qorv::Vector3(1, 0, 0));
    // Poll is called directly here, so the counts, events and script calls checked next must all
    // have been made by the time it returns.
    PhysicsManager::Poll(1.0f / 30.0f);
    EXPECT_EQ(2u, zone->GetOccupantCount());
    ASSERT_EQ(2u, mReceived.ids.size());
    EXPECT_EQ(zone->GetEnterEventID(), mReceived.ids[0]);
    ASSERT_EQ(2u, ScriptCalls().size());
    EXPECT_EQ("OnEnter", ScriptCalls()[0].name);
    // Object 0 is the zone and object 1 the one that entered or left.
    ASSERT_EQ(2u, ScriptCalls()[0].objects.size());
    EXPECT_EQ(static_cast<CGameObject*>(zone), ScriptCalls()[0].objects[0]);

    second.MoveTo(Qorv::Vector3(10, 0, 0));
    PhysicsManager::Poll(1.0f / 30.0f);
    EXPECT_EQ(1u, zone->GetOccupantCount()); // the leave comes inside the step
    ASSERT_EQ(3u, mReceived.ids.size());
    EXPECT_EQ(zone->GetLeaveEventID(), mReceived.ids[2]);
    // A walker is both a body owner and a game object, and the two bases can have different
    // addresses. The event carries the owner and the script call the game object, so each
    // comparison casts to the matching base.
    EXPECT_EQ(static_cast<CRigidBodyOwner*>(&second), mReceived.owners[2]);
    ASSERT_EQ(3u, ScriptCalls().size());
    EXPECT_EQ("OnLeave", ScriptCalls()[2].name);
    EXPECT_EQ(static_cast<CGameObject*>(&second), ScriptCalls()[2].objects[1]);

    // One of the two parts out: still inside; both out: one leave.
    first.MoveTo(Qorv::Vector3(2.0f, 0, 0));
    Tick();
    EXPECT_EQ(1u, zone->GetOccupantCount());
    // Still three: losing one part while the other stays inside sends no event.
    EXPECT_EQ(3u, mReceived.ids.size());
    first.MoveTo(Qorv::Vector3(10, 0, 0));
    Tick();
    EXPECT_EQ(0u, zone->GetOccupantCount());
    ASSERT_EQ(4u, mReceived.ids.size());
    EXPECT_EQ(static_cast<CRigidBodyOwner*>(&first), mReceived.owners[3]);
    CGameObject::DestroyObject(zone);
}

TEST_F(TriggerZoneTest, AnOwnerThatIsNoGameObjectCountsAndGivesTheScriptNoSecondObject)
{
    CTriggerZone* zone = MakeZone(kTriggerZoneSphere, Qorv::Vector3(3, 0, 0));
    Listen(zone);
    // About 1.41 from the centre, inside the radius of 3.
    PlainOwner plain(Qorv::Vector3(1, 1, 0));
    Tick();
    EXPECT_EQ(1u, zone->GetOccupantCount());
    EXPECT_EQ(1u, mReceived.ids.size());
    ASSERT_EQ(1u, ScriptCalls().size());
    // The second slot is still there but null, so a script callback gets the same number of
    // arguments for either kind of owner.
    EXPECT_EQ(nullptr, ScriptCalls()[0].objects[1]);
    CGameObject::DestroyObject(zone);
}

TEST_F(TriggerZoneTest, ADisabledZoneReportsNothingAndDisablingTakesItsBodyOut)
{
    // Made disabled, with listeners already registered, so silence cannot come from nobody
    // listening.
    CTriggerZone* zone = MakeZone(kTriggerZoneBox, Qorv::Vector3(4, 4, 4), false);
    Listen(zone);
    Walker walker(Qorv::Vector3(0, 0, 0));
    Tick();
    EXPECT_EQ(0u, zone->GetOccupantCount());
    EXPECT_TRUE(mReceived.ids.empty());
    EXPECT_FALSE(zone->GetPhantomBody()->IsInWorld());

    // The walker was there before the zone; the next step must still report it as an enter.
    zone->Enable();
    Tick();
    EXPECT_EQ(1u, zone->GetOccupantCount());
    zone->Disable();
    // The body leaves the world at once, but the occupants are checked only after another tick.
    EXPECT_FALSE(zone->GetPhantomBody()->IsInWorld());
    Tick();
    EXPECT_EQ(0u, zone->GetOccupantCount());
    // One enter and one leave: a zone disabled with someone inside still reports the leave.
    EXPECT_EQ(2u, mReceived.ids.size());
    CGameObject::DestroyObject(zone);
}

TEST_F(TriggerZoneTest, DestroyingAZoneDropsEveryReceiverOfItsEvents)
{
    CTriggerZone* zone = MakeZone(kTriggerZoneBox, Qorv::Vector3(4, 4, 4));
    Listen(zone);
    // The ids are copied out because the zone can no longer be asked for them once destroyed.
    const uint64_t enter = zone->GetEnterEventID();
    const uint64_t leave = zone->GetLeaveEventID();
    EXPECT_EQ(1u, Qorv::GetReceiverCount(enter));
    // Someone has to be inside, so that destroying the zone gives rise to a leave.
    Walker walker(Qorv::Vector3(0, 0, 0));
    Tick();
    CGameObject::DestroyObject(zone);
    Tick(); // the leave queued by the removal reaches no destroyed zone
    EXPECT_EQ(0u, Qorv::GetReceiverCount(enter));
    EXPECT_EQ(0u, Qorv::GetReceiverCount(leave));
    EXPECT_EQ(nullptr, Qorv::GetScriptCallback(enter));
}

TEST_F(TriggerZoneTest, AKeyframedZoneMovedByPoseReachesItAfterTheStepAndFindsWhatIsThere)
{
    // This constructor needs no archetype or Init call. The 15 ends up in the low five bits of the
    // filter info, which the mask 31 picks out.
    CTriggerZone* zone = new CTriggerZone(Qorv::Vector3(), Qorv::Quat(), Qorv::Vector3(1, 1, 1), kTriggerZoneBox, 15,
                                          static_cast<ETriggerZoneMotionType>(1));
    EXPECT_EQ(15u, zone->GetPhantomBody()->GetKitBody()->GetFilterInfo() & 31u);
    EXPECT_FALSE(zone->GetPhantomBody()->IsInWorld()); // until enabled
    zone->Enable();
    EXPECT_TRUE(zone->GetPhantomBody()->IsInWorld());
    Walker walker(Qorv::Vector3(6, 0, 0));
    const float dt = 0.05f;
    // The zone is moved by velocity, 6 units in 0.05 s or 120 units per second. The step must use
    // the same dt, or the zone would stop short of the pose or pass it.
    zone->UpdatePosRot(Qorv::Vector3(6, 0, 0), Qorv::Quat(), dt);
    Tick(dt);
    Qorv::Vector3 pos;
    zone->GetProvidedPos(pos);
    EXPECT_NEAR(6.0f, pos.x, 1e-4f);
    // The walker was far outside at the start, so it is found only by the zone arriving, and
    // within the same step.
    EXPECT_EQ(1u, zone->GetOccupantCount());
    CGameObject::DestroyObject(zone);
}

// Whatever meets a placed zone, each party hears one enter and one leave; a
// listen-only zone is heard by nothing it meets.
TEST_F(TriggerZoneTest, EachPartyOfAnOverlapHearsOneEnterAndOneLeave)
{
    enum class EKind
    {
        Zone,
        ListenOnlyZone,
        Body,
        Phantom, // a body that is a trigger volume
    };
    // The expected number of enters, and equally of leaves, for the fixed box and for whatever is
    // put inside it. Only the listen-only zone differs: it hears the box, but the box does not
    // hear it.
    const struct
    {
        const char* name;
        EKind kind;
        int placedHears;
        int otherHears;
    } cases[] = {
        {"trigger meets trigger", EKind::Zone, 1, 1},
        {"trigger meets body", EKind::Body, 1, 1},
        {"phantom meets trigger", EKind::Phantom, 1, 1},
        {"listen-only trigger meets trigger", EKind::ListenOnlyZone, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Local to the case, so counts start at zero. Both zones are destroyed before it goes out
        // of scope, which removes the receivers holding its address.
        Received received;
        CTriggerZone* placed = MakeZone(kTriggerZoneBox, Qorv::Vector3(4, 4, 4));
        Qorv::RegisterForEvent(placed->GetEnterEventID(), OnZoneEvent, &received);
        Qorv::RegisterForEvent(placed->GetLeaveEventID(), OnZoneEvent, &received);
        CTriggerZone* zone = nullptr;
        std::unique_ptr<CountingOwner> owner;
        if (c.kind == EKind::Zone || c.kind == EKind::ListenOnlyZone)
        {
            zone = new CTriggerZone(Qorv::Vector3(), Qorv::Quat(), Qorv::Vector3(1, 1, 1), kTriggerZoneSphere, 19,
                                    static_cast<ETriggerZoneMotionType>(1));
            // Set before Enable, so the zone is already listen-only when it first meets the box.
            zone->SetListenOnly(c.kind == EKind::ListenOnlyZone);
            Qorv::RegisterForEvent(zone->GetEnterEventID(), OnZoneEvent, &received);
            Qorv::RegisterForEvent(zone->GetLeaveEventID(), OnZoneEvent, &received);
            zone->Enable();
        }
        else
            owner = std::make_unique<CountingOwner>(c.kind == EKind::Body, Qorv::Vector3());
        // Lets the checks below treat both kinds alike: a zone is counted by its events, a body
        // owner by its callbacks.
        const auto otherEnters = [&] { return zone ? CountOf(received, zone->GetEnterEventID()) : owner->miEnters; };
        const auto otherLeaves = [&] { return zone ? CountOf(received, zone->GetLeaveEventID()) : owner->miLeaves; };

        Tick();
        EXPECT_EQ(static_cast<uint32_t>(c.placedHears), placed->GetOccupantCount());
        EXPECT_EQ(c.placedHears, CountOf(received, placed->GetEnterEventID()));
        EXPECT_EQ(c.otherHears, otherEnters());
        // A listen-only zone still counts its occupants; it is only the other side that does not
        // notice.
        if (zone)
            EXPECT_EQ(static_cast<uint32_t>(c.otherHears), zone->GetOccupantCount());

        // Far beyond the box's half extent of 2, so one step ends the overlap completely.
        const Qorv::Vector3 away(20, 0, 0);
        if (zone)
            zone->SetControlPos(away);
        else
            owner->mBody.SetPos(away);
        Tick();
        EXPECT_EQ(0u, placed->GetOccupantCount());
        // Compared with the same number as the enters, so a missing leave or a second one fails
        // the case.
        EXPECT_EQ(c.placedHears, CountOf(received, placed->GetLeaveEventID()));
        EXPECT_EQ(c.otherHears, otherLeaves());
        if (zone)
        {
            EXPECT_EQ(0u, zone->GetOccupantCount());
            CGameObject::DestroyObject(zone);
        }
        CGameObject::DestroyObject(placed);
    }
}

} // namespace
