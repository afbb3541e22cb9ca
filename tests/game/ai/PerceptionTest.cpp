// What AI humans notice, over real humans in a small spatial grid and a
// physics world with the game's layer table: the sensing radii and view cone,
// the scan's flat box, the players' avatars with their sight rays, the zombie
// scan, heard scares and forced targets.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system/CallTrace.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/QexPhysics.h"
#include "platform/physics/GroupFilter.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// A player's avatar in play, which a test may cloak.
class PerceivedAvatar : public QorvTest::FakeActor
{
public:
    explicit PerceivedAvatar(const Vector3& pos) : FakeActor(CGameOid::kTagZeth, pos)
    {
        muAvatarFlags |= kAvatarFlagActive;
    }
    bool GetIsVisible() const override { return mbVisible; }
    bool mbVisible = true;
};

class PerceptionTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        if (PhysicsManager::gpFilter)
            QexPhysics::ApplyCollisionLayers(*PhysicsManager::gpFilter);
        CGameTimer::Reset();
        ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 16, 16));
        mProp.mfMaxHealth = 10.0f;
        mProp.mCollisionExtents = Vector3(0.25f, 0.25f, 0.25f); // a flat box: height tells
        mProp.muFlagsB = CParamBlockProp::kShadowOffAlways;
        Tune(mAI, 0);
        Tune(mHostileAI, 1);
        Tune(mOtherAI, 2);
        mpHeat = new CHeatManager();
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        CGameObject::DestroyObject(mpHeat);
        CPlayerManager::smiNumPlayers = 0;
        for (CPlayer*& player : CPlayerManager::smapPlayerList)
            player = nullptr;
        for (CGameOidAIHuman* human : mHumans)
            CGameObject::DestroyObject(human);
        mHumans.clear();
        CGameObject::PurgeDeadObjects();
        mAvatars.clear(); // after the humans that may focus them
        CSpacialManager::DestroyInstance();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Awareness 5, peripheral 15, a 60-degree cone, identify 10, as loaded.
    static void Tune(CParamBlockAIHuman& block, int faction)
    {
        block.mfAwarenessRange = 5.0f;
        block.mfAwarenessRangeSquared = 25.0f;
        block.mfPeripheralRange = 15.0f;
        block.mfPeripheralRangeSquared = 225.0f;
        block.mfVisibilityAngle = 0.5f;
        block.mfIdentifyRange = 100.0f;
        block.mfMaxFear = 100.0f;
        block.miFaction = faction;
    }
    // An enabled human at the point, facing +z, with the AI block given.
    CGameOidAIHuman* Human(const Vector3& at, const CParamBlockAI_Base* block)
    {
        auto* human = new CGameOidAIHuman();
        human->SetPropParameterBlock(&mProp);
        EXPECT_EQ(0u, human->Init());
        human->InitializePosition(at, Qorv::Quat());
        human->SetAIParameterBlock(block);
        human->Enable();
        mHumans.push_back(human);
        return human;
    }
    // An avatar in play that outlives the humans.
    PerceivedAvatar& Avatar(const Vector3& at)
    {
        mAvatars.emplace_back(new PerceivedAvatar(at));
        return *mAvatars.back();
    }
    // One player whose current avatar is the one given.
    void Play(PerceivedAvatar& avatar)
    {
        mPlayer.Drive(CPlayer::kAvatarModeZeth, &avatar);
        CPlayerManager::smapPlayerList[0] = &mPlayer;
        CPlayerManager::smiNumPlayers = 1;
    }
    static int Traced(const char* step)
    {
        int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::string(Qorv::CallTrace::Step(i)) == step;
        return count;
    }

    CParamBlockProp mProp;
    CParamBlockAIHuman mAI;
    CParamBlockAIHuman mHostileAI;
    CParamBlockAIHuman mOtherAI;
    QorvTest::DrivingPlayer mPlayer{0, CPlayer::kAvatarModeZeth};
    std::vector<CGameOidAIHuman*> mHumans;
    CHeatManager* mpHeat = nullptr;
    std::vector<std::unique_ptr<PerceivedAvatar>> mAvatars;
};

} // namespace

