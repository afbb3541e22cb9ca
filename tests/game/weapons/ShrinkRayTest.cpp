// The shrink ray: its fire while held with each shot carrying the block's
// limits, its block read from a stream and linked, and what one shot does at
// each contact: shrink a light enough prop or human and fly on until its last
// victim, pass props it cannot shrink, and die on anything it may not shrink.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/weapons/CParamBlockWeaponShrinkRay.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CProjectileShrinkRay.h"
#include "game/weapons/CWeaponShrinkRay.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// One frame at 30 frames a second, about 33 ms; the firing test moves the game clock by that same
// 33 for each update.
constexpr float kShrinkTick = 1.0f / 30.0f;

// An AI actor on the tuning given.
class ShrinkActor : public CGameOidAI
{
public:
    // The tuning is set during construction, so it is already in place when Prop() runs Init on
    // the actor.
    explicit ShrinkActor(const CParamBlockAI_Base* tuning) { SetAIParameterBlock(tuning); }
};

// An actor of a class no tuning gives: never shrunk.
class OddClassActor : public CGameOidAI
{
public:
    // The class comes from this override alone, as no tuning is set. The contact table tries it
    // with enemies allowed, so the refusal cannot come from the enemy rule.
    int GetAIClass() const override { return 2; }
};

// The least human: an AI actor of the class it comes with.
using ShrinkHuman = CGameOidAIHuman;

// A wall: a fixed body of the collision world.
class ShrinkWall : public CRigidBodyOwner
{
public:
    // With inWorld false the body stays out of PhysicsManager and is only touched by hand through
    // Touch(). With true the physics step can find it, which the flight test needs.
    explicit ShrinkWall(bool inWorld = false) : mbInWorld(inWorld)
    {
        using namespace Qorv::PhysicsKit;
        BodyDesc desc;
        desc.shape = Shape::CreateBox(Vec3{1.0f, 1.0f, 1.0f});
        // On the line of flight, which runs from the origin along +z, and behind the flight test's
        // props at 10, 20 and 30.
        desc.position = Vec3{0.0f, 0.0f, 40.0f};
        desc.motion = MotionKind::Fixed;
        desc.filterInfo = CalcFilterInfo(1, 0);
        // The wall passes itself as owner, so code that gets the body can ask for
        // GetRigidBodyOwnerType and tell a wall from a prop.
        mpBody = CGameRigidBody::Create(desc, this);
        // Gives up the reference held since CreateBox. It has to follow Create, which still needs
        // the shape through the description.
        desc.shape->RemoveReference();
        if (mbInWorld)
            PhysicsManager::AddEntity(mpBody);
    }
    ~ShrinkWall()
    {
        // Takes out only what the constructor added, and does so before the Release below, so the
        // world is not left with a body its owner has let go.
        if (mbInWorld)
            PhysicsManager::RemoveEntity(mpBody);
        mpBody->Release();
    }
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }

    bool mbInWorld;
    CGameRigidBody* mpBody;
};

