// Objects built on effects: decal spawners, persistent effect bundles,
// attached effects and the animation event handler with its handle table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/DecalSprite.h"
#include "engine/effects/EffectsManager.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/texture/Raster.h"
#include "framework/anim/CAnimEventHandler.h"
#include "framework/anim/CAnimEventListener.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CAttachedEffect.h"
#include "framework/effect/CDecalSpawner.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CPersistEffectBundle.h"
#include "framework/object/CLocator.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CRenderWorld.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/Shape.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/support/MotionExpect.h"

namespace QorvTest {

namespace {

using Qorv::Quat;
using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
namespace Kit = Qorv::PhysicsKit;

// Tests the game objects that start or own effects, from their property records to the engine
// state they leave. Placed objects are read from records and become usable only after
// LinkAndInitPlacedObjects, while bundles are made straight from an archetype. The base fixture
// supplies an endless and a brief effect archetype, a raster and the asset manager, and the
// derived fixtures add a bundle archetype or an animated object on top. Animation events are only
// queued when triggered and take effect in ProcessEvents, so those tests look at the state before
// and after that call. Much of the state is static, so the teardown order matters.
constexpr uint64_t kRasterId = 0x7100000F0ull;

// Turns about the y axis by an angle in radians, so 1.5707964 is a quarter turn that takes +x to
// -z.
Quat Yaw(float angle)
{
    Quat q;
    Qorv::QuatFromAxisAngle(q, Vector3(0, 1, 0), angle);
    return q;
}

class EffectObjectsTest : public VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        ASSERT_TRUE(StartObjectRecords());
        mpEndless = TestEffectArchetype::Make("Endless", 1.0f);
        mpBrief = TestEffectArchetype::Make("Brief", 0.5f, 0.5f); // its instance ends at age 1
        mpManager = Qorv::EffectsManager::GetInstance();
        mpRaster = Qorv::Raster::Create();
        Qorv::AssetManager::Init();
        Qorv::AssetManager::Instance()->RegisterAsset(kRasterId, mpRaster, nullptr);
        // The staging values are static and outlive a test, so each test starts from the defaults
        // and not from what an earlier spawner record left.
        CDecalSpawner::sStaging = CDecalSpawner::SStaging();
    }
    // Takes things down from user to used: running effects first, then the world with its placed
    // objects, and only then the archetypes whose definitions those effects run. The active count
    // is checked last, when nothing should hold an instance any more.
    void TearDown() override
    {
        CEffect::PurgeFireAndForgets();
        VisualTest::TearDown(); // placed objects go here
        delete mpEndless;
        delete mpBrief;
        mpRaster->RemoveRef();
        Qorv::AssetManager::Instance()->DestroyAll(); // the ids name this test's objects only
        StopObjectRecords();
        EXPECT_EQ(mpManager->GetActiveCount(), 0u);
    }
    // Lets effects age without rendering a view: each step updates the engine's effects and then
    // gives the world its pre-render update, where effects notice that their instance has ended.
    // Eight frames of the default step make 2 seconds, well past the end of the brief instance at
    // age 1.
    void Frames(int count, float dt = 0.25f)
    {
        for (int i = 0; i < count; ++i)
        {
            mpManager->UpdateEffects(dt);
            mpWorld->PreRenderUpdate(dt);
        }
    }
    // Reads one spawner from a record whose only property list is the caller's. The result is null
    // when the record yields no spawner, so callers assert on it first. The decal sprite does not
    // exist yet; it comes with LinkAndInitPlacedObjects.
    CDecalSpawner* ReadSpawner(uint64_t id, const char* name, PropertyListBuilder own)
    {
        SObjectRecord record{id, "CDecalSpawner", name, {}};
        record.List("CDecalSpawner", std::move(own));
        return ReadObjectRecordAs<CDecalSpawner>(record);
    }

    TestEffectArchetype* mpEndless = nullptr;
    TestEffectArchetype* mpBrief = nullptr;
    Qorv::EffectsManager* mpManager = nullptr;
    Qorv::Raster* mpRaster = nullptr;
};

// ---- decal spawner ----

