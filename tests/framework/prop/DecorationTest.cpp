// Decorations: the body and the visual follow the enable state, the body's
// options, placement, type queries for the mesh, the failures of a missing
// archetype, collision mesh or visual archetype, and animated decorations.
#include <gtest/gtest.h>

#include <memory>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/math/Matrix4.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/prop/CDecoration.h"
#include "framework/prop/CDecorationAnimated.h"
#include "framework/prop/CDecorationArchetype.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "platform/physics/Body.h"
#include "platform/physics/World.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tools/lib/collision/CollisionWriter.h"

using namespace QorvTest;

namespace {

// The archetype is a member, so a test can change one of its fields and then call Make to get a
// decoration built from the changed setup.
class DecorationTest : public PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        mpMesh = MakeCollisionList({BoxObject(Qorv::Vector3(0, 0.5f, 0), Qorv::Vector3(0.25f, 0.5f, 0.25f))});
        mArchetype.mpCollisionMesh = mpMesh.get();
        mArchetype.mpVisualArchetype = MakeMeshArchetype();
        // The layer is a static of the class and not a field of the archetype. The test of the
        // body's options compares the filter info with this 12.
        CDecoration::suCollisionLayer = 12;
    }
    // Builds a decoration the way run-time code does, without a loading step, and returns it
    // initialised but not enabled. Zero from Init means success. The check is an EXPECT because a
    // fatal gtest assertion cannot be used in a function that returns a value.
    template <class T = CDecoration>
    T* Make()
    {
        T* decoration = new T();
        decoration->SetArchetype(mArchetype);
        EXPECT_EQ(0u, decoration->Init());
        return decoration;
    }

    std::unique_ptr<Qorv::CollisionObjectList> mpMesh; // outlives the decorations, which the purge deletes
    CDecorationArchetype mArchetype;
};

TEST_F(DecorationTest, EnablingTwiceAddsTheBodyOnceAndShowsTheVisualAndDisablingADisabledOneDoesNothing)
{
    CDecoration* decoration = Make();
    ASSERT_NE(nullptr, decoration->GetVisual());
    EXPECT_FALSE(decoration->IsActive());
    EXPECT_FALSE(decoration->GetPhysicsBody()->IsAdded()); // set up, not yet in the world
    EXPECT_FALSE(decoration->GetVisual()->IsEnabled());
    decoration->Enable();
    decoration->Enable();
    EXPECT_TRUE(decoration->IsActive());
    EXPECT_TRUE(decoration->GetVisual()->IsEnabled());
    // The count is taken from the physics world itself, so a second add by the repeated Enable
    // would show as 2.
    EXPECT_EQ(1, PhysicsManager::gpWorld->GetBodyCount());
    decoration->Disable();
    decoration->Disable();
    EXPECT_FALSE(decoration->IsActive());
    EXPECT_FALSE(decoration->GetVisual()->IsEnabled());
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount());
    // Enabled again so that the object is destroyed while its body is in the world: destruction
    // has to take the body out without a Disable before it.
    decoration->Enable();
    EXPECT_EQ(1, PhysicsManager::gpWorld->GetBodyCount());
    CGameObject::DestroyObject(decoration);
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount());
}

