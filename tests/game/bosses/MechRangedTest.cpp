// The boss mech's ranged attacks: the EMP slam on the player's avatars, the
// rock throw and its aim, the eye beam's head tracking, charge, shots and
// return, and what each leaves behind when it ends.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "framework/camera/ViewManager.h"
#include "framework/effect/CEffect.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "game/ai/AIAiming.h"
#include "game/ai/BestSpeedAndAngle.h"
#include "game/state/CPlayerManager.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/bosses/MechBossFixture.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

namespace {

using namespace MechBossTesting;

// Reaches the attacks' protected pieces without opening them to the game.
struct RangedAccess : CGameOidAIMech
{
    // C++ lets a derived class form a pointer to a protected base member only when it is named
    // through the derived class, hence &RangedAccess:: and not the base's name. The pointer still
    // has the base's type, so it applies to a plain Mech, and no RangedAccess object is ever made.
    static void Aim(Mech* mech, const SMechProjectileParams& params, const Vector3& muzzle, Vector3& direction,
                    float& speed)
    {
        (mech->*(&RangedAccess::_getAim))(params, muzzle, direction, speed);
    }
    // Takes no target: the head follows whatever target the mech holds, so a test gives it one
    // with AIDesireEyeBeam first.
    static void Track(Mech* mech, float dt) { (mech->*(&RangedAccess::_eyeBeamTrackTarget))(dt); }
    // Returns a reference so that tests can put the head at a chosen angle as well as read it.
    static float& TurretAngle(Mech* mech) { return mech->*(&RangedAccess::mfTurretAngle); }
    // The numbers the tests rely on: 1 while the enter animation plays, 2 while charging, 3 once
    // the shot is out, and 5 while a stopped head turns home.
    static int EyeBeamPhase(Mech* mech) { return mech->*(&RangedAccess::miEyeBeamPhase); }
    // The index is not checked; the tests use 0 and 1, one for each hand.
    static CEffect* HandEffect(Mech* mech, int i) { return (mech->*(&RangedAccess::mapEMPHandEffects))[i]; }
    static CEffect* EyeChargeEffect(Mech* mech) { return mech->*(&RangedAccess::mpEyeChargeEffect); }
    static CSound* EyeChargeSound(Mech* mech) { return mech->*(&RangedAccess::mpEyeChargeSound); }
    static CAnimObject* HeldRock(Mech* mech) { return mech->*(&RangedAccess::mpHeldRock); }
};

// An actor of any type tag that may move and may be in play.
class RangedTarget : public QorvTest::FakeActor
{
public:
    RangedTarget(uint32_t tag, const Vector3& at) : FakeActor(tag, at) {}
    // The aim leads a target by this velocity. It starts at zero, so a target stands still until a
    // test sets mVelocity.
    void GetVelocity(Vector3& out) const override { out = mVelocity; }
    // Changes the active bit alone and keeps the other avatar flags as they were.
    void SetInPlay(bool inPlay)
    {
        muAvatarFlags = inPlay ? (muAvatarFlags | kAvatarFlagActive) : (muAvatarFlags & ~kAvatarFlagActive);
    }
    Vector3 mVelocity{0.0f, 0.0f, 0.0f};
};

// A shot that does nothing when updated, so its position, direction, speed and range can still be
// read as they were at launch, however many ticks have passed.
class RangedShot : public CSimpleProjectile
{
public:
    bool Update(float) override { return true; }
};

// Keeps what it made, in order.
class RangedShotArchetype : public CSimpleProjectileArchetype
{
public:
    // Plain pointers that own nothing. No entry is removed when a shot goes away, so the size
    // counts the shots made during the test, which is how the tests tell that an attack fired.
    std::vector<CSimpleProjectile*> mMade;

protected:
    CGameObject* _makeObject() override
    {
        auto* shot = new RangedShot();
        mMade.push_back(shot);
        return shot;
    }
};

// Makes one effect, then none.
class RangedOneEffectArchetype : public QorvTest::TestEffectArchetype
{
public:
    explicit RangedOneEffectArchetype(const char* name) : TestEffectArchetype(name, 1.0f) {}
    // The comma operator sets the flag before the base makes the visual, so the first call returns
    // an effect and later ones return null. The method is const, which is why the flag is mutable.
    // The flag is not reset, so each test needs a fresh archetype.
    CVisual* MakeVisual() const override { return mbMade ? nullptr : (mbMade = true, TestEffectArchetype::MakeVisual()); }

private:
    mutable bool mbMade = false;
};

// Events are looked up by name in the id store, so SetUp adds these before a test sends one
// through Event().
const char* const kRangedEvents[] = {"EMP_START", "EMP_TRIGGER", "THROW_DIG", "THROW_RELEASE"};

// The shared ground for the ranged attacks: a figure with their animations, the event names, the
// projectile manager, and attack settings in mMech with round numbers that the tests work their
// expected values from. A test may change mMech further. What the mech makes as it is placed, such
// as the held rock and the charge sound, must be set before PlaceMech; lead factors and
// projectiles can still be changed afterwards.
class MechRangedTest : public MechBossTest
{
protected:
    void SetUp() override
    {
        MechBossTest::SetUp();
        QorvTest::DrawNextMeshWith(mModel.Get());
        MakeFigure({"idle", "walk", "run", "death", "knockdown_front", "knockdown_rear", "knockdown_front_loop",
                    "knockdown_rear_loop", "knockdown_front_getup", "knockdown_rear_getup", "emp_slam_charge",
                    "emp_slam", "rock_dig", "rock_throw", "eyebeam_enter_turret", "eyebeam_turret", "eyebeam_fire"});
        // The store is a singleton that may already exist. It is created here only when absent,
        // and mbOwnIdStore records that so TearDown flushes just a store this fixture made.
        if (!Qorv::CAnimEventIdStore::Instance())
        {
            Qorv::CAnimEventIdStore::PreLoadStream();
            mbOwnIdStore = true;
        }
        for (const char* name : kRangedEvents)
            if (!Qorv::CAnimEventIdStore::Instance()->InStore(name))
            {
                // One more than strlen, so that the closing zero is copied too: "EMP_START" has 9
                // characters and takes 10 bytes. The copy comes from the engine's allocator and is
                // not freed here once the store has it.
                const size_t length = std::strlen(name) + 1;
                char* copy = static_cast<char*>(Qorv::Memory::Malloc(length, &Qorv::Memory::DefaultToken, 4));
                std::memcpy(copy, name, length);
                ASSERT_TRUE(Qorv::CAnimEventIdStore::Instance()->Add(copy));
            }
        CProjectileManager::Init();
        // Held as a square, 15 * 15, and so compared with squared distances: a target 10 m off
        // gives 100 and is hit, one 18 m off gives 324 and is spared.
        mMech.mfEMPSlamBlastRadius = 225.0f; // 15 m
        mMech.mfEMPSlamDisableTimeGorbo = 4.0f;
        mMech.mfEMPSlamDisableTimeZeth = 2.5f;
        // After the two pointers come the lowest and highest pitch, then the lowest and highest
        // speed. The aim test hands the same four numbers to the solver, so the two must be
        // changed together.
        mMech.mRockProjectile = {&mRock, nullptr, 0.1f, 1.2f, 5.0f, 40.0f};
        // Equal speed limits leave the solver no choice, which is why the beam test can expect
        // exactly 30.
        mMech.mEyeBeamProjectile = {&mBeam, nullptr, -1.0f, 1.0f, 30.0f, 30.0f};
        mMech.mfEyeBeamChargeTime = 0.5f;
        mMech.mfEyeBeamFireTime = 0.2f;
        mMech.mfEyeBeamCooldown = 1.0f;
        mMech.mfEyeBeamProjectileRange = 80.0f;
        mMech.mfEyeBeamChargeStartPitch = 1.0f;
        mMech.mfEyeBeamChargeMaxPitch = 1.2f;
    }
    void TearDown() override
    {
        // Users go before what they use: the mechs before the archetype their held rock is made
        // from, and live effects before the effect archetypes are deleted. The id store and the
        // base fixture come last.
        DestroyHumansAndFigure();
        mpRockFigure.reset();
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        for (QorvTest::TestEffectArchetype* effect : mEffects)
            delete effect;
        if (mbOwnIdStore)
            Qorv::CAnimEventIdStore::FlushLevel();
        MechBossTest::TearDown();
    }
    static void Event(Mech* mech, const char* name)
    {
        // Hands the event straight to the mech instead of waiting for an animation to reach it, so
        // a test picks the moment. The name must be in the store already.
        mech->HandleAnimNotificationEvent(Qorv::CAnimEventIdStore::Instance()->Find(name));
    }
    // Ticks until the state changes or the limit passes; the ticks taken.
    static int TickWhile(Mech* mech, int state, int limit = 200)
    {
        // The limit keeps a state that does not end from hanging the test, so callers check the
        // state afterwards. A small limit also serves to move a set number of ticks on within one
        // state, as the throw tests do to get past the dig.
        int ticks = 0;
        while (mech->GetState() == state && ticks < limit)
        {
            Tick(mech);
            ++ticks;
        }
        return ticks;
    }
    static Vector3 Bone(Mech* mech, int slot)
    {
        // Elements 12 to 14 of the matrix hold its translation, which is the bone's position.
        Qorv::Matrix4 m;
        mech->GetAnimOb()->GetBoneMatrix(mech->GetBoneIndex(slot), m);
        return Vector3(m.m[12], m.m[13], m.m[14]);
    }
    QorvTest::TestEffectArchetype* Effect(const char* name)
    {
        // The list owns the archetype and TearDown deletes it, so a test may leave the pointer in
        // mMech without cleaning up.
        mEffects.push_back(QorvTest::TestEffectArchetype::Make(name, 1.0f));
        return mEffects.back();
    }

