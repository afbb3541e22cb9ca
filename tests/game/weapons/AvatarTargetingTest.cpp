// Avatar targeting over real props in a small spatial grid: the position
// weight, the six slots, the listener registrations, the lock target, other
// players' avatars and the mech's category weights.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/containers/FixedArray.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CSpacialManager.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/vehicles/CGameOidGorboTargeting.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kRange = 20.0f;
constexpr float kInvalid = CGameOidAvatarTargeting::INVALID_TARGET_WEIGHT;
const Vector3 kOrigin(0.0f, 0.0f, 0.0f);
const Vector3 kAhead(0.0f, 0.0f, 1.0f); // yaw 0

// A 30-degree cone with no forgiveness, angle and distance weighed alike.
STargetingParams Cone30(float forgiveness = 0.0f)
{
    STargetingParams params;
    params.mfConeCosine = std::cos(30.0f * 0.01745329f);
    params.mfConeForgiveness = forgiveness;
    params.mfAngleDistancePriority = 0.5f;
    return params;
}

class AvatarTargetingTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CGameOid::AllowDamage(true);
        // 8 m cells over x and z in -32..32.
        ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(kOrigin, Vector3(8.0f, 100.0f, 8.0f), 8, 8));
        Fill(mBlock, 0);
        Fill(mPKBlock, CParamBlockProp::kPKTargetableByZeth);
    }
    static void Fill(CParamBlockProp& block, uint32_t flagsA, float throwDamage = 0.0f)
    {
        block.mfMaxHealth = 10.0f;
        block.mfCollideRadius = 0.5f;
        block.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        block.muFlagsA = flagsA;
        block.muFlagsB = CParamBlockProp::kShadowOffAlways;
        block.mfGQThrowDamageGiven = throwDamage;
    }
    void TearDown() override
    {
        mpTargeting.reset();
        CPlayerManager::smiNumPlayers = 0;
        for (CPlayer*& player : CPlayerManager::smapPlayerList)
            player = nullptr;
        CGameObject::PurgeDeadObjects();
        CSpacialManager::DestroyInstance();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // An enabled prop whose target point is at `point`.
    template <class T = CGameOidProp>
    T* Make(const Vector3& point, uint32_t tag = CGameOid::kTagProp, const CParamBlockProp* block = nullptr)
    {
        T* prop = new T();
        prop->SetPropParameterBlock(block ? block : &mBlock);
        EXPECT_EQ(0u, prop->Init());
        Place(prop, point);
        prop->SetGameOidType(tag);
        prop->Enable();
        return prop;
    }
    // Puts the prop's target point (above its position) at `point`.
    static void Place(CGameOidProp* prop, const Vector3& point)
    {
        prop->InitializePosition(point, Qorv::Quat());
        Vector3 above;
        prop->GetTargetPoint(above, kTargetPointDefault);
        prop->InitializePosition(Vector3(point.x, 2.0f * point.y - above.y, point.z), Qorv::Quat());
    }
    void Aim(float minDistance = 0.0f, int playerIndex = 0)
    {
        mpTargeting->ManageWiiTargeting(mParams, kRange, playerIndex, kOrigin, kAhead, false, kTargetPointDefault,
                                        false, minDistance);
    }
    CGameOid* Target(int slot) const { return mpTargeting->GetTarget(slot); }

    CParamBlockProp mBlock;
    CParamBlockProp mPKBlock;
    STargetingParams mParams = Cone30();
    std::unique_ptr<CGameOidAvatarTargeting> mpTargeting{new CGameOidAvatarTargeting(nullptr)};
};