TEST_F(EffectObjectsTest, ADecalLiesOnTheSurfaceWithItsCornersInOrder)
{
    CDecalSpawner* spawner = ReadSpawner(0x710000001ull, "Marks",
                                         PropertyListBuilder()
                                             .Asset("Decal Sprite", kRasterId)
                                             .Color("Decal Color", 0, 220, 0, 255)
                                             .Float("Size Width", 1.0f)
                                             .Float("Size Length", 2.0f)
                                             .Float("Angle Variance", 90.0f)
                                             .Int("Num Sprites Horiz", 4)
                                             .Int("Num Sprites Vert", 2)
                                             .Float("Decal Lifetime", 60.0f));
    ASSERT_NE(spawner, nullptr);
    // The property is given in degrees and kept in radians: 90 becomes about 1.5708.
    EXPECT_FLOAT_EQ(spawner->GetAngleVariance(), 90.0f * 0.017453292f);
    EXPECT_EQ(spawner->GetLifetime(), 60.0f);
    LinkAndInitPlacedObjects();
    Qorv::DecalSprite* sprite = spawner->GetDecalSprite();
    ASSERT_NE(sprite, nullptr) << "initialisation starts the instance and finds its decal sprite";
    ASSERT_TRUE(sprite->HasBlock());

    // With the record's variance the decal would be turned by a random angle and the corners could
    // not be compared. Clearing the field makes the placement exact.
    spawner->mfAngleVariance = 0.0f;
    const Vector3 hit(3.0f, 1.0f, -2.0f);
    // The decal is expected slightly off the surface, 0.005 along the normal, so y = 1 becomes
    // 1.005.
    const Vector3 p = hit + Vector3(0.0f, 0.005f, 0.0f);
    spawner->AddDecal(hit, Vector3(0, 1, 0), Vector3(0, 0, 1));
    ASSERT_EQ(sprite->GetCount(), 1);
    const Qorv::DecalState& decal = sprite->GetDecal(sprite->GetFirstIndex());
    // The side axis is normal x direction = (0,1,0) x (0,0,1) = (1,0,0), and the length axis is
    // side x normal = (0,0,1). Width 1 and length 2 reach that far to either side of the centre,
    // so the quad measures 2 by 4. Corner 0 is plus side and minus length, and the others follow
    // around the edge.
    QorvTest::ExpectNearVector(p + Vector3(1, 0, -2), decal.mCorner0, 1e-5f);
    QorvTest::ExpectNearVector(p + Vector3(1, 0, 2), decal.mCorner1, 1e-5f);
    QorvTest::ExpectNearVector(p + Vector3(-1, 0, 2), decal.mCorner2, 1e-5f);
    QorvTest::ExpectNearVector(p + Vector3(-1, 0, -2), decal.mCorner3, 1e-5f);
    // The 4 by 2 grid has 8 frames and the choice among them is random, so only the range 0 to 7
    // can be checked.
    EXPECT_GE(decal.miFrame, 0);
    EXPECT_LT(decal.miFrame, 8);

    // A direction along the normal has no side: the side axis falls back to +z.
    spawner->AddDecal(Vector3::ZERO, Vector3(0, 1, 0), Vector3(0, 1, 0));
    // The second decal sits one slot after the oldest one, and the modulo keeps the index inside
    // the 50 slots.
    const Qorv::DecalState& upright = sprite->GetDecal((sprite->GetFirstIndex() + 1) % 50);
    // s = (0, 0, 1), l = s x n = (-1, 0, 0): c0 = p + 0.5 S - 0.5 L.
    QorvTest::ExpectNearVector(Vector3(2, 0.005f, 1), upright.mCorner0, 1e-5f);
}