// Strict radii: exactly at the awareness radius behind the actor, or exactly
// at the peripheral radius in front of it, nothing is sensed; just inside,
// a hostile is identified, focused at priority 2 and scares at "Max Fear".
TEST_F(PerceptionTest, SensingIsStrictAtTheAwarenessAndPeripheralRadii)
{
    const struct
    {
        const char* what;
        Vector3 at;
        bool sensed;
    } cases[] = {
        {"behind, at the awareness radius", {0, 0, -5}, false},
        {"behind, inside the awareness radius", {0, 0, -4.99f}, true},
        {"ahead, at the peripheral radius", {0, 0, 15}, false},
        {"ahead, inside the peripheral radius", {0, 0, 14.99f}, true},
        {"inside the peripheral radius outside the cone", {9.0f, 0, 4.0f}, false},
        {"inside the peripheral radius inside the cone", {8.0f, 0, 5.5f}, true},
    };
    for (const auto& c : cases)
    {
        CGameOidAIHuman* observer = Human(Vector3(0, 0, 0), &mOtherAI);
        CGameOidAIHuman* hostile = Human(c.at, &mHostileAI);
        mOtherAI.mfIdentifyRange = 400.0f;
        observer->CalculateInterestingObjects();
        EXPECT_EQ(c.sensed ? hostile : nullptr, observer->GetMostInterestingObject()) << c.what;
        if (c.sensed)
        {
            EXPECT_EQ(kInterestHostile, observer->GetMostInterestingObjectType()) << c.what;
            EXPECT_EQ(CGameOidAI::kFocusHostile, observer->GetFocusPriority()) << c.what;
            EXPECT_EQ(100.0f, observer->GetFear()) << c.what;
            EXPECT_TRUE(observer->HasScaryObject()) << c.what;
        }
        CGameObject::DestroyObject(observer);
        CGameObject::DestroyObject(hostile);
        mHumans.clear();
        CGameObject::PurgeDeadObjects();
    }
}

// The scan's box is 2 high each way: a human 2.5 above is missed, but the
// players' avatars are not looked up through the box.
TEST_F(PerceptionTest, HeightHidesActorsButNotAvatars)
{
    CGameOidAIHuman* observer = Human(Vector3(0, 0, 0), &mOtherAI);
    Human(Vector3(0, 2.5f, 3), &mHostileAI);
    observer->CalculateInterestingObjects();
    EXPECT_EQ(nullptr, observer->GetMostInterestingObject());

    PerceivedAvatar& zeth = Avatar(Vector3(0, 2.5f, 3));
    Play(zeth);
    observer->CalculateInterestingObjects();
    EXPECT_EQ(&zeth, observer->GetMostInterestingObject());
    EXPECT_EQ(kInterestHostile, observer->GetMostInterestingObjectType());
    EXPECT_EQ(CGameOidAI::kFocusHostile, observer->GetFocusPriority());
    EXPECT_TRUE(observer->GetAIFlags() & CGameOidAI::kAIFlagAvatarSeen);
    EXPECT_EQ(1, Traced("CHeatManager::NoteAvatarSeen"));
}

// Beyond the identify range an avatar is an unidentified interest: no fear,
// no sighting for the heat, but the avatar-in-sight flag is set. A carried
// actor's next scan only clears the flag.
TEST_F(PerceptionTest, AnUnidentifiedAvatarIsAnInterestWithoutFear)
{
    CGameOidAIHuman* observer = Human(Vector3(0, 0, 0), &mAI);
    PerceivedAvatar& zeth = Avatar(Vector3(0, 0, 12));
    Play(zeth);
    observer->CalculateInterestingObjects();
    EXPECT_EQ(&zeth, observer->GetMostInterestingObject());
    EXPECT_EQ(kInterestUnidentified, observer->GetMostInterestingObjectType());
    EXPECT_EQ(CGameOidAI::kFocusInterest, observer->GetFocusPriority());
    EXPECT_EQ(0.0f, observer->GetFear());
    EXPECT_FALSE(observer->HasScaryObject());
    EXPECT_EQ(0, Traced("CHeatManager::NoteAvatarSeen"));
    EXPECT_TRUE(observer->GetAIFlags() & CGameOidAI::kAIFlagAvatarSeen);

    observer->ChangeState(CGameOidProp::kStateCarried);
    zeth.SetPosition(Vector3(0, 0, 3));
    observer->CalculateInterestingObjects();
    EXPECT_FALSE(observer->GetAIFlags() & CGameOidAI::kAIFlagAvatarSeen);
    EXPECT_EQ(kInterestUnidentified, observer->GetMostInterestingObjectType()) << "nothing else happens";
}