TEST_F(DecorationTest, AlwaysFixedGivesAFixedBodyOtherwiseAKeyframedOneOnTheDecorationLayer)
{
    for (bool fixed : {true, false})
    {
        // The flag has to be set before Make, because the body gets its options from the archetype
        // while the decoration is set up. Each pass therefore needs a new decoration.
        mArchetype.mbAlwaysFixed = fixed;
        CDecoration* decoration = Make();
        CPhysicsBody* body = decoration->GetPhysicsBody();
        EXPECT_EQ(fixed ? CPhysicsBody::kOptionFixedOnly : CPhysicsBody::kOptionKeyframedOnly, body->GetOptions());
        EXPECT_EQ(fixed ? Qorv::PhysicsKit::MotionKind::Fixed : Qorv::PhysicsKit::MotionKind::Keyframed,
                  body->GetRigidBody()->GetMotionKind());
        // Only a fixed one refuses to be simulated; a keyframed mesh moves by the kit's moving mesh.
        body->ChangeMotionType(0);
        EXPECT_EQ(fixed ? Qorv::PhysicsKit::MotionKind::Fixed : Qorv::PhysicsKit::MotionKind::Dynamic,
                  body->GetRigidBody()->GetMotionKind());
        // The whole filter word equals the layer, so nothing else is set in it.
        EXPECT_EQ(12u, body->GetRigidBody()->GetKitBody()->GetFilterInfo());
        EXPECT_EQ(static_cast<CRigidBodyOwner*>(decoration), body->GetRigidBody()->GetOwner());
        CGameObject::DestroyObject(decoration);
    }
}

TEST_F(DecorationTest, ADecorationMadeAtRunTimeKeepsTheDefaultPlacementUntilControlledAndAnswersForItsMesh)
{
    CDecoration* decoration = Make();
    // The decoration itself is no mesh. It hands the query on to its visual, and the check against
    // GetVisual shows that the answer is that same object.
    CMesh* mesh = static_cast<CMesh*>(decoration->GetAs(&CMesh::s_ClassInfo));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(static_cast<CVisual*>(mesh), decoration->GetVisual());
    EXPECT_EQ(decoration, decoration->GetAs(&CDecoration::s_ClassInfo));
    // Starts away from the origin, so a getter that left its argument untouched could not pass for
    // one that reports the default placement.
    Qorv::Vector3 pos(9, 9, 9);
    decoration->GetPhysicsBody()->GetPos(pos);
    EXPECT_EQ(Qorv::Vector3(), pos);
    decoration->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(), pos);

    // A quarter turn about y: the sine and the cosine of half the angle, 45 degrees, are both
    // about 0.7071, and w comes last.
    const Qorv::Quat quarter(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    decoration->SetControlPosRot(Qorv::Vector3(1, 2, 3), quarter);
    decoration->GetPhysicsBody()->GetPos(pos);
    EXPECT_EQ(Qorv::Vector3(1, 2, 3), pos);
    decoration->GetProvidedPos(pos); // the visual's
    EXPECT_EQ(Qorv::Vector3(1, 2, 3), pos);
    // Sets the position alone. The quarter turn from the call before must survive it, which the
    // two rotation checks below confirm for the visual and the body.
    decoration->SetControlPos(Qorv::Vector3(4, 5, 6));
    Qorv::Matrix4 matrix;
    mesh->GetMatrix(matrix);
    // The translation is in the fourth row of the matrix, as rows hold the axes.
    EXPECT_EQ(Qorv::Vector3(4, 5, 6), Qorv::Vector3(matrix(3, 0), matrix(3, 1), matrix(3, 2)));
    Qorv::Quat rot;
    decoration->GetProvidedRot(rot);
    EXPECT_FLOAT_EQ(quarter.y, rot.y);
    decoration->GetPhysicsBody()->GetRot(rot);
    EXPECT_NEAR(quarter.y, rot.y, 1e-6f);
    CGameObject::DestroyObject(decoration);
}