    RangedShotArchetype mRock;
    RangedShotArchetype mBeam;
    std::vector<QorvTest::TestEffectArchetype*> mEffects;
    std::unique_ptr<CAnimObjectArchetype> mpRockFigure;
    // True only when SetUp created the event id store.
    bool mbOwnIdStore = false;
};

// ---- EMP slam ----

class MechEMPSlamTest : public MechRangedTest
{
protected:
    void SetUp() override
    {
        MechRangedTest::SetUp();
        // The views are set up once and not shut down here, so a later test finds them present and
        // skips this.
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        // Stands in for the players' own mech, which is then never made.
        CSharedAvatarManager::Instance()->SetGorbo(&mGorbo);
        CPlayerManager::Init(1, 1u);
        mpAlien = CPlayerManager::GetLocalPlayer(0)->GetZethAvatar();
        ASSERT_NE(nullptr, mpAlien);
        mpAlien->GetProvidedPos(mAlienAt);
    }
    void TearDown() override
    {
        // The base's TearDown calls this again; it is called early here so that the boss is gone
        // before the avatars it can target. The shared manager then drops its pointer to mGorbo,
        // which is a member and dies with the fixture.
        DestroyHumansAndFigure();
        CPlayerManager::Shutdown();
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        MechRangedTest::TearDown();
    }

