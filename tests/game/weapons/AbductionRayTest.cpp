// The abduction ray: its targeting volume (32 candidates, nearest carry
// point, first of equals, destroyed candidates forgotten), its tuning block
// (conversions and the link's refusals), the button actions with the one
// mode change an update, carrying, draining and abducting with the script
// callbacks in order, the special abduction zone's scripted drain, and what
// is drawn: the reticule spin, its r-squared size and nothing while busy.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/core/math/Scalar.h"
#include "framework/effect/CEffect.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/vehicles/ufo/CWeaponAbductionRay.h"
#include "game/world/CGameTriggerZones.h"
#include "platform/physics/KitTypes.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// This is the step handed to each weapon update. The per-tick expectations use it too: 20 health a
// second gives 0.6667 a tick.
constexpr float kRayTick = 1.0f / 30.0f;

// What happened, in order: script calls ("name@object") and hits ("hit amount").
std::vector<std::string> sRayLog;
// Not owned. It is set once the ray is switched on and cleared before the ray is freed, so a
// script call made during destruction finds null instead of a dying ray.
const CWeaponAbductionRay* spLoggingRay = nullptr;
// This has to be sampled inside the script call, because by the time the leave call returns the
// zone is already null.
bool sZoneSetAtDrainEnd = false;

std::string rayObjectName(CGameObject* object);

// Stands in for the script system. SetCaller takes a plain function, so what it sees goes into the
// statics above. Names with other prefixes return the same status but are not logged, which lets
// the tests compare the whole log.
int rayScriptCaller(const char* name, const SScriptArg* args, int count)
{
    std::string entry = name;
    // Searching backwards from position 0 can match only at the very start, so each rfind is a
    // prefix test.
    if (entry.rfind("GBL_OnAbductionRay", 0) != 0 && entry.rfind("GBL_SpecialAbduction", 0) != 0)
        return CScriptCallSeam::kStatusOk; // the props' own callbacks
    // Only a first argument that is an object adds a suffix, as in
    // "GBL_OnAbductionRayPickup@crate". The zone's drain calls are expected without one.
    if (count > 0 && args[0].meType == SScriptArg::kObject)
        entry += "@" + rayObjectName(args[0].mpObject);
    if (entry == "GBL_SpecialAbductionDrainEnd" && spLoggingRay)
        sZoneSetAtDrainEnd = spLoggingRay->GetSpecialZone() != nullptr;
    sRayLog.push_back(entry);
    return CScriptCallSeam::kStatusOk;
}

// A prop that logs its hits and may stand for another kind of actor.
class RayProp : public CGameOidProp
{
public:
    // The tag alone makes the prop pass for another kind of actor, so a test gets a car without
    // building a vehicle.
    explicit RayProp(const char* name, uint32_t tag = kTagProp) : mName(name) { SetGameOidType(tag); }
    std::string mName;
    void SetNotCarryable() { muFlags |= kFlagNotSaucerCarryable; }

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3& at,
                     EInflictorType inflictor) override
    {
        // Logged before the base class handles the hit, so anything the damage sets off comes
        // later in the log. Six characters cut the number rather than round it: 0.666667 becomes
        // "0.6666".
        sRayLog.push_back("hit " + std::to_string(amount).substr(0, 6) + " type " + std::to_string(type));
        CGameOidProp::_takeDamage(amount, action, type, at, inflictor);
    }
};

// A prop that is not tagged as human must be a RayProp, because mName is read through a
// static_cast. The tag is tested before the name is touched, so a human is answered with the fixed
// text at the end.
std::string rayObjectName(CGameObject* object)
{
    if (auto* prop = object ? static_cast<RayProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr)
        if (prop->GetGameOidType() != CGameOid::kTagAIHuman)
            return prop->mName;
    return object ? "human" : "null";
}

// Makes the two load steps callable, so a test can fill in the fields by hand and then convert and
// link the block without reading a record.
class RayBlock : public CParamBlockWeaponAbductionRay
{
public:
    using CParamBlockWeaponAbductionRay::_onLink;
    using CParamBlockWeaponAbductionRay::_onPostStuff;
};