// A cloaked avatar is ignored unless it already is the focus.
TEST_F(PerceptionTest, ACloakedAvatarIsSensedOnlyAsTheFocus)
{
    CGameOidAIHuman* observer = Human(Vector3(0, 0, 0), &mAI);
    PerceivedAvatar& saucer = Avatar(Vector3(0, 0, 8));
    saucer.mbVisible = false;
    Play(saucer);
    observer->CalculateInterestingObjects();
    EXPECT_EQ(nullptr, observer->GetMostInterestingObject());
    EXPECT_FALSE(observer->GetAIFlags() & CGameOidAI::kAIFlagAvatarSeen);

    observer->ForceAlertHostile(0);
    ASSERT_EQ(&saucer, observer->GetMostInterestingObject());
    EXPECT_EQ(CGameOidAI::kFocusForced, observer->GetFocusPriority());
    observer->CalculateInterestingObjects();
    EXPECT_EQ(&saucer, observer->GetMostInterestingObject());
    EXPECT_EQ(CGameOidAI::kFocusForced, observer->GetFocusPriority()) << "a lower sighting keeps the priority";
    EXPECT_TRUE(observer->GetAIFlags() & CGameOidAI::kAIFlagAvatarSeen);
}

// The sight ray meets what layer 14 meets: a body on layer 13 hides the
// avatar, one on layer 12 does not.
TEST_F(PerceptionTest, TheSightRayIsBlockedOnTheLayersItMeets)
{
    Qorv::PhysicsKit::GroupFilter filter;
    QexPhysics::ApplyCollisionLayers(filter);
    for (uint32_t layer : {1u, 2u, 3u, 8u, 9u, 10u, 11u, 13u, 25u})
        EXPECT_TRUE(filter.IsLayerPairEnabled(CGameOidAI::kSightLayer, layer)) << layer;
    for (uint32_t layer : {4u, 5u, 6u, 7u, 12u, 14u})
        EXPECT_FALSE(filter.IsLayerPairEnabled(CGameOidAI::kSightLayer, layer)) << layer;

    CGameOidAIHuman* observer = Human(Vector3(0, 0, 0), &mAI);
    PerceivedAvatar& zeth = Avatar(Vector3(0, 0, 8));
    Play(zeth);
    for (uint32_t layer : {12u, 13u})
    {
        QorvTest::Walker wall(Vector3(0, 1.8f, 4), false, layer);
        observer->ForgetAboutFocusObject();
        observer->CalculateInterestingObjects();
        EXPECT_EQ(layer == 12 ? &zeth : nullptr, observer->GetMostInterestingObject()) << layer;
    }
    const uint32_t rays = CGameOidAI::suSightRayCount;
    observer->CalculateInterestingObjects();
    EXPECT_EQ(rays + 1, CGameOidAI::suSightRayCount) << "one ray per avatar per scan";

    CGameOid* hit = &zeth;
    QorvTest::Walker wall(Vector3(0, 1.8f, 2), false, 13);
    EXPECT_TRUE(observer->LineOfSightCheckDirection(1.8f, Vector3(0, 0, 4), &hit));
    EXPECT_EQ(nullptr, hit) << "the walker is no game object";
    EXPECT_FALSE(observer->LineOfSightCheckDirection(1.8f, Vector3(0, 0, -4), &hit));
    Vector3 point;
    ASSERT_TRUE(CGameOidAI::RayCast(Vector3(0, 1.8f, 0), Vector3(0, 1.8f, 4), 14, &hit, point));
    EXPECT_LT(point.z, 2.0f);
    EXPECT_GT(point.z, 1.0f);
}