    TestGorbo mGorbo;
    CGameOidLocalAvatar* mpAlien = nullptr;
    Vector3 mAlienAt;
};

// In range the piloted mech and its pilot are both disabled, whatever the
// pilot's own distance; on foot by the parked mech both are; a piloted mech
// out of range spares its pilot even when the alien stands by the boss.
TEST_F(MechEMPSlamTest, TheBlastDisablesWhatStandsInItsRadius)
{
    // The distances that count run from the boss. In the first case the mech is 60 - 50 = 10 m
    // away while its pilot is 50 m away, and both are hit. In the second the alien is 4 m and the
    // mech 2 m away. In the third the mech is 20 - 2 = 18 m away, past the 15 m radius, so the
    // pilot is spared at only 2 m.
    const struct
    {
        const char* name;
        bool piloted;
        Vector3 boss;  // from the alien
        Vector3 gorbo; // from the alien
        bool hit;
    } cases[] = {
        {"piloted mech in range, pilot far", true, Vector3(50.0f, 0.0f, 0.0f), Vector3(60.0f, 0.0f, 0.0f), true},
        {"on foot by the parked mech", false, Vector3(4.0f, 0.0f, 0.0f), Vector3(6.0f, 0.0f, 0.0f), true},
        {"piloted mech out of range", true, Vector3(2.0f, 0.0f, 0.0f), Vector3(20.0f, 0.0f, 0.0f), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The call log is shared by all the cases, so it is emptied before each one.
        sCalls.clear();
        mGorbo.SetInPlay(c.piloted);
        mGorbo.Place(mAlienAt + c.gorbo);
        ProbeMech* mech = PlaceMech(mAlienAt + c.boss);
        mech->AIDesireEMPSlam();
        ASSERT_EQ(Mech::kStateEMPSlam, mech->GetState());
        EXPECT_STREQ("emp_slam_charge", Anim(mech));
        EXPECT_EQ(14, mech->GetPhysicalState());
        Event(mech, "EMP_START");
        EXPECT_FALSE(mGorbo.IsEMPActive()) << "only the trigger blasts";
        Event(mech, "EMP_TRIGGER");
        EXPECT_EQ(c.hit, mGorbo.IsEMPActive());
        EXPECT_EQ(c.hit, mpAlien->IsEMPActive());
        if (c.hit)
        {
            // Each avatar has its own disable time, 4 s for the mech and 2.5 s for the alien, read
            // before any tick can run it down.
            EXPECT_FLOAT_EQ(4.0f, mGorbo.GetEMPTimeLeft());
            EXPECT_FLOAT_EQ(2.5f, mpAlien->GetEMPTimeLeft());
        }
        TickWhile(mech, Mech::kStateEMPSlam);
        EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
        // A hit reports success first and then completion with 1; a miss reports completion alone,
        // with 0. The success flag is cleared by then, so the next slam starts uncounted.
        const std::vector<std::string> hit = {"GBL_ActionSuccess emp_slam", "GBL_ActionCompleted emp_slam 1"};
        const std::vector<std::string> missed = {"GBL_ActionCompleted emp_slam 0"};
        EXPECT_EQ(c.hit ? hit : missed, sCalls);
        EXPECT_FALSE(mech->GetMechFlags() & Mech::kMechFlagActionSucceeded);
        // Ends both disables by hand; otherwise the next case would find them still active before
        // its own trigger.
        mGorbo.SetEMPEffect(0.0f);
        mpAlien->SetEMPEffect(0.0f);
    }
}

// The charge glows in both hands from EMP_START to the blast; a slam cut
// short before its blast leaves no glow, no report and no one disabled.
TEST_F(MechEMPSlamTest, TheHandEffectsLiveFromTheStartToTheBlastOrTheEnd)
{
    mMech.mpEMPSlamParticleCharge = Effect("EMPCharge");
    mMech.mpEMPSlamParticleExplode = Effect("EMPExplode");
    mGorbo.SetInPlay(true);
    mGorbo.Place(mAlienAt);
    ProbeMech* mech = PlaceMech(mAlienAt + Vector3(3.0f, 0.0f, 0.0f));
    mech->AIDesireEMPSlam();
    // Entering the slam is not enough: the effects are made by the EMP_START event.
    EXPECT_EQ(nullptr, RangedAccess::HandEffect(mech, 0));
    Event(mech, "EMP_START");
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, RangedAccess::HandEffect(mech, i));
        EXPECT_TRUE(RangedAccess::HandEffect(mech, i)->IsEnabled());
    }
    Tick(mech);
    // Counted right before the trigger, so that the difference of one is the blast's own effect
    // and not something left from earlier.
    const unsigned int before = CEffect::GetFireAndForgetCount();
    Event(mech, "EMP_TRIGGER");
    EXPECT_EQ(nullptr, RangedAccess::HandEffect(mech, 0));
    EXPECT_EQ(nullptr, RangedAccess::HandEffect(mech, 1));
    EXPECT_EQ(before + 1, CEffect::GetFireAndForgetCount()) << "the blast between the hands";
    mGorbo.SetEMPEffect(0.0f);
    mpAlien->SetEMPEffect(0.0f);
    TickWhile(mech, Mech::kStateEMPSlam);
    sCalls.clear();

