// The special props: the mech's charging antenna, the time bomb, the barrier
// gate and the satellite dish, each driven directly as its carrier, the mech,
// the level script or the zapper would.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/props/CGameOidBomb.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidGateArm.h"
#include "game/props/CGameOidSatelliteAntenna.h"
#include "game/props/CPropArchetype.h"
#include "game/props/PropManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/state/CSharedAvatarManager.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

namespace {

// One tick is 50 ms, so the expected values below can be counted in ticks: 20 ticks fill a
// one-second ramp and 50 ticks make a 2.5 s beep interval.
constexpr float kSpecialTick = 0.05f;
constexpr uint32_t kSpecialTickMs = 50;

// The gate and the dish with their body-state hook open to the test.
class OpenGate : public CGameOidGateArm
{
public:
    using CGameOidProp::_setPhysicsBodyState;
};
class OpenDish : public CGameOidSatelliteAntenna
{
public:
    using CGameOidProp::_setPhysicsBodyState;
};

// The mech as far as its antenna meets it: a battery.
class StandInMech : public CGameOidGorbo
{
public:
    // The overrides return constants or do nothing, so the charge is the one value of this mech
    // that the antenna test sees change.
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 100.0f; }
    float GetMaxHealth() const override { return 100.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

// Shared setup for all the special props. It owns the visual archetype, animations and sounds that
// the props reach through raw pointers, so these must stay alive until the props have been purged
// in TearDown.
class SpecialPropTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        // The clock starts well above zero, so a time stamp taken during a test is never 0. Step
        // adds to it from here.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        PropManager::Init();
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        // The height of 2 is what the antenna's target test counts on: the deployed aim point lies
        // 2 units along the antenna's up axis.
        mBox.mDimensions = Qorv::Vector3(1.0f, 2.0f, 1.0f);
        mBox.muMotionType = CPhysicsParams::kMotionKeyframed;
        mArmBox.muShapeKind = CPhysicsParams::kShapeBox;
        mArmBox.mDimensions = Qorv::Vector3(0.2f, 3.0f, 0.2f);
        mArmBox.muMotionType = CPhysicsParams::kMotionFixed;
        // Charges() reads this trace, so it has to be running before a test zaps anything.
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        // The antenna test registers a mech that lives on its own stack. That mech is gone by now,
        // so the manager's pointer has to be cleared before anything else can follow it.
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        // Purging comes before the manager shuts down and before the animations are freed, so no
        // prop awaiting deletion outlives what it refers to.
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        // The teardown runs from user to owner: first the archetype, then the slots holding raw
        // animation pointers, then the animations themselves. Clearing mAnims earlier would leave
        // the slots dangling.
        mpAnim.reset();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        mAnims.clear();
        if (mbSound)
        {
            // Needed only when Blip() started the sound layer. Otherwise the tests without sound
            // leave this static state alone.
            SoundManager::Init(0);
            SoundManager::Reset(true);
            CSoundArchetype::sShared = {};
        }
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // A visual over the test model with the named one-second animations.
    CPropArchetype* Archetype(std::vector<const char*> anims)
    {
        // The slots are static, so names left by an earlier call are wiped first. A shorter list
        // would otherwise keep the tail of the previous one.
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        for (size_t i = 0; i < anims.size(); ++i)
        {
            // The vector holds unique_ptrs, so the raw pointer stored in the slot below stays
            // valid when a later push_back reallocates it.
            mAnims.push_back(QorvTest::MakeTestAnimation(1.0f));
            std::strncpy(CAnimObjectArchetype::saSlots[i].macName, anims[i], CAnimObjectArchetype::kNameSize - 1);
            CAnimObjectArchetype::saSlots[i].mpAnim = mAnims.back().get();
        }
        // The scratch and the slots are filled before the archetype is created and PostStuff runs.
        // Change what a test visual contains above this point, not after it.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        // The fixture has a single mArchetype and a single mpAnim. A second call in one test frees
        // the first visual archetype and repoints the same returned object, so any prop still
        // using the first would be affected.
        mpAnim.reset(new CAnimObjectArchetype());
        mpAnim->PostStuff();
        mArchetype.mpVisualArchetype = mpAnim.get();
        return &mArchetype;
    }
    // Creates a prop in the order the tests rely on: parameter block, then archetype, then Init,
    // then Enable. A null archetype leaves the prop without one, as the bomb tests do. The caller
    // ends the prop with CGameObject::DestroyObject.
    template <class T>
    T* Make(const CParamBlockProp& block, CPropArchetype* archetype, bool enable = true)
    {
        T* prop = new T();
        prop->SetPropParameterBlock(&block);
        if (archetype)
            prop->SetArchetype(*archetype);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(0u, prop->Init());
        if (enable)
            prop->Enable();
        return prop;
    }
    static void Step(CGameOidProp* prop, float dt = kSpecialTick)
    {
        // The millisecond clock moves before the update and by the same amount as dt, so logic
        // based on time stamps and logic based on dt agree. Adding 0.5 rounds to the nearest
        // millisecond, so 0.05 s gives 50 even if the product falls slightly short.
        CGameTimer::suGameTimerLowerOrderMilliseconds += static_cast<uint32_t>(dt * 1000.0f + 0.5f);
        prop->PreCollideUpdate(dt);
        PropManager::Update(dt);
    }
    // Collects the first argument of each traced AddCharge call, in order. Nothing here clears the
    // trace, so the list grows over the whole test.
    static std::vector<float> Charges()
    {
        std::vector<float> out;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == "CGameOidGorbo::AddCharge")
                out.push_back(static_cast<float>(Qorv::CallTrace::Arg(i, 0)));
        return out;
    }
    // Counts the script calls recorded so far under exactly this name. The count is cumulative, so
    // a later check that still finds 1 shows that no second call was made.
    static int Calls(const char* name)
    {
        int count = 0;
        for (const auto& call : QorvTest::ScriptCalls())
            count += call.name == name ? 1 : 0;
        return count;
    }
    // The sound layer on the test bank, and one sound of it.
    CSoundArchetype* Blip()
    {
        // The sound layer starts on the first request only, and mbSound tells TearDown to reset
        // it.
        if (!mbSound)
        {
            SoundManager::SetForcedQuiet(false);
            EXPECT_EQ(0, QorvTest::StartSoundWithTestBank(mDisc));
            mbSound = true;
        }
        // The fixture keeps ownership, and the returned pointer survives growth of the vector
        // because each archetype has its own allocation.
        mSounds.emplace_back(QorvTest::MakeSingleArchetype("Beep", SoundManager::kCategorySFX,
                                                           CSoundArchetype::kSoundTypeFireAndForget));
        return mSounds.back().get();
    }

