// The physics projectile: the contacts it keeps inside a physics step and what
// the manager's pass then does with them (move to the contact, damage a prop,
// die with the cause's effects and stun zone), leaving the world, the order of
// its own death checks, its body, and its effects block read from a level.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/main/Game.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/PropManager.h"
#include "game/props/StunZoneManager.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/state/CQexCollisionMaterialParams.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/Shape.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/ManualClock.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// A shot from Make flies at 30 units a second unless told otherwise, so one tick of this length
// carries it 30 / 30 = 1 unit. Tests that count ticks to place a shot rely on that.
constexpr float kPhysProjTick = 1.0f / 30.0f;

// A fixed sphere (or box) body of the owner, in the world unless asked otherwise.
CGameRigidBody* PhysProjBody(CRigidBodyOwner* owner, const Vector3& pos, float size, bool box = false,
                             bool inWorld = true)
{
    using namespace Qorv::PhysicsKit;
    BodyDesc desc;
    // The size is the sphere's radius or half the box's edge. A box of size 0.5 at y -1 therefore
    // has its top at y -0.5, which the contact point test counts on.
    desc.shape = box ? Shape::CreateBox(Vec3{size, size, size}) : Shape::CreateSphere(size);
    desc.position = Vec3{pos.x, pos.y, pos.z};
    desc.motion = MotionKind::Fixed;
    desc.filterInfo = CalcFilterInfo(1, 0);
    CGameRigidBody* body = CGameRigidBody::Create(desc, owner);
    // The creator's reference is dropped because the body goes on using the shape without it.
    // Keeping it would leak one shape for each body made.
    desc.shape->RemoveReference();
    if (inWorld)
        PhysicsManager::AddEntity(body);
    // The caller owns the reference handed back and must Release it. The actor and scenery helpers
    // do that in their destructors, while the first test does it by hand for its extra prop body.
    return body;
}

// An actor with a body that answers for the AI classes it stands for and records its hits.
class PhysProjActor : public CGameOid, public CRigidBodyOwner
{
public:
    enum EKind
    {
        kScenery,
        kAI,
        kAIHuman,
    };
    // The kind decides two answers that have to agree: the kinds added here and the classes GetAs
    // admits to. A human counts as an AI in both, so a new kind needs an entry in both places.
    PhysProjActor(EKind kind, const Vector3& pos, int ownerType = kRigidBodyOwnerAI) : meKind(kind), miType(ownerType)
    {
        mpBody = PhysProjBody(this, pos, 0.5f);
        // The kinds of the classes it answers for.
        if (kind != kScenery)
            _addKind(CGameOid::kKindAI);
        if (kind == kAIHuman)
            _addKind(CGameOid::kKindAIHuman);
    }
    ~PhysProjActor() override { mpBody->Release(); }

    // The pointer returned is this actor, which is not really built as an AI class. It answers
    // whether the object counts as one, and a non-null result must not be used to call AI methods.
    // Other class infos go to the base class.
    void* GetAs(const void* classInfo) override
    {
        if (classInfo == &CGameOidAIHuman::s_ClassInfo)
            return meKind == kAIHuman ? this : nullptr;
        if (classInfo == &CGameOidAI::s_ClassInfo)
            return meKind != kScenery ? this : nullptr;
        return CGameOid::GetAs(classInfo);
    }
    int GetRigidBodyOwnerType() const override { return miType; }
    void GetVelocity(Vector3& out) const override { out = Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 100.0f; }
    float GetMaxHealth() const override { return 100.0f; }
    void Kill() override {}

    CGameRigidBody* mpBody = nullptr;
    int miHits = 0;

protected:
    // A hit is only counted. Health stays at 100 and Kill does nothing, so an actor stays as it
    // was however often it is hit, and miHits alone shows whether damage arrived.
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override { ++miHits; }

private:
    EKind meKind;
    int miType;
};

// A body owner that is no actor: a wall, a building, a trigger zone.
class PhysProjScenery : public CRigidBodyOwner
{
public:
    PhysProjScenery(const Vector3& pos, int ownerType, float size = 0.5f, bool box = false)
        : miType(ownerType), mpBody(PhysProjBody(this, pos, size, box))
    {}
    ~PhysProjScenery() { mpBody->Release(); }
    int GetRigidBodyOwnerType() const override { return miType; }

    // Declared before mpBody so that it is set first. Creating the body hands out this as the
    // owner, and a question about the owner type at that moment would otherwise read an unset
    // value.
    int miType;
    CGameRigidBody* mpBody;
};

// An effect whose making is recorded: the last one made tells which effect a death chose.
class PhysProjEffect : public QorvTest::TestEffectArchetype
{
public:
    explicit PhysProjEffect(const char* name) : TestEffectArchetype(name, 1.0f) {}
    CVisual* MakeVisual() const override
    {
        CVisual* visual = TestEffectArchetype::MakeVisual();
        // The record is static because MakeVisual is const and because a test asks which of
        // several archetypes was used last. It is written after the base call, so the visual noted
        // is the one the caller gets.
        spLast = this;
        spLastVisual = visual;
        return visual;
    }

    static const PhysProjEffect* spLast;
    static CVisual* spLastVisual;
};
const PhysProjEffect* PhysProjEffect::spLast = nullptr;
CVisual* PhysProjEffect::spLastVisual = nullptr;

class PhysProjArchetype : public CProjectileArchetype
{
protected:
    // Makes the plain CProjectile, so the tests see the base class behaviour. Make casts the
    // result of MakeObject to CProjectile without a check and depends on this.
    CGameObject* _makeObject() override { return new CProjectile(); }
};