    mech->AIDesireEMPSlam();
    Event(mech, "EMP_START");
    ASSERT_NE(nullptr, RangedAccess::HandEffect(mech, 0));
    // The knockdown leaves the slam state before the trigger. Both hand effects must be released
    // on that way out too, since the blast that normally ends them does not come.
    Hit(mech, 5.0f, kDamageGorboClub); // knocked down mid-charge
    EXPECT_EQ(Mech::kStateKnockDown, mech->GetState());
    EXPECT_EQ(nullptr, RangedAccess::HandEffect(mech, 0));
    EXPECT_EQ(nullptr, RangedAccess::HandEffect(mech, 1));
    Event(mech, "EMP_TRIGGER");
    EXPECT_FALSE(mGorbo.IsEMPActive()) << "a late trigger outside the slam does nothing";
    EXPECT_EQ(std::vector<std::string>{"GBL_MechKnockedDown"}, sCalls) << "never counted: no report";
}

// A charge effect made for one hand but not the other glows in neither.
TEST_F(MechEMPSlamTest, OneHandEffectAloneIsNoneAtAll)
{
    // The first hand gets the archetype's one effect and the second gets null. The mech must then
    // give up the first as well, so that both slots read null, and the slam must still run on to
    // its report.
    Effect("EMPService"); // the effects' lists
    mEffects.push_back(new RangedOneEffectArchetype("EMPChargeOnce"));
    mMech.mpEMPSlamParticleCharge = mEffects.back();
    // 40 m from the alien, squared 1600 against the radius of 225, so the blast misses and the
    // report ends in 0.
    ProbeMech* mech = PlaceMech(mAlienAt + Vector3(40.0f, 0.0f, 0.0f));
    mech->AIDesireEMPSlam();
    Event(mech, "EMP_START");
    EXPECT_EQ(nullptr, RangedAccess::HandEffect(mech, 0));
    EXPECT_EQ(nullptr, RangedAccess::HandEffect(mech, 1));
    Tick(mech);
    Event(mech, "EMP_TRIGGER");
    TickWhile(mech, Mech::kStateEMPSlam);
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted emp_slam 0"}, sCalls);
}

// ---- rock throw and aim ----