TEST_F(DecorationTest, MissingArchetypePartsFailTheirSteps)
{
    // A nonzero result from Init reports the failure and leaves the object to the caller, who
    // deletes it directly.
    CDecoration* noArchetype = new CDecoration();
    EXPECT_NE(0u, noArchetype->Init());
    delete noArchetype;

    // The visual archetype is taken out for one object and then put back. The collision mesh stays
    // set, so the missing visual is the one thing that can make this Init fail.
    CVisualArchetype* visual = mArchetype.mpVisualArchetype;
    mArchetype.mpVisualArchetype = nullptr;
    CDecoration* noVisual = new CDecoration();
    noVisual->SetArchetype(mArchetype);
    EXPECT_NE(0u, noVisual->Init());
    delete noVisual;
    mArchetype.mpVisualArchetype = visual;

    // None of its fields are set, the collision mesh included. No delete may follow this call,
    // since the failed step has already freed the object.
    CDecorationArchetype* withoutMesh = new CDecorationArchetype();
    EXPECT_FALSE(CGameObject::StaticPostStuffOf<CDecorationArchetype>(withoutMesh)); // deleted on failure

    // An archetype of the general type is refused by SetArchetype, which leaves the pointer null
    // instead of holding an object of the wrong kind.
    CObjectArchetype other;
    CDecoration* wrongKind = new CDecoration();
    wrongKind->SetArchetype(other);
    EXPECT_EQ(nullptr, wrongKind->mpArchetype);
    delete wrongKind;
}

// A visual archetype whose visuals are no meshes.
class PlainVisualArchetype : public CVisualArchetype
{
public:
    CVisual* MakeVisual() const override { return new PlainVisual(); }

private:
    // Derives straight from CVisual, so a decoration that needs a mesh to animate finds none here.
    class PlainVisual : public CVisual
    {
    protected:
        void _onEnable() override {}
        void _onDisable() override {}
    };
};

// Adds what an animated decoration needs on top of the plain one: the asset manager, an update
// manager that drives the frames, and an animation of 2 seconds.
class DecorationAnimatedTest : public DecorationTest
{
protected:
    void SetUp() override
    {
        DecorationTest::SetUp();
        Qorv::AssetManager::Init(); // the game makes it at start-up
        // The current update manager is remembered before the test's own is made, and put back
        // once that one is gone.
        mpSavedUpdates = CUpdateManager::spCurrent;
        mpUpdates = std::make_unique<CUpdateManager>();
        mAnimation->SetDuration(2.0f);
        mArchetype.mpAnimation = mAnimation.get();
        // The pause flags are global, so they are cleared before and after each test to keep a
        // pause from leaking into the next.
        GameState::SetPauseFlags(0);
    }
    void TearDown() override
    {
        GameState::SetPauseFlags(0);
        // The decorations are purged here while the update manager that may still list them
        // exists; only then is it released.
        DecorationTest::TearDown();
        mpUpdates.reset();
        CUpdateManager::spCurrent = mpSavedUpdates;
    }

    // The comma expression makes the factory's Init run before Create and discards its result. As
    // a member initialiser it runs when the fixture is constructed, before SetUp.
    std::unique_ptr<Qorv::Animation> mAnimation{(Qorv::AnimFactory::Init(nullptr), Qorv::Animation::Create(1))};
    CUpdateManager* mpSavedUpdates = nullptr;
    std::unique_ptr<CUpdateManager> mpUpdates;
};