// Each test starts with a ray already switched on, 10 units above ground at height 0, with nothing
// listed in its volume. Targets are entered by direct calls, and time moves only through Update.
class AbductionRayTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 10000;
        CGameOid::AllowDamage(true);
        // The inventory is shared by the whole process and the drain test changes an upgrade level
        // in it, so it is reset both here and in TearDown.
        CInventoryManager::Instance()->Reset();
        sRayLog.clear();
        sZoneSetAtDrainEnd = false;
        CScriptCallSeam::SetCaller(&rayScriptCaller);
        mPropBlock.mfMaxHealth = 10.0f;
        mPropBlock.mfCollideRadius = 0.5f;
        mPropBlock.mfTorsoHeight = 1.0f;
        mPropBlock.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        mPropBlock.muFlagsA |= CParamBlockProp::kCarryableBySaucer;
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mDrainEffect.reset(QorvTest::TestEffectArchetype::Make("Drain", 1.0f));
        mBlock.mfTargetingRadius = 4.0f;
        mBlock.mfHumanAbductionSpeed = 3.0f;
        mBlock.mfIdealTetherLength = 5.0f;
        mBlock.mfMaxTetherLength = 20.0f;
        mBlock.mfTooCloseBelowDist = 2.0f;
        mBlock.mfMinGroundClearance = 1.0f;
        mBlock.mfReticuleSpinVelocity = 360.0f;
        // With the two heights below, the scale is 1 up to height 5 and falls evenly to 0.5 at
        // height 15, where it stays.
        mBlock.mfReticuleMinScale = 0.5f;
        mBlock.mfRetScaleMaxHeight = 15.0f;
        mBlock.mfRetScaleMinHeight = 5.0f;
        mBlock.mpReticuleNoTarget = mModel.Get();
        mBlock.mpReticuleHasTarget = mModel.Get();
        mBlock.mpAbductionBeam = mModel.Get();
        mBlock.mfAbductionYOffset = 1.0f;
        mBlock.mpDrainEffect = mDrainEffect.get();
        // Indexed by upgrade level. There are only two entries, so level 1 is the last that has
        // its own rate.
        mBlock.mafDrainRate[0] = 20.0f;
        mBlock.mafDrainRate[1] = 40.0f;
        // Must follow the raw values, because it turns the spin velocity from degrees into radians
        // in place and squares the tether length. Running it again without restoring the degrees
        // would convert the velocity twice.
        ASSERT_EQ(0u, mBlock._onPostStuff());
        mSaucer.SetPosition(Vector3(0.0f, 10.0f, 0.0f));
        mSaucer.SetGroundHeights(10.0f, 10.0f);
        mpRay.reset(new CWeaponAbductionRay());
        ASSERT_TRUE(mpRay->Initialize(&mSaucer, &mBlock, false));
        mpRay->SwitchTo(false);
        mpRay->UpdatePosition();
        spLoggingRay = mpRay.get();
    }
    // The order matters. The ray goes first, while its props and the drain archetype still exist,
    // then the props and leftover effects, and only then the archetype. The script caller stays in
    // place until the objects are gone.
    void TearDown() override
    {
        spLoggingRay = nullptr;
        mpRay.reset();
        // Handles are kept instead of pointers because some tests destroy their own props, and a
        // stored pointer would dangle by now.
        for (uint32_t handle : mauProps)
            CGameObject::DestroyObject(CGameObject::FromHandle(handle));
        mauProps.clear();
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        mDrainEffect.reset();
        CScriptCallSeam::SetCaller(nullptr);
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // Takes over an object made with new: its handle is recorded and TearDown destroys it. The
    // parameter block and position are set before Init, and the caller's type is returned so that
    // humans and props share this path.
    template <class T>
    T* Place(T* prop, const Vector3& at)
    {
        prop->SetPropParameterBlock(&mPropBlock);
        prop->InitializePosition(at, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mauProps.push_back(prop->GetHandle());
        return prop;
    }
    RayProp* Prop(const char* name, const Vector3& at = Vector3(0.0f, 0.0f, 0.0f), uint32_t tag = CGameOid::kTagProp)
    {
        return Place(new RayProp(name, tag), at);
    }
    // The prop inside the volume, offered at the next update.
    template <class T>
    T* Offer(T* prop)
    {
        // Enters the prop by hand instead of waiting for a collision. The update then picks the
        // best listed candidate as the held object, which is already set before any pickup;
        // GetCarriedObject is what the tests check after one. The prop must therefore beat
        // everything else still listed.
        mpRay->GetTargeting().BodyEnter(prop);
        Update();
        EXPECT_EQ(prop, mpRay->GetHeldObject());
        return prop;
    }
    // Besides moving time on, an update allows the next mode change, so tests call it between two
    // button presses that should both count. The position is refreshed first, so that the weapon
    // works from the current aim point.
    void Update(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
            mpRay->UpdatePosition();
            mpRay->Update(kRayTick, nullptr);
        }
    }

    CParamBlockProp mPropBlock;
    RayBlock mBlock;
    std::unique_ptr<QorvTest::TestEffectArchetype> mDrainEffect;
    CGameOidUfo mSaucer;
    // Declared after the block and the saucer it was initialised with, so it is also destroyed
    // before them if TearDown has not already freed it.
    std::unique_ptr<CWeaponAbductionRay> mpRay;
    std::vector<uint32_t> mauProps;
};