// A stationary target: the yaw straight at it, the solver's pitch and speed;
// a moving one is led by the flight time; without a target, level ahead at
// the top speed.
TEST_F(MechRangedTest, TheAimIsTheSolversArcLedOntoTheTarget)
{
    ProbeMech* mech = PlaceMech();
    // The muzzle is 3 m up and the target on the ground, which gives the solver its height
    // difference of -3. The distance it gets is measured on the ground: the root of 36 + 324,
    // about 18.97 m.
    const Vector3 muzzle(0.0f, 3.0f, 0.0f);
    RangedTarget target(CGameOid::kTagAIHuman, Vector3(6.0f, 0.0f, 18.0f));
    const float distance = std::sqrt(6.0f * 6.0f + 18.0f * 18.0f);
    float speed = 0.0f;
    float pitch = 0.0f;
    GetBestSpeedAndAngle(speed, pitch, distance, -3.0f, 0.1f, 1.2f, 5.0f, 40.0f, -PhysicsManager::GetGravity());
    // A factor of 1 applies the whole lead, so the expected point below is simply velocity times
    // flight time.
    mMech.mafLeadFactor[0] = 1.0f;
    // The aim takes no target argument; it uses the one the mech is attacking, which this call
    // sets.
    mech->AIDesireThrowRock(&target);

    Vector3 direction;
    float aimSpeed = 0.0f;
    RangedAccess::Aim(mech, mMech.mRockProjectile, muzzle, direction, aimSpeed);
    Vector3 expected;
    Qorv::muFromSphericalToVec(expected, Qorv::muGetYawFromHeadingVec(Vector3(6.0f, 0.0f, 18.0f)), pitch, 1.0f);
    EXPECT_FLOAT_EQ(speed, aimSpeed);
    EXPECT_NEAR(expected.x, direction.x, 1e-5f);
    EXPECT_NEAR(expected.y, direction.y, 1e-5f);
    EXPECT_NEAR(expected.z, direction.z, 1e-5f);

    target.mVelocity = Vector3(2.0f, 0.0f, 0.0f);
    RangedAccess::Aim(mech, mMech.mRockProjectile, muzzle, direction, aimSpeed);
    // The flight time is the ground distance over the launch speed. At a speed of 20, for example,
    // it would be about 0.95 s and a target moving at 2 m/s would be led by 1.9 m. The expected
    // direction keeps the pitch solved for the unled distance; only the yaw moves with the lead.
    const Vector3 ahead = Vector3(6.0f, 0.0f, 18.0f) + target.mVelocity * (distance / speed);
    Qorv::muFromSphericalToVec(expected, Qorv::muGetYawFromHeadingVec(ahead), pitch, 1.0f);
    EXPECT_NEAR(expected.x, direction.x, 1e-5f);
    EXPECT_NEAR(expected.z, direction.z, 1e-5f);

    // Leaving the throw drops the target, so the next aim has none.
    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    // Only the last yaw is non-zero, which shows that this is the one a throw without a target
    // follows.
    mech->SetYaws(0.0f, 0.0f, 0.0f, 0.5f);
    RangedAccess::Aim(mech, mMech.mRockProjectile, muzzle, direction, aimSpeed);
    EXPECT_FLOAT_EQ(40.0f, aimSpeed);
    Qorv::muFromSphericalToVec(expected, 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(expected.x, direction.x, 1e-5f);
    EXPECT_NEAR(expected.z, direction.z, 1e-5f);
    EXPECT_NEAR(0.0f, direction.y, 1e-6f);
}

// Dig, turn to the target, throw from hand A at the aim; the rock in hand is
// shown from the dig to the release. The report opens a 3 s success window.
// A throw cut short before its release crumbles the rock in hand unreported.
TEST_F(MechRangedTest, TheThrowDigsTurnsAndReleasesTheRockAtTheTarget)
{
    mMech.mpRockDestroyedPremature = Effect("RockCrumble");
    mpRockFigure = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"grab", "idle"});
    // The held rock is made when the mech is placed, so its archetype has to be set before
    // PlaceMech. It starts hidden.
    mMech.mpRockVisualArchetype = mpRockFigure.get();
    ProbeMech* mech = PlaceMech();
    CAnimObject* held = RangedAccess::HeldRock(mech);
    ASSERT_NE(nullptr, held);
    EXPECT_FALSE(held->IsEnabled());
    RangedTarget target(CGameOid::kTagAIHuman, Vector3(-10.0f, 0.0f, 10.0f));

    mech->AIDesireThrowRock(&target);
    ASSERT_EQ(Mech::kStateRockThrow, mech->GetState());
    EXPECT_EQ(15, mech->GetPhysicalState());
    EXPECT_STREQ("rock_dig", Anim(mech));
    EXPECT_TRUE(held->IsEnabled());
    Tick(mech);
    EXPECT_FLOAT_EQ(0.0f, mech->GetTargetFacingYaw()) << "no turn while digging";
    // The limit, not a change of state, normally ends this: dig and throw are two animations of
    // the one state. With the tick above, 32 ticks are enough to finish the dig. The turn towards
    // the target begins only with the throw animation.
    TickWhile(mech, Mech::kStateRockThrow, 31);
    ASSERT_STREQ("rock_throw", Anim(mech));
    EXPECT_NEAR(GetYawToTarget(Vector3(-10.0f, 0.0f, 10.0f), mech), mech->GetTargetFacingYaw(), 1e-5f);

    Event(mech, "THROW_RELEASE");
    ASSERT_EQ(1u, mRock.mMade.size());
    CSimpleProjectile* rock = mRock.mMade[0];
    // Read with no tick since the release, so the hand is still where the rock left it.
    const Vector3 hand = Bone(mech, Mech::kBoneHandA);
    EXPECT_NEAR(hand.x, rock->GetPosition().x, 1e-4f);
    EXPECT_NEAR(hand.y, rock->GetPosition().y, 1e-4f);
    EXPECT_NEAR(hand.z, rock->GetPosition().z, 1e-4f);
    EXPECT_FLOAT_EQ(100000.0f, rock->GetRange());
    EXPECT_TRUE(rock->IsEnabled());
    EXPECT_LT(rock->GetDirection().x, 0.0f);
    EXPECT_GT(rock->GetDirection().z, 0.0f);
    EXPECT_FALSE(held->IsEnabled()) << "the rock left the hand";
    // The release arms the success window, which is still open here. Nothing is struck in this
    // test, so the completion report carries 0.
    EXPECT_EQ(kMechActionRockThrow, mech->GetPendingSuccessAction());
    const unsigned int before = CEffect::GetFireAndForgetCount();
    TickWhile(mech, Mech::kStateRockThrow);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
    EXPECT_EQ(before, CEffect::GetFireAndForgetCount()) << "thrown: nothing crumbles";
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted rock_throw 0"}, sCalls);
    EXPECT_EQ(nullptr, mech->GetAttackTarget());
    sCalls.clear();

    // The second throw is left before its release. The count is compared with the same earlier
    // value, so the one extra effect can only come from the rock crumbling here.
    mech->AIDesireThrowRock(&target);
    Tick(mech);
    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    EXPECT_FALSE(held->IsEnabled());
    EXPECT_EQ(before + 1, CEffect::GetFireAndForgetCount()) << "the rock in hand crumbles";
    EXPECT_TRUE(sCalls.empty()) << "never released: not counted";
}