TEST_F(EffectObjectsTest, AGridWithoutFramesUsesFrameZeroAndDrawsNoRandomNumber)
{
    // The products are 0, 0 and -6, so none of the grids has a frame to choose from. The last one
    // shows that a negative count is handled like zero.
    const struct
    {
        int horiz, vert;
    } grids[] = {{4, 0}, {0, 0}, {-3, 2}};
    std::vector<CDecalSpawner*> spawners;
    uint64_t id = 0x710000010ull;
    for (const auto& grid : grids)
    {
        const std::string name = "Grid" + std::to_string(id);
        // The name was built from the id before this call advances it, so each spawner gets its
        // own id and a matching name.
        spawners.push_back(ReadSpawner(id++, name.c_str(),
                                       PropertyListBuilder()
                                           .Asset("Decal Sprite", kRasterId)
                                           .Float("Size Width", 1.0f)
                                           .Float("Size Length", 1.0f)
                                           .Int("Num Sprites Horiz", grid.horiz)
                                           .Int("Num Sprites Vert", grid.vert)));
        ASSERT_NE(spawners.back(), nullptr);
    }
    LinkAndInitPlacedObjects();
    for (size_t i = 0; i < spawners.size(); ++i)
    {
        Qorv::DecalSprite* sprite = spawners[i]->GetDecalSprite();
        ASSERT_NE(sprite, nullptr);
        ASSERT_TRUE(sprite->HasBlock());
        // Comparing the generator's state around the whole call shows that no number was drawn,
        // which the frame index alone could not tell: a random choice might also give 0.
        const uint32_t state = gLclRandom.GetState();
        spawners[i]->AddDecal(Vector3::ZERO, Vector3(0, 1, 0), Vector3(1, 0, 0));
        EXPECT_EQ(gLclRandom.GetState(), state) << grids[i].horiz << " x " << grids[i].vert;
        EXPECT_EQ(sprite->GetDecal(sprite->GetFirstIndex()).miFrame, 0);
    }
}

TEST_F(EffectObjectsTest, ASpawnerWithoutARasterIsDropped)
{
    // A size without a raster is not enough to make a spawner, so the read gives null. The other
    // spawner records here name kRasterId for that reason.
    EXPECT_EQ(ReadSpawner(0x710000020ull, "Bare", PropertyListBuilder().Float("Size Width", 1.0f)), nullptr);
}