// ---- the targeting volume ----

TEST_F(AbductionRayTest, TheVolumeIsATriggerOnLayer18InAGroupOfItsOwnAndKeepsItsFirstPlacement)
{
    CAbductionRayTargeting& volume = mpRay->GetTargeting();
    ASSERT_NE(nullptr, volume.GetBody());
    const uint32_t filter = volume.GetBody()->GetFilterInfo();
    // The filter word packs both the layer and the system group, which is why two volumes on the
    // same layer can still have different words.
    EXPECT_EQ(18u, Qorv::PhysicsKit::GetLayerFromFilterInfo(filter));
    EXPECT_NE(0u, Qorv::PhysicsKit::GetSystemGroupFromFilterInfo(filter));
    CWeaponAbductionRay other;
    EXPECT_EQ(nullptr, other.GetTargeting().GetBody()) << "built when first switched on";
    ASSERT_TRUE(other.GetTargeting().Initialize(1.0f));
    EXPECT_NE(filter, other.GetTargeting().GetBody()->GetFilterInfo()) << "each volume takes a new system group";
    EXPECT_TRUE(volume.IsActivated());
    EXPECT_TRUE(volume.GetBody()->IsInWorld());
    // Switched on at the saucer with 4 x the scale at height 10 (0.75).
    EXPECT_FLOAT_EQ(3.0f, volume.GetRadius());
    volume.ActivateCollision(9.0f, Vector3(5.0f, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(3.0f, volume.GetRadius()) << "a second activation changes nothing";
    Update();
    Vector3 at;
    volume.GetBody()->GetPosition(at);
    EXPECT_FLOAT_EQ(0.1f, mpRay->GetAimPoint().y) << "the ground below the saucer, 0.1 up";
    mpRay->SwitchFrom(true);
    EXPECT_FALSE(volume.IsActivated());
    EXPECT_EQ(nullptr, volume.GetBody()) << "freed while the ray is off";
}

// The 33rd is not recorded and its leave removes nothing; of two at the same
// distance the first listed wins; a listed prop no longer carryable is never
// the best; one destroyed while listed leaves the list.
TEST_F(AbductionRayTest, TheVolumeListsUpTo32AndNamesTheNearestFirstListedCarryableOne)
{
    CAbductionRayTargeting& volume = mpRay->GetTargeting();
    std::vector<RayProp*> props;
    // The props stand at x 2.00, 2.01 and so on up to 2.32. The ray is not updated in this test,
    // so only the volume's own list is at work.
    for (int i = 0; i < 33; ++i)
        props.push_back(Prop("p", Vector3(2.0f + 0.01f * i, 0.0f, 0.0f)));
    for (RayProp* prop : props)
        volume.BodyEnter(prop);
    EXPECT_EQ(32, volume.GetCandidateCount());
    volume.BodyLeave(props[32]);
    EXPECT_EQ(32, volume.GetCandidateCount()) << "the unrecorded 33rd leaves nothing";
    // Trims the list to the first two props, which are removed in turn once their successors
    // exist.
    for (int i = 2; i < 32; ++i)
        volume.BodyLeave(props[i]);
    ASSERT_EQ(2, volume.GetCandidateCount());

    RayProp* twin = Prop("twin", Vector3(-2.0f, 0.0f, 0.0f));
    RayProp* left = Prop("left", Vector3(0.0f, 0.0f, -2.0f));
    volume.BodyLeave(props[0]);
    volume.BodyLeave(props[1]);
    // Entered in the opposite order to their creation, so the result shows that order of entry
    // decides a tie, not age.
    volume.BodyEnter(left);
    volume.BodyEnter(twin);
    // Both props are 2 units from the vertical axis through this point and at the same height, so
    // neither is nearer and only their order in the list can decide.
    const Vector3 point(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(left, volume.GetBestTarget(point)) << "equal distances keep the first listed";

    // Changed after the prop was listed, so the choice has to test carryability each time it is
    // asked, not only on entry.
    left->SetNotCarryable();
    EXPECT_EQ(twin, volume.GetBestTarget(point));
    EXPECT_EQ(2, volume.GetCandidateCount()) << "it stays listed";

    // No leave is reported for this prop; its destruction alone must take it off the list. That
    // leaves only the one that cannot be carried, hence no best target but a list that is not
    // empty.
    CGameObject::DestroyObject(twin);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(1, volume.GetCandidateCount());
    EXPECT_EQ(nullptr, volume.GetBestTarget(point));
    EXPECT_TRUE(volume.HasTargets()) << "a listed prop that is not carryable still counts";
}

// ---- the tuning block ----

TEST_F(AbductionRayTest, TheBlockConvertsOnceAndItsLinkRefusesEqualHeightsAndMissingModels)
{
    EXPECT_NEAR(2.0f * Qorv::kPi, mBlock.mfReticuleSpinVelocity, 1e-4f);
    EXPECT_FLOAT_EQ(400.0f, mBlock.mfMaxTetherLengthSquared);
    // The three heights cover both ends and the middle: 0 is held at 1, 10 lies halfway between 5
    // and 15 and gives 1 - 0.5 * 0.5 = 0.75, and 40 is held at 0.5.
    EXPECT_FLOAT_EQ(1.0f, mBlock.GetReticuleScale(0.0f));
    EXPECT_FLOAT_EQ(0.75f, mBlock.GetReticuleScale(10.0f));
    EXPECT_FLOAT_EQ(0.5f, mBlock.GetReticuleScale(40.0f));
    EXPECT_EQ(0u, mBlock._onLink());

    QorvTest::LogCapture log;
    struct SCase
    {
        float maxHeight;
        int missing; // -1 none, else which model is null
    };
    // The first case has all its models but equal heights, 5 and 5, a span of zero to divide by.
    // The others have good heights and lack one model each, so every refusal has a single cause.
    for (const SCase c : {SCase{5.0f, -1}, SCase{15.0f, 0}, SCase{15.0f, 1}, SCase{15.0f, 2}})
    {
        RayBlock block;
        block.mfRetScaleMinHeight = 5.0f;
        block.mfRetScaleMaxHeight = c.maxHeight;
        block.mfReticuleMinScale = 0.5f;
        Qorv::RenderObject** models[3] = {&block.mpReticuleNoTarget, &block.mpReticuleHasTarget,
                                          &block.mpAbductionBeam};
        for (int i = 0; i < 3; ++i)
            *models[i] = i == c.missing ? nullptr : mModel.Get();
        // The conversion accepts even the equal heights and must still give a finite scale.
        // Refusing the block is left to the link step, which logs one error per case, four in all.
        ASSERT_EQ(0u, block._onPostStuff());
        EXPECT_TRUE(std::isfinite(block.GetReticuleScale(10.0f))) << c.maxHeight;
        EXPECT_NE(0u, block._onLink()) << c.maxHeight << " " << c.missing;
    }
    EXPECT_EQ(4u, log.Texts(Qorv::Log::kError).size());
}

// ---- the buttons ----

TEST_F(AbductionRayTest, APickupCarriesTheTargetAndCallsTheScriptAfterThePropHeardIt)
{
    mpRay->PickupButtonPress();
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, mpRay->GetMode()) << "nothing targeted";
    EXPECT_FALSE(mpRay->IsActionTaken());
    RayProp* crate = Offer(Prop("crate"));
    EXPECT_TRUE(mpRay->HasAbductionTargetInRange());
    mpRay->PickupButtonPress();
    EXPECT_EQ(CWeaponAbductionRay::kModeCarrying, mpRay->GetMode());
    EXPECT_EQ(crate, mpRay->GetCarriedObject());
    EXPECT_NE(0u, crate->GetStatusC() & CGameOidProp::kStatusCInAbductionRay);
    EXPECT_EQ(std::vector<std::string>({"GBL_OnAbductionRayPickup@crate"}), sRayLog);
    // Without this update the second press would be refused for being in the same tick as the
    // first, and the test would not show that carrying itself refuses it.
    Update();
    mpRay->PickupButtonPress();
    EXPECT_EQ(1u, sRayLog.size()) << "a pickup while carrying does nothing";
}

// The drop is taken, the pickup refused until the next update.
TEST_F(AbductionRayTest, DropAndPickupInOneTickTakeOnlyTheDrop)
{
    RayProp* crate = Offer(Prop("crate"));
    mpRay->PickupButtonPress();
    // The pickup has used this tick's mode change, so the drop needs a new one.
    Update();
    mpRay->DropButtonPress();
    mpRay->PickupButtonPress();
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, mpRay->GetMode());
    // The crate is let go but never left the volume, which is why the next update can offer it
    // again.
    EXPECT_EQ(nullptr, mpRay->GetHeldObject());
    EXPECT_EQ(std::vector<std::string>({"GBL_OnAbductionRayPickup@crate", "GBL_OnAbductionRayRelease@crate"}), sRayLog);
    Update();
    EXPECT_EQ(crate, mpRay->GetHeldObject()) << "offered again at the next update";
}

// A refused press must not use up the tick. Here the drop follows a refused abduct, and the abduct
// follows a refused drain, each without an update in between, and both still work.
TEST_F(AbductionRayTest, DrainPressesSkipHumansAndAbductPressesSkipEverythingElse)
{
    RayProp* car = Offer(Prop("car", Vector3(0.0f, 0.0f, 0.0f), CGameOid::kTagCar));
    mpRay->PickupButtonPress();
    Update();
    mpRay->AbductAIButtonPress();
    EXPECT_EQ(CWeaponAbductionRay::kModeCarrying, mpRay->GetMode());
    EXPECT_FALSE(mpRay->IsActionTaken());
    mpRay->DropButtonPress();
    // The human is placed where the car stands. If the car stayed listed it would come first among
    // equals and could be offered again.
    mpRay->GetTargeting().BodyLeave(car);
    Update();

    CGameOidAIHuman* human = Offer(Place(new CGameOidAIHuman(), Vector3(0.0f, 0.0f, 0.0f)));
    mpRay->PickupButtonPress();
    Update();
    mpRay->DrainButtonPress();
    EXPECT_EQ(CWeaponAbductionRay::kModeCarrying, mpRay->GetMode());
    EXPECT_FALSE(mpRay->IsActionTaken());
    mpRay->AbductAIButtonPress();
    EXPECT_EQ(CWeaponAbductionRay::kModeAbducting, mpRay->GetMode());
    EXPECT_FALSE(mpRay->SwitchFrom(false)) << "no switch-off while a human rises";
    // 3 units a second from 1 unit up to the saucer's 10.
    for (int i = 0; i < 200 && mpRay->GetMode() == CWeaponAbductionRay::kModeAbducting; ++i)
        Update();
    // About 9 units at 3 a second is 3 seconds, or some 90 ticks. The limit of 200 only stops the
    // loop if the human never arrives, and this check then fails.
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, mpRay->GetMode());
    EXPECT_TRUE(human->IsDead()) << "the saucer abducts it";
    const std::vector<std::string> tail(sRayLog.end() - 1, sRayLog.end());
    EXPECT_EQ(std::vector<std::string>({"GBL_OnAbductionRayAbduct@human"}), tail);
    // The entry just before the abduction is still the pickup, so no release was logged between
    // them.
    EXPECT_EQ(std::string("GBL_OnAbductionRayPickup@human"), sRayLog[sRayLog.size() - 2])
        << "an abduction has no release callback";
}