TEST_F(DecorationAnimatedTest, TheLoopingTreeAdvancesOncePerDrawnFrameWhileEnabledAndNotPaused)
{
    CDecorationAnimated* decoration = Make<CDecorationAnimated>();
    Qorv::AnimTree* tree = decoration->GetAnimTree();
    ASSERT_NE(nullptr, tree);
    CMesh* mesh = static_cast<CMesh*>(decoration->GetAs(&CMesh::s_ClassInfo));
    // The tree has to drive the very graphics object that the mesh draws, or the animation would
    // run unseen.
    EXPECT_EQ(mesh->GetGfxObject(), tree->GetGfxObject());
    EXPECT_EQ(Qorv::AnimNode::FLAG_LOOP, tree->GetRootNode()->GetFlags());
    EXPECT_EQ(decoration, decoration->GetAs(&CDecorationAnimated::s_ClassInfo));
    EXPECT_EQ(static_cast<CDecoration*>(decoration), decoration->GetAs(&CDecoration::s_ClassInfo));
    // The tree is a single time-based node that is root and leaf at once. The cast is unchecked
    // and relies on that.
    const auto* leaf = static_cast<const Qorv::AnimNodeTimeBased*>(tree->GetRootNode());

    mpUpdates->PerFrameUpdate(0.5f); // not enabled: not listed
    EXPECT_EQ(0.0f, leaf->GetTime());
    decoration->Enable();
    mpUpdates->PerFrameUpdate(0.5f);
    mpUpdates->PerFrameUpdate(1.0f);
    // 0.5 + 1.0 since the enable. Both counters read 2 after three frames, so the frame before the
    // enable neither advanced nor posed the tree.
    EXPECT_FLOAT_EQ(1.5f, leaf->GetTime());
    EXPECT_EQ(2u, tree->GetUpdateCount());
    EXPECT_EQ(2u, tree->GetPoseCount());
    // 1.5 + 1.0 = 2.5 passes the duration of 2 and wraps to 0.5.
    mpUpdates->PerFrameUpdate(1.0f);
    EXPECT_FLOAT_EQ(0.5f, leaf->GetTime()) << "the animation loops";

    // Each flag has to stop the tree by itself; one that failed to would let the time reach 0.75.
    for (uint32_t pause : {GameState::kPauseFlagPaused, GameState::kPauseFlagSimPaused})
    {
        GameState::SetPauseFlags(pause);
        mpUpdates->PerFrameUpdate(0.25f);
        EXPECT_FLOAT_EQ(0.5f, leaf->GetTime()) << pause;
    }
    // The pause is lifted first, so that only the disable can explain why the time stands still.
    GameState::SetPauseFlags(0);
    decoration->Disable();
    mpUpdates->PerFrameUpdate(0.25f);
    EXPECT_FLOAT_EQ(0.5f, leaf->GetTime());
    CGameObject::DestroyObject(decoration);
    EXPECT_EQ(0u, mpUpdates->GetListedCount());
}

TEST_F(DecorationAnimatedTest, WithoutAnAnimationThereIsNoTreeAndAVisualThatIsNoMeshFailsTheInit)
{
    // An archetype without an animation is valid: Make still expects Init to succeed.
    mArchetype.mpAnimation = nullptr;
    CDecorationAnimated* still = Make<CDecorationAnimated>();
    EXPECT_EQ(nullptr, still->GetAnimTree());
    still->Enable();
    // Called directly to show that the update copes with having no tree.
    still->PreRenderUpdate(1.0f);
    CGameObject::DestroyObject(still);

    PlainVisualArchetype plain;
    mArchetype.mpVisualArchetype = &plain;
    // The animation is put back so that the visual is the only thing wrong. Compare the case
    // above, where no animation was set and no mesh was asked for.
    mArchetype.mpAnimation = mAnimation.get();
    CDecorationAnimated* notMesh = new CDecorationAnimated();
    notMesh->SetArchetype(mArchetype);
    EXPECT_NE(0u, notMesh->Init());
    delete notMesh;
}

TEST_F(DecorationAnimatedTest, AnAnimationAssetOfAnotherTypeMakesNoTree)
{
    // Static, so the descriptor outlives the test body. Its destroy function does nothing because
    // the asset is a local int, which must not be freed.
    static Qorv::AssetHandler::HandlerDesc sMeshType;
    sMeshType.mpTypeName = "COLLISIONMESH";
    sMeshType.mpDestroy = [](void*) {};
    int notAnAnimation = 0;
    ASSERT_TRUE(Qorv::AssetManager::Instance()->RegisterAsset(0x51, &notAnAnimation, &sMeshType));
    // The archetype takes any pointer here, so the registered type name is what tells this asset
    // from an animation. The mismatch costs the decoration its tree but does not fail its Init.
    mArchetype.mpAnimation = &notAnAnimation;
    CDecorationAnimated* decoration = Make<CDecorationAnimated>();
    EXPECT_EQ(nullptr, decoration->GetAnimTree());
    CGameObject::DestroyObject(decoration);
    // Clears the registration while the local it points to still exists.
    Qorv::AssetManager::Instance()->DestroyAll();
}

} // namespace