TEST_F(EffectObjectsTest, RayCastDecalsUseTheDecalLayerAndRestoreTheCurrentOne)
{
    PhysicsManager::Init(0.0f);
    PhysicsManager::CreateWorldWithBounds(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    ISect::SphereColInit(4, 6, 4, 0xFFFFFFFFu);
    // The rigid body needs an owner object, and this one does nothing but report a type. It is a
    // local, so the body has to be released before the test returns.
    struct Owner final : CRigidBodyOwner
    {
        int GetRigidBodyOwnerType() const override { return 3; }
    } owner;
    Kit::BodyDesc desc;
    // The box reaches 1 up and down from the body's centre at the origin, which puts its top face
    // at y = 1, where the ray should hit.
    desc.shape = Kit::Shape::CreateBox(Kit::Vec3{5, 1, 5}, 0.0f);
    desc.position = Kit::Vec3{0, 0, 0};
    desc.motion = Kit::MotionKind::Fixed;
    // The ground goes into collision layer 9, so the result of each ray below depends on whether
    // its layer may collide with 9.
    desc.filterInfo = Kit::CalcFilterInfo(9, 0);
    CGameRigidBody* ground = CGameRigidBody::Create(desc, &owner);
    ASSERT_NE(ground, nullptr);
    PhysicsManager::AddEntity(ground);
    PhysicsManager::gpFilter->DisableCollisionsBetween(4, 9); // the default ray layer misses the ground

    CDecalSpawner* spawner = ReadSpawner(
        0x710000030ull, "RayMarks",
        PropertyListBuilder().Asset("Decal Sprite", kRasterId).Float("Size Width", 0.5f).Float("Size Length", 0.5f));
    ASSERT_NE(spawner, nullptr);
    LinkAndInitPlacedObjects();
    Qorv::DecalSprite* sprite = spawner->GetDecalSprite();
    ASSERT_NE(sprite, nullptr);

    CDecalSpawner::SetRaycastLayer(4);
    // The ray starts at y = 5 and its vector takes it down to y = -5, straight through the box.
    // Only the disabled pair of layers 4 and 9 keeps it from hitting.
    spawner->AddDecalRayCast(Vector3(0, 5, 0), Vector3(0, -10, 0), Vector3(0, 0, 1));
    EXPECT_EQ(sprite->GetCount(), 0) << "a miss adds nothing";
    EXPECT_EQ(ISect::GetCurrentRaycastLayer(), 4u);

    // The decal layer 7 still collides with 9. The current layer is set to a different value, 2,
    // so that a layer left switched by the call would show up.
    CDecalSpawner::SetRaycastLayer(7);
    ISect::SetCurrentRaycastLayer(2);
    spawner->AddDecalRayCast(Vector3(0, 5, 0), Vector3(0, -10, 0), Vector3(0, 0, 1));
    ASSERT_EQ(sprite->GetCount(), 1);
    // The hit at y = 1 plus the 0.005 lift gives 1.005.
    EXPECT_NEAR(sprite->GetDecal(sprite->GetFirstIndex()).mCorner0.y, 1.005f, 1e-4f);
    EXPECT_EQ(ISect::GetCurrentRaycastLayer(), 2u) << "the caller's layer comes back";

    // The decal layer is static, so layer 7 would otherwise stay in force for the tests that
    // follow.
    CDecalSpawner::SetRaycastLayer(0xFFFFFFFFu);
    CGameObject::DestroyObject(spawner);
    // The body leaves the physics world before its reference is released, and both go before the
    // shutdown that ends the world.
    PhysicsManager::RemoveEntity(ground);
    ground->Release();
    ISect::SphereColShutdown();
    PhysicsManager::Shutdown();
    // Gravity is set through a static call and this test ran with 0 passed to Init, so the tests
    // that follow get -9.8 again.
    PhysicsManager::SetGravity(-9.8f);
}

// ---- persistent effect bundles ----

class ExposedPersistArchetype : public CPersistEffectBundleArchetype
{
public:
    using CPersistEffectBundleArchetype::_onLink;
};

// Adds a bundle archetype and the bundles made from it to the base fixture. The archetype only
// points at the effect archetypes of the base fixture, which therefore have to outlive it.
class PersistBundleTest : public EffectObjectsTest
{
protected:
    // Deletes the bundles before the archetype that made them, and both before the base teardown
    // deletes the part archetypes. Null entries and an archetype that was never made do no harm,
    // since deleting null does nothing.
    void TearDown() override
    {
        for (CGameObject* bundle : mBundles)
            delete bundle;
        delete mpArchetype;
        EffectObjectsTest::TearDown();
    }
    // Parts in the given slots, each an endless (or brief) effect at offset (slot, 0, 0).
    void MakeArchetype(std::vector<unsigned int> slots, bool fireAndForget, CEffectArchetype* part = nullptr)
    {
        mpArchetype = new ExposedPersistArchetype();
        mpArchetype->SetName("Fires");
        mpArchetype->mbFireAndForget = fireAndForget;
        for (unsigned int slot : slots)
            mpArchetype->SetPart(slot, Vector3(static_cast<float>(slot), 0, 0), part ? part : mpEndless);
        // The parts have to be set before this call, because linking is where they are checked: 0
        // accepts the archetype and -1 refuses it.
        ASSERT_EQ(mpArchetype->_onLink(), 0u);
    }
    CPersistEffectBundle* MakeBundle()
    {
        CGameObject* object = mpArchetype->MakeObject();
        // Stored before the cast, so the fixture deletes the object even if it turns out to be no
        // bundle and the caller gets null.
        mBundles.push_back(object);
        return object ? static_cast<CPersistEffectBundle*>(object->GetAs(&CPersistEffectBundle::s_ClassInfo)) : nullptr;
    }

    ExposedPersistArchetype* mpArchetype = nullptr;
    std::vector<CGameObject*> mBundles;
};

TEST_F(PersistBundleTest, PartsAreCountedAndOnlyEffectArchetypesMayBeParts)
{
    MakeArchetype({0, 2, 5}, true);
    EXPECT_EQ(mpArchetype->GetPartCount(), 3u);
    CPersistEffectBundle* bundle = MakeBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetNumberOfBundleParts(), 3u);
    // The loop counts to the number of parts, but FireBundlePart takes a slot number. With parts
    // in slots 0, 2 and 5 it fires slots 0, 1 and 2, so slot 1 shows the empty case and slot 5
    // stays unfired.
    for (unsigned int i = 0; i < bundle->GetNumberOfBundleParts(); ++i)
        bundle->FireBundlePart(i, Vector3::ZERO, Quat());
    EXPECT_NE(bundle->GetPartEffect(0), nullptr);
    EXPECT_EQ(bundle->GetPartEffect(1), nullptr) << "an empty slot fires nothing";
    EXPECT_NE(bundle->GetPartEffect(2), nullptr);
    bundle->FireBundlePart(40, Vector3::ZERO, Quat()); // beyond the slots: ignored

    ExposedPersistArchetype mixed;
    mixed.SetName("Mixed");
    mixed.SetPart(0, Vector3::ZERO, mpEndless);
    // One wrong part is enough to refuse the whole archetype, even though the part in slot 0 is
    // fine.
    mixed.SetPart(1, Vector3::ZERO, mpArchetype); // a bundle archetype is no effect archetype
    EXPECT_EQ(mixed._onLink(), static_cast<uint32_t>(-1));
}