class PhysicsProjectileTest : public QorvTest::PhysicsObjectTest
{
protected:
    // The base fixture comes first, then the prop and projectile managers, then the blocks the
    // tests share. Static state such as the zone table and the last effect is cleared here as
    // well, since it would otherwise carry over from an earlier test.
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        PropManager::Init();
        CProjectileManager::Init();
        DrainZones();
        mArchetype.SetName("BoltArch");
        // One hit takes a prop from its full 100 to 100 - 12 = 88, the value the prop test checks.
        mArchetype.mfDamage = 12.0f;
        mArchetype.meDamageType = kDamageDisintegrator;
        mFX.SetName("BoltFX");
        // Makes the shot a sphere 0.4 wide, unless the effects block names physics params of its
        // own.
        mFX.mfCollisionRadius = 0.2f;
        mPropBox.muShapeKind = CPhysicsParams::kShapeBox;
        // These are full edge lengths, unlike the size given to PhysProjBody. An edge of 1 about z
        // 5 spans 4.5 to 5.5.
        mPropBox.mDimensions = Vector3(1.0f, 1.0f, 1.0f);
        mPropBox.muMotionType = CPhysicsParams::kMotionFixed;
        mPropBlock.mpPhysicsParams = &mPropBox;
        mPropBlock.mfTorsoHeight = 1.0f;
        mPropBlock.mfMaxHealth = 100.0f;
        mPropBlock.mCollisionExtents = Vector3(0.5f, 0.5f, 0.5f);
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        Harmless(mZone);
        CEffect::InitGlobalLists();
        PhysProjEffect::spLast = nullptr;
    }
    // Order matters here: shots and props go while the things they were given by address still
    // exist, and the effects are deleted last of the objects the tests make.
    void TearDown() override
    {
        CProjectileManager::Shutdown();
        // Only two tests start the water manager, but it is shut down after each test. Those two
        // give it the address of a local sea level, which is gone once the test body returns.
        CWaterHeightManager::Shutdown();
        // The props are destroyed and the dead objects purged while PropManager is still up, and
        // before mPropBlock, which they were given by address, goes with the fixture.
        for (CGameOidProp* prop : mProps)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        // Purged before the archetypes are deleted, since the running effects were made by them.
        // The static spLast is cleared below for the same reason: it would point at a deleted
        // archetype.
        CEffect::PurgeFireAndForgets();
        for (PhysProjEffect* effect : mEffects)
            delete effect;
        PhysProjEffect::spLast = nullptr;
        DrainZones();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Radius 4 from the start, a second of life, no damage but the given per second.
    static void Harmless(CParamBlockStunAndDamage& block, float perSecond = 0.0f)
    {
        // With an expansion time of zero the radius does not have to grow to 4. Only the general
        // damage takes the given rate; the player's stays at zero. DeriveGrowth runs last, once
        // the fields are filled in.
        block.mfMaxRadius = 4.0f;
        block.mfExpansionTime = 0.0f;
        block.mfDamagePerSecond = perSecond;
        block.mfPlayerDamagePerSecond = 0.0f;
        block.DeriveGrowth();
    }
    // The zone table outlives the tests and only shrinks from its end: fill the
    // used slots with harmless zones that die last slot first.
    static void DrainZones()
    {
        // Emptying the table takes real updates, because a slot in the middle cannot be given back
        // before those after it. The count is read after the reset and fixes both the number of
        // fillers and the number of ticks.
        StunZoneManager::ResetStunZones();
        const int used = StunZoneManager::GetUsedCount();
        for (int slot = 0; slot < used; ++slot)
        {
            CParamBlockStunAndDamage quiet;
            quiet.mfDamagePerSecond = 0.0f;
            quiet.mfPlayerDamagePerSecond = 0.0f;
            // With 3 used slots the lifetimes are 2.5, 1.5 and 0.5. Updates of one second then end
            // slot 2 in the first, slot 1 in the second and slot 0 in the third. The half second
            // keeps each end clear of a tick boundary.
            quiet.mfLifetime = static_cast<float>(used - slot) - 0.5f;
            quiet.DeriveGrowth();
            // The fillers lie 1000 units down, far from where the tests place their objects, so
            // they touch nothing while they run out.
            StunZoneManager::AddStunZone(Vector3(0.0f, -1000.0f, 0.0f), Vector3(0.0f, -1000.0f, 0.0f), 0, nullptr,
                                         false, &quiet, kInflictorNone, nullptr);
        }
        for (int tick = 0; tick < used; ++tick)
            StunZoneManager::Update(1.0f);
        // A failed ASSERT leaves only this helper, not the test that called it. The test is marked
        // as failed but carries on.
        ASSERT_EQ(0, StunZoneManager::GetUsedCount());
    }

    // Made by the archetype and initialised, not enabled; managed so that the test's end frees it.
    CProjectile* Make(const Vector3& pos = Vector3(0.0f, 0.0f, 0.0f), const Vector3& dir = Vector3(0.0f, 0.0f, 1.0f),
                      const CGameOid* firer = nullptr, float range = 100.0f, float speed = 30.0f)
    {
        auto* projectile = static_cast<CProjectile*>(mArchetype.MakeObject());
        // ASSERT cannot be used in a function that returns a value, so the check is an EXPECT
        // followed by an early return of null.
        EXPECT_NE(nullptr, projectile);
        if (!projectile)
            return nullptr;
        projectile->Initialize(pos, dir, range, speed, firer, &mFX);
        CGameObject::ManageObject(projectile);
        return projectile;
    }
    // Fired during a frame: it joins the table and the world when the frame ends.
    CProjectile* Fire(const Vector3& pos, const Vector3& dir, const CGameOid* firer = nullptr, float range = 100.0f)
    {
        CProjectile* projectile = Make(pos, dir, firer, range);
        // Enable is only queued while the lock is held, and MaintainDefferedLists carries it out
        // after the lock is lifted. The manager therefore counts the shot by the time Fire
        // returns.
        CGameObject::LockEnableDisable(true);
        projectile->Enable();
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
        return projectile;
    }
    // One tick: the physics step, then the manager's pass, then the frame's deferred work.
    void Frame()
    {
        // The step has to come first: it fills the kept contact that the manager's pass then acts
        // on. A shot that dies in the pass is retired by the deferred work at the end, so a
        // pointer to it must not be used after that Frame.
        Tick(kPhysProjTick);
        CGameObject::LockEnableDisable(true);
        CProjectileManager::Update(kPhysProjTick);
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
    }
    CGameOidProp* MakeProp(const Vector3& pos)
    {
        auto* prop = new CGameOidProp();
        // The parameter block has to be there before Init, which reports success as 0, and Enable
        // follows Init. The prop is noted in mProps because TearDown is what destroys it.
        prop->SetPropParameterBlock(&mPropBlock);
        prop->InitializePosition(pos, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mProps.push_back(prop);
        return prop;
    }
    // A contact record as the physics step hands it over.
    static SBodyEnterData Contact(CGameRigidBody* body) { return SBodyEnterData{body, nullptr, 0xFFFFFFFFu}; }
    PhysProjEffect* Effect(const char* name)
    {
        // The vector holds pointers, so the ones handed out stay good as it grows. The fixture
        // owns the archetypes and deletes them in TearDown; tests must not.
        mEffects.push_back(new PhysProjEffect(name));
        return mEffects.back();
    }
    // The block's reference fields are void pointers that hold the address of the CGameObject
    // part. Passing through this parameter converts to that base first. Assigning a derived
    // pointer directly could store another address if the base does not lie at its start.
    static void* Ref(CGameObject* object) { return object; }
    // The archetype of the last effect made (null when none since the last reset) and where it is.
    static const CEffectArchetype* NewestEffect(Vector3* pos = nullptr)
    {
        // The position is read from the visual itself, so ask for it only when an effect has just
        // been made and not yet purged. The check that expects no effect calls this without a
        // position.
        if (pos && PhysProjEffect::spLastVisual)
            PhysProjEffect::spLastVisual->GetProvidedPos(*pos);
        return PhysProjEffect::spLast;
    }

    PhysProjArchetype mArchetype;
    // Shots get the address of this block, so all shots of a test share it. Tests set its fields
    // before they call Make.
    CParamBlockProjectileFX mFX;
    CPhysicsParams mPropBox;
    CParamBlockProp mPropBlock;
    CParamBlockStunAndDamage mZone;
    std::vector<CGameOidProp*> mProps;
    std::vector<PhysProjEffect*> mEffects;
};

// Contacts are handed straight to OnBodyEnter, so their order is exact and no flight is needed.
// The cases show the ranking human, AI, prop, other. A new contact replaces the kept one only if
// it ranks strictly higher, which is why the first of two equals stays.
TEST_F(PhysicsProjectileTest, TheStepKeepsTheMostImportantContactAndTheFirstOfEquals)
{
    PhysProjScenery wall(Vector3(5.0f, 0.0f, 0.0f), kRigidBodyOwnerCollisionWorld);
    PhysProjScenery building(Vector3(-5.0f, 0.0f, 0.0f), kRigidBodyOwnerBuilding);
    PhysProjActor human(PhysProjActor::kAIHuman, Vector3(0.0f, 5.0f, 0.0f));
    PhysProjActor soldier(PhysProjActor::kAI, Vector3(0.0f, -5.0f, 0.0f));
    CGameOidProp* prop = MakeProp(Vector3(0.0f, 0.0f, 20.0f));
    // An extra body that names the prop as its owner, so that a contact with the prop can be built
    // by hand. The prop stands at z 20 and this body at z -20, apart from each other.
    CGameRigidBody* propBody = PhysProjBody(prop, Vector3(0.0f, 0.0f, -20.0f), 0.5f);

    struct Case
    {
        const char* name;
        std::vector<CGameRigidBody*> contacts;
        CGameRigidBody* kept;
        int priority;
    };
    const Case cases[] = {
        {"wall then human", {wall.mpBody, human.mpBody}, human.mpBody, CProjectile::kPriorityAIHuman},
        {"human then wall", {human.mpBody, wall.mpBody}, human.mpBody, CProjectile::kPriorityAIHuman},
        {"prop, AI, human", {propBody, soldier.mpBody, human.mpBody}, human.mpBody, CProjectile::kPriorityAIHuman},
        {"wall then prop", {wall.mpBody, propBody}, propBody, CProjectile::kPriorityProp},
        {"prop then AI", {propBody, soldier.mpBody}, soldier.mpBody, CProjectile::kPriorityAI},
        {"equal walls", {wall.mpBody, building.mpBody}, wall.mpBody, CProjectile::kPriorityOther},
        {"equal walls reversed", {building.mpBody, wall.mpBody}, building.mpBody, CProjectile::kPriorityOther},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh shot for each case, since a contact kept from the case before would take part in
        // the ranking.
        CProjectile* p = Make();
        for (CGameRigidBody* body : c.contacts)
        {
            SBodyEnterData data = Contact(body);
            p->OnBodyEnter(&data);
        }
        ASSERT_TRUE(p->HasKeptContact());
        EXPECT_EQ(c.kept, p->GetKeptContact().mpBody);
        EXPECT_EQ(c.priority, p->GetKeptPriority());
    }
    // Released by hand, as no helper object owns it, and before TearDown destroys the prop it
    // names as owner.
    propBody->Release();
}

TEST_F(PhysicsProjectileTest, TheFirerTriggersPassThroughMaterialsAndDeadProjectilesKeepNothing)
{
    PhysProjActor firer(PhysProjActor::kAIHuman, Vector3(0.0f, 5.0f, 0.0f));
    PhysProjScenery zone(Vector3(5.0f, 0.0f, 0.0f), kRigidBodyOwnerTriggerZone);
    PhysProjScenery glass(Vector3(-5.0f, 0.0f, 0.0f), kRigidBodyOwnerCollisionWorld);
    PhysProjScenery wall(Vector3(0.0f, -5.0f, 0.0f), kRigidBodyOwnerCollisionWorld);
    CQexCollisionMaterialParams passThrough;
    passThrough.muFlags |= CQexCollisionMaterialParams::kFlagProjectilesPassThrough;
    CCollisionMaterial glassMaterial;
    glassMaterial.SetParams(&passThrough);
    glass.mpBody->SetDefaultMaterial(&glassMaterial);
    // The wall gets a material with params too, but without the flag. That shows it is the flag
    // that lets a shot through, and not merely having a material.
    CQexCollisionMaterialParams solid;
    CCollisionMaterial wallMaterial;
    wallMaterial.SetParams(&solid);
    wall.mpBody->SetDefaultMaterial(&wallMaterial);

    // Reports whether the shot holds a contact after this one. It tells something about the given
    // body only if the shot held none before, so each check below uses a new shot.
    auto keeps = [](CProjectile* p, CGameRigidBody* body) {
        SBodyEnterData data = Contact(body);
        p->OnBodyEnter(&data);
        return p->HasKeptContact();
    };
    EXPECT_FALSE(keeps(Make(Vector3(), Vector3(0.0f, 0.0f, 1.0f), &firer), firer.mpBody)) << "the firer's own body";
    EXPECT_TRUE(keeps(Make(), firer.mpBody)) << "without a firer anything is hit";
    // This shot has a firer as well, so the check shows that a firer exempts its own body and not
    // everything else.
    CProjectile* other = Make(Vector3(), Vector3(0.0f, 0.0f, 1.0f), &firer);
    EXPECT_TRUE(keeps(other, wall.mpBody)) << "a material without the flag stops it";
    EXPECT_EQ(wall.mpBody, other->GetKeptContact().mpBody);
    EXPECT_FALSE(keeps(Make(), zone.mpBody)) << "owner type 0";
    EXPECT_FALSE(keeps(Make(), glass.mpBody)) << "a pass-through material";

    CProjectile* dead = Make();
    // Marks the shot dead without any physics step, so the wall, which stopped the shot above, is
    // now ignored for that reason alone.
    dead->OnOutsideCollisionWorld(nullptr);
    EXPECT_FALSE(keeps(dead, wall.mpBody)) << "a dead projectile";
}

// Through the physics step and the manager's pass: the contact is kept in the
// step and acted on in the same tick's pass.
TEST_F(PhysicsProjectileTest, APropHitInFlightIsDamagedAndTheShotDiesValidAtTheContactPoint)
{
    PhysProjEffect* valid = Effect("Valid");
    mFX.mpValidHitEffect = Ref(valid);
    mFX.mpInvalidHitEffect = Ref(Effect("Invalid"));
    CGameOidProp* prop = MakeProp(Vector3(0.0f, 0.0f, 5.0f)); // its box spans z 4.5 to 5.5
    CProjectile* shot = Fire(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(1, CProjectileManager::Instance()->GetCount());

    // A unit a tick: four ticks of flight touch nothing.
    for (int tick = 0; tick < 4; ++tick)
        Frame();
    ASSERT_EQ(1, CProjectileManager::Instance()->GetCount());
    // At z 4 the sphere of radius 0.2 reaches 4.2, still short of the face at 4.5. The next step
    // puts its centre at 5, inside the box.
    EXPECT_NEAR(4.0f, shot->GetPosition().z, 1e-3f);
    EXPECT_FALSE(shot->HasKeptContact());

    // The fifth step ends inside the box: the contact is only kept there.
    Tick(kPhysProjTick);
    // Tick is called here instead of Frame to look between the two halves: the contact is already
    // kept, while health, effects and death are still untouched.
    ASSERT_TRUE(shot->HasKeptContact());
    EXPECT_EQ(CProjectile::kPriorityProp, shot->GetKeptPriority());
    EXPECT_FLOAT_EQ(100.0f, prop->GetHealth());
    EXPECT_EQ(nullptr, NewestEffect());

    // The pass of the same tick acts on it.
    CGameObject::LockEnableDisable(true);
    // The lock stays on until the checks are done. It holds back the removal of the dead shot, so
    // the shot can still be read after the pass has killed it.
    CProjectileManager::Update(kPhysProjTick);
    // The archetype's 12 points are taken from 100. A second application of the same contact would
    // show here as 76.
    EXPECT_FLOAT_EQ(88.0f, prop->GetHealth());
    EXPECT_TRUE(shot->HasHitAProp());
    EXPECT_EQ(CSimpleProjectile::kDeathValidTarget, shot->GetDeath());
    EXPECT_NEAR(4.5f, shot->GetPosition().z, 1e-3f) << "moved on to the box's face";
    Vector3 at;
    EXPECT_EQ(valid, NewestEffect(&at));
    EXPECT_NEAR(4.5f, at.z, 1e-3f);
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(0, CProjectileManager::Instance()->GetCount());
}

TEST_F(PhysicsProjectileTest, ANonPropHitDiesInvalidAndDamagesNothing)
{
    PhysProjEffect* invalid = Effect("Invalid");
    mFX.mpValidHitEffect = Ref(Effect("Valid"));
    mFX.mpInvalidHitEffect = Ref(invalid);
    PhysProjActor human(PhysProjActor::kAIHuman, Vector3(0.0f, 0.0f, 3.0f));
    PhysProjScenery wall(Vector3(0.0f, 0.0f, 3.5f), kRigidBodyOwnerCollisionWorld);
    CProjectile* shot = Make();
    // The wall comes first and the human second, so the human is the kept contact when the shot
    // acts. That makes the missing hit on the human below a matter of the shot's rules and not of
    // the ranking.
    for (CGameRigidBody* body : {wall.mpBody, human.mpBody})
    {
        SBodyEnterData data = Contact(body);
        shot->OnBodyEnter(&data);
    }
    // Called directly, without the manager or a physics step. It uses up the kept contact and
    // marks the shot dead; the Update below then returns false, the sign that the shot is
    // finished.
    shot->UpdateCollidedObject();
    EXPECT_FALSE(shot->HasKeptContact()) << "forgotten once acted on";
    EXPECT_EQ(0, human.miHits) << "the base class damages props only";
    EXPECT_FALSE(shot->HasHitAProp());
    EXPECT_TRUE(shot->IsProjectileDead());
    EXPECT_FALSE(shot->Update(kPhysProjTick));
    EXPECT_EQ(CSimpleProjectile::kDeathInvalidTarget, shot->GetDeath());
    EXPECT_EQ(invalid, NewestEffect());
}

TEST_F(PhysicsProjectileTest, LeavingTheWorldKillsTheShotAtItsNextUpdate)
{
    // The world reaches 1000: the step carries the shot past it.
    CProjectile* shot = Fire(Vector3(998.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), nullptr, 1.0e6f);
    // Three ticks at 30 units a second carry the shot 3 units, from 998 to 1001. The range of a
    // million given above rules out a death by range.
    Tick(kPhysProjTick * 3.0f);
    EXPECT_TRUE(shot->IsProjectileDead());
    // Being dead and having a cause of death are separate: the step sets only the first. The
    // cause, and with it the effects, come with the manager's next pass.
    EXPECT_EQ(CSimpleProjectile::kDeathNone, shot->GetDeath()) << "nothing more happens in the step";
    EXPECT_TRUE(shot->GetBody().IsAdded()) << "the body stays in the world";
    EXPECT_EQ(1, CProjectileManager::Instance()->GetCount());
    CGameObject::LockEnableDisable(true);
    CProjectileManager::Update(kPhysProjTick);
    EXPECT_EQ(CSimpleProjectile::kDeathInvalidTarget, shot->GetDeath());
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(0, CProjectileManager::Instance()->GetCount());
}

TEST_F(PhysicsProjectileTest, AFastShotBurstsOnTheGroundMeshItWouldStepOverAndFliesThroughZones)
{
    // Two triangles of ground on y = 0, 100 across: no thickness for a step to land in.
    const float vertices[] = {-50, 0, -50, 50, 0, -50, 50, 0, 50, -50, 0, 50};
    // Two triangles that share the diagonal from corner 0 to corner 2. Both are wound so that
    // their normals point up, towards the falling shots.
    const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    Qorv::PhysicsKit::Shape::MeshPart part;
    part.vertices = vertices;
    part.vertexCount = 4;
    part.indices = indices;
    part.triangleCount = 2;
    class Ground : public CRigidBodyOwner
    {
    public:
        explicit Ground(const Qorv::PhysicsKit::Shape::MeshPart& part)
        {
            using namespace Qorv::PhysicsKit;
            BodyDesc desc;
            // The same steps as PhysProjBody, with a mesh of one part in place of a sphere or box.
            // The shape reference is again dropped once the body exists.
            desc.shape = Shape::CreateTriangleMesh(&part, 1);
            desc.motion = MotionKind::Fixed;
            desc.filterInfo = CalcFilterInfo(1, 0);
            mpBody = CGameRigidBody::Create(desc, this);
            desc.shape->RemoveReference();
            PhysicsManager::AddEntity(mpBody);
        }
        ~Ground() { mpBody->Release(); }
        int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
        CGameRigidBody* mpBody = nullptr;
    } ground(part);
    // A trigger volume across the path, 10 up: the shot flies through it as through air.
    PhysProjScenery zone(Vector3(0.0f, 10.0f, 0.0f), kRigidBodyOwnerTriggerZone, 3.0f, true);
    PhysProjEffect* invalid = Effect("Ground");
    mFX.mpInvalidHitEffect = Ref(invalid);

    class Falling : public PhysProjArchetype
    {
    public:
        // Asking for gravity makes the shot's body a simulated one, so this case covers the
        // dynamic body while the straight shot covers the keyframed one.
        bool IsProjectileUsingGravity() const override { return true; }
    } falling;
    falling.SetName("FallingShell");
    struct Case
    {
        const char* name;
        CProjectileArchetype* archetype;
        Vector3 dir;
        float speed; // m/s: 10 m a tick and more, 25 times the shot's width
    };
    // Straight down at 300 / 30 = 10 a tick, the shot would stand at y 15, 5 and -5, so no step
    // ends touching the ground and only a check along the path finds it. The step from 15 to 5
    // also spans the whole zone, which reaches from 7 to 13. The slanted shot passes beside the
    // zone.
    const Case cases[] = {
        {"straight down", &mArchetype, Vector3(0.0f, -1.0f, 0.0f), 300.0f},
        {"falling shell at a slant", &falling, Vector3(0.6f, -0.8f, 0.0f), 400.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the second cannot pass on the effect left by the first.
        PhysProjEffect::spLast = nullptr;
        // Make and Fire use mArchetype, so their steps are repeated here for the archetype of the
        // case. The range of 10000 keeps the shot from dying before it lands.
        auto* shot = static_cast<CProjectile*>(c.archetype->MakeObject());
        ASSERT_NE(nullptr, shot);
        shot->Initialize(Vector3(0.0f, 25.0f, 0.0f), c.dir, 1.0e4f, c.speed, nullptr, &mFX);
        CGameObject::ManageObject(shot);
        CGameObject::LockEnableDisable(true);
        shot->Enable();
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
        // The ground is about three ticks away. The limit of 30 frames only ends the loop if the
        // shot is missed by everything and flies on.
        for (int frame = 0; frame < 30 && CProjectileManager::Instance()->GetCount() > 0; ++frame)
        {
            Frame();
            // The shot may have been retired by the Frame just run, so the pointer is read only
            // while the manager still counts it.
            if (CProjectileManager::Instance()->GetCount() > 0)
            {
                ASSERT_GT(shot->GetPosition().y, 0.0f) << "still flying below the ground at frame " << frame;
            }
        }
        // Retired with the frame: only its death effect is left to look at.
        ASSERT_EQ(0, CProjectileManager::Instance()->GetCount()) << "never burst";
        Vector3 at;
        EXPECT_EQ(invalid, NewestEffect(&at)) << "dies as having hit the world";
        EXPECT_NEAR(0.0f, at.y, 0.01f) << "bursts on the ground, not below it";
        // At this slant, 25 down goes with 25 x 0.6 / 0.8 = 18.75 across, and gravity shortens
        // that a little. The landing point is well inside the mesh, which ends at x 50.
        EXPECT_LT(at.x, 50.0f);
    }
}

TEST_F(PhysicsProjectileTest, TheContactPointIsTheRayHitClampedAtTheWaterOrThePositionWithoutAHit)
{
    CWaterHeightManager::Init();
    float sea = 0.0f;
    // The manager takes the address of the level, not its value, so the variable has to live as
    // long as the manager may look at it.
    CWaterHeightManager::Instance()->SetSeaLevelSource(&sea);
    // A floor whose top lies at y -0.5, below the water.
    PhysProjScenery floor(Vector3(0.0f, -1.0f, 0.0f), kRigidBodyOwnerCollisionWorld, 0.5f, true);
    // A ledge whose top lies at y 5.5, above it.
    PhysProjScenery ledge(Vector3(10.0f, 5.0f, 0.0f), kRigidBodyOwnerCollisionWorld, 0.5f, true);
    PhysProjScenery away(Vector3(50.0f, 50.0f, 50.0f), kRigidBodyOwnerCollisionWorld);
    struct Case
    {
        const char* name;
        Vector3 from;
        Vector3 bodyAt;
        CGameRigidBody* contact;
        Vector3 expected;
    };
    // In the first case the ray reaches the floor at -0.5 but the point is held at the sea level,
    // 0. In the second a step is 0.6 long: one from y 8 does not reach the ledge at 5.5, while
    // five reach y 5. In the third the shot stays at x 0, its own position, and does not take the
    // body's x 1.
    const Case cases[] = {
        {"into the floor through the water", Vector3(0.0f, 0.5f, 0.0f), Vector3(0.0f, -0.4f, 0.0f), floor.mpBody,
         Vector3(0.0f, 0.0f, 0.0f)},
        {"onto the ledge, five steps on", Vector3(10.0f, 8.0f, 0.0f), Vector3(10.0f, 7.4f, 0.0f), ledge.mpBody,
         Vector3(10.0f, 5.5f, 0.0f)},
        {"the ray finds nothing", Vector3(0.0f, 10.0f, 0.0f), Vector3(1.0f, 10.0f, 0.0f), away.mpBody,
         Vector3(0.0f, 10.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CProjectile* shot = Make(c.from, Vector3(0.0f, -1.0f, 0.0f));
        // Moves only the body, leaving the projectile's own position behind, as a physics step
        // would. The gap between the two is the step that the ray is built from.
        shot->GetBody().SetPos(c.bodyAt);
        SBodyEnterData data = Contact(c.contact);
        shot->OnBodyEnter(&data);
        shot->UpdateCollidedObject();
        EXPECT_NEAR(c.expected.x, shot->GetPosition().x, 1e-3f);
        EXPECT_NEAR(c.expected.y, shot->GetPosition().y, 1e-3f);
        EXPECT_NEAR(c.expected.z, shot->GetPosition().z, 1e-3f);
    }
}

TEST_F(PhysicsProjectileTest, DeathChecksRunLifetimeDeadRangeWaterAndALifetimeOfZeroNeverExpires)
{
    CWaterHeightManager::Init();
    float sea = 0.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&sea);
    struct Case
    {
        float lifetime;
        bool dead;
        bool outOfRange;
        bool underWater;
        CSimpleProjectile::EDeath expected;
    };
    // Each row removes the cause that won the row before, so the next in order shows. A lifetime
    // of 0.01 is over within a tick of 0.033, and a range of 0.5 is shorter than the unit a shot
    // covers in a tick.
    const Case cases[] = {
        {0.01f, true, true, true, CSimpleProjectile::kDeathLifetime},
        {0.0f, true, true, true, CSimpleProjectile::kDeathInvalidTarget},
        {-1.0f, false, true, true, CSimpleProjectile::kDeathOutOfRange},
        {0.0f, false, false, true, CSimpleProjectile::kDeathWater},
        {0.0f, false, false, false, CSimpleProjectile::kDeathNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "expected cause " << c.expected);
        mArchetype.mfLifetime = c.lifetime;
        CProjectile* p = Make(Vector3(0.0f, c.underWater ? -5.0f : 5.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), nullptr,
                              c.outOfRange ? 0.5f : 100.0f);
        if (c.dead)
            p->OnOutsideCollisionWorld(nullptr);
        // Update returns true only while the shot lives on, which here is the last row alone.
        EXPECT_EQ(c.expected == CSimpleProjectile::kDeathNone, p->Update(kPhysProjTick));
        EXPECT_EQ(c.expected, p->GetDeath());
    }
    for (float lifetime : {0.0f, -2.0f})
    {
        mArchetype.mfLifetime = lifetime;
        // A hundred updates of one second cover about 3000 units, far within this range, and y 5
        // is above the sea. Only the lifetime could end the shot, and zero or less means it has
        // none.
        CProjectile* p = Make(Vector3(0.0f, 5.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), nullptr, 1.0e9f);
        for (int tick = 0; tick < 100; ++tick)
            ASSERT_TRUE(p->Update(1.0f)) << lifetime;
    }
}

TEST_F(PhysicsProjectileTest, EachCauseHasItsEffectAndStunFlagOnceAndZoneOnlySkipsTheEffect)
{
    // Indexed by the EDeath value, so the names and the assignments below must follow the order of
    // that enum. Slot 0 belongs to kDeathNone and stays empty.
    PhysProjEffect* effects[6] = {};
    const char* names[6] = {"", "Valid", "Invalid", "Lifetime", "Range", "Water"};
    for (int cause = 1; cause <= 5; ++cause)
        effects[cause] = Effect(names[cause]);
    mFX.mpValidHitEffect = Ref(effects[1]);
    mFX.mpInvalidHitEffect = Ref(effects[2]);
    mFX.mpLifetimeEffect = Ref(effects[3]);
    mFX.mpOutOfRangeEffect = Ref(effects[4]);
    mFX.mpWaterHitEffect = Ref(effects[5]);
    // Stun zones on the valid, the out-of-range and the water deaths only.
    mFX.mbStunOnValidHit = true;
    mFX.mbStunOnOutOfRange = true;
    mFX.mbStunOnWaterHit = true;
    mArchetype.mpHitStunAndDamage = &mZone;
    PhysProjActor firer(PhysProjActor::kAIHuman, Vector3(0.0f, 50.0f, 0.0f));

    struct Case
    {
        CSimpleProjectile::EDeath cause;
        bool zoneOnly;
        bool spareFirer;
        bool effect;
        bool zone;
    };
    // The flags above decide the last column: the invalid and lifetime deaths show an effect but
    // open no zone. The water row is zone only, so it loses its effect and keeps its zone. No
    // cause means neither.
    const Case cases[] = {
        {CSimpleProjectile::kDeathValidTarget, false, false, true, true},
        {CSimpleProjectile::kDeathInvalidTarget, false, false, true, false},
        {CSimpleProjectile::kDeathLifetime, false, false, true, false},
        {CSimpleProjectile::kDeathOutOfRange, false, true, true, true},
        {CSimpleProjectile::kDeathWater, true, true, false, true},
        {CSimpleProjectile::kDeathNone, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cause " << c.cause);
        // Each case starts from an empty table and no running effects. That lets the checks below
        // expect exactly one zone, in slot 0, and one more effect.
        DrainZones();
        CEffect::PurgeFireAndForgets();
        PhysProjEffect::spLast = nullptr;
        mArchetype.mbDontDamageFirer = c.spareFirer;
        CProjectile* p = Make(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, 1.0f), &firer);
        EXPECT_EQ(&mZone, p->GetStunAndDamage());
        p->SetZoneOnly(c.zoneOnly);
        const unsigned int before = CEffect::GetFireAndForgetCount();
        p->DoDeathEffects(c.cause);
        // The second call must change nothing: a repeat would raise the effect count by two or
        // fill a second zone slot.
        p->DoDeathEffects(c.cause);
        EXPECT_EQ(c.cause, p->GetDeath());
        EXPECT_EQ(before + (c.effect ? 1u : 0u), CEffect::GetFireAndForgetCount()) << "once";
        if (c.effect)
        {
            Vector3 at;
            EXPECT_EQ(effects[c.cause], NewestEffect(&at));
            EXPECT_FLOAT_EQ(3.0f, at.z);
        }
        ASSERT_EQ(c.zone ? 1 : 0, StunZoneManager::GetUsedCount()) << "once";
        if (!c.zone)
            continue;
        const DamageZone& zone = StunZoneManager::GetZone(0);
        EXPECT_EQ(static_cast<uint32_t>(CProjectile::kStunZoneFlags | DamageZone::kActive), zone.flags);
        EXPECT_FLOAT_EQ(2.0f, zone.centre.y);
        // The firer is named as the zone's source only when the archetype spares it; otherwise the
        // source is null.
        EXPECT_EQ(c.spareFirer ? static_cast<const CGameOid*>(&firer) : nullptr, zone.source);
        EXPECT_EQ(kInflictorNone, zone.inflictor);
    }

    // The block is the archetype's until replaced; without one no zone opens.
    DrainZones();
    CProjectile* p = Make();
    p->SetStunAndDamage(nullptr);
    p->DoDeathEffects(CSimpleProjectile::kDeathValidTarget);
    EXPECT_EQ(0, StunZoneManager::GetUsedCount());
    CParamBlockStunAndDamage other;
    // The rate of 7 differs from the 0 of the archetype's block, so the zone opened below shows
    // which of the two blocks it was made from.
    Harmless(other, 7.0f);
    p = Make();
    p->SetStunAndDamage(&other);
    p->DoDeathEffects(CSimpleProjectile::kDeathValidTarget);
    ASSERT_EQ(1, StunZoneManager::GetUsedCount());
    EXPECT_FLOAT_EQ(7.0f, StunZoneManager::GetZone(0).damagePerSecond);
}

TEST_F(PhysicsProjectileTest, TheBodyIsATriggerOfItsOwnGroupInTheWorldOnlyWhileEnabled)
{
    // Reading the next free group does not take it: after two shots it has moved on by exactly
    // two.
    const uint32_t firstGroup = PhysicsManager::gpFilter->GetNextFreeSystemGroup();
    CProjectile* straight = Make(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, 1.0f));
    CProjectile* second = Make();
    EXPECT_EQ(firstGroup + 2, PhysicsManager::gpFilter->GetNextFreeSystemGroup()) << "a group each";
    EXPECT_NE(straight->GetBody().GetRigidBody()->GetFilterInfo(), second->GetBody().GetRigidBody()->GetFilterInfo());
    EXPECT_EQ(CProjectile::kCollisionLayer,
              PhysicsManager::GetCollisionLayerFromFilterInfo(straight->GetBody().GetRigidBody()->GetFilterInfo()));
    EXPECT_FALSE(straight->GetBody().IsDynamic()) << "flies straight at its velocity";
    Vector3 pos;
    straight->GetBody().GetPos(pos);
    EXPECT_FLOAT_EQ(3.0f, pos.z) << "placed at the start";
    Vector3 vel;
    straight->GetVel(vel);
    EXPECT_FLOAT_EQ(30.0f, vel.z);

    // Enable and disable take effect at the frame's end.
    EXPECT_FALSE(straight->GetBody().IsAdded());
    EXPECT_TRUE(straight->IsPhysicsRemoved());
    // No lock is held here, unlike in Fire, so the body is in the world as soon as Enable returns.
    // Disable works the same way and takes it out again.
    straight->Enable();
    EXPECT_TRUE(straight->GetBody().IsAdded());
    EXPECT_FALSE(straight->IsPhysicsRemoved());
    straight->Disable();
    EXPECT_FALSE(straight->GetBody().IsAdded());
    EXPECT_TRUE(straight->IsPhysicsRemoved());

    // The trigger reports a body it overlaps and stops at none.
    PhysProjScenery wall(Vector3(1.0f, 2.0f, 3.0f), kRigidBodyOwnerCollisionWorld);
    // Standing still inside the wall, the shot could move only if the overlap pushed it. The
    // unchanged z after the step shows that it does not.
    straight->GetBody().SetVelocity(Vector3(0.0f, 0.0f, 0.0f));
    straight->Enable();
    Tick();
    EXPECT_TRUE(straight->HasKeptContact());
    straight->GetBody().GetPos(pos);
    EXPECT_FLOAT_EQ(3.0f, pos.z);

    // A falling shot is simulated; a physics block replaces the sphere.
    class Falling : public PhysProjArchetype
    {
    public:
        bool IsProjectileUsingGravity() const override { return true; }
    } falling;
    falling.SetName("Falling");
    auto* grenade = static_cast<CProjectile*>(falling.MakeObject());
    grenade->Initialize(Vector3(), Vector3(0.0f, 0.0f, 1.0f), 10.0f, 5.0f, nullptr, &mFX);
    CGameObject::ManageObject(grenade);
    EXPECT_TRUE(grenade->GetBody().IsDynamic());

    CPhysicsParams box;
    box.muShapeKind = CPhysicsParams::kShapeBox;
    box.muMotionType = CPhysicsParams::kMotionDynamic;
    // The block asks for a dynamic body, but mArchetype does not use gravity. The shot stays
    // keyframed, so only the shape is taken from the block.
    mFX.mpPhysicsParams = Ref(&box);
    CProjectile* boxed = Make();
    EXPECT_FALSE(boxed->GetBody().IsDynamic()) << "keyframed whatever the block says";
    Vector3 min, max;
    CollisionShapes::GetLocalBounds(boxed->GetBody().GetRigidBody()->GetShape(), min, max);
    // The half edge of the box is 0.5. The sphere it replaces would give 0.2, well outside the
    // tolerance.
    EXPECT_NEAR(0.5f, max.x, 0.05f);
}

// With the sound layer on the test bank.
class PhysicsProjectileSoundTest : public PhysicsProjectileTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first. Quiet is switched off so that impact sounds are really
        // started and can be counted, and a negative result from starting the bank fails the test.
        PhysicsProjectileTest::SetUp();
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
    }
    void TearDown() override
    {
        // The sound layer is wound down before the fixture's members go, since sounds still held
        // there were started from archetypes that mSounds owns.
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        PhysicsProjectileTest::TearDown();
    }
    CSoundArchetype* Sound(const char* name)
    {
        // The list keeps ownership through unique_ptr, so the raw pointers handed out stay good
        // when it grows and for the rest of the test.
        mSounds.emplace_back(
            QorvTest::MakeSingleArchetype(name, SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeFireAndForget));
        return mSounds.back().get();
    }

    DiscScratch mDisc;
    std::vector<std::unique_ptr<CSoundArchetype>> mSounds;
};

TEST_F(PhysicsProjectileSoundTest, TheImpactSoundIsTheMaterialsSoundOfTheBlocksType)
{
    CQexCollisionMaterialParams params;
    params.mpBallisticSmall = Sound("Small");
    params.mpBallisticLarge = Sound("Large");
    params.mpEnergy = Sound("Energy");
    CCollisionMaterial material;
    material.SetParams(&params);
    PhysProjScenery wall(Vector3(0.0f, 0.0f, 50.0f), kRigidBodyOwnerCollisionWorld);
    wall.mpBody->SetDefaultMaterial(&material);
    PhysProjScenery bare(Vector3(0.0f, 0.0f, -50.0f), kRigidBodyOwnerCollisionWorld);

    struct Case
    {
        int type;
        CGameRigidBody* body;
        const CSoundArchetype* expected;
    };
    // The type picks one of the material's sounds: 0 small, 1 large, 2 energy. Type -1 plays none,
    // and neither does a body that was given no material, whatever the type.
    const Case cases[] = {
        {0, wall.mpBody, params.mpBallisticSmall},
        {1, wall.mpBody, params.mpBallisticLarge},
        {2, wall.mpBody, params.mpEnergy},
        {-1, wall.mpBody, nullptr},
        {0, bare.mpBody, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        mFX.miMaterialSfxType = c.type;
        CProjectile* shot = Make(Vector3(0.0f, 1.0f, 0.0f));
        SBodyEnterData data = Contact(c.body);
        shot->OnBodyEnter(&data);
        // The count before the impact is also the index of the sound it adds. It is used as such
        // only after the ASSERT below has shown that exactly one was added.
        const unsigned int before = SoundManager::GetFireAndForgetCount();
        shot->UpdateCollidedObject();
        ASSERT_EQ(before + (c.expected ? 1u : 0u), SoundManager::GetFireAndForgetCount());
        if (c.expected)
        {
            EXPECT_EQ(c.expected, SoundManager::GetFireAndForget(before)->GetArchetype());
        }
    }
}

// The effects block read from a level: its own list after its base's, and the
// base's check that it needs a mesh or an effect.
class ProjectileFXLevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        Game::ClearFallbackLevel();
    }
    void TearDown() override { QorvTest::UnloadLevel(); }
    std::string Load(const Qorv::Tools::StreamWriter& stream)
    {
        // The stream has to be on the scratch disc, and the disc mounted, before the request names
        // it. The string returned is the load's log, where the test looks for the message about
        // the rejected block.
        mDisc.Write("Shots.stream", stream.Build());
        mDisc.Mount();
        Game::RequestLoadLevel("Shots.stream", nullptr, false);
        return QorvTest::DoLevelChange();
    }
    static CNamedObject* Find(const char* name)
    {
        // Null stands both for no current object manager and for a name that is not there. The
        // test checks that the level is present first, so a null for the rejected block has the
        // second meaning.
        return CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
    }

    QorvTest::ManualClock mClock;
    DiscScratch mDisc;
};