// 20 health a second at 1/30 s takes 2/3 a tick; the tick that would take
// more than is left takes exactly the rest, counts item 22 and lets go before
// the damage lands. An upgrade level beyond the table takes the last rate.
TEST_F(AbductionRayTest, DrainingTakesTheRateEachTickAndTheRestOnTheLastWithTheReleaseFirst)
{
    RayProp* barrel = Offer(Prop("barrel"));
    mpRay->PickupButtonPress();
    Update();
    mpRay->DrainButtonPress();
    ASSERT_EQ(CWeaponAbductionRay::kModeDraining, mpRay->GetMode());
    ASSERT_NE(nullptr, mpRay->GetDrainEffect());
    EXPECT_TRUE(mpRay->GetDrainEffect()->IsEnabled());
    sRayLog.clear();
    Update();
    ASSERT_EQ(1u, sRayLog.size());
    EXPECT_EQ("hit 0.6666 type 29", sRayLog[0]);
    EXPECT_NEAR(10.0f - 2.0f / 3.0f, barrel->GetHealth(), 1e-4f);
    EXPECT_NEAR(100.0f, mSaucer.GetHealth(), 1e-4f) << "the saucer is full";

    // Level 7 is past the end of the two-entry table, so the last rate applies: 40 / 30 = 1.3333 a
    // tick.
    CInventoryManager::Instance()->SetUpgradeLevel(12, 0, 7, false);
    const float before = barrel->GetHealth();
    sRayLog.clear();
    Update();
    EXPECT_NEAR(before - 40.0f * kRayTick, barrel->GetHealth(), 1e-4f) << "level 7 drains at level 1's rate";

    sRayLog.clear();
    // After 0.6667 and 1.3333 the barrel has 8 health left, about six ticks at the higher rate.
    // The limit of 20 only keeps a drain that never ends from hanging the test.
    for (int i = 0; i < 20 && mpRay->GetMode() == CWeaponAbductionRay::kModeDraining; ++i)
        Update();
    ASSERT_GE(sRayLog.size(), 2u);
    EXPECT_EQ("GBL_OnAbductionRayRelease@barrel", sRayLog[sRayLog.size() - 2]) << "released before the damage";
    // Only the start of the entry is compared, because the size of the last hit depends on how
    // rounding has added up.
    EXPECT_EQ(0u, sRayLog.back().find("hit "));
    EXPECT_TRUE(barrel->IsDead());
    EXPECT_FALSE(mpRay->GetDrainEffect()->IsEnabled());
    EXPECT_EQ(1u, CInventoryManager::Instance()->GetItemCount(
                      CInventoryManager::InventoryItemSpec(static_cast<CInventoryManager::EInventoryItemGeneral>(22))));
}