TEST_F(PersistBundleTest, AFireAndForgetPartIsResumedWhileLiveAndMadeAnewOnceDestroyed)
{
    MakeArchetype({3}, true, mpBrief);
    CPersistEffectBundle* bundle = MakeBundle();
    ASSERT_NE(bundle, nullptr);
    // The part in slot 3 has the offset (3, 0, 0), so firing at x = 10 places it at x = 13.
    bundle->FireBundlePart(3, Vector3(10, 0, 0), Quat());
    CEffect* first = bundle->GetPartEffect(3);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsFireAndForget());
    Vector3 pos;
    first->GetProvidedPos(pos);
    EXPECT_EQ(pos, Vector3(13, 0, 0));
    // Emission is stopped by hand so that firing has something to resume. The same pointer
    // together with emission running again tells a resumed part from a new one.
    first->StopEmission();
    bundle->FireBundlePart(3, Vector3(10, 0, 0), Quat());
    EXPECT_EQ(bundle->GetPartEffect(3), first) << "a live part is resumed, not made again";
    EXPECT_TRUE(first->IsEmitting());

    Frames(8); // the brief instance ends; the fire-and-forget effect destroys itself
    EXPECT_EQ(bundle->GetPartEffect(3), nullptr) << "its destruction clears the slot";
    // The slot is empty again, so this firing has to make a new effect from the part's archetype.
    // Only non-null is checked, as a new object may land at the old address.
    bundle->FireBundlePart(3, Vector3(10, 0, 0), Quat());
    EXPECT_NE(bundle->GetPartEffect(3), nullptr);
}

TEST_F(PersistBundleTest, APersistentPartStaysDormantInItsSlotAndKillAllEmptiesEverySlot)
{
    // Without the fire-and-forget flag the bundle keeps its parts: one whose instance has ended
    // stays in its slot instead of destroying itself.
    MakeArchetype({0, 1}, false, mpBrief);
    CPersistEffectBundle* bundle = MakeBundle();
    ASSERT_NE(bundle, nullptr);
    bundle->FireBundlePart(0, Vector3::ZERO, Quat());
    CEffect* part = bundle->GetPartEffect(0);
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->IsFireAndForget());
    EXPECT_TRUE(part->IsEnabled());
    // Two seconds pass the end of the brief instance. The effect object survives, and the bundle
    // can start it again later.
    Frames(8);
    EXPECT_EQ(bundle->GetPartEffect(0), part);
    EXPECT_TRUE(part->IsDormant());
    bundle->FireBundlePart(0, Vector3::ZERO, Quat());
    EXPECT_EQ(bundle->GetPartEffect(0), part) << "firing again only resumes it";

    bundle->FireBundlePart(1, Vector3::ZERO, Quat());
    // The baseline is read with both parts in their slots. KillAll hands both over to the
    // fire-and-forget list and forgets them, so the list grows by 2.
    const unsigned int listed = CEffect::GetFireAndForgetCount();
    bundle->KillAll();
    EXPECT_EQ(bundle->GetPartEffect(0), nullptr);
    EXPECT_EQ(bundle->GetPartEffect(1), nullptr);
    EXPECT_EQ(CEffect::GetFireAndForgetCount(), listed + 2) << "killed parts end by themselves";
}