// A target destroyed mid-throw: the facing stays, and the rock flies level
// along it at the top speed. Without a rock archetype the throw still runs
// and reports.
TEST_F(MechRangedTest, AThrowWithoutItsTargetKeepsItsFacingAndOneWithoutARockStillReports)
{
    ProbeMech* mech = PlaceMech();
    mech->SetYaws(0.0f, 0.0f, 0.3f, 0.3f);
    // Held by pointer so that the test can destroy it during the dig. The mech must then notice
    // that its target is gone instead of reading a dead object.
    auto target = std::make_unique<RangedTarget>(CGameOid::kTagAIHuman, Vector3(20.0f, 0.0f, -20.0f));
    mech->AIDesireThrowRock(target.get());
    target.reset();
    TickWhile(mech, Mech::kStateRockThrow, 35);
    ASSERT_STREQ("rock_throw", Anim(mech));
    EXPECT_FLOAT_EQ(0.3f, mech->GetTargetFacingYaw());
    Event(mech, "THROW_RELEASE");
    ASSERT_EQ(1u, mRock.mMade.size());
    Vector3 ahead;
    Qorv::muFromSphericalToVec(ahead, 0.3f, 0.0f, 1.0f);
    EXPECT_NEAR(ahead.x, mRock.mMade[0]->GetDirection().x, 1e-5f);
    EXPECT_NEAR(ahead.z, mRock.mMade[0]->GetDirection().z, 1e-5f);
    EXPECT_NEAR(0.0f, mRock.mMade[0]->GetDirection().y, 1e-6f);
    EXPECT_FLOAT_EQ(40.0f, mRock.mMade[0]->GetSpeed());
    // Cut short after the release, the throw is still reported, unlike one cut short before it.
    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted rock_throw 0"}, sCalls);
    sCalls.clear();

    mMech.mRockProjectile.mpProjectile = nullptr;
    mech->AIDesireThrowRock(nullptr);
    // Sent with no tick after the throw began. The count of rocks stays at 1, yet the action is
    // pending: it is the release that counts the throw, not the making of a projectile.
    Event(mech, "THROW_RELEASE");
    EXPECT_EQ(1u, mRock.mMade.size());
    EXPECT_EQ(kMechActionRockThrow, mech->GetPendingSuccessAction());
    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted rock_throw 0"}, sCalls);
}

// ---- eye beam ----

// The head takes the short way round and stays in [0, 2 pi]; a tenth of a
// second or more closes the whole gap.
TEST_F(MechRangedTest, TheHeadTracksTheShortWayRound)
{
    ProbeMech* mech = PlaceMech();
    RangedTarget target(CGameOid::kTagAIHuman, Vector3(3.0f, 0.0f, 12.0f));
    mech->AIDesireEyeBeam(&target);
    // Each case sets the facing to this yaw plus the wanted angle, less a full turn. The raw
    // difference is then negative, for 6.2 about -0.083, so the tracking has to bring it back into
    // range itself.
    const float toTarget = GetYawToTarget(Vector3(3.0f, 0.0f, 12.0f), mech);
    // The head closes ten times dt of the gap, at most all of it: a third for a tick of 1/30 s,
    // half for 0.05 s. From 0.1 to 6.2 the short way is down through zero, so 0.1 counts as 6.383.
    // Two thirds of that plus a third of 6.2 is 6.322, which less a full turn is 0.039.
    const struct
    {
        float angle;
        float want;
        float dt;
        float expected;
    } cases[] = {
        {0.1f, 6.2f, kMechTick, (0.1f + 2.0f * kPiF) * (2.0f / 3.0f) + 6.2f / 3.0f - 2.0f * kPiF},
        {0.1f, 6.2f, 0.2f, 6.2f},
        {6.2f, 0.1f, kMechTick, 6.2f * (2.0f / 3.0f) + (0.1f + 2.0f * kPiF) / 3.0f},
        {1.0f, 2.0f, 0.05f, 1.5f},
    };
    for (const auto& c : cases)
    {
        // want = facing - yaw to the target, brought into [0, 2 pi)
        mech->SetYaws(0.0f, 0.0f, toTarget + c.want - 2.0f * kPiF, 0.0f);
        RangedAccess::TurretAngle(mech) = c.angle;
        RangedAccess::Track(mech, c.dt);
        EXPECT_NEAR(c.expected, RangedAccess::TurretAngle(mech), 1e-4f) << c.angle << " to " << c.want;
        EXPECT_GE(RangedAccess::TurretAngle(mech), 0.0f);
        EXPECT_LE(RangedAccess::TurretAngle(mech), 2.0f * kPiF);
    }
}