TEST_F(ProjectileFXLevelTest, EveryPropertyReadsAndABlockWithoutMeshOrEffectIsRejected)
{
    using Qorv::Tools::PropertyListBuilder;
    Qorv::Tools::StreamWriter stream;
    // The first argument is the number by which other objects refer to this one: 2 is the body and
    // 3 the effect in the Instance properties below.
    stream.AddObject(1, "CGameModeNull", "Mode");
    stream.AddObject(2, "CPhysicsParams", "BoltBody");
    stream.AddObject(3, "CCompositeEffectArchetype", "Sparks");
    using FX = CParamBlockProjectileFX;
    // One row for each cause of death, with property names beside pointers to the members they
    // should fill. A single loop can then compare the fields read with the answer of
    // GetDeathEffects.
    struct Row
    {
        const char* effect;
        const char* sound;
        const char* stun;
        void* FX::*effectField;
        void* FX::*soundField;
        bool FX::*stunField;
        CSimpleProjectile::EDeath death;
    };
    const Row rows[] = {
        {"Valid Target Hit Effect", "Valid Target Hit Sound", "Do StunAndDamage on Valid Hit", &FX::mpValidHitEffect,
         &FX::mpValidHitSound, &FX::mbStunOnValidHit, CSimpleProjectile::kDeathValidTarget},
        {"Invalid Target Hit Effect", "Invalid Target Hit Sound", "Do StunAndDamage on Invalid Hit",
         &FX::mpInvalidHitEffect, &FX::mpInvalidHitSound, &FX::mbStunOnInvalidHit,
         CSimpleProjectile::kDeathInvalidTarget},
        {"Out Of Range Effect", "Out Of Range Sound", "Do StunAndDamage on Out of Range", &FX::mpOutOfRangeEffect,
         &FX::mpOutOfRangeSound, &FX::mbStunOnOutOfRange, CSimpleProjectile::kDeathOutOfRange},
        {"Life Time Exceeded Effect", "Life Time Exceeded Sound", "Do StunAndDamage on Life Time Exceeded",
         &FX::mpLifetimeEffect, &FX::mpLifetimeSound, &FX::mbStunOnLifetime, CSimpleProjectile::kDeathLifetime},
        {"Water Hit Effect", "Water Hit Sound", "Do StunAndDamage on Water Hit", &FX::mpWaterHitEffect,
         &FX::mpWaterHitSound, &FX::mbStunOnWaterHit, CSimpleProjectile::kDeathWater},
    };
    PropertyListBuilder full;
    full.Instance("Physics Param Block", 2).Float("Collision Radius", 0.2f).Enum("Material SFX Type", 2);
    // The sound properties name object 3 on purpose, which is an effect. The stun flags alternate
    // as 1, 0, 1, 0, 1, so a flag read into its neighbour's field would show.
    for (size_t i = 0; i < 5; ++i)
        full.Instance(rows[i].effect, 3).Instance(rows[i].sound, 3).Bool(rows[i].stun, i % 2 == 0 ? 1 : 0);
    // The base class reads its own list, which comes first. The effect it names there is what
    // satisfies the need for a mesh or an effect.
    stream.AddObject(4, "CParamBlockProjectileFX", "BoltFX")
        .List("CParamBlockSimpleProjectileFX", PropertyListBuilder().Instance("Effect Archetype Ref", 3))
        .List("CParamBlockProjectileFX", full);
    // Has a radius but neither mesh nor effect. It is there to be rejected while the rest of the
    // level still loads.
    stream.AddObject(5, "CParamBlockProjectileFX", "Bare")
        .List("CParamBlockProjectileFX", PropertyListBuilder().Float("Collision Radius", 1.0f));
    const std::string log = Load(stream);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;

    auto* fx = dynamic_cast<CParamBlockProjectileFX*>(Find("BoltFX"));
    ASSERT_NE(nullptr, fx) << log;
    EXPECT_EQ(Find("BoltBody"), fx->GetPhysicsParams());
    EXPECT_FLOAT_EQ(0.2f, fx->mfCollisionRadius);
    EXPECT_EQ(2, fx->miMaterialSfxType);
    CGameObject* sparks = Find("Sparks");
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(rows[i].effect);
        // The field holds the address of the CGameObject part as a void pointer, so the object
        // found by name is converted the same way before the comparison.
        EXPECT_EQ(static_cast<void*>(sparks), fx->*rows[i].effectField);
        EXPECT_EQ(nullptr, fx->*rows[i].soundField) << "the link drops an effect named as a sound";
        EXPECT_EQ(i % 2 == 0, fx->*rows[i].stunField);
        const CSimpleProjectile::DeathEffects effects = fx->GetDeathEffects(rows[i].death);
        EXPECT_EQ(sparks, static_cast<CGameObject*>(effects.mpEffect));
        EXPECT_EQ(nullptr, effects.mpSound) << "an effect is no sound";
        EXPECT_EQ(i % 2 == 0, effects.mbStunZone);
    }
    EXPECT_EQ(nullptr, Find("Bare"));
    EXPECT_NE(std::string::npos, log.find("Bare: a projectile needs a mesh or an effect")) << log;
}

} // namespace