TEST_F(PersistBundleTest, MovingTheBundleMovesItsLivePartsAsAsked)
{
    MakeArchetype({1}, false);
    CPersistEffectBundle* bundle = MakeBundle();
    ASSERT_NE(bundle, nullptr);
    // The bundle stands at x = 5 and the part's offset is (1, 0, 0), so the part starts at (6, 0,
    // 0).
    bundle->FireBundlePart(1, Vector3(5, 0, 0), Quat());
    CEffect* part = bundle->GetPartEffect(1);
    ASSERT_NE(part, nullptr);
    Vector3 pos;
    Quat rot;

    const Quat quarter = Yaw(1.5707964f);
    // Passes only the new rotation on to the parts. Their positions are left as they were,
    // although the turned offset would now point elsewhere.
    bundle->SetControlRot(quarter);
    part->GetProvidedPos(pos);
    part->GetProvidedRot(rot);
    EXPECT_EQ(pos, Vector3(6, 0, 0)) << "a turn alone turns the part in place";
    EXPECT_NEAR(rot.y, quarter.y, 1e-6f);

    // Setting the position works the offset out again with the rotation kept from before: (1, 0,
    // 0) turned a quarter about y is (0, 0, -1), which added to (5, 0, 0) gives (5, 0, -1).
    bundle->SetControlPos(Vector3(5, 0, 0));
    part->GetProvidedPos(pos);
    QorvTest::ExpectNearVector(Vector3(5, 0, -1), pos, 1e-5f);

    // Sets both at once, so the offset is no longer turned: (0, 2, 0) + (1, 0, 0) = (1, 2, 0).
    bundle->SetControlPosRot(Vector3(0, 2, 0), Quat());
    part->GetProvidedPos(pos);
    QorvTest::ExpectNearVector(Vector3(1, 2, 0), pos, 1e-5f);
}

// ---- attached effects ----

TEST_F(EffectObjectsTest, AnAttachedEffectFollowsAPlacedLocatableAndFailsWithoutOne)
{
    SObjectRecord leaderRecord{0x710000101ull, "CLocator", "Beacon", {}};
    ASSERT_TRUE(ReadObjectRecord(leaderRecord));
    auto* leader = static_cast<CGameObject*>(Qorv::UidRegistry::Lookup(0x710000101ull));
    ASSERT_NE(leader, nullptr);
    // Records name other objects by id, and the fixture's archetype was not read from a record, so
    // it is registered by hand before the link resolves the references.
    Qorv::UidRegistry::Register(0x710000100ull, mpEndless);

    SObjectRecord attached{0x710000102ull, "CAttachedEffect", "Sparks", {}};
    attached.List("CAttachedEffect", PropertyListBuilder()
                                         .Instance("Archetype Ref", 0x710000100ull)
                                         .Instance("Attach Object", 0x710000101ull)
                                         .Int("Attach Object Node Tag", 7)
                                         .Vector("Offset", 0, 1, 0));
    ASSERT_TRUE(ReadObjectRecord(attached));
    // Has an archetype but names no attach object, so there is nothing to follow.
    SObjectRecord loose{0x710000103ull, "CAttachedEffect", "Loose", {}};
    loose.List("CAttachedEffect", PropertyListBuilder().Instance("Archetype Ref", 0x710000100ull));
    ASSERT_TRUE(ReadObjectRecord(loose));
    // Names the locator as its archetype. The id resolves, but to an object that cannot make an
    // effect.
    SObjectRecord wrong{0x710000104ull, "CAttachedEffect", "Wrong", {}};
    wrong.List(
        "CAttachedEffect",
        PropertyListBuilder().Instance("Archetype Ref", 0x710000101ull).Instance("Attach Object", 0x710000101ull));
    ASSERT_TRUE(ReadObjectRecord(wrong));
    // The records all read well; the two bad ones are dropped only here, once their references are
    // resolved. That is why the test looks the objects up again by id instead of keeping pointers
    // from the read.
    LinkAndInitPlacedObjects();

    EXPECT_EQ(Qorv::UidRegistry::Lookup(0x710000103ull), nullptr) << "no attach object: destroyed at link";
    EXPECT_EQ(Qorv::UidRegistry::Lookup(0x710000104ull), nullptr) << "a reference that makes no effect";
    auto* effect = static_cast<CAttachedEffect*>(Qorv::UidRegistry::Lookup(0x710000102ull));
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->GetEffect(), nullptr);
    EXPECT_EQ(effect->GetMesh(), nullptr) << "a locator has no mesh: the offset controller follows it";
    auto* locatable = static_cast<CLocatable*>(leader->GetAs(&CLocatable::s_ClassInfo));
    ASSERT_NE(locatable, nullptr);
    locatable->SetControlPos(Vector3(2, 0, 5));
    // Reads as an implication: if the attached object is enabled, its effect has to be enabled
    // too. Either starting state passes, and the calls below then check both directions.
    EXPECT_TRUE(effect->GetEffect()->IsEnabled() || !effect->IsEnabled());
    effect->Enable();
    EXPECT_TRUE(effect->GetEffect()->IsEnabled());
    effect->Disable();
    EXPECT_FALSE(effect->GetEffect()->IsEnabled());
}