// Enter, aim, charge, fire, cool down, fire again; stopped, the head turns
// home and the beam reports its end once.
TEST_F(MechRangedTest, TheBeamChargesAndFiresUntilStopped)
{
    mMech.mpEyeBeamChargeEffect = Effect("EyeCharge");
    ProbeMech* mech = PlaceMech();
    RangedTarget target(CGameOid::kTagAIHuman, Vector3(0.0f, 0.0f, 25.0f));
    mech->AIDesireEyeBeam(&target);
    ASSERT_EQ(Mech::kStateEyeBeam, mech->GetState());
    EXPECT_STREQ("eyebeam_enter_turret", Anim(mech));
    // Carried over into the charge loop below, so entering and charging share one allowance of 100
    // ticks.
    int ticks = 0;
    while (RangedAccess::EyeBeamPhase(mech) == 1 && ticks++ < 40)
        Tick(mech);
    EXPECT_STREQ("eyebeam_turret", Anim(mech));
    // One tick in the turret animation is enough to begin charging, as no cooldown is left from an
    // earlier shot.
    Tick(mech);
    ASSERT_EQ(2, RangedAccess::EyeBeamPhase(mech)) << "the timer ran out on entry: charging at once";
    ASSERT_NE(nullptr, RangedAccess::EyeChargeEffect(mech));
    EXPECT_TRUE(RangedAccess::EyeChargeEffect(mech)->IsEnabled());

    const uint32_t chargeStart = CGameTimer::GetMilliseconds();
    while (RangedAccess::EyeBeamPhase(mech) == 2 && ticks++ < 100)
        Tick(mech);
    // The charge time of 0.5 s in milliseconds on the game's clock, about 15 ticks of 1/30 s.
    EXPECT_GE(CGameTimer::GetMilliseconds() - chargeStart, 500u);
    // The tick that ends the charge also removes its effect, reports the shot and makes the
    // projectile.
    ASSERT_EQ(3, RangedAccess::EyeBeamPhase(mech));
    EXPECT_EQ(nullptr, RangedAccess::EyeChargeEffect(mech));
    EXPECT_EQ(std::vector<std::string>{"GBL_EyeBeamShot"}, sCalls);
    ASSERT_EQ(1u, mBeam.mMade.size());
    EXPECT_FLOAT_EQ(80.0f, mBeam.mMade[0]->GetRange());
    EXPECT_FLOAT_EQ(30.0f, mBeam.mMade[0]->GetSpeed());
    EXPECT_NEAR(0.0f, mBeam.mMade[0]->GetDirection().x, 1e-5f) << "at the target ahead";
    EXPECT_GT(mBeam.mMade[0]->GetDirection().z, 0.0f);

    // Fire time 0.2 s, cooldown 1 s, charge 0.5 s: the second shot.
    for (int i = 0; i < 60 && mBeam.mMade.size() < 2; ++i)
        Tick(mech);
    // A full round takes 0.2 + 1 + 0.5 = 1.7 s, about 51 ticks, so the 60 allowed leave some room.
    EXPECT_EQ(2u, mBeam.mMade.size());
    EXPECT_EQ((std::vector<std::string>{"GBL_EyeBeamShot", "GBL_EyeBeamShot"}), sCalls);

    // Only asks for the end: the mech stays in the state until the head is home. The request flag
    // must be cleared on the way out, or it would stop the next beam as well.
    mech->StopEyeBeamAttack();
    TickWhile(mech, Mech::kStateEyeBeam);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
    EXPECT_EQ((std::vector<std::string>{"GBL_EyeBeamShot", "GBL_EyeBeamShot", "GBL_ActionCompleted eye_beam 0"}),
              sCalls);
    EXPECT_FALSE(mech->GetMechFlags() & Mech::kMechFlagStopEyeBeam);
    EXPECT_EQ(nullptr, mech->GetAttackTarget());
}

// The target leaving its avatar (the alien climbing into the mech) is
// dropped and the head turns home; a target at no health likewise.
TEST_F(MechRangedTest, ATargetOutOfPlayOrDeadIsDroppedAndTheHeadTurnsHome)
{
    ProbeMech* mech = PlaceMech();
    const struct
    {
        uint32_t tag;
        bool dropByPlay;
    } cases[] = {{CGameOid::kTagZeth, true}, {CGameOid::kTagGorbo, true}, {CGameOid::kTagAIHuman, false}};
    for (const auto& c : cases)
    {
        sCalls.clear();
        // Lives for one case only. By the end of the case the mech has dropped it and gone idle,
        // so no pointer to it is carried into the next.
        RangedTarget target(c.tag, Vector3(5.0f, 0.0f, 20.0f));
        target.SetInPlay(true);
        mech->AIDesireEyeBeam(&target);
        // Runs on to the first shot, so that the target is lost in the middle of an attack and not
        // while the beam is still entering.
        for (int i = 0; i < 100 && sCalls.empty(); ++i)
            Tick(mech);
        ASSERT_EQ(std::vector<std::string>{"GBL_EyeBeamShot"}, sCalls) << c.tag;
        // One tick with the target still in play, to show that the later drop comes from the
        // change and not from having fired.
        Tick(mech);
        EXPECT_EQ(&target, mech->GetAttackTarget()) << "in play: kept";
        if (c.dropByPlay)
            target.SetInPlay(false);
        else
            target.mfHealth = 0.0f;
        Tick(mech);
        EXPECT_EQ(nullptr, mech->GetAttackTarget());
        // No stop is requested here: losing the target is enough to end the beam.
        TickWhile(mech, Mech::kStateEyeBeam);
        EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
        EXPECT_EQ((std::vector<std::string>{"GBL_EyeBeamShot", "GBL_ActionCompleted eye_beam 0"}), sCalls);
    }
}