// A held object destroyed while draining: nothing held, mode none, and the
// drain's effect hidden (its endless rumble finished) at once.
TEST_F(AbductionRayTest, AHeldObjectDestroyedWhileDrainingEndsTheDrainsEffect)
{
    RayProp* barrel = Offer(Prop("barrel"));
    mpRay->PickupButtonPress();
    Update();
    mpRay->DrainButtonPress();
    ASSERT_TRUE(mpRay->GetDrainEffect()->IsEnabled());
    CGameObject::DestroyObject(barrel);
    CGameObject::PurgeDeadObjects();
    // No update has run since the destruction, so the ray must have let go in response to it and
    // not on its next tick.
    EXPECT_EQ(nullptr, mpRay->GetHeldObject());
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, mpRay->GetMode());
    EXPECT_FALSE(mpRay->GetDrainEffect()->IsEnabled());
    // The ray must also get through a tick with its object gone. The beam, unlike the effect, is
    // checked only after that tick.
    Update();
    EXPECT_FALSE(mpRay->GetDrainBeam().IsEnabled());
}

// The crate is moved by hand to either side of the height limit. It has to survive the lower
// position, since the second step needs it still carried.
TEST_F(AbductionRayTest, ACarriedObjectRisingAboveTheWeaponIsDroppedWithTheRelease)
{
    RayProp* crate = Offer(Prop("crate"));
    mpRay->PickupButtonPress();
    Update();
    EXPECT_TRUE(mpRay->GetTetherBeam().IsEnabled());
    // Its carry point 0.9, then 1.1 above the weapon.
    Vector3 carry;
    crate->GetSaucerCarryPos(carry);
    Vector3 at;
    crate->GetProvidedPos(at);
    for (float rise : {0.9f, 1.1f})
    {
        // carry - at is the offset from the prop's position to its carry point. Taking it off puts
        // the carry point itself, not the prop's origin, exactly rise above the weapon.
        crate->InitializePosition(mpRay->GetPos() + Vector3(0.0f, rise, 0.0f) - (carry - at), Qorv::Quat());
        Update();
        EXPECT_EQ(rise < 1.0f, mpRay->GetMode() == CWeaponAbductionRay::kModeCarrying) << rise;
    }
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, mpRay->GetMode());
    EXPECT_EQ(std::string("GBL_OnAbductionRayRelease@crate"), sRayLog.back());
    EXPECT_FALSE(mpRay->GetTetherBeam().IsEnabled());
}