// ---- animation events ----

class Notes final : public CAnimEventListener
{
public:
    // Copies the text, so the list stays valid whatever the sender does with its buffer.
    void HandleAnimNotificationEvent(char* text) override { mSeen.emplace_back(text); }
    std::vector<std::string> mSeen;
};

// Opens the id generator to the tests and narrows its result to the 32 bits that Trigger and the
// lookup functions take.
class IdAnimObject : public CAnimObject
{
public:
    uint32_t Id() { return static_cast<uint32_t>(_generateInstanceId()); }
};

// Finds effect archetypes without a registry.
class LookupHandler : public CAnimEventHandler
{
public:
    // Knows the single name Puff, and only while mpEffect is set. Any other name gives null, which
    // is how an effect event that names no archetype is tested.
    CEffectArchetype* GetEffectArchetypeByName(const char* name) override
    {
        return mpEffect && name == std::string("Puff") ? mpEffect : nullptr;
    }
    CEffectArchetype* mpEffect = nullptr;
};

class AnimEventsTest : public EffectObjectsTest
{
protected:
    void SetUp() override
    {
        EffectObjectsTest::SetUp();
        mpObject = new IdAnimObject();
        mpObject->mpListener = &mNotes;
        mpObject->SetControlPos(Vector3(2, 0, 5));
    }
    // The object goes first, while a handler can still withdraw its records. The full flush then
    // leaves no handler installed for the next test; the tests do not delete the ones they make.
    void TearDown() override
    {
        CVisual::DestroyObject(mpObject);
        CAnimEventHandler::FlushLevel(true);
        EffectObjectsTest::TearDown();
    }
    IdAnimObject* mpObject = nullptr;
    Notes mNotes;
    // Event texts are passed as char*, so they are writable arrays and not literals. Five
    // characters hold the four letters and the terminator.
    char mTick[5] = "Tick";
    char mTock[5] = "Tock";
    char mPuff[5] = "Puff";
};

TEST_F(AnimEventsTest, EventsWaitForProcessingAndRunInQueueOrder)
{
    LookupHandler* handler = new LookupHandler();
    handler->mpEffect = mpEndless;
    // Until the handler is registered, a triggered event does not reach its queue.
    handler->RegisterAnimHandlers();
    const uint32_t id = mpObject->Id();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(CAnimEventHandler::LookupInstanceId(id), mpObject);

    const unsigned int listed = CEffect::GetFireAndForgetCount();
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventNotify, mTick, id);
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventEffect, mPuff, id);
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventEffect, mTick, id); // names no effect archetype
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventNotify, mTock, id);
    EXPECT_TRUE(mNotes.mSeen.empty()) << "nothing happens inside the animation update";
    EXPECT_EQ(handler->GetQueuedCount(), 4u);

    // Works through the four records in order: a note, an effect for Puff, an effect name that
    // finds nothing, and a note. This gives two notes and one new fire-and-forget effect, and the
    // failed lookup does not stop the last record.
    handler->ProcessEvents();
    EXPECT_EQ(mNotes.mSeen, (std::vector<std::string>{"Tick", "Tock"}));
    EXPECT_EQ(handler->GetQueuedCount(), 0u);
    ASSERT_EQ(CEffect::GetFireAndForgetCount(), listed + 1);

    // An id that belongs to no object is accepted into the queue and comes to nothing when
    // processed.
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventNotify, mTick, id + 1); // no such object
    handler->ProcessEvents();
    EXPECT_EQ(mNotes.mSeen.size(), 2u);
}