// A zombie scans only living hostile humans, and takes them at priority 2.
TEST_F(PerceptionTest, AZombieOnlyFocusesLivingHostileHumans)
{
    CGameOidAIHuman* zombie = Human(Vector3(0, 0, 0), &mOtherAI);
    zombie->SetZombie(true);
    mOtherAI.mfIdentifyRange = 400.0f;
    CGameOidAIHuman* dead = Human(Vector3(0, 0, 2), &mHostileAI);
    dead->Kill();
    CGameOidAIHuman* friendly = Human(Vector3(0, 0, 3), &mOtherAI);
    zombie->CalculateInterestingObjects();
    EXPECT_EQ(nullptr, zombie->GetMostInterestingObject());

    CGameOidAIHuman* living = Human(Vector3(1, 0, 4), &mHostileAI);
    living->SetZombie(true); // a hostile zombie too is priority 2 to a zombie
    zombie->CalculateInterestingObjects();
    EXPECT_EQ(living, zombie->GetMostInterestingObject());
    EXPECT_EQ(CGameOidAI::kFocusHostile, zombie->GetFocusPriority());
    (void)friendly;

    // To an actor that is no zombie, a hostile zombie is priority 3 and a dead body an interest.
    CGameOidAIHuman* observer = Human(Vector3(0, 0, 1), &mOtherAI);
    CGameOidAI::EFocusObjectPriority priority = CGameOidAI::kFocusNone;
    EXPECT_EQ(kInterestHostile, observer->_getInterestingObjectType(living, 9.0f, priority));
    EXPECT_EQ(CGameOidAI::kFocusHostileZombie, priority);
    EXPECT_EQ(kInterestDeadBody, observer->_getInterestingObjectType(dead, 1.0f, priority));
    EXPECT_EQ(kInterestUnidentified, observer->_getInterestingObjectType(dead, 400.0f, priority));
    friendly->SetMovingSubState(CGameOidAI::kMovingRunFear);
    EXPECT_EQ(kInterestFrightenedActor, observer->_getInterestingObjectType(friendly, 4.0f, priority));
    friendly->SetMovingSubState(CGameOidAI::kMovingWalk);
    EXPECT_EQ(kInterestWalkingActor, observer->_getInterestingObjectType(friendly, 4.0f, priority));
    EXPECT_EQ(kInterestNone, observer->_getInterestingObjectType(friendly, 25.0f, priority));
}

// A heard scare falls linearly from full fear at the point to nothing at the
// peripheral range times the scale; a hostile source becomes the focus.
TEST_F(PerceptionTest, AHeardScareFallsOffWithDistance)
{
    CGameOidAIHuman* atPoint = Human(Vector3(0, 0, 0), &mAI);
    CGameOidAIHuman* half = Human(Vector3(0, 0, -15), &mAI); // behind: no cone applies
    CGameOidAIHuman* atRange = Human(Vector3(30, 0, 0), &mAI);
    PerceivedAvatar& zeth = Avatar(Vector3(0, 0, 0));
    CGameOidAI::InstantaneousScaryObject(Vector3(0, 0, 0), 80.0f, false, &zeth, 2.0f, true);
    EXPECT_EQ(80.0f, atPoint->GetFear());
    EXPECT_FLOAT_EQ(40.0f, half->GetFear());
    EXPECT_EQ(0.0f, atRange->GetFear());
    EXPECT_FALSE(atRange->HasScaryObject());
    EXPECT_TRUE(half->GetAIFlags() & CGameOidAI::kAIFlagFleeWhenForcedDefault);
    EXPECT_EQ(&zeth, half->GetMostInterestingObject());
    EXPECT_EQ(CGameOidAI::kFocusHostile, half->GetFocusPriority());
    EXPECT_EQ(nullptr, atRange->GetMostInterestingObject());

    // Not additive: a smaller scare changes nothing, a larger adds the difference.
    CGameOidAI::InstantaneousScaryObject(Vector3(0, 0, 0), 60.0f, false, nullptr, 1.0f, false);
    EXPECT_EQ(80.0f, atPoint->GetFear());
    CGameOidAI::InstantaneousScaryObject(Vector3(0, 0, 0), 90.0f, false, nullptr, 1.0f, false);
    EXPECT_EQ(90.0f, atPoint->GetFear());
    CGameOidAI::InstantaneousScaryObject(Vector3(0, 0, 0), 5.0f, true, nullptr, 1.0f, false);
    EXPECT_EQ(95.0f, atPoint->GetFear());
}