// Inside a zone a drain needs no held object, and it does not finish by itself: three updates
// change nothing. Leaving must make the end call while the ray still has the zone, then clear it.
TEST_F(AbductionRayTest, LeavingTheZoneDuringAScriptedDrainEndsItBeforeTheZoneIsForgotten)
{
    CTriggerZoneSpecialAbduction zone;
    mpRay->DrainButtonPress();
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, mpRay->GetMode()) << "no drain with nothing held outside a zone";
    mpRay->SpecialAbductionZoneEnter(&zone);
    mpRay->DrainButtonPress();
    EXPECT_EQ(CWeaponAbductionRay::kModeDraining, mpRay->GetMode());
    Update(3);
    EXPECT_EQ(CWeaponAbductionRay::kModeDraining, mpRay->GetMode()) << "the scripts run it";
    // The zone is a local and the ray keeps a pointer to it, so it has to be left before the test
    // returns and the fixture tears the ray down.
    mpRay->SpecialAbductionZoneLeave(&zone);
    EXPECT_EQ(std::vector<std::string>({"GBL_SpecialAbductionDrainBegin", "GBL_SpecialAbductionDrainEnd"}), sRayLog);
    EXPECT_TRUE(sZoneSetAtDrainEnd);
    EXPECT_EQ(nullptr, mpRay->GetSpecialZone());
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, mpRay->GetMode());
}

