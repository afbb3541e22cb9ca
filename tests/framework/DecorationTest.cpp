// Decorations: the body in the world while enabled, its options, and the
// failures of a missing archetype, collision mesh or visual archetype.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/CDecoration.h"
#include "framework/CDecorationArchetype.h"
#include "framework/CPhysicsBody.h"
#include "platform/physics/Body.h"
#include "platform/physics/World.h"

using namespace QorvTest;

namespace {

// Only the address of this int is used: it fills both the mesh and the visual archetype pointer,
// so neither may be read as the type it claims.
int sMeshAsset = 0;
CVisualArchetype* const kVisualArchetype = reinterpret_cast<CVisualArchetype*>(&sMeshAsset);

// Every test starts from an archetype with both parts present; a failure test then takes away the
// one part it is about.
class DecorationTest : public PhysicsObjectTest
{
protected:
    // The base class goes first, as the tests count bodies in PhysicsManager::gpWorld. The layer
    // is a static member, so it is set again for each test; the value 12 comes back as the body's
    // filter info.
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        mArchetype.mpCollisionMesh = &sMeshAsset;
        mArchetype.mpVisualArchetype = kVisualArchetype;
        CDecoration::suCollisionLayer = 12;
    }
    // The archetype has to be set before Init(), which fails without one. EXPECT is used because
    // ASSERT cannot return from a function with a result, so the caller gets the decoration even
    // after a failed Init() and has to destroy it.
    CDecoration* Make()
    {
        CDecoration* decoration = new CDecoration();
        decoration->SetArchetype(mArchetype);
        EXPECT_EQ(0u, decoration->Init());
        return decoration;
    }

    // Changes a test makes here before Make() take effect on the decoration it returns.
    CDecorationArchetype mArchetype;
};

TEST_F(DecorationTest, EnablingTwiceAddsTheBodyOnceAndDisablingADisabledOneDoesNothing)
{
    CDecoration* decoration = Make();
    EXPECT_FALSE(decoration->IsActive());
    EXPECT_FALSE(decoration->GetPhysicsBody()->IsAdded()); // set up, not yet in the world
    decoration->Enable();
    decoration->Enable();
    EXPECT_TRUE(decoration->IsActive());
    EXPECT_EQ(1, PhysicsManager::gpWorld->GetBodyCount());
    decoration->Disable();
    decoration->Disable();
    EXPECT_FALSE(decoration->IsActive());
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount());
    decoration->Enable();
    EXPECT_EQ(1, PhysicsManager::gpWorld->GetBodyCount());
    // Destroyed while still enabled: the body has to leave the world without a Disable() call.
    CGameObject::DestroyObject(decoration);
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount());
}

TEST_F(DecorationTest, AlwaysFixedGivesAFixedBodyOtherwiseAKeyframedOneOnTheDecorationLayer)
{
    for (bool fixed : {true, false})
    {
        mArchetype.mbAlwaysFixed = fixed;
        CDecoration* decoration = Make();
        CPhysicsBody* body = decoration->GetPhysicsBody();
        EXPECT_EQ(fixed ? CPhysicsBody::kOptionFixedOnly : CPhysicsBody::kOptionKeyframedOnly, body->GetOptions());
        // The same request goes to both bodies, and the option decides the outcome: the fixed-only
        // body stays Fixed, the other becomes Dynamic.
        body->ChangeMotionType(0);
        EXPECT_EQ(fixed ? Qorv::PhysicsKit::MotionKind::Fixed : Qorv::PhysicsKit::MotionKind::Dynamic,
                  body->GetRigidBody()->GetMotionKind());
        EXPECT_EQ(12u, body->GetRigidBody()->GetKitBody()->GetFilterInfo());
        // Compared as the CRigidBodyOwner base pointer, whose address may differ from that of the
        // decoration itself.
        EXPECT_EQ(static_cast<CRigidBodyOwner*>(decoration), body->GetRigidBody()->GetOwner());
        CGameObject::DestroyObject(decoration);
    }
}

TEST_F(DecorationTest, ADecorationMadeAtRunTimeKeepsTheDefaultPlacementUntilControlled)
{
    CDecoration* decoration = Make();
    // Starts away from the expected value, so a GetPos() that wrote nothing would fail the check.
    Qorv::Vector3 pos(9, 9, 9);
    decoration->GetPhysicsBody()->GetPos(pos);
    EXPECT_EQ(Qorv::Vector3(), pos);
    decoration->SetControlPos(Qorv::Vector3(1, 2, 3));
    decoration->GetPhysicsBody()->GetPos(pos);
    EXPECT_EQ(Qorv::Vector3(1, 2, 3), pos);
    decoration->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(1, 2, 3), pos);
    CGameObject::DestroyObject(decoration);
}

TEST_F(DecorationTest, MissingArchetypePartsFailTheirSteps)
{
    CDecoration bare;
    EXPECT_EQ(nullptr, bare.mpArchetype);
    CDecoration* noArchetype = new CDecoration();
    EXPECT_NE(0u, noArchetype->Init());
    // A decoration whose Init() failed is deleted directly; those that came up go through
    // DestroyObject().
    delete noArchetype;

    mArchetype.mpVisualArchetype = nullptr;
    CDecoration* noVisual = new CDecoration();
    noVisual->SetArchetype(mArchetype);
    EXPECT_NE(0u, noVisual->Init());
    delete noVisual;

    // Nothing gives this archetype a mesh. The failing call deletes it, so the pointer must not be
    // used or deleted afterwards.
    CDecorationArchetype* withoutMesh = new CDecorationArchetype();
    EXPECT_FALSE(CGameObject::StaticPostStuffOf<CDecorationArchetype>(withoutMesh)); // deleted on failure

    // An archetype of another class is refused, which leaves mpArchetype null as in a decoration
    // that was never given one.
    CObjectArchetype other;
    CDecoration* wrongKind = new CDecoration();
    wrongKind->SetArchetype(other);
    EXPECT_EQ(nullptr, wrongKind->mpArchetype);
    delete wrongKind;
}

} // namespace