// Stopped past half a turn the head goes on to 2 pi, else back to 0, at half
// a turn a second.
TEST_F(MechRangedTest, AStoppedHeadTurnsHomeTheShorterWay)
{
    ProbeMech* mech = PlaceMech();
    RangedTarget target(CGameOid::kTagAIHuman, Vector3(0.0f, 0.0f, 20.0f));
    const struct
    {
        float angle;
        float home;
    } cases[] = {{3.5f, 2.0f * kPiF}, {1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        mech->AIDesireEyeBeam(&target);
        for (int i = 0; i < 40 && RangedAccess::EyeBeamPhase(mech) == 1; ++i)
            Tick(mech);
        mech->StopEyeBeamAttack();
        // Set after the stop and before a tick. The next tick only switches to the turn home, and
        // the one after it takes the first step.
        RangedAccess::TurretAngle(mech) = c.angle;
        Tick(mech);
        ASSERT_EQ(5, RangedAccess::EyeBeamPhase(mech));
        EXPECT_FLOAT_EQ(c.angle, RangedAccess::TurretAngle(mech)) << "stopped: no more tracking";
        Tick(mech);
        // Half a turn a second is pi * 1/30, about 0.105 rad a tick.
        const float step = kPiF * kMechTick;
        EXPECT_NEAR(c.angle + (c.home > 0.0f ? step : -step), RangedAccess::TurretAngle(mech), 1e-4f);
        const int ticks = TickWhile(mech, Mech::kStateEyeBeam);
        // From 3.5 the way to 2 pi is 2.78 rad, or 26.6 steps, which allows 27 ticks; from 1.0 it
        // is 9.5 steps, which allows 10. One step has already been taken, leaving a tick for the
        // change of state.
        EXPECT_LE(ticks, static_cast<int>(std::fabs(c.home - c.angle) / step) + 1);
        EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
        // The last step is cut to land on home exactly. A head that went up stays at 2 pi and is
        // not wrapped to 0.
        EXPECT_FLOAT_EQ(c.home, RangedAccess::TurretAngle(mech));
    }
}

// The eye's charge sound, a loop, plays from the muzzle rising from the start
// pitch to the top over the charge time; a charge time of 0 puts it at the
// top at once.
class MechEyeBeamSoundTest : public MechRangedTest
{
protected:
    void SetUp() override
    {
        MechRangedTest::SetUp();
        // Kept so that TearDown can restore it. Forced quiet is switched off because the tests
        // need the charge sound really to start.
        mbSavedQuiet = g_bForcedQuiet;
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mpCharge.reset(QorvTest::MakeSingleArchetype("EyeCharge", SoundManager::kCategorySFX,
                                                     CSoundArchetype::kSoundTypeLooping, 1));
        mMech.mpEyeBeamChargeSound = mpCharge.get();
    }
    void TearDown() override
    {
        // The mech lets go of its sound first; the manager then gets an update and two frames of
        // audio before it is reset. The archetype is freed only after that, when no sound made
        // from it is left.
        DestroyHumansAndFigure();
        CEffect::PurgeFireAndForgets();
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        mpCharge.reset();
        SoundManager::SetForcedQuiet(mbSavedQuiet);
        MechRangedTest::TearDown();
    }
    // Ticks the beam into its charge: the first charging tick done.
    static void ToCharge(Mech* mech)
    {
        // Phase 3 ends the loop too, because a charge of no time may already have fired when the
        // tick returns.
        for (int i = 0; i < 40 && RangedAccess::EyeBeamPhase(mech) != 2 && RangedAccess::EyeBeamPhase(mech) != 3; ++i)
            Tick(mech);
    }

    DiscScratch mDisc;
    std::unique_ptr<CSoundSingleArchetype> mpCharge;
    bool mbSavedQuiet = false;
};

TEST_F(MechEyeBeamSoundTest, TheChargeSoundRisesToItsTopOverTheChargeTime)
{
    ProbeMech* mech = PlaceMech();
    CSound* charge = RangedAccess::EyeChargeSound(mech);
    ASSERT_NE(nullptr, charge);
    RangedTarget target(CGameOid::kTagAIHuman, Vector3(0.0f, 0.0f, 20.0f));
    mech->AIDesireEyeBeam(&target);
    ToCharge(mech);
    ASSERT_EQ(2, RangedAccess::EyeBeamPhase(mech));
    EXPECT_TRUE(charge->IsStarted());
    EXPECT_FLOAT_EQ(1.0f, charge->GetPitch()) << "started at the start pitch";
    Tick(mech);
    // The rise of 0.2 is spread over 0.5 s, so one tick of 1/30 s adds about 0.0133.
    EXPECT_NEAR(1.0f + kMechTick * 0.2f / 0.5f, charge->GetPitch(), 1e-5f);
    float last = charge->GetPitch();
    while (RangedAccess::EyeBeamPhase(mech) == 2)
    {
        Tick(mech);
        EXPECT_GE(charge->GetPitch(), last);
        // Checked on the firing tick as well, where the elapsed time may pass the charge time; the
        // pitch has to stop at the top.
        EXPECT_LE(charge->GetPitch(), 1.2f);
        last = charge->GetPitch();
    }
    EXPECT_EQ(std::vector<std::string>{"GBL_EyeBeamShot"}, sCalls);
}

TEST_F(MechEyeBeamSoundTest, AChargeOfNoTimeIsAtTheTopAtOnce)
{
    mMech.mfEyeBeamChargeTime = 0.0f;
    ProbeMech* mech = PlaceMech();
    CSound* charge = RangedAccess::EyeChargeSound(mech);
    ASSERT_NE(nullptr, charge);
    RangedTarget target(CGameOid::kTagAIHuman, Vector3(0.0f, 0.0f, 20.0f));
    mech->AIDesireEyeBeam(&target);
    ToCharge(mech);
    Tick(mech);
    EXPECT_FLOAT_EQ(1.2f, charge->GetPitch());
    // Dividing the elapsed time by a charge time of 0 would give infinity or not-a-number, so that
    // case has to go straight to the top pitch.
    EXPECT_TRUE(std::isfinite(charge->GetPitch()));
    EXPECT_EQ(std::vector<std::string>{"GBL_EyeBeamShot"}, sCalls);
}

} // namespace