// ---- what is drawn ----

// 360 degrees a second at 30 ticks turns 12 degrees a tick and wraps at pi;
// scale 0.5 draws the reticule a quarter of its size; the translation stays the aim point.
TEST_F(AbductionRayTest, TheReticuleSpinsTwelveDegreesATickAndDrawsAtTheScaleSquared)
{
    // The top of the range is moved to the saucer's own height of 10, so the scale is at its
    // minimum of 0.5.
    mBlock.mfReticuleMinScale = 0.5f;
    mBlock.mfRetScaleMaxHeight = 10.0f;
    // SetUp already converted the velocity to radians, so the degrees are put back before the
    // second conversion. Otherwise 2 pi would be read as degrees and the reticule would barely
    // turn.
    ASSERT_EQ(0u, (mBlock.mfReticuleSpinVelocity = 360.0f, mBlock._onPostStuff()));
    float previous = mpRay->GetReticuleSpinAngle();
    // 40 ticks of 12 degrees make 480, more than a full turn, so the wrap is crossed at least
    // once.
    for (int i = 0; i < 40; ++i)
    {
        Update();
        float step = mpRay->GetReticuleSpinAngle() - previous;
        // On the tick that wraps, the raw difference is 12 - 360 = -348 degrees; adding a full
        // turn gives 12 again.
        if (step < -Qorv::kPi)
            step += 2.0f * Qorv::kPi;
        EXPECT_NEAR(2.0f * Qorv::kPi * kRayTick, step, 1e-4f) << i;
        EXPECT_LE(std::fabs(mpRay->GetReticuleSpinAngle()), Qorv::kPi + 1e-5f);
        previous = mpRay->GetReticuleSpinAngle();
    }
    EXPECT_FLOAT_EQ(0.5f, mpRay->GetReticuleScale());
    const Qorv::Matrix4& m = mpRay->GetReticuleMatrix();
    // Each of the first three rows is an axis, and its length is the drawn scale: 0.5 * 0.5 =
    // 0.25.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(
            0.25f,
            std::sqrt(m.m[4 * r] * m.m[4 * r] + m.m[4 * r + 1] * m.m[4 * r + 1] + m.m[4 * r + 2] * m.m[4 * r + 2]),
            1e-5f)
            << r;
    // Element 13 is the height in the translation row. It is compared exactly, as the scaling must
    // not touch it.
    EXPECT_EQ(mpRay->GetAimPoint().y, m.m[13]);
    EXPECT_EQ(11.0f, mpRay->GetBeamMatrix().m[13]) << "the beam mesh hangs at the offset above the saucer";
}

// Goes through the drawing states in one run: no target, zone, ground too far, target offered,
// carrying and EMP.
TEST_F(AbductionRayTest, NothingIsDrawnWhileBusyOrUnderEMPAndTheZoneShowsTheTargetReticule)
{
    Update();
    EXPECT_TRUE(mpRay->WouldDrawBeam());
    EXPECT_EQ(mpRay->GetReticule(false), mpRay->GetReticuleToDraw());
    CTriggerZoneSpecialAbduction zone;
    mpRay->SpecialAbductionZoneEnter(&zone);
    EXPECT_EQ(mpRay->GetReticule(true), mpRay->GetReticuleToDraw()) << "the zone counts as a target";
    mpRay->SpecialAbductionZoneLeave(&zone);
    mSaucer.SetGroundHeights(17.0f, 17.0f);
    Update();
    EXPECT_EQ(nullptr, mpRay->GetReticuleToDraw()) << "ground out of range";
    EXPECT_TRUE(mpRay->WouldDrawBeam());
    // 17 / 20 is 0.85. At height 25 the same division would give 1.25, which is held at 1.
    EXPECT_FLOAT_EQ(17.0f / 20.0f, mpRay->GetBeamAnimFraction());
    mSaucer.SetGroundHeights(25.0f, 25.0f);
    Update();
    EXPECT_FLOAT_EQ(1.0f, mpRay->GetBeamAnimFraction());
    // Takes effect with the update inside Offer.
    mSaucer.SetGroundHeights(10.0f, 10.0f);

    Offer(Prop("crate"));
    EXPECT_EQ(mpRay->GetReticule(true), mpRay->GetReticuleToDraw());
    mpRay->PickupButtonPress();
    EXPECT_FALSE(mpRay->WouldDrawBeam());
    EXPECT_EQ(nullptr, mpRay->GetReticuleToDraw());
    // EMP also ends the carrying, and mode none alone would draw again, so the last two checks
    // show that EMP itself hides both the beam and the reticule.
    mpRay->SetEMPEffect(true);
    EXPECT_EQ(CWeaponAbductionRay::kModeNone, mpRay->GetMode()) << "EMP lets go";
    EXPECT_FALSE(mpRay->WouldDrawBeam());
    EXPECT_EQ(nullptr, mpRay->GetReticuleToDraw());
}