TEST_F(AvatarTargetingTest, PositionWeightFollowsTheAimLineTheConeAndTheLimits)
{
    const struct
    {
        const char* what;
        Vector3 point;
        float radius;
        float minDistance;
        float lo, hi; // expected weight within [lo, hi]
    } cases[] = {
        {"on the aim line: len / range", {0, 0, 10}, 0.5f, 0.0f, 0.5f, 0.5f},
        {"aim line pierces the sphere: still len / range", {0.3f, 0, 10}, 0.5f, 0.0f, 0.5f, 0.5f},
        {"behind the origin", {0, 0, -5}, 0.5f, 0.0f, kInvalid, kInvalid},
        {"beyond range", {0, 0, 25}, 0.5f, 0.0f, kInvalid, kInvalid},
        {"nearer than the minimum distance", {0, 0, 3}, 0.5f, 4.0f, kInvalid, kInvalid},
        {"outside the cone", {10, 0, 10}, 0.5f, 0.0f, kInvalid, kInvalid},
        {"off-axis in the cone", {2, 0, 10}, 0.5f, 0.0f, 1.001f, 2.0f},
        {"within 0.01 after the radius pull-in", {0.3f, 0, 0}, 0.5f, 0.0f, 0.0f, 0.0f},
        {"at the origin, before the minimum distance test", {0, 0, 0.005f}, 0.0f, 0.0f, 0.0f, 0.0f},
        {"negative reach on the aim line stays on the line", {0, 0, 10}, -1.0f, 0.0f, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        const float w =
            mpTargeting->_getTargetPositionWeight(mParams, kRange, c.point, kOrigin, kAhead, c.radius, c.minDistance);
        EXPECT_GE(w, c.lo) << c.what;
        EXPECT_LE(w, c.hi) << c.what;
    }
    // Off-axis: the sphere's nearest point (1.5, 0, 10), blended half angle, half distance.
    const float len = std::sqrt(1.5f * 1.5f + 100.0f);
    const float expected = 1.0f + 0.5f * (1.0f - 10.0f / len) / (1.0f - mParams.mfConeCosine) + 0.5f * len / kRange;
    EXPECT_NEAR(expected, mpTargeting->_getTargetPositionWeight(mParams, kRange, {2, 0, 10}, kOrigin, kAhead, 0.5f, 0),
                1e-5f);
    // Forgiveness widens the sphere: the same object is now pierced.
    EXPECT_FLOAT_EQ(0.5f,
                    mpTargeting->_getTargetPositionWeight(Cone30(1.5f), kRange, {2, 0, 10}, kOrigin, kAhead, 0.5f, 0));
}

TEST_F(AvatarTargetingTest, SlotsTakeTheBestOfTheirCategoryFromTheGrid)
{
    CGameOidProp* crate = Make({0, 0, 8});                              // living prop, on the line
    CGameOidProp* pk = Make({2, 0, 12}, CGameOid::kTagProp, &mPKBlock); // off-axis, psychokinesis
    CGameOidProp* human = Make({0, 0, 14}, CGameOid::kTagAIHuman);      // living non-prop, on the line
    CGameOidProp* hidden = Make({0, 0, 4});                             // not aim-targetable
    hidden->SetGameOidFlags(0);
    CGameOidProp* behind = Make({0, 0, -4});
    CGameOidProp* far = Make({0, 0, 28}); // outside the query box
    Aim();
    EXPECT_EQ(crate, Target(kTargetSlotAny));
    EXPECT_EQ(crate, Target(kTargetSlotLiving));
    EXPECT_EQ(human, Target(kTargetSlotLivingNonProp));
    EXPECT_EQ(pk, Target(kTargetSlotPK));
    EXPECT_EQ(nullptr, Target(kTargetSlotDead));
    EXPECT_EQ(nullptr, Target(kTargetSlotStrafe));
    EXPECT_FLOAT_EQ(0.4f, mpTargeting->GetCandidate(kTargetSlotAny).mfWeight);

    // The camera-to-avatar distance keeps what lies between them out.
    Aim(9.0f);
    EXPECT_EQ(human, Target(kTargetSlotAny));
    EXPECT_EQ(human, Target(kTargetSlotLiving));

    // The ignored object (what the mech holds) never competes.
    mpTargeting->SetIgnoredObject(human);
    Aim(9.0f);
    EXPECT_EQ(pk, Target(kTargetSlotAny));
    EXPECT_EQ(nullptr, Target(kTargetSlotLivingNonProp));

    // Nothing in the box: every category slot empties.
    for (CGameOidProp* prop : {crate, pk, human})
        prop->SetGameOidFlags(0);
    Aim();
    for (int slot = 0; slot < CGameOidAvatarTargeting::kNumSlots; ++slot)
        EXPECT_EQ(nullptr, Target(slot)) << slot;
    for (CGameOidProp* prop : {crate, pk, human, hidden, behind, far})
        CGameObject::DestroyObject(prop);
}

TEST_F(AvatarTargetingTest, EqualWeightsKeepTheObjectTheGridReturnsFirst)
{
    // Mirror images score the same. The grid walks cells by x within a row,
    // so the one at negative x comes first although it was made second.
    CGameOidProp* right = Make({2, 0, 10});
    CGameOidProp* left = Make({-2, 0, 10});
    Qorv::FixedArray<void*, 4> found;
    CSpacialManager::Instance()->FindObjects(found, CSpacialManager::kProp, Vector3(0, 0, 10), Vector3(10, 10, 10),
                                             nullptr, nullptr);
    ASSERT_EQ(2, found.GetCount());
    ASSERT_EQ(static_cast<void*>(left), found[0]);
    Aim();
    EXPECT_EQ(mpTargeting->_getTargetPositionWeight(mParams, kRange, {2, 0, 10}, kOrigin, kAhead, 0.5f, 0),
              mpTargeting->_getTargetPositionWeight(mParams, kRange, {-2, 0, 10}, kOrigin, kAhead, 0.5f, 0));
    EXPECT_EQ(left, Target(kTargetSlotAny));
    EXPECT_EQ(left, Target(kTargetSlotLiving));
    CGameObject::DestroyObject(right);
    CGameObject::DestroyObject(left);
}

// The heat manager files what it spawns under its own client type: such an
// object competes as a placed one does, and the nearer of the two on the
// line wins whichever type it is filed under.
TEST_F(AvatarTargetingTest, HeatSpawnedObjectsCompeteLikePlacedOnes)
{
    const auto fileAsSpawned = [](CGameOidProp* prop, const Vector3& at) {
        CSpacialManager* grid = CSpacialManager::Instance();
        void* record = grid->AddObject(prop, CSpacialManager::kHeatSpawnedProp, Vector3(0.5f, 1.0f, 0.5f));
        ASSERT_NE(nullptr, record);
        grid->UpdateObject(record, at);
        prop->SetSpatialEntry(record);
    };
    CGameOidProp* spawned = Make({0, 0, 8}, CGameOid::kTagAIHuman);
    fileAsSpawned(spawned, {0, 0, 8});
    Qorv::FixedArray<void*, 4> placed;
    CSpacialManager::Instance()->FindObjects(placed, CSpacialManager::kProp, Vector3(0, 0, 10), Vector3(10, 10, 10),
                                             nullptr, nullptr);
    ASSERT_EQ(0, placed.GetCount()) << "filed only as a spawn";
    Aim();
    EXPECT_EQ(spawned, Target(kTargetSlotAny));
    EXPECT_EQ(spawned, Target(kTargetSlotLiving));
    EXPECT_EQ(spawned, Target(kTargetSlotLivingNonProp));

    CGameOidProp* nearer = Make({0, 0, 5}, CGameOid::kTagAIHuman);
    Aim();
    EXPECT_EQ(nearer, Target(kTargetSlotLiving));
    CGameOidProp* nearest = Make({0, 0, 3}, CGameOid::kTagAIHuman);
    fileAsSpawned(nearest, {0, 0, 3});
    Aim();
    EXPECT_EQ(nearest, Target(kTargetSlotLiving));
    for (CGameOidProp* prop : {spawned, nearer, nearest})
        CGameObject::DestroyObject(prop);
}

TEST_F(AvatarTargetingTest, ADeadObjectFillsAnyAndDeadAndPsychokinesisButNeverTheLivingSlots)
{
    for (const bool pkTargetable : {false, true})
    {
        CGameOidProp* wreck = Make({0, 0, 10}, CGameOid::kTagAIHuman, pkTargetable ? &mPKBlock : &mBlock);
        wreck->Kill();
        ASSERT_EQ(0.0f, wreck->GetHealth());
        Aim();
        EXPECT_EQ(wreck, Target(kTargetSlotAny)) << pkTargetable;
        EXPECT_EQ(wreck, Target(kTargetSlotDead)) << pkTargetable;
        EXPECT_EQ(nullptr, Target(kTargetSlotLiving)) << pkTargetable;
        EXPECT_EQ(nullptr, Target(kTargetSlotLivingNonProp)) << pkTargetable;
        EXPECT_EQ(pkTargetable ? wreck : nullptr, Target(kTargetSlotPK)) << pkTargetable;
        EXPECT_EQ(1u, wreck->GetListenerCount());
        mpTargeting->NotTargeting();
        EXPECT_EQ(0u, wreck->GetListenerCount());
        CGameObject::DestroyObject(wreck);
    }
}

// Better dead and living-prop candidates met first do not keep a human
// further along the line out of the living non-prop slot.
TEST_F(AvatarTargetingTest, AHumanBehindBetterDeadAndLivingPropsStillTakesTheLivingNonPropSlot)
{
    CGameOidProp* wreck = Make({0, 0, 4});
    wreck->Kill();
    CGameOidProp* crate = Make({0, 0, 6});
    CGameOidProp* human = Make({0, 0, 12}, CGameOid::kTagAIHuman);
    Qorv::FixedArray<void*, 4> found;
    CSpacialManager::Instance()->FindObjects(found, CSpacialManager::kProp, Vector3(0, 0, 10), Vector3(10, 10, 10),
                                             nullptr, nullptr);
    ASSERT_EQ(3, found.GetCount());
    ASSERT_EQ(static_cast<void*>(human), found[2]) << "the human must be offered last";
    Aim();
    EXPECT_EQ(wreck, Target(kTargetSlotDead));
    EXPECT_EQ(crate, Target(kTargetSlotLiving));
    EXPECT_EQ(human, Target(kTargetSlotLivingNonProp));
    for (CGameOidProp* prop : {wreck, crate, human})
        CGameObject::DestroyObject(prop);
}

// A weapon's filter keeps what the weapon refuses out of the living slots
// only: the best object it accepts takes them, however many refused objects
// lie before it along the line.
TEST_F(AvatarTargetingTest, AWeaponFilterLetsOnlyAcceptedObjectsIntoTheLivingSlots)
{
    CGameOidProp* crate = Make({0, 0, 4});                                // living prop, nearest
    CGameOidProp* car = Make({0, 0, 8}, CGameOid::kTagCar);               // living non-prop
    CGameOidProp* soldier = Make({0, 0, 14}, CGameOid::kTagAIHuman);      // living non-prop, farthest
    CGameOidProp* wreck = Make({0, 0, 2}, CGameOid::kTagProp, &mPKBlock); // dead, psychokinesis
    wreck->Kill();
    std::vector<CGameOid*> refused;
    const CGameOidAvatarTargeting::WeaponFilter filter = [](void* context, CGameOid* object) {
        const auto& list = *static_cast<std::vector<CGameOid*>*>(context);
        return std::find(list.begin(), list.end(), object) == list.end();
    };
    const struct
    {
        const char* what;
        bool filtered;
        std::vector<CGameOid*> refused;
        CGameOid* living;
        CGameOid* livingNonProp;
    } cases[] = {
        {"nothing refused", true, {}, crate, car},
        {"the nearer non-prop refused: the farther one", true, {car}, crate, soldier},
        {"the nearer prop refused", true, {crate}, car, car},
        {"all but the farthest refused", true, {crate, car}, soldier, soldier},
        {"all refused: none", true, {crate, car, soldier, wreck}, nullptr, nullptr},
        {"the filter cleared", false, {crate, car, soldier, wreck}, crate, car},
    };
    for (const auto& c : cases)
    {
        refused = c.refused;
        mpTargeting->SetWeaponFilter(c.filtered ? filter : nullptr, &refused);
        Aim();
        EXPECT_EQ(c.living, Target(kTargetSlotLiving)) << c.what;
        EXPECT_EQ(c.livingNonProp, Target(kTargetSlotLivingNonProp)) << c.what;
        // The other slots are not the weapon's.
        EXPECT_EQ(wreck, Target(kTargetSlotAny)) << c.what;
        EXPECT_EQ(wreck, Target(kTargetSlotDead)) << c.what;
        EXPECT_EQ(wreck, Target(kTargetSlotPK)) << c.what;
    }
    mpTargeting->NotTargeting();
    for (CGameOidProp* prop : {crate, car, soldier, wreck})
        CGameObject::DestroyObject(prop);
}

TEST_F(AvatarTargetingTest, AnObjectInSeveralSlotsIsListenedToOnceUntilTheLastSlotLetsGo)
{
    CGameOidProp* barrel = Make({0, 0, 10}, CGameOid::kTagProp, &mPKBlock);
    Aim();
    ASSERT_EQ(barrel, Target(kTargetSlotAny));
    ASSERT_EQ(barrel, Target(kTargetSlotLiving));
    ASSERT_EQ(barrel, Target(kTargetSlotPK));
    EXPECT_EQ(1u, barrel->GetListenerCount());
    mpTargeting->SetStrafeTarget(barrel);
    EXPECT_EQ(1u, barrel->GetListenerCount()) << "a fourth slot";
    Aim();
    EXPECT_EQ(1u, barrel->GetListenerCount()) << "the same targets again";

    // A better crate takes slots 0 and 1; the barrel keeps the PK and lock slots.
    CGameOidProp* crate = Make({0, 0, 6});
    Aim();
    EXPECT_EQ(crate, Target(kTargetSlotAny));
    EXPECT_EQ(barrel, Target(kTargetSlotPK));
    EXPECT_EQ(1u, barrel->GetListenerCount());
    EXPECT_EQ(1u, crate->GetListenerCount());
    barrel->SetGameOidFlags(0); // no longer a candidate: only the lock holds it
    Aim();
    EXPECT_EQ(nullptr, Target(kTargetSlotPK));
    EXPECT_EQ(barrel, Target(kTargetSlotStrafe));
    EXPECT_EQ(1u, barrel->GetListenerCount());
    mpTargeting->SetStrafeTarget(nullptr);
    EXPECT_EQ(0u, barrel->GetListenerCount());

    // Going away, the targeting lets go of every object it still holds.
    mpTargeting.reset();
    EXPECT_EQ(0u, crate->GetListenerCount());
    CGameObject::DestroyObject(barrel);
    CGameObject::DestroyObject(crate);
}

TEST_F(AvatarTargetingTest, ADestroyedObjectLeavesEverySlot)
{
    CGameOidProp* barrel = Make({0, 0, 10}, CGameOid::kTagAIHuman, &mPKBlock);
    CGameOidProp* other = Make({0, 0, 15});
    Aim();
    mpTargeting->SetStrafeTarget(other);
    ASSERT_EQ(barrel, Target(kTargetSlotLivingNonProp));
    CGameObject::DestroyObject(barrel);
    CGameObject::PurgeDeadObjects();
    for (int slot = 0; slot < kTargetSlotStrafe; ++slot)
        EXPECT_EQ(nullptr, Target(slot)) << slot;
    EXPECT_EQ(other, Target(kTargetSlotStrafe));
    Aim();
    EXPECT_EQ(other, Target(kTargetSlotAny)) << "what is left competes again";
    mpTargeting.reset(); // must not touch the destroyed object
    EXPECT_EQ(0u, other->GetListenerCount());
    CGameObject::DestroyObject(other);
}

TEST_F(AvatarTargetingTest, OtherPlayersAvatarsCompeteWithHalfAMetreRadiusOnlyInMultiplayerGames)
{
    // Own avatar right on the line nearest of all; the other's centre 0.4 off
    // the line, so only a radius of 0.5 puts the line through it.
    QorvTest::FakeActor own(CGameOid::kTagZeth, Vector3(0, 0, 5));
    QorvTest::FakeActor other(CGameOid::kTagZeth, Vector3(0.4f, 0, 10));
    QorvTest::DrivingPlayer first(0, CPlayer::kAvatarModeZeth);
    QorvTest::DrivingPlayer second(1, CPlayer::kAvatarModeZeth);
    first.Drive(CPlayer::kAvatarModeZeth, &own);
    second.Drive(CPlayer::kAvatarModeZeth, &other);
    CPlayerManager::smapPlayerList[0] = &first;
    CPlayerManager::smapPlayerList[1] = &second;
    CGameOidProp* crate = Make({0, 0, 12});

    CPlayerManager::smiNumPlayers = 1;
    Aim();
    EXPECT_EQ(crate, Target(kTargetSlotAny)) << "one player: no avatars";

    CPlayerManager::smiNumPlayers = 2;
    Aim();
    EXPECT_EQ(&other, Target(kTargetSlotAny));
    EXPECT_EQ(&other, Target(kTargetSlotLivingNonProp));
    EXPECT_FLOAT_EQ(10.0f / kRange, mpTargeting->GetCandidate(kTargetSlotAny).mfWeight);
    // Aiming from player 1, player 0's avatar competes instead.
    Aim(0.0f, 1);
    EXPECT_EQ(&own, Target(kTargetSlotAny));
    mpTargeting->NotTargeting();
    CGameObject::DestroyObject(crate);
}

TEST_F(AvatarTargetingTest, TheLockIsKeptUntilLetGoOrItsAimBreaks)
{
    CGameOidProp* locked = Make({0, 0, 10});
    const struct
    {
        const char* what;
        Vector3 point; // where the locked object's target point is moved
        bool keep;
        bool viewYaw;
        bool aimTargetable;
        bool kept;
    } cases[] = {
        {"in the cone and in range", {2, 0, 10}, true, false, true, true},
        {"lock input released", {0, 0, 10}, false, false, true, false},
        {"beyond range horizontally", {0, 0, 21}, true, false, true, false},
        {"high above but near: range is horizontal", {0, 40, 10}, true, false, true, true},
        {"out of the heading cone", {10, 0, 10}, true, false, true, false},
        {"out of the cone while aiming by the view", {10, 0, 10}, true, true, true, true},
        {"no longer aim-targetable", {0, 0, 10}, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        Place(locked, c.point);
        locked->SetGameOidFlags(c.aimTargetable ? uint32_t{CGameOid::kOidFlagProp} : 0u);
        mpTargeting->SetStrafeTarget(locked);
        mpTargeting->ManageTargeting(mParams, kRange, 0, kOrigin, 0.0f, c.keep, kTargetPointDefault, c.viewYaw);
        EXPECT_EQ(c.kept ? locked : nullptr, Target(kTargetSlotStrafe)) << c.what;
        EXPECT_EQ(c.viewYaw, mpTargeting->IsUsingViewYaw()) << c.what;
    }
    // Right above the origin the cone test passes.
    Place(locked, Vector3(0, 5, 0));
    locked->SetGameOidFlags(CGameOid::kOidFlagProp);
    EXPECT_FALSE(mpTargeting->OldTargetAimBroke(mParams, kRange, kOrigin, 0.0f, locked, kTargetPointDefault));
    EXPECT_TRUE(mpTargeting->OldTargetAimBroke(mParams, kRange, kOrigin, 0.0f, nullptr, kTargetPointDefault));

    // Breaking the lock leaves the other slots alone.
    CGameOidProp* crate = Make({0, 0, 8});
    Place(locked, Vector3(0, 0, 10));
    mpTargeting->SetStrafeTarget(locked);
    mpTargeting->ManageTargeting(mParams, kRange, 0, kOrigin, 0.0f, false, kTargetPointDefault, false);
    EXPECT_EQ(nullptr, Target(kTargetSlotStrafe));
    EXPECT_EQ(crate, Target(kTargetSlotAny));
    // The yaw offset turns the heading: a quarter turn aims along +x.
    mpTargeting->SetYawOffset(1.5707963f);
    mpTargeting->ManageTargeting(mParams, kRange, 0, kOrigin, 0.0f, true, kTargetPointDefault, false);
    EXPECT_EQ(nullptr, Target(kTargetSlotAny));
    mpTargeting->NotTargeting();
    CGameObject::DestroyObject(locked);
    CGameObject::DestroyObject(crate);
}

TEST_F(AvatarTargetingTest, TheGatherTakesAtMost512Objects)
{
    // A game started by an earlier test of the process keeps its prop slots,
    // 500, and would despawn the props past them: the gather's own cap is
    // what is counted here, so the slots are taken down for the test.
    const bool propSlots = PropManager::IsInitialised();
    if (propSlots)
        PropManager::Shutdown();
    // 512 props in the box but outside the cone, in the nearer row of cells,
    // so returned first; the one on the aim line in the next row is the 513th.
    std::vector<CGameOidProp*> props;
    for (int i = 0; i < 512; ++i)
        props.push_back(Make({-9.9f + 0.009f * static_cast<float>(i), 0, 7.5f}));
    CGameOidProp* best = Make({0, 0, 9});
    Aim();
    EXPECT_EQ(nullptr, Target(kTargetSlotAny)) << "cut off";
    CGameObject::DestroyObject(props.back());
    CGameObject::PurgeDeadObjects();
    props.pop_back();
    Aim();
    EXPECT_EQ(best, Target(kTargetSlotAny)) << "511 before it: taken";
    mpTargeting->NotTargeting();
    for (CGameOidProp* prop : props)
        CGameObject::DestroyObject(prop);
    CGameObject::DestroyObject(best);
    CGameObject::PurgeDeadObjects();
    if (propSlots)
        PropManager::Init();
}

class GorboTargetingTest : public AvatarTargetingTest
{
protected:
    void SetUp() override
    {
        AvatarTargetingTest::SetUp();
        mpTargeting.reset(mpGorbo = new CGameOidGorboTargeting(nullptr));
        mpGorbo->mfCarryDamageThreshold = 3.0f;
    }
    // The category weight the mech gives one object on the aim line, or -1 when it is no candidate.
    template <class T = CGameOidProp>
    float Category(uint32_t tag, uint32_t flagsA, float throwDamage, bool carry, bool dead = false)
    {
        Fill(mCategoryBlock, flagsA, throwDamage);
        CGameOidProp* prop = Make<T>({0, 0, 10}, tag, &mCategoryBlock);
        if (dead)
            prop->Kill();
        mpGorbo->mbCarryMode = carry;
        Aim();
        const float weight = mpTargeting->GetCandidate(kTargetSlotAny).mfWeight;
        mpTargeting->NotTargeting();
        CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        return weight >= kInvalid ? -1.0f : weight - 10.0f / kRange;
    }

    CParamBlockProp mCategoryBlock;
    CGameOidGorboTargeting* mpGorbo = nullptr;
};

TEST_F(GorboTargetingTest, CategoryWeightsFollowTheCarryAndThrowTables)
{
    constexpr uint32_t kCarry = CParamBlockProp::kCarryableByBigGorbo;
    constexpr uint32_t kHighCarry = kCarry | CParamBlockProp::kImportantGQCarryTarget;
    constexpr uint32_t kHighThrow = CParamBlockProp::kImportantGQThrowTarget;
    const struct
    {
        const char* what;
        uint32_t tag;
        uint32_t flagsA;
        float damage;
        bool carry;
        float expected;
    } cases[] = {
        {"carry: antenna", CGameOid::kTagAntenna, kCarry, 0, true, -1},
        {"carry: not carryable", CGameOid::kTagTank, 0, 0, true, -1},
        {"carry: important", CGameOid::kTagAIHuman, kHighCarry, 0, true, 0},
        {"carry: human", CGameOid::kTagAIHuman, kCarry, 0, true, 6},
        {"carry: tank", CGameOid::kTagTank, kCarry, 0, true, 2},
        {"carry: car", CGameOid::kTagCar, kCarry, 0, true, 4},
        {"carry: hurts more than the threshold", CGameOid::kTagProp, kCarry, 5, true, 6},
        {"carry: hurts just the threshold", CGameOid::kTagProp, kCarry, 3, true, 10},
        {"throw: antenna", CGameOid::kTagAntenna, 0, 0, false, -1},
        {"throw: not carryable still counts", CGameOid::kTagProp, 0, 0, false, 10},
        {"throw: important", CGameOid::kTagProp, kHighThrow, 0, false, 0},
        {"throw: important carry target is not", CGameOid::kTagProp, kHighCarry, 0, false, 10},
        {"throw: human", CGameOid::kTagAIHuman, 0, 0, false, 8},
        {"throw: tank", CGameOid::kTagTank, 0, 0, false, 4},
        {"throw: car", CGameOid::kTagCar, 0, 0, false, 6},
        {"throw: hurting prop", CGameOid::kTagProp, 0, 5, false, 10},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, Category(c.tag, c.flagsA, c.damage, c.carry), 1e-5f) << c.what;
    EXPECT_EQ(-1.0f, Category(CGameOid::kTagTank, kCarry, 0, true, true)) << "dead";
    EXPECT_EQ(-1.0f, Category(CGameOid::kTagTank, kCarry, 0, false, true)) << "dead";
    EXPECT_NEAR(0.0f, Category<CGameOidAIMech>(CGameOid::kTagAIHuman, 0, 0, false), 1e-5f) << "boss mech";
    EXPECT_NEAR(6.0f, Category<CGameOidAIMech>(CGameOid::kTagAIHuman, kCarry, 0, true), 1e-5f) << "carried: a human";
}

TEST_F(GorboTargetingTest, ThrowingPrefersTheBossMechThenTanksCarsAndHumans)
{
    // The better the category, the farther away: position never outranks it.
    CGameOidProp* human = Make({0, 0, 4}, CGameOid::kTagAIHuman);
    CGameOidProp* car = Make({0, 0, 8}, CGameOid::kTagCar);
    CGameOidProp* tank = Make({0, 0, 12}, CGameOid::kTagTank);
    CGameOidAIMech* boss = Make<CGameOidAIMech>({1, 0, 18});
    ASSERT_NE(nullptr, boss->GetAs(&CGameOidAI::s_ClassInfo));
    mpGorbo->mbCarryMode = false;
    const CGameOidProp* order[] = {boss, tank, car, human};
    for (const CGameOidProp* expected : order)
    {
        Aim();
        EXPECT_EQ(expected, Target(kTargetSlotAny));
        const_cast<CGameOidProp*>(expected)->SetGameOidFlags(0);
    }
    // What the mech holds is never a target.
    human->SetGameOidFlags(CGameOid::kOidFlagProp);
    tank->SetGameOidFlags(CGameOid::kOidFlagProp);
    mpGorbo->SetIgnoredObject(tank);
    Aim();
    EXPECT_EQ(human, Target(kTargetSlotAny));
    mpTargeting->NotTargeting();
    for (CGameOidProp* prop : {human, car, tank, static_cast<CGameOidProp*>(boss)})
        CGameObject::DestroyObject(prop);
}

} // namespace