TEST_F(AnimEventsTest, APlainLocatablesEffectEventsShowAtItsPlaceButItGetsNoNotifications)
{
    LookupHandler* handler = new LookupHandler();
    handler->mpEffect = mpEndless;
    handler->RegisterAnimHandlers();
    SObjectRecord record{0x710000201ull, "CLocator", "Spinner", {}};
    ASSERT_TRUE(ReadObjectRecord(record));
    auto* locator = static_cast<CGameObject*>(Qorv::UidRegistry::Lookup(0x710000201ull));
    auto* place = static_cast<CLocatable*>(locator->GetAs(&CLocatable::s_ClassInfo));
    ASSERT_NE(place, nullptr);
    place->SetControlPos(Vector3(6, 1, 2));
    // A plain locatable does not make an id for itself as an animated object does, so one is
    // acquired for it here and has to be released by the caller.
    const uint32_t id = CAnimEventHandler::AcquireInstanceId(place);
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventEffect, mPuff, id);
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventNotify, mTick, id);
    const unsigned int listed = CEffect::GetFireAndForgetCount();
    handler->ProcessEvents();
    ASSERT_EQ(CEffect::GetFireAndForgetCount(), listed + 1);
    // The id is valid but does not lead to an animated object. The effect needs only a place,
    // while a notification needs the listener that an animated object carries.
    EXPECT_EQ(handler->GetAnimObjectByInstanceID(id), nullptr);
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventEffect, mPuff, id);
    CAnimEventHandler::ReleaseInstanceId(id);
    EXPECT_EQ(handler->GetQueuedCount(), 0u) << "releasing the id withdraws its records";
}

TEST_F(AnimEventsTest, AnObjectThatGoesWithdrawsItsRecordsAndItsIdFindsNothingAfter)
{
    CAnimEventHandler::PreLoadStream(true);
    ASSERT_TRUE(CAnimEventHandler::HasInstance());
    CAnimEventHandler* handler = CAnimEventHandler::Instance();
    auto* other = new IdAnimObject();
    // The listener is a local that the object only points to, so the object has to be destroyed
    // before the test returns.
    Notes otherNotes;
    other->mpListener = &otherNotes;
    const uint32_t goneId = other->Id();
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventNotify, mTick, goneId);
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventNotify, mTock, mpObject->Id());
    // One record of each object is waiting. Destroying this one takes its Tick out of the queue
    // and leaves the Tock of the fixture's object, so the count drops from 2 to 1.
    CVisual::DestroyObject(other);
    EXPECT_EQ(handler->GetQueuedCount(), 1u);
    EXPECT_EQ(CAnimEventHandler::LookupInstanceId(goneId), nullptr);
    auto* reuse = new IdAnimObject(); // takes the freed slot under another id
    // If the slot came back under the same id, a late event for the old object would reach the new
    // one.
    EXPECT_NE(reuse->Id(), goneId);
    handler->ProcessEvents();
    EXPECT_EQ(mNotes.mSeen, std::vector<std::string>{"Tock"});
    CVisual::DestroyObject(reuse);
}

TEST_F(AnimEventsTest, ALevelFlushDropsTheQueueAndOnlyAFullOneTheHandler)
{
    CAnimEventHandler::PreLoadStream(false);
    EXPECT_FALSE(CAnimEventHandler::HasInstance()) << "a reload of instances makes no handler";
    CAnimEventHandler::PreLoadStream(true);
    CAnimEventHandler* handler = CAnimEventHandler::Instance();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(Qorv::CAnimEventIdStore::Instance(), nullptr);
    CAnimEventHandler::PreLoadStream(false);
    CAnimEventHandler::PreLoadStream(true);
    EXPECT_EQ(CAnimEventHandler::Instance(), handler) << "kept across loads";

    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventNotify, mTick, mpObject->Id());
    // A partial flush empties the queue but keeps the handler, so the same pointer is still valid
    // afterwards. The pointer must not be used after the full flush below.
    CAnimEventHandler::FlushLevel(false);
    EXPECT_EQ(CAnimEventHandler::Instance(), handler);
    EXPECT_EQ(handler->GetQueuedCount(), 0u);

    CAnimEventHandler::FlushLevel(true);
    EXPECT_FALSE(CAnimEventHandler::HasInstance());
    Qorv::AnimEventManager::Trigger(Qorv::kAnimEventNotify, mTick, mpObject->Id()); // unregistered: ignored
    // The new handler has an empty queue, which shows that the event triggered while there was
    // none was not kept for it.
    CAnimEventHandler::PreLoadStream(true);
    ASSERT_TRUE(CAnimEventHandler::HasInstance());
    EXPECT_EQ(CAnimEventHandler::Instance()->GetQueuedCount(), 0u);
}

} // namespace

} // namespace QorvTest