    CPhysicsParams mBox;
    CPhysicsParams mArmBox;
    CPropArchetype mArchetype;
    std::unique_ptr<CAnimObjectArchetype> mpAnim;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    DiscScratch mDisc;
    std::vector<std::unique_ptr<CSoundSingleArchetype>> mSounds;
    bool mbSound = false;
};

void ExpectNear(const Qorv::Vector3& expected, const Qorv::Vector3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Same rotation up to the quaternion's sign.
void ExpectSameRotation(const Qorv::Quat& a, const Qorv::Quat& b)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and q and
    // -q give 1 and -1 for the same rotation. The tolerance of 1e-4 allows about 0.028 rad, or 1.6
    // degrees.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(1.0f, std::fabs(dot), 1e-4f);
}

// ---- the mech's antenna ----

TEST_F(SpecialPropTest, TheAntennaIsAZapTargetThatChargesTheMechOnlyWhileDeployed)
{
    StandInMech mech;
    // The limit is far above what this test adds, about 1030 units, so clipping at a full battery
    // cannot distort the sums.
    mech.SetMaxCharge(100000.0f);
    const float start = mech.GetCharge(); // a new mech holds 50 s
    CSharedAvatarManager::Instance()->SetGorbo(&mech);
    CParamBlockGQAntenna block;
    block.mfChargeAccelTime = 1.0f;
    block.mfFinalChargeMultiplier = 0.5f;
    auto* antenna = Make<CGameOidGQAntenna>(block, Archetype({"extend_antenna", "retract_antenna"}));
    EXPECT_EQ(CGameOid::kTagAntenna, antenna->GetGameOidType());
    EXPECT_FALSE(antenna->GetStatusB() & CGameOidProp::kStatusBHitByMechZones);
    EXPECT_FALSE(antenna->IsDeployed());
    EXPECT_EQ(1.0f, antenna->GetAnimTimePercentage("retract_antenna")) << "a new antenna starts fully retracted";

    // Retracted: zaps neither glow nor charge.
    antenna->TakeDamage(100.0f, kDamageActionZap, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
    Step(antenna);
    EXPECT_TRUE(Charges().empty());
    EXPECT_FALSE(antenna->GetZapGlow().GetGlow().IsActive());
    EXPECT_EQ(CGameOidProp::kStateCarried, antenna->GetState()) << "its carrier places it each tick";
    EXPECT_TRUE(antenna->GetGameOidFlags() & CGameOid::kOidFlagProp) << "still a target while carried";

    // Deployed: damage x min(t, accel) / accel x multiplier, the ramp capped at "Charge Accel Time".
    antenna->DoDeploy();
    EXPECT_TRUE(antenna->IsDeployed());
    // Two hits of 60 and 40 land in the same tick, and the expected values use their sum of 100.
    // Damage is gathered during a tick and turned into charge by the update in Step.
    auto zap = [&]() {
        antenna->TakeDamage(60.0f, kDamageActionZap, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
        antenna->TakeDamage(40.0f, kDamageActionZap, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
        Step(antenna);
    };
    zap();
    // With an acceleration time of 1 s the first tick yields 100 x 0.05 x 0.5 = 2.5.
    EXPECT_FLOAT_EQ(100.0f * 0.05f * 0.5f, mech.GetCharge() - start) << "the first tick: dt / accel of the full rate";
    EXPECT_TRUE(antenna->GetZapGlow().GetGlow().IsActive()) << "the glow fades in";
    for (int i = 0; i < 29; ++i)
        zap();
    // There were 60 hits over 30 ticks but only 30 AddCharge calls, so the hits of one tick reach
    // the mech as a single charge.
    EXPECT_EQ(30u, Charges().size());
    float expected = 0.0f;
    // The ramp's 20 ticks sum to 100 x 0.5 x 10.5 = 525, and the remaining 10 ticks add 50 each,
    // which makes 1025.
    for (int i = 1; i <= 30; ++i)
        expected += 100.0f * std::min(0.05f * static_cast<float>(i), 1.0f) * 0.5f;
    EXPECT_NEAR(expected, mech.GetCharge() - start, 0.05f) << "20 ticks of ramp, then the full multiplier";
    EXPECT_GT(antenna->GetZapGlow().GetColour().r, 0) << "glow and flicker while the zap lasts";
    EXPECT_EQ(100.0f, antenna->GetHealth());

    // One tick without a zap restarts the ramp and fades to black.
    Step(antenna);
    EXPECT_EQ(0.0f, antenna->GetChargeTime());
    EXPECT_TRUE(antenna->GetZapGlow().GetGlow().IsActive());
    // The glow is still active here although its target is already black: it fades out instead of
    // switching off.
    EXPECT_EQ(0.0f, antenna->GetZapGlow().GetGlow().GetTarget().r);
    const float before = mech.GetCharge();
    antenna->TakeDamage(100.0f, kDamageActionZap, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
    Step(antenna);
    // Again 2.5, the same as the very first tick, which shows that the ramp began anew and did not
    // resume at its full rate.
    EXPECT_FLOAT_EQ(before + 2.5f, mech.GetCharge());

    // No other hit hurts it, and it never dies.
    for (EDamageAction action : {kDamageActionPlain, kDamageActionCollision, kDamageActionTransmogrify})
        antenna->TakeDamage(500.0f, action, kDamageStandard, Qorv::Vector3(), kInflictorPlayer1);
    // Kill and Die are called directly as well, since they could bypass the damage handling tested
    // just above.
    antenna->Kill();
    antenna->Die(kInflictorPlayer1);
    EXPECT_FALSE(antenna->IsDead());
    EXPECT_EQ(100.0f, antenna->GetHealth());
    CGameObject::DestroyObject(antenna);
}

// The attach matrix turns the antenna about x, then y, then z and then moves
// it by the offset; a missing bone follows the mesh's origin plus the offset.
TEST_F(SpecialPropTest, TheAntennaHangsOnItsBoneRotatedBeforeItIsOffset)
{
    CParamBlockGQAntenna block;
    block.mCarryOffset = Qorv::Vector3(1.0f, 0.0f, 0.0f);
    block.mCarryRotation = Qorv::Vector3(Qorv::kHalfPi, Qorv::kHalfPi, 0.0f);
    block.mpPhysicsParams = &mBox;
    auto* antenna = Make<CGameOidGQAntenna>(block, Archetype({"extend_antenna", "retract_antenna"}));
    auto* mesh = static_cast<CMesh*>(MakeMeshArchetype()->MakeVisual());
    ASSERT_NE(nullptr, mesh);
    mesh->SetPosRot(Qorv::Vector3(5.0f, 0.0f, 0.0f), Qorv::Quat());

    // An unknown bone makes AttachToBone return false, yet the antenna is still placed: mesh
    // origin (5, 0, 0) plus offset (1, 0, 0) gives (6, 0, 0).
    EXPECT_FALSE(antenna->AttachToBone(mesh, 99));
    Qorv::Vector3 pos;
    antenna->GetProvidedPos(pos);
    ExpectNear(Qorv::Vector3(6.0f, 0.0f, 0.0f), pos);

    ASSERT_TRUE(antenna->AttachToBone(mesh, 11));
    Qorv::Matrix4 bone;
    // The mesh wants an index here, while AttachToBone takes the bone's number, hence the lookup.
    mesh->GetBoneMatrix(mesh->GetBoneIndex(11), bone);
    Qorv::Vector3 expected;
    Qorv::MatrixTransformPoint(expected, Qorv::Vector3(1.0f, 0.0f, 0.0f), bone);
    antenna->GetProvidedPos(pos);
    ExpectNear(expected, pos); // the offset is not turned by the carry rotation
    Qorv::Quat rot;
    antenna->GetProvidedRot(rot);
    Qorv::Vector3 up;
    Qorv::QuatTransformVector(up, Qorv::Vector3(0.0f, 1.0f, 0.0f), rot);
    ExpectNear(Qorv::Vector3(1.0f, 0.0f, 0.0f), up); // up turned to z about x, then to x about y

    // Deployed, targeting aims at the top of its box.
    Qorv::Vector3 target;
    antenna->GetTargetPoint(target, ETargetPointType{});
    ExpectNear(pos, target);
    antenna->DoDeploy();
    antenna->GetTargetPoint(target, ETargetPointType{});
    // The antenna's up axis points along world x after its carry rotation, so the box height of 2
    // shows up in x and not in y.
    ExpectNear(Qorv::Vector3(pos.x + 2.0f, pos.y, pos.z), target);
    CGameObject::DestroyObject(antenna);
    // The mesh goes last because the antenna is attached to it.
    CVisual::DestroyObject(mesh);
}

// ---- the bomb ----

TEST_F(SpecialPropTest, APlantedBombBeepsEachIntervalAfterPlantingAndExplodesOnTime)
{
    CParamBlockBomb block;
    block.mpPhysicsParams = &mBox;
    block.mfCountdownTime = 6.0f;
    block.mfTimerBeepInterval = 2.5f;
    block.mBombDropOffset = Qorv::Vector3(0.0f, 0.0f, 1.0f);
    block.mpTimerBeepSound = Blip();
    auto* bomb = Make<CGameOidBomb>(block, nullptr);
    EXPECT_EQ(2500u, bomb->GetBeepIntervalMs());
    EXPECT_EQ(6000u, bomb->GetCountdownMs());

    // Carried on a bone: the carrier moves it each tick.
    auto* mesh = static_cast<CMesh*>(MakeMeshArchetype()->MakeVisual());
    mesh->SetPosRot(Qorv::Vector3(3.0f, 1.0f, 0.0f), Qorv::Quat());
    // The test mesh has no such bone, so this returns false, but the bomb follows the mesh all the
    // same and counts as carried after the next position update.
    EXPECT_FALSE(bomb->AttachToBone(mesh, 221));
    bomb->UpdatePosition(kSpecialTick);
    EXPECT_EQ(CGameOidProp::kStateCarried, bomb->GetState());
    // 100 ticks are 5 s, long enough for two beeps if the timer ran while the bomb is carried. The
    // silence checked below is what proves that it does not.
    for (int i = 0; i < 100; ++i)
        Step(bomb);
    EXPECT_FALSE(bomb->IsDead()) << "an unplanted bomb never counts down";
    EXPECT_EQ(0u, SoundManager::GetFireAndForgetCount());

    // No ground: 2 above the drop point; the drop offset follows the heading, the rotation does not.
    Qorv::Quat yawed;
    Qorv::QuatFromAxisAngle(yawed, Qorv::Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    // The carrier's pose has a yaw of 1.0, different from the heading passed to PlaceBomb, so the
    // result shows which of the two is used.
    bomb->ControlMotionUpdate(Qorv::Vector3(3.0f, 1.0f, 0.0f), yawed, kSpecialTick);
    bomb->PlaceBomb(Qorv::kHalfPi);
    EXPECT_EQ(CGameOidProp::kStateIdle, bomb->GetState());
    EXPECT_TRUE(bomb->GetBombFlags() & CGameOidBomb::kBombPlanted);
    Qorv::Vector3 pos;
    bomb->GetProvidedPos(pos);
    // The heading of a quarter turn swings the offset (0, 0, 1) to (1, 0, 0). From (3, 1, 0) that
    // gives (4, 1, 0), and the missing ground adds 2 in height.
    ExpectNear(Qorv::Vector3(4.0f, 3.0f, 0.0f), pos);
    Qorv::Quat rot;
    bomb->GetProvidedRot(rot);
    ExpectSameRotation(Qorv::Quat(), rot);
    ASSERT_EQ(1, Calls("GBL_OnBombPlanted"));
    EXPECT_EQ(std::vector<std::string>{"Type_None"}, QorvTest::ScriptCalls().back().strings);

    // Beeps at 2.5 s and 5 s, the death at 6 s.
    std::vector<int> beeps;
    // 120 ticks are exactly the 6 s countdown, so a bomb that is late by even one tick fails the
    // death check below.
    for (int tick = 1; tick <= 120 && !bomb->IsDead(); ++tick)
    {
        const unsigned int heard = SoundManager::GetFireAndForgetCount();
        Step(bomb);
        if (SoundManager::GetFireAndForgetCount() > heard)
            beeps.push_back(tick);
    }
    // Tick 50 is 2.5 s and tick 100 is 5 s after planting. The 5 s spent being carried do not
    // count, and a third beep at 7.5 s would come after the explosion.
    EXPECT_EQ((std::vector<int>{50, 100}), beeps);
    EXPECT_TRUE(bomb->IsDead());
    EXPECT_TRUE(bomb->GetBombFlags() & CGameOidBomb::kBombExploded);
    CGameObject::DestroyObject(bomb);
    CVisual::DestroyObject(mesh);
}

TEST_F(SpecialPropTest, ABombOfNoCountdownDiesOnTheFirstUpdateAndGoBoomWorksOnlyOnce)
{
    CParamBlockBomb block;
    block.mpPhysicsParams = &mBox;
    block.mfCountdownTime = 0.0f;
    block.mfTimerBeepInterval = 10.0f;
    auto* bomb = Make<CGameOidBomb>(block, nullptr);
    bomb->PlaceBomb(0.0f);
    EXPECT_FALSE(bomb->IsDead());
    // Planting alone does not kill it, even with a countdown of 0. The deadline is checked in the
    // update.
    Step(bomb);
    EXPECT_TRUE(bomb->IsDead());

    auto* carried = Make<CGameOidBomb>(block, nullptr);
    carried->ControlMotionUpdate(Qorv::Vector3(0.0f, 1.0f, 0.0f), Qorv::Quat(), kSpecialTick);
    EXPECT_TRUE(carried->IsBeingCarried());
    bool handled = false;
    // While the bomb is held, both collision handlers return true and the impact of 50 leaves its
    // health untouched.
    EXPECT_TRUE(carried->OnCollidedScenery(Qorv::Vector3(), Qorv::Vector3(0.0f, 1.0f, 0.0f), 50.0f));
    EXPECT_TRUE(carried->OnCollidedDynamicProp(bomb, Qorv::Vector3(), 50.0f, handled));
    EXPECT_EQ(100.0f, carried->GetHealth()) << "held, it takes no collision damage";
    carried->GoBoom();
    EXPECT_TRUE(carried->IsDead());
    // GoBoom sets the exploded flag without the planted one, so the two flags are independent and
    // exploded does not imply planted.
    EXPECT_TRUE(carried->GetBombFlags() & CGameOidBomb::kBombExploded);
    EXPECT_FALSE(carried->GetBombFlags() & CGameOidBomb::kBombPlanted);
    CGameObject::DestroyObject(bomb);
    CGameObject::DestroyObject(carried);
}

// ---- the gate ----

TEST_F(SpecialPropTest, AGateStartingUpShowsTheRaisedArmAndLowersItAcrossTheWay)
{
    CParamBlockGateArm block;
    block.mpPhysicsParams = &mBox;
    block.mpArmPhysicsParams = &mArmBox;
    block.mbStartArmUp = true;
    block.mfVerticalArmOffset = 1.0f;
    CPropArchetype* archetype = Archetype({"gateArmUp", "gateArmDown"});
    // Built by hand instead of through Make, because the gate has to be given its position before
    // Init, and Make has no step for that.
    auto* gate = new OpenGate();
    gate->SetPropParameterBlock(&block);
    gate->SetArchetype(*archetype);
    Qorv::Quat facing;
    Qorv::QuatFromAxisAngle(facing, Qorv::Vector3(0.0f, 1.0f, 0.0f), 0.5f);
    gate->InitializePosition(Qorv::Vector3(2.0f, 0.0f, 0.0f), facing);
    ASSERT_EQ(0u, gate->Init());
    gate->Enable();
    EXPECT_EQ(CGameOidGateArm::kArmUp, gate->GetArmPosition());
    EXPECT_EQ(1.0f, gate->GetAnimTimePercentage("gateArmUp"));
    const CPhysicsBody* arm = gate->GetArmBody().GetBody();
    ASSERT_NE(nullptr, arm);
    // The raised arm shares the post's yaw of 0.5 and has no tilt.
    Qorv::Quat upright;
    Qorv::QuatFromAxisAngle(upright, Qorv::Vector3(0.0f, 1.0f, 0.0f), 0.5f);
    Qorv::Quat rot;
    arm->GetRot(rot);
    ExpectSameRotation(upright, rot);

    gate->LowerGateArm(false);
    // The recorded position and the arm's body switch at once, while the animation is still under
    // way. Passing true instead jumps to the end of the animation, as the next test shows.
    EXPECT_EQ(CGameOidGateArm::kArmDown, gate->GetArmPosition());
    EXPECT_LT(gate->GetAnimTimePercentage("gateArmDown"), 1.0f) << "animated";
    Qorv::Quat across;
    // The tilt of -90 degrees about x lays the arm's long side, 3 units, flat across the way, and
    // the yaw of the post is kept.
    Qorv::QuatFromEuler(across, Qorv::Vector3(-Qorv::kHalfPi, 0.5f, 0.0f));
    arm->GetRot(rot);
    ExpectSameRotation(across, rot);

    // Out of the world and back: upright again until the next raise or lower.
    gate->_setPhysicsBodyState(CGameOidProp::kBodyRemoved);
    EXPECT_FALSE(gate->GetArmBody().IsInWorld());
    gate->_setPhysicsBodyState(CGameOidProp::kBodyKeyframedAtRest);
    EXPECT_TRUE(gate->GetArmBody().IsInWorld());
    Qorv::Vector3 at;
    arm->GetPos(at);
    // The post stands at (2, 0, 0) and the vertical arm offset of 1 lifts the arm's body to (2, 1,
    // 0).
    ExpectNear(Qorv::Vector3(2.0f, 1.0f, 0.0f), at);
    arm->GetRot(rot);
    ExpectSameRotation(upright, rot);

    // A dynamic post retires the arm for good.
    gate->_setPhysicsBodyState(CGameOidProp::kBodyDynamic);
    // Retirement is flagged right away, but the body is released only by the following update,
    // which is why a Step comes before the null check. The pointer in arm must not be used after
    // that Step.
    EXPECT_TRUE(gate->GetArmBody().IsRetired());
    Step(gate);
    EXPECT_EQ(nullptr, gate->GetArmBody().GetBody());
    gate->RaiseGateArm(false);
    EXPECT_EQ(CGameOidGateArm::kArmDown, gate->GetArmPosition());
    EXPECT_EQ(gate->GetAnimOb()->GetAnimNum("gateArmDown"), gate->GetAnimOb()->GetCurAnim())
        << "not even the animation";
    // Returning the post to a keyframed state does not bring the arm back, unlike the removal and
    // return tested above.
    gate->_setPhysicsBodyState(CGameOidProp::kBodyKeyframedAtRest);
    EXPECT_FALSE(gate->GetArmBody().IsInWorld());
    CGameObject::DestroyObject(gate);
}

// Here the arm has no body from the start, which differs from a retired arm: raising still updates
// the recorded position and the animation, whereas a retired arm ignores the request.
TEST_F(SpecialPropTest, AGateWithoutArmParamsStillRecordsItsArm)
{
    CParamBlockGateArm block;
    block.mpPhysicsParams = &mBox;
    auto* gate = Make<CGameOidGateArm>(block, Archetype({"gateArmUp", "gateArmDown"}));
    EXPECT_EQ(CGameOidGateArm::kArmDown, gate->GetArmPosition());
    EXPECT_EQ(nullptr, gate->GetArmBody().GetBody());
    gate->RaiseGateArm(true);
    EXPECT_EQ(CGameOidGateArm::kArmUp, gate->GetArmPosition());
    EXPECT_EQ(1.0f, gate->GetAnimTimePercentage("gateArmUp"));
    CGameObject::DestroyObject(gate);
}

// ---- the satellite dish ----

TEST_F(SpecialPropTest, ADishOpensAnNthPerFullZapNeverClosesAndReportsOnceWhenOpen)
{
    CParamBlockSatelliteAntenna block;
    block.mpPhysicsParams = &mBox;
    block.mpDishPhysicsParams = &mArmBox;
    auto* dish = Make<OpenDish>(block, Archetype({"open_antenna"}));
    // From rest, a constant acceleration a covers a x T x T / 2 in time T. With T = 3.3 s and a
    // quarter as the goal, a = 2 / (4 x 3.3 x 3.3), about 0.046 per second squared.
    EXPECT_FLOAT_EQ(2.0f / (4.0f * 3.3f * 3.3f), dish->GetOpeningAcceleration());
    EXPECT_EQ(0.0f, dish->GetAnimTimePercentage("open_antenna"));
    // One hit per tick keeps the zap unbroken. A Step without a hit ends it.
    auto zap = [&](int ticks, float dt) {
        for (int i = 0; i < ticks; ++i)
        {
            dish->TakeDamage(10.0f, kDamageActionZap, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
            Step(dish, dt);
        }
    };

    zap(10, kSpecialTick);
    EXPECT_EQ(0.0f, dish->GetProgress()) << "not deployable yet";
    EXPECT_FALSE(dish->GetZapGlow().GetGlow().IsActive()) << "no glow either";

    // Each separate zap of T (33 ticks of 0.1 s) opens a quarter; it counts as
    // open, and reports, only once the progress exceeds 1.
    dish->SetDeployable(true);
    float last = 0.0f;
    for (int zapCount = 1; zapCount <= 4; ++zapCount)
    {
        zap(33, 0.1f);
        EXPECT_NEAR(0.25f * static_cast<float>(zapCount), dish->GetProgress(), 1e-3f);
        EXPECT_GE(dish->GetProgress(), last);
        last = dish->GetProgress();
        // This tick without a hit resets the zap time but keeps the progress, so the next zap
        // starts slowly again and adds another quarter instead of continuing at speed.
        Step(dish, 0.1f); // the zap breaks off
        EXPECT_EQ(last, dish->GetProgress()) << "progress never falls";
        EXPECT_EQ(0.0f, dish->GetZapTime());
        // After the fourth zap the progress is 1 to within rounding, so whether the dish has
        // reported by then is left unchecked.
        if (zapCount < 4)
        {
            EXPECT_EQ(0, Calls("GBL_OnSatelliteAntennaOpened"));
        }
    }
    // A few more ticks carry the progress past 1, where it is clamped to exactly 1. The 20 ticks
    // that follow must not produce a second report.
    zap(5, 0.1f);
    EXPECT_TRUE(dish->IsFullyOpen());
    EXPECT_EQ(1.0f, dish->GetProgress());
    EXPECT_EQ(1.0f, dish->GetAnimTimePercentage("open_antenna"));
    zap(20, 0.1f);
    EXPECT_EQ(1, Calls("GBL_OnSatelliteAntennaOpened"));
    EXPECT_EQ(100.0f, dish->GetHealth()) << "zaps never hurt";

    // A zap after it stopped being deployable counts as none and fades the glow.
    dish->SetDeployable(false);
    // The hit arrives, but with the dish no longer deployable the zap time stays 0 and the glow
    // heads for black.
    zap(1, 0.1f);
    EXPECT_EQ(0.0f, dish->GetZapTime());
    EXPECT_EQ(0.0f, dish->GetZapGlow().GetGlow().GetTarget().r);

    dish->TakeDamage(30.0f, kDamageActionPlain, kDamageStandard, Qorv::Vector3(), kInflictorPlayer1);
    EXPECT_EQ(70.0f, dish->GetHealth()) << "other damage hurts it like any prop";
    CGameObject::DestroyObject(dish);
}

TEST_F(SpecialPropTest, OneUnbrokenZapOpensTheDishAfterAboutEightAndAQuarterSeconds)
{
    CParamBlockSatelliteAntenna block;
    block.mpPhysicsParams = &mBox;
    auto* dish = Make<OpenDish>(block, Archetype({"open_antenna"}));
    dish->SetDeployable(true);
    int ticks = 0;
    // The limit of 200 ticks, or 10 s, keeps a dish that does not open from hanging the test. The
    // time check below then fails instead.
    while (!dish->IsFullyOpen() && ticks < 200)
    {
        dish->TakeDamage(10.0f, kDamageActionZap, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
        Step(dish, kSpecialTick);
        ++ticks;
    }
    // The opening speed grows only during the first 3.3 s, which covers a quarter, and then stays
    // at 2 / (4 x 3.3), about 0.152 per second. The other three quarters take 4.95 s, 8.25 s in
    // total. Unlimited acceleration would need only 6.6 s. One tick of slack allows for the
    // progress having to exceed 1.
    EXPECT_NEAR(8.25f, static_cast<float>(ticks) * kSpecialTick, kSpecialTick + 1e-3f);
    EXPECT_EQ(1, Calls("GBL_OnSatelliteAntennaOpened"));
    CGameObject::DestroyObject(dish);
}

TEST_F(SpecialPropTest, TheDishBodyFollowsTheDishBoneUntilThePropTurnsDynamic)
{
    CParamBlockSatelliteAntenna block;
    block.mpPhysicsParams = &mBox;
    block.mpDishPhysicsParams = &mArmBox;
    auto* dish = Make<OpenDish>(block, Archetype({"open_antenna"}));
    // Puts the bodies into the world first. The Step that follows moves the dish's body onto its
    // bone.
    dish->_setPhysicsBodyState(CGameOidProp::kBodyKeyframedAtRest);
    ASSERT_TRUE(dish->GetDishBody().IsInWorld());
    Step(dish);
    Qorv::Matrix4 bone;
    dish->GetAnimOb()->GetBoneMatrix(CGameOidSatelliteAntenna::kDishTransform, bone);
    Qorv::Vector3 expected;
    // Transforming the zero point yields the bone's own position in the world.
    Qorv::MatrixTransformPoint(expected, Qorv::Vector3(0.0f, 0.0f, 0.0f), bone);
    Qorv::Vector3 at;
    dish->GetDishBody().GetBody()->GetPos(at);
    ExpectNear(expected, at);

    dish->_setPhysicsBodyState(CGameOidProp::kBodyDynamic);
    EXPECT_TRUE(dish->GetDishBody().IsRetired());
    // The dish's body leaves the world at once and is released by the next update, the same two
    // stages as the gate's arm.
    EXPECT_FALSE(dish->GetDishBody().IsInWorld());
    Step(dish);
    EXPECT_EQ(nullptr, dish->GetDishBody().GetBody());
    dish->Kill();
    // Deployable is switched on so that death is the only reason left for the zap to be ignored.
    dish->SetDeployable(true);
    dish->TakeDamage(10.0f, kDamageActionZap, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
    Step(dish);
    EXPECT_EQ(0.0f, dish->GetZapTime()) << "a dead dish ignores zaps";
    CGameObject::DestroyObject(dish);
}

} // namespace