// Fixture for the ray and its shots. SetUp builds one light and one heavy prop tuning and a loaded
// ray; Prop() and Shot() make the objects, and Touch() stands in for a collision. The blocks and
// archetypes are plain members that the objects point to, so TearDown must destroy the objects
// before the members go.
class ShrinkRayTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        // The game clock is static and the firing test writes to it, so it is reset here and again
        // at the end of TearDown to keep one test's time out of the next.
        CGameTimer::Reset();
        PropManager::Init();
        CProjectileManager::Init();
        mHitEffect.reset(QorvTest::TestEffectArchetype::Make("ShrinkHit", 1.0f));
        mShotArchetype.SetName("ShrinkShot");
        // Each contact costs this much health: a prop starting at 100 is left with 93, the number
        // the flight test checks.
        mShotArchetype.mfDamage = 7.0f;
        mFX.SetName("ShrinkFX");
        mFX.mfCollisionRadius = 0.2f;
        // A borrowed pointer; mHitEffect owns the archetype and is reset only after the running
        // effects have been purged in TearDown.
        mFX.mpValidHitEffect = mHitEffect.get();
        for (auto* params : {&mLightBox, &mHeavyBox})
        {
            params->muShapeKind = CPhysicsParams::kShapeBox;
            params->mDimensions = Vector3(0.5f, 0.5f, 0.5f);
            // Fixed bodies stay where Prop() puts them, so the distances along the flight path
            // hold for the whole test.
            params->muMotionType = CPhysicsParams::kMotionFixed;
        }
        mLightBox.mfMass = 10.0f;
        // Equal to the ray's limit of 50 on purpose: the contact table expects a refusal here, so
        // a prop must be strictly lighter than the limit to shrink. The light box at 10 is well
        // under it.
        mHeavyBox.mfMass = 50.0f;
        for (auto* block : {&mLightBlock, &mHeavyBlock})
        {
            block->mfTorsoHeight = 1.0f;
            block->mfMaxHealth = 100.0f;
            block->mCollisionExtents = Vector3(0.5f, 0.5f, 0.5f);
            block->muFlagsB = CParamBlockProp::kShadowOffAlways;
        }
        mLightBlock.mpPhysicsParams = &mLightBox;
        mHeavyBlock.mpPhysicsParams = &mHeavyBox;
        mRayBlock.miMaxAmmo = 5;
        mRayBlock.maFireRows[0].mpProjectileArchetype = &mShotArchetype;
        mRayBlock.maFireRows[0].mpProjectileEffectsParams = &mFX;
        // This limit, the enemy flag and the victim count all differ from the block's defaults, so
        // a shot that carries them must have got them from this block.
        mRayBlock.mfMaxTargetMass = 50.0f;
        mRayBlock.mbCanShrinkEnemies = false;
        mRayBlock.miMaxTargets = 3;
        ASSERT_TRUE(mRay.Initialize(nullptr, &mRayBlock, false));
        // Props shrink with the timing of the first local alien's ray.
        CWeaponShrinkRay::SetFirstLocalPlayerRay(&mRay);
    }
    void TearDown() override
    {
        // The pointer is static while mRay dies with the fixture, so it is cleared first;
        // otherwise it would dangle into the next test.
        CWeaponShrinkRay::SetFirstLocalPlayerRay(nullptr);
        CProjectileManager::Shutdown();
        for (CGameOidProp* prop : mProps)
            CGameObject::DestroyObject(prop);
        // Purged before PropManager shuts down, so that the props destroyed above are gone while
        // their manager still exists.
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        // Effects started by hits still use mHitEffect, so they are purged before it is reset.
        CEffect::PurgeFireAndForgets();
        mHitEffect.reset();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Off the line of flight unless placed on it at z.
    template <class T = CGameOidProp>
    T* Prop(T* prop, bool heavy = false, float z = 0.0f)
    {
        // The block and the position are set before Init, and Enable comes last, so the prop
        // enters the world complete and in its place.
        prop->SetPropParameterBlock(heavy ? &mHeavyBlock : &mLightBlock);
        // Each prop off the line gets its own spot, 2 apart along z at x = 50: with two props
        // already listed, the third stands at (50, 0, 4). A z of 0 means no place on the line was
        // asked for.
        const Vector3 at = z > 0.0f ? Vector3(0.0f, 0.0f, z) : Vector3(50.0f, 0.0f, 2.0f * mProps.size());
        prop->InitializePosition(at, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        // TearDown destroys whatever is listed here, so a test that destroys a prop itself must
        // also take it off the list.
        mProps.push_back(prop);
        return prop;
    }
    // A shot as the ray makes it, not enabled; managed so that the test's end frees it.
    CProjectileShrinkRay* Shot(bool canShrinkEnemies = false, uint32_t targets = 3)
    {
        // The static cast holds because mShotArchetype is the shrink ray's own archetype class.
        auto* shot = static_cast<CProjectileShrinkRay*>(mShotArchetype.MakeObject());
        EXPECT_NE(nullptr, shot);
        shot->Initialize(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 100.0f, 30.0f, nullptr, &mFX);
        // The mass limit is the same 50 as in mRayBlock, so shots made here and shots fired by the
        // ray judge the light and heavy boxes alike.
        shot->SetParams(50.0f, canShrinkEnemies, targets);
        CGameObject::ManageObject(shot);
        return shot;
    }
    // The contact as the physics step keeps it, then the manager's pass acting on it.
    static void Touch(CProjectileShrinkRay* shot, CGameRigidBody* body)
    {
        SBodyEnterData data{body, nullptr, 0xFFFFFFFFu};
        shot->OnBodyEnter(&data);
        shot->UpdateCollidedObject();
    }
    static CGameRigidBody* BodyOf(CGameOidProp* prop) { return prop->GetPhysicsBody()->GetRigidBody(); }

    CProjectileShrinkRayArchetype mShotArchetype;
    CParamBlockProjectileFX mFX;
    std::unique_ptr<QorvTest::TestEffectArchetype> mHitEffect;
    CPhysicsParams mLightBox;
    CPhysicsParams mHeavyBox;
    CParamBlockProp mLightBlock;
    CParamBlockProp mHeavyBlock;
    CParamBlockWeaponShrinkRay mRayBlock;
    // The tuning of the AI actors; they outlive the actors, which go in TearDown.
    CParamBlockAI_Base mCivilianAI;
    CParamBlockAI_Base mEnemyAI;
    CParamBlockAIHuman mSoldierAI;
    CWeaponShrinkRay mRay;
    // The props still to be destroyed by TearDown; the length of the list also decides where
    // Prop() places the next one off the line.
    std::vector<CGameOidProp*> mProps;
};

TEST_F(ShrinkRayTest, TheRayFiresEachTickWhileHeldAndEachShotCarriesTheBlocksLimits)
{
    CGameTimer::suGameTimerLowerOrderMilliseconds = 1000;
    EXPECT_TRUE(mRay.IsAmmoUsingWeapon());
    EXPECT_EQ(&mRayBlock, mRay.GetParamBlock());
    mRay.TriggerPress();
    EXPECT_EQ(0, CProjectileManager::Instance()->GetCount()) << "the press itself fires nothing";
    for (int tick = 0; tick < 2; ++tick)
    {
        mRay.Update(kShrinkTick, nullptr);
        // The clock does not move by itself here, so it is advanced by hand to stay in step with
        // the time passed to Update.
        CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
    }
    ASSERT_EQ(2, CProjectileManager::Instance()->GetCount());
    // Five rounds from miMaxAmmo less one for each of the two ticks.
    EXPECT_EQ(3u, mRay.GetAmmoCount());
    // Index 1 is the second of the two shots. GetAs checks the class, so a projectile of another
    // kind shows up as null in the assertion below.
    auto* shot = static_cast<CProjectileShrinkRay*>(
        CProjectileManager::Instance()->GetProjectile(1)->GetAs(&CProjectileShrinkRay::s_ClassInfo));
    ASSERT_NE(nullptr, shot);
    EXPECT_FLOAT_EQ(50.0f, shot->GetMaxTargetMass());
    EXPECT_FALSE(shot->CanShrinkEnemies());
    EXPECT_EQ(3u, shot->GetShrinksLeft());
    EXPECT_TRUE(shot->DestroyOnCutscene());
    mRay.TriggerRelease();
    EXPECT_FALSE(mRay.IsWeaponFiring()) << "the release ends the burst";

    // A negative victim count shrinks nothing rather than wrapping to billions.
    mRayBlock.miMaxTargets = -1;
    // The ray was initialized with a count of 3, yet the next shot must follow the changed block:
    // the count is read when a shot is made, not when the ray is initialized.
    mRay.TriggerPress();
    mRay.Update(kShrinkTick, nullptr);
    // The two earlier shots are still in the list, so the new one is third, at index 2.
    ASSERT_EQ(3, CProjectileManager::Instance()->GetCount());
    EXPECT_EQ(0u,
              static_cast<CProjectileShrinkRay*>(CProjectileManager::Instance()->GetProjectile(2))->GetShrinksLeft());

    CWeaponShrinkRay other;
    CParamBlockWeapon plain;
    EXPECT_FALSE(other.Initialize(nullptr, &plain, false)) << "a block of another class";
    EXPECT_EQ(nullptr, other.GetParamBlock());
}

// One contact each: what is shrunk, whether the shot dies and as what.
TEST_F(ShrinkRayTest, EachContactShrinksPassesOrStopsTheShot)
{
    ShrinkWall wall;
    // One row of the contact table. Each row gets a new shot with 3 shrinks to spend, so left is 2
    // when the contact used one up and 3 when it did not.
    struct SCase
    {
        const char* name;
        CGameOidProp* prop; // null: the wall
        bool canShrinkEnemies;
        bool shrunk;
        CSimpleProjectile::EDeath death; // none: flies on
        uint32_t left;
    };
    CGameOidProp* alreadyShrunk = Prop(new CGameOidProp());
    // Shrunk before any shot touches it, so its row expects the prop to be shrunk but the shot's
    // count to stay at 3.
    alreadyShrunk->Shrink(kInflictorPlayer1);
    // "Count as Enemy" as a level's blocks bring it.
    const CParamBlockAI_Base& civilian = mCivilianAI;
    const CParamBlockAI_Base& enemy = mEnemyAI;
    // Only these two tunings count as enemies. mCivilianAI keeps its default, and its actor is
    // expected to shrink even when enemies are spared.
    mEnemyAI.muCountAsEnemy = 1;
    mSoldierAI.muCountAsEnemy = 1;
    auto* soldier = new ShrinkHuman();
    // Replaces the tuning the human comes with; the "least human" row keeps that one and is
    // shrunk.
    soldier->SetAIParameterBlock(&mSoldierAI);
    // The rows for the heavy prop, class 2 and the wall allow enemies, so their refusals can only
    // come from mass, class or owner. The enemy tuning appears with the flag both ways, which
    // isolates the flag's effect.
    const SCase cases[] = {
        {"a light prop", Prop(new CGameOidProp()), false, true, CSimpleProjectile::kDeathNone, 2},
        {"mass exactly the limit", Prop(new CGameOidProp(), true), true, false, CSimpleProjectile::kDeathInvalidTarget,
         3},
        {"already shrunk", alreadyShrunk, false, true, CSimpleProjectile::kDeathNone, 3},
        {"the least human", Prop(new ShrinkHuman()), false, true, CSimpleProjectile::kDeathNone, 2},
        {"a civilian's tuning", Prop(new ShrinkActor(&civilian)), false, true, CSimpleProjectile::kDeathNone, 2},
        {"an enemy's tuning, enemies spared", Prop(new ShrinkActor(&enemy)), false, false,
         CSimpleProjectile::kDeathInvalidTarget, 3},
        {"an enemy's tuning, enemies shrunk", Prop(new ShrinkActor(&enemy)), true, true,
         CSimpleProjectile::kDeathNone, 2},
        {"a soldier, enemies spared", Prop(soldier), false, false, CSimpleProjectile::kDeathInvalidTarget, 3},
        {"class 2", Prop(new OddClassActor()), true, false, CSimpleProjectile::kDeathInvalidTarget, 3},
        {"a wall", nullptr, true, false, CSimpleProjectile::kDeathInvalidTarget, 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CProjectileShrinkRay* shot = Shot(c.canShrinkEnemies);
        // Taken just before the contact, so the check below measures this contact alone, whatever
        // happened to the prop earlier.
        const float health = c.prop ? c.prop->GetHealth() : 0.0f;
        const unsigned int effects = CEffect::GetFireAndForgetCount();
        Touch(shot, c.prop ? BodyOf(c.prop) : wall.mpBody);
        if (c.prop)
        {
            EXPECT_EQ(c.shrunk, c.prop->IsShrunk());
            EXPECT_FLOAT_EQ(health - 7.0f, c.prop->GetHealth()) << "the contact damage, in every case";
        }
        EXPECT_EQ(c.left, shot->GetShrinksLeft());
        // Worked out from the count and not from c.shrunk: the prop that was shrunk beforehand is
        // still shrunk afterwards, but no shrink took place and no effect is due.
        const bool shrankNow = c.left < 3u;
        EXPECT_EQ(effects + (shrankNow ? 1u : 0u), CEffect::GetFireAndForgetCount()) << "the hit effect of a shrink";
        const bool fliesOn = c.death == CSimpleProjectile::kDeathNone;
        // Update returns true while the shot lives and false once it is dead.
        EXPECT_EQ(fliesOn, shot->Update(kShrinkTick));
        EXPECT_EQ(c.death, shot->GetDeath());
    }
}

TEST_F(ShrinkRayTest, ThreeVictimsTheShotPassesTwoAndDiesValidOnTheThird)
{
    // One shot is kept for all three victims, so its count runs down 2, 1, 0 over the loop.
    CProjectileShrinkRay* shot = Shot();
    for (int victim = 0; victim < 3; ++victim)
    {
        SCOPED_TRACE(victim);
        CGameOidProp* prop = Prop(new CGameOidProp());
        const unsigned int effects = CEffect::GetFireAndForgetCount();
        Touch(shot, BodyOf(prop));
        EXPECT_TRUE(prop->IsShrunk());
        EXPECT_EQ(static_cast<uint32_t>(2 - victim), shot->GetShrinksLeft());
        const bool last = victim == 2;
        // Each shrink shows the hit effect: in flight, or as the valid death's effect.
        EXPECT_EQ(last, shot->IsProjectileDead());
        // The last contact has already marked the shot dead; this Update is where the death is
        // reported to the caller.
        EXPECT_EQ(!last, shot->Update(kShrinkTick));
        // Counted after Update, so that one check covers both an effect started at the contact and
        // one started by the death.
        EXPECT_EQ(effects + 1u, CEffect::GetFireAndForgetCount());
    }
    EXPECT_EQ(CSimpleProjectile::kDeathValidTarget, shot->GetDeath());
}

// In flight, through the physics step and the manager's pass: three props in
// a row before a wall. Three victims end the shot on the third prop; with
// more to spare it passes all three and dies on the wall.
TEST_F(ShrinkRayTest, InFlightTheShotShrinksEachPropItPassesUntilItsLastVictimOrAWall)
{
    // Made once, outside the loop, so both cases fly toward the same wall.
    ShrinkWall wall(true);
    struct SCase
    {
        uint32_t targets;
        CSimpleProjectile::EDeath death;
        uint32_t left;
    };
    // With 3 victims the third prop uses up the count and the wall is not reached. With 5, three
    // props leave 5 - 3 = 2 when the shot meets the wall.
    for (const SCase& c :
         {SCase{3, CSimpleProjectile::kDeathValidTarget, 0}, SCase{5, CSimpleProjectile::kDeathInvalidTarget, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.targets << " victims");
        std::vector<CGameOidProp*> row;
        for (float z : {10.0f, 20.0f, 30.0f})
        {
            row.push_back(Prop(new CGameOidProp(), false, z));
        }
        CProjectileShrinkRay* shot = Shot(false, c.targets);
        // Enabled the way a frame does it: under the lock, with the deferred lists worked through
        // after the unlock. The manager's count is checked only then.
        CGameObject::LockEnableDisable(true);
        shot->Enable();
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
        ASSERT_EQ(1, CProjectileManager::Instance()->GetCount());
        // The shot is gone at the end of the frame it dies in: read it before.
        CSimpleProjectile::EDeath death = CSimpleProjectile::kDeathNone;
        uint32_t left = 0;
        // The limit of 60 ticks, two seconds of flight, keeps a shot that never dies from hanging
        // the test; death then stays at none and the check after the loop fails.
        for (int tick = 0; tick < 60 && death == CSimpleProjectile::kDeathNone; ++tick)
        {
            // The physics step comes first, since it records the contacts that the manager's
            // update then acts on.
            Tick(kShrinkTick);
            CGameObject::LockEnableDisable(true);
            CProjectileManager::Update(kShrinkTick);
            death = shot->GetDeath();
            left = shot->GetShrinksLeft();
            CGameObject::LockEnableDisable(false);
            // A dead shot may be freed here, so its pointer must not be used after this call;
            // death and left were copied for that reason.
            CGameObject::MaintainDefferedLists();
        }
        EXPECT_EQ(c.death, death);
        EXPECT_EQ(c.left, left);
        EXPECT_EQ(0, CProjectileManager::Instance()->GetCount());
        for (CGameOidProp* prop : row)
        {
            EXPECT_TRUE(prop->IsShrunk());
            // 100 less a single 7. A second contact with the same prop while the shot passes
            // through would leave 86.
            EXPECT_FLOAT_EQ(93.0f, prop->GetHealth()) << "one contact each";
        }
        for (CGameOidProp* prop : row)
            CGameObject::DestroyObject(prop);
        // The row holds the last props added, so cutting the tail removes exactly those. Left in
        // the list, they would be destroyed a second time by TearDown.
        mProps.resize(mProps.size() - row.size());
    }
}

// A separate fixture, since reading and linking a block needs none of the ray, props or managers
// set up above.
class ShrinkRayBlockTest : public QorvTest::ObjectRecordTest
{};

// The block's own labels after the weapon block's; without its shrink
// projectile (or with a projectile of another kind) it fails its link.
TEST_F(ShrinkRayBlockTest, ReadsItsLabelsAndLinksOnlyWithAShrinkProjectile)
{
    using namespace QorvTest::PropertyType;
    // The comparison covers names, types and order, so renaming, retyping or moving a label in the
    // property list fails here.
    EXPECT_EQ(std::vector<QorvTest::Label>({{"Projectile Archetype Ref", kInstance},
                                            {"Max Target Mass", kFloat},
                                            {"Can Shrink Enemies", kBool},
                                            {"Max # of Targets", kInt},
                                            {"Shrunken Lifespan", kFloat},
                                            {"Accel Time per Shrink Stage", kFloat},
                                            {"Decel Time per Shrink Stage", kFloat},
                                            {"Pause Time per Shrink Stage", kFloat},
                                            {"Shrink Effect", kInstance}}),
              QorvTest::ListedLabels(CParamBlockWeaponShrinkRay::sPropertyList));
    // A block no record has filled; these values are what a label left out of a record keeps.
    const CParamBlockWeaponShrinkRay defaults;
    EXPECT_FLOAT_EQ(100000000.0f, defaults.mfMaxTargetMass);
    EXPECT_TRUE(defaults.mbCanShrinkEnemies);
    EXPECT_EQ(10u, defaults.GetMaxTargets());

    constexpr uint64_t kShotId = 0x790000010ull;
    constexpr uint64_t kPlainShotId = 0x790000011ull;
    Qorv::Tools::SObjectRecord shot{kShotId, "CProjectileShrinkRayArchetype", "ShrinkShot", {}};
    ASSERT_TRUE(QorvTest::ReadObjectRecord(shot));
    Qorv::Tools::SObjectRecord plain{kPlainShotId, "CProjectileArchetype", "PlainShot", {}};
    ASSERT_TRUE(QorvTest::ReadObjectRecord(plain));
    // One block record to read: its own id, the projectile it refers to, and whether it should
    // still be registered after the link.
    struct SCase
    {
        uint64_t id;
        uint64_t reference; // 0: none given
        bool links;
    };
    const SCase cases[] = {
        {0x790000012ull, kShotId, true}, {0x790000013ull, 0, false}, {0x790000014ull, kPlainShotId, false}};
    for (const SCase& c : cases)
    {
        Qorv::Tools::PropertyListBuilder own;
        // For a reference of 0 the label is left out of the record altogether, not written as an
        // empty reference.
        if (c.reference)
            own.Instance("Projectile Archetype Ref", c.reference);
        // The values differ from the defaults checked above, so matching them proves they were
        // read from the record.
        own.Float("Max Target Mass", 40.0f).Bool("Can Shrink Enemies", 0).Int("Max # of Targets", 2);
        own.Float("Shrunken Lifespan", 4.0f).Float("Pause Time per Shrink Stage", 0.25f);
        Qorv::Tools::SObjectRecord record{c.id, "CParamBlockWeaponShrinkRay", "ShrinkParams", {}};
        // The base class's values go in a list of their own under its name, apart from the shrink
        // ray's, so this also checks that both lists reach the same object.
        record.List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 8));
        record.List("CParamBlockWeaponShrinkRay", own);
        auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponShrinkRay>(record);
        // All three blocks must read, even those with a missing or wrong projectile; the reference
        // is judged only at the link.
        ASSERT_NE(nullptr, block) << c.id;
        EXPECT_EQ(8, block->miMaxAmmo);
        EXPECT_FLOAT_EQ(40.0f, block->mfMaxTargetMass);
        EXPECT_FALSE(block->mbCanShrinkEnemies);
        EXPECT_EQ(2u, block->GetMaxTargets());
        EXPECT_FLOAT_EQ(4.0f, block->mfShrunkenLifespan);
        EXPECT_FLOAT_EQ(0.1f, block->mfAccelTimePerShrinkStage) << "left at its default";
        EXPECT_FLOAT_EQ(0.25f, block->mfPauseTimePerShrinkStage);
    }

    // Capture starts after the reading, so the errors counted below come from the link.
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    // A block that failed its link can no longer be found by its id, which is how the test tells
    // the outcomes apart.
    for (const SCase& c : cases)
        EXPECT_EQ(c.links, Qorv::UidRegistry::Lookup(c.id) != nullptr) << c.id;
    auto* linked = static_cast<CParamBlockWeaponShrinkRay*>(Qorv::UidRegistry::Lookup(cases[0].id));
    ASSERT_NE(nullptr, linked);
    // The id given in the record must have become a pointer to the very archetype registered under
    // it, so the addresses are compared.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kShotId), static_cast<void*>(linked->GetProjectileArchetype()));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    // One error for the block with no reference and one for the block with a plain projectile;
    // both failures give the same message.
    EXPECT_EQ(
        2, std::count(errors.begin(), errors.end(), "Weapons: a shrink ray block has no shrink projectile archetype"));
}

} // namespace