// A forced target stays the focus at health 0 (no periodic scan drops it)
// until it is destroyed; the periodic scan would drop it.
TEST_F(PerceptionTest, AForcedTargetIsKeptUntilDestroyed)
{
    CGameOidAIHuman* observer = Human(Vector3(0, 0, 0), &mAI);
    CGameOidAIHuman* target = Human(Vector3(40, 0, 0), &mAI);
    observer->ForceAttackObject(target);
    target->Kill();
    ASSERT_LE(target->GetHealth(), 0.0f);
    observer->ForceAttackObject(target);
    EXPECT_EQ(target, observer->GetMostInterestingObject());
    EXPECT_EQ(CGameOidAI::kFocusForced, observer->GetFocusPriority());
    EXPECT_EQ(1600.0f, observer->CalculateMostInterestingObjectDistSquared());

    mHumans.erase(std::find(mHumans.begin(), mHumans.end(), target));
    CGameObject::DestroyObject(target);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, observer->GetMostInterestingObject());
    EXPECT_EQ(kInterestNone, observer->GetMostInterestingObjectType());
    EXPECT_EQ(CGameOidAI::kFocusNone, observer->GetFocusPriority());

    CGameOidAIHuman* dying = Human(Vector3(0, 0, -10), &mAI); // out of sight: no dead body to notice
    observer->ForceAttackObject(dying);
    dying->Kill();
    observer->CalculateInterestingObjects();
    EXPECT_EQ(nullptr, observer->GetMostInterestingObject()) << "the scan drops a hostile focus at health 0";

    // Fleeing from a forced object: "Max Fear", flight forced.
    observer->ForceFleeFromObject(dying);
    EXPECT_EQ(100.0f, observer->GetFear());
    EXPECT_TRUE(observer->GetAIFlags() & CGameOidAI::kAIFlagForcedFlee);
}

// A focus expires 6000 ms after it was set.
TEST_F(PerceptionTest, AFocusExpiresAfterSixSeconds)
{
    CGameOidAIHuman* observer = Human(Vector3(0, 0, 0), &mAI);
    PerceivedAvatar& zeth = Avatar(Vector3(0, 0, 12));
    observer->ForceAttackObject(&zeth);
    CGameTimer::Advance(5.9f);
    observer->CalculateInterestingObjects();
    EXPECT_EQ(&zeth, observer->GetMostInterestingObject());
    CGameTimer::Advance(0.2f);
    observer->CalculateInterestingObjects();
    EXPECT_EQ(nullptr, observer->GetMostInterestingObject());
}

// A player index outside the list does nothing but say so.
TEST_F(PerceptionTest, AlertingToAMissingPlayerDoesNothing)
{
    CGameOidAIHuman* observer = Human(Vector3(0, 0, 0), &mAI);
    PerceivedAvatar& zeth = Avatar(Vector3(0, 0, 12));
    Play(zeth);
    QorvTest::LogCapture log;
    for (int player : {-1, 1, 5})
        observer->ForceAlertHostile(player);
    EXPECT_EQ(nullptr, observer->GetMostInterestingObject());
    EXPECT_EQ(3u, log.Texts(Qorv::Log::kWarning).size());
    observer->ForceAlertHostile(0);
    EXPECT_EQ(&zeth, observer->GetMostInterestingObject());
    EXPECT_EQ(kInterestHostile, observer->GetMostInterestingObjectType());
}