// The block is read from a record here, so this test needs neither the saucer nor the ray of the
// fixture above.
class AbductionRayRecordTest : public QorvTest::ObjectRecordTest
{};

TEST_F(AbductionRayRecordTest, ListsItsLabelsInOrder)
{
    using namespace QorvTest::PropertyType;
    // The list is compared whole and in order, so adding, renaming or moving a property fails
    // here. The spelling matters, odd spaces and dots included, because the record below addresses
    // its values by these labels.
    const std::vector<QorvTest::Label> expected = {{"Targeting Radius", kFloat},
                                                   {"Human Abduction Speed", kFloat},
                                                   {"Ideal Tether Length", kFloat},
                                                   {"Max Tether Length", kFloat},
                                                   {"Too Close Below Dist", kFloat},
                                                   {"Min Ground Clearance", kFloat},
                                                   {"Spring Constant- Vertical", kFloat},
                                                   {"Spring Constant- Horizontal", kFloat},
                                                   {"Damping Constant- Vertical", kFloat},
                                                   {"Damping Constant- Horizontal", kFloat},
                                                   {"Targeting Reticule No Targ", kAsset},
                                                   {"Targeting Reticule Has Targ", kAsset},
                                                   {"Reticule Spin Velocity (Deg/sec)", kFloat},
                                                   {"Reticule Min Scale", kFloat},
                                                   {"Ret Scale Max Height", kFloat},
                                                   {"Ret Scale Min Height (scale=1)", kFloat},
                                                   {"Abduction Beam", kAsset},
                                                   {"Abduction Y Offset", kFloat},
                                                   {"Tether Texture", kAsset},
                                                   {"Tether Color", kColor},
                                                   {"Effect Arch- Tether End", kInstance},
                                                   {"Drain Texture", kAsset},
                                                   {"Drain Color", kColor},
                                                   {"Effect Arch- Drain", kInstance},
                                                   {"Tether Loop Sound Ref", kInstance},
                                                   {"Drain Loop Sound Arch", kInstance},
                                                   {"Abduct Sound Arch", kInstance},
                                                   {"Switch To Vib.", kInstance},
                                                   {"Pickup Vib.", kInstance},
                                                   {"Abduct Vib.", kInstance},
                                                   {"Drain Death Vib.", kInstance},
                                                   {"Invalid Target Vib.", kInstance},
                                                   {"Drain Vib. Seq.", kInstance},
                                                   {"Drain Rate Base (HP/SEC)", kFloat},
                                                   {"Drain Rate Level 1 (HP/SEC)", kFloat}};
    EXPECT_EQ(expected, QorvTest::ListedLabels(CParamBlockWeaponAbductionRay::sPropertyList));
    // A block read without its models fails its link, logged.
    Qorv::Tools::SObjectRecord record{0x7A0000001ull, "CParamBlockWeaponAbductionRay", "AbductRayParams", {}};
    // The two heights differ, so the refusal can come only from the models that are not given. 90
    // degrees a second shows the conversion running as part of the read, and the tether colour,
    // absent here, shows its default alpha.
    record.List("CParamBlockWeaponAbductionRay", Qorv::Tools::PropertyListBuilder()
                                                     .Float("Ret Scale Max Height", 30.0f)
                                                     .Float("Ret Scale Min Height (scale=1)", 5.0f)
                                                     .Float("Reticule Spin Velocity (Deg/sec)", 90.0f));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponAbductionRay>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_NEAR(Qorv::kPi / 2.0f, block->mfReticuleSpinVelocity, 1e-5f);
    EXPECT_EQ(255, block->mTetherColor.a);
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    // The uid no longer resolves once the link has failed, so block is not read after this point.
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(0x7A0000001ull));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    // Counts this exact text, so other errors from the link do not matter but a repeat of this one
    // does.
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(),
                            "Weapons: an abduction ray block has no \"Targeting Reticule No Targ\""));
}

} // namespace
