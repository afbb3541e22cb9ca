// The local avatar: health settling, regeneration after hits, the EMP state
// and its events, the pointer's world point, the out-of-bounds effect's
// cadence and the car it rides; and the script functions that reach it.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/collision/CollisionMaterialManager.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/effect/CEffect.h"
#include "framework/event/EventRegistry.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "game/state/CInventoryManager.h"
#include "game/script/LuaLibQex.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CWeapon.h"
#include "game/state/QexPhysics.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// At thirty ticks to the second, a tick count reads as a time: 29 ticks are about 0.97 s and 149
// about 4.97 s. The sums are floats and may miss a whole second by a hair, so the tests stop a
// tick short of a limit and then step clearly past it.
constexpr float kLocalAvatarTick = 1.0f / 30.0f;

// A local avatar that logs its EMP hooks ("on", "vfx", "off") and its deaths.
class LoggingLocalAvatar : public CGameOidLocalAvatar
{
public:
    // Maximum and current health get the same value, so an avatar starts full. With the default of
    // 10 the expected healths in the tests can be worked out in the head.
    explicit LoggingLocalAvatar(float health = 10.0f) : CGameOidLocalAvatar(false)
    {
        mfMaxHealth = health;
        mfHealth = health;
    }
    void GetCameraLookAtAndYaw(Vector3& lookAt, float& yaw) override
    {
        lookAt = mPosition;
        yaw = mfYaw;
    }
    bool ShowTargetingReticule() const override { return false; }
    // Left empty, so regeneration and the EMP advance through the direct calls a test makes.
    void PerFrameUpdate(float) override {}
    // The count goes up before the base runs and whatever the base then decides, so miDeaths
    // counts calls to Die. A second call on a dead avatar would show up here.
    void Die(EInflictorType inflictor) override
    {
        ++miDeaths;
        CGameOidLocalAvatar::Die(inflictor);
    }
    // Takes the damage route with a positive amount. ModifyHealth, the other route, takes a signed
    // change, so Hit(3) corresponds to ModifyHealth(-3, ...).
    void Hit(float amount) { TakeDamage(amount, kDamageActionPlain, kDamageStandard, mPosition, kInflictorPlayer1); }
    // Steps the regeneration alone; the EMP countdown is a separate call, ManageEMPEffect.
    void Regenerate(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            UpdateHealthRegen(kLocalAvatarTick);
    }

    using CGameOidAvatar::mpPlayer;
    using CGameOidLocalAvatar::_getPointerWorldPosition;
    using CGameOidLocalAvatar::_removeOutOfBoundEffect;
    using CGameOidLocalAvatar::_setRidingVehicle;
    using CGameOidLocalAvatar::_setupOutOfBoundEffect;

    // The three EMP hooks share this log, so a comparison checks their order as well as their
    // number.
    std::vector<std::string> mEMPLog;
    int miDeaths = 0;

protected:
    void _onActivate() override {}
    void _onDeactivate() override {}
    // Logs first and then runs the base hook, so the avatar's normal reaction to the EMP still
    // takes place. The off hook below works the same way.
    void _onEMPEffectOn() override
    {
        mEMPLog.push_back("on");
        CGameOidLocalAvatar::_onEMPEffectOn();
    }
    void _onEMPEffectOff() override
    {
        mEMPLog.push_back("off");
        CGameOidLocalAvatar::_onEMPEffectOff();
    }
    // Replaces the base update instead of adding to it. One entry is made per call, so the log's
    // length tells on how many ticks the effect was updated.
    void _updateEMPVFX(float) override { mEMPLog.push_back("vfx"); }
};

using EMPLog = std::vector<std::string>;

class LocalAvatarTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // The inventory manager is one shared instance. An unlock left selected by another test
        // could make the avatars here invulnerable, so it is reset before each test and again
        // afterwards.
        CInventoryManager::Instance()->Reset();
    }
    void TearDown() override
    {
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
    }
    // Counts recorded script calls of this name whose single object argument is this very object.
    // The match is by address and a call with more objects is not counted, so callers pass the
    // avatar as a CGameObject pointer.
    static int Calls(const char* name, const CGameObject* object)
    {
        int count = 0;
        for (const auto& call : QorvTest::ScriptCalls())
            if (call.name == name && call.objects.size() == 1 && call.objects[0] == object)
                ++count;
        return count;
    }
};

// Runs the hurting cases twice, through TakeDamage and through ModifyHealth, because both routes
// must settle health by the same rules.
TEST_F(LocalAvatarTest, HealthSettlesAtDeathTheInvulnerableBonusAndTheMaximum)
{
    struct Case
    {
        const char* what;
        bool invulnerable;
        float change; // negative hurts
        float health;
        bool dead;
    };
    const Case cases[] = {
        {"damage to exactly 0 kills", false, -10.0f, 0.0f, true},
        {"the invulnerable bonus leaves one health", true, -10.0f, 1.0f, false},
        {"the bonus also catches an overkill", true, -25.0f, 1.0f, false},
        {"a hit short of 0", false, -9.5f, 0.5f, false},
        {"healing stops at the maximum", false, 4.0f, 10.0f, false},
    };
    for (const Case& c : cases)
    {
        // Set for each case, also when false, so that a case does not inherit the unlock from the
        // row before it.
        CInventoryManager::Instance()->SetUnlockSelection(static_cast<CInventoryManager::EUnlockable>(3),
                                                          c.invulnerable);
        for (bool throughDamage : {true, false})
        {
            // Healing has one route, ModifyHealth, so its case runs in the first pass and is
            // skipped in the second. A failure of that case is therefore labelled "(damage)".
            if (!throughDamage && c.change > 0.0f)
                continue;
            LoggingLocalAvatar avatar;
            if (c.change > 0.0f)
            {
                // The avatar starts full, so it must be hurt before healing can show: 10 - 3 = 7,
                // and 7 + 4 = 11 is cut back to 10.
                avatar.Hit(3.0f);
                avatar.ModifyHealth(c.change, kInflictorNone);
            }
            else if (throughDamage)
                avatar.Hit(-c.change);
            else
                avatar.ModifyHealth(c.change, kInflictorPlayer1);
            // Exact comparison works because these healths are exactly representable as floats.
            // For the overkill, 10 - 25 = -15 would be death, but the bonus leaves 1.
            EXPECT_EQ(c.health, avatar.GetHealth()) << c.what << (throughDamage ? " (damage)" : " (modify)");
            EXPECT_EQ(c.dead, avatar.IsAvatarDead()) << c.what;
            EXPECT_EQ(c.dead ? 1 : 0, avatar.miDeaths) << c.what;
        }
    }

    // The dead do not die again, and come back at full health.
    CInventoryManager::Instance()->Reset();
    LoggingLocalAvatar avatar;
    // The first hit takes the whole 10 and kills. The next hit and the direct change fall on a
    // dead avatar, and since the logging class counts calls to Die, a count of 1 shows that
    // neither reached it.
    avatar.Hit(10.0f);
    avatar.Hit(5.0f);
    avatar.ModifyHealth(-1.0f, kInflictorNone);
    EXPECT_EQ(1, avatar.miDeaths);
    // Respawning must undo the death, refill the health and place the avatar: position and yaw are
    // read back below.
    avatar.Respawn(Vector3(4.0f, 0.0f, 2.0f), 0.5f, CGameOidLocalAvatar::kRespawnAtPoint);
    EXPECT_FALSE(avatar.IsAvatarDead());
    EXPECT_EQ(10.0f, avatar.GetHealth());
    Vector3 at;
    avatar.GetProvidedPos(at);
    EXPECT_EQ(4.0f, at.x);
    EXPECT_FLOAT_EQ(0.5f, avatar.GetYaw());
}

// Regeneration waits the whole delay after every hit, then heals at the rate
// up to the maximum; the dead do not regenerate.
TEST_F(LocalAvatarTest, EveryHitRestartsTheRegenerationDelay)
{
    LoggingLocalAvatar avatar;
    // A delay of 1 second, then 3 health per second. The countdown read after each hit shows that
    // it starts at the full delay.
    avatar.SetRegenParameters(1.0f, 3.0f);
    avatar.Hit(4.0f);
    EXPECT_EQ(1.0f, avatar.GetRegenCountdown());
    avatar.Regenerate(25); // 0.83 s
    EXPECT_EQ(6.0f, avatar.GetHealth());
    avatar.Hit(1.0f);
    EXPECT_EQ(1.0f, avatar.GetRegenCountdown()) << "the full delay again";
    // Together with the 25 ticks before the second hit this makes 54 ticks, or 1.8 s. Had the
    // first delay kept running, health would have risen by now.
    avatar.Regenerate(29);
    EXPECT_EQ(5.0f, avatar.GetHealth()) << "still waiting 0.97 s after the second hit";
    avatar.Regenerate(2);
    EXPECT_GT(avatar.GetHealth(), 5.0f);
    // These two ticks take the wait to 31 ticks, just past the delay. At most both of them heal,
    // giving 2 x 3 / 30 = 0.2, so the bound is 5.2 plus a little for rounding. Which tick heals
    // first is left open.
    EXPECT_LT(avatar.GetHealth(), 5.0f + 2.0f * 3.0f * kLocalAvatarTick + 1e-4f);
    // Three seconds at 3 per second could heal 9, more than the 5 missing at most, so the clamp
    // must act.
    avatar.Regenerate(90);
    EXPECT_EQ(10.0f, avatar.GetHealth()) << "clamped at the maximum";

    avatar.Hit(10.0f);
    ASSERT_TRUE(avatar.IsAvatarDead());
    // Three seconds are well past the delay, so a health of 0 shows that death stops regeneration
    // and not that the wait is still on.
    avatar.Regenerate(90);
    EXPECT_EQ(0.0f, avatar.GetHealth());
}

TEST_F(LocalAvatarTest, ANewEMPTimeWhileActiveRestartsItWithoutASecondOn)
{
    LoggingLocalAvatar avatar;
    Qorv::RegisterScriptCallback(avatar.MakeEventID(CGameOidLocalAvatar::sEMPOnEvent), "OnEMPOn");
    Qorv::RegisterScriptCallback(avatar.MakeEventID(CGameOidLocalAvatar::sEMPOffEvent), "OnEMPOff");

    avatar.SetEMPEffect(0.1f);
    // Leaves 0.04 s of the first EMP. The new time replaces this remainder, as the exact 5 read
    // below shows; adding would give 5.04.
    avatar.ManageEMPEffect(0.06f);
    avatar.SetEMPEffect(5.0f);
    EXPECT_EQ(5.0f, avatar.GetEMPTimeLeft());
    // 149 ticks use up about 4.97 s, which leaves roughly 0.03 s. One script call for "on" and
    // none for "off" show that the second SetEMPEffect neither ended nor began the EMP again.
    for (int i = 0; i < 149; ++i)
        avatar.ManageEMPEffect(kLocalAvatarTick);
    EXPECT_TRUE(avatar.IsEMPActive()) << "5 s from the restart, not from the start";
    EXPECT_EQ(1, Calls("OnEMPOn", static_cast<CGameObject*>(&avatar)));
    EXPECT_EQ(0, Calls("OnEMPOff", static_cast<CGameObject*>(&avatar)));
    // Cleared so that the log holds just what the expiring tick adds. That tick of 0.1 s is longer
    // than the 0.03 s remaining.
    avatar.mEMPLog.clear();
    avatar.ManageEMPEffect(0.1f);
    EXPECT_EQ(EMPLog({"off"}), avatar.mEMPLog) << "no effect update on the expiring tick";
    EXPECT_FALSE(avatar.IsEMPActive());
    EXPECT_EQ(1, Calls("OnEMPOff", static_cast<CGameObject*>(&avatar)));
    avatar.ManageEMPEffect(kLocalAvatarTick);
    EXPECT_EQ(EMPLog({"off"}), avatar.mEMPLog) << "nothing while inactive";

    // The avatar's end takes the script callbacks with it.
    auto* other = new LoggingLocalAvatar();
    // The identifiers are taken while the avatar still exists, because they are made from it and
    // are needed after its deletion to look for leftover callbacks.
    const uint64_t otherOn = other->MakeEventID(CGameOidLocalAvatar::sEMPOnEvent);
    const uint64_t otherOff = other->MakeEventID(CGameOidLocalAvatar::sEMPOffEvent);
    Qorv::RegisterScriptCallback(otherOn, "OnEMPOn");
    Qorv::RegisterScriptCallback(otherOff, "OnEMPOff");
    delete other;
    EXPECT_EQ(nullptr, Qorv::GetScriptCallback(otherOn));
    EXPECT_EQ(nullptr, Qorv::GetScriptCallback(otherOff));
    Qorv::UnRegisterScriptCallback(avatar.MakeEventID(CGameOidLocalAvatar::sEMPOnEvent));
    Qorv::UnRegisterScriptCallback(avatar.MakeEventID(CGameOidLocalAvatar::sEMPOffEvent));
}

// Both ways to end an unlimited EMP must run the off hook exactly once. The loop takes the zero
// time first and the killing hit second.
TEST_F(LocalAvatarTest, AnEMPUntilClearedEndsOnlyByZeroOrDeath)
{
    for (bool byDeath : {false, true})
    {
        LoggingLocalAvatar avatar;
        avatar.SetEMPEffect(CGameOidLocalAvatar::kEMPUntilCleared);
        // 300 ticks are 10 s without an end. The log then has 301 entries: one "on" from the start
        // and 300 effect updates.
        for (int i = 0; i < 300; ++i)
            avatar.ManageEMPEffect(kLocalAvatarTick);
        EXPECT_TRUE(avatar.IsEMPActive());
        EXPECT_EQ(301u, avatar.mEMPLog.size()) << "on, then an effect update every tick";
        avatar.mEMPLog.clear();
        if (byDeath)
            avatar.Hit(10.0f);
        else
            avatar.SetEMPEffect(0.0f);
        EXPECT_FALSE(avatar.IsEMPActive());
        EXPECT_EQ(EMPLog({"off"}), avatar.mEMPLog);
        avatar.SetEMPEffect(0.0f);
        EXPECT_EQ(EMPLog({"off"}), avatar.mEMPLog) << "0 while inactive changes nothing";
        if (byDeath)
        {
            avatar.SetEMPEffect(3.0f);
            EXPECT_FALSE(avatar.IsEMPActive()) << "ignored while dead";
            // Brings the dead avatar back, so that the remaining checks see a living one in both
            // passes.
            avatar.ResetAvatar();
        }
        // Comparisons with NaN are false, so a countdown testing for zero would not stop. The time
        // must be refused on entry, and the next call shows that a normal time still works
        // afterwards.
        avatar.SetEMPEffect(std::nanf(""));
        EXPECT_FALSE(avatar.IsEMPActive()) << "a time that is not a number would never run out";
        avatar.SetEMPEffect(2.0f);
        EXPECT_TRUE(avatar.IsEMPActive());
    }
}

TEST_F(LocalAvatarTest, ThePointerIsClampedInsideTheMarginOrTakenAtTheCentre)
{
    // The pointer comes in as pixels and the result goes out as fractions of the screen, so half
    // of 640 x 480 is 0.5 on both axes.
    struct Case
    {
        bool valid;
        int x, y;
        bool clamp;
        float sx, sy;
    };
    // With a margin of 0.1 the pixels from 64 to 575 and from 48 to 431 remain. At x = 630 the
    // pointer is pulled back to 575 and y = 5 is pushed to 48. Without clamping the same kind of
    // input passes through, and an invalid pointer gives the centre whatever its coordinates.
    const Case cases[] = {
        {true, 10, 240, true, 64.0f / 640.0f, 0.5f},           // int(640 x 0.1)
        {true, 630, 5, true, 575.0f / 640.0f, 48.0f / 480.0f}, // int(640 - 64) - 1
        {true, 320, 479, true, 0.5f, 431.0f / 480.0f},
        {true, 10, 5, false, 10.0f / 640.0f, 5.0f / 480.0f},
        {false, 10, 5, true, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Expected results lie between 0 and 1, so a value of -1 left in place shows an output
        // that was not written.
        float sx = -1.0f;
        float sy = -1.0f;
        CGameOidLocalAvatar::PointerScreenPoint(c.valid, c.x, c.y, 640.0f, 480.0f, c.clamp, 0.1f, sx, sy);
        EXPECT_FLOAT_EQ(c.sx, sx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(c.sy, sy) << c.x << "," << c.y;
    }
}

// Without a pointer the point lies under the centre of the player's view.
TEST_F(LocalAvatarTest, WithoutAPointerTheWorldPointIsUnderTheViewCentre)
{
    // The view manager may still be up from another test, so it is initialised only when it has no
    // views.
    if (ViewManager::GetMaxViews() == 0)
        ViewManager::Init(2);
    CPlayerManager::Init(1, 1u);
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    ASSERT_NE(nullptr, player);
    CView* view = player->GetView();
    ASSERT_NE(nullptr, view);

    LoggingLocalAvatar avatar;
    Vector3 out;
    EXPECT_FALSE(avatar._getPointerWorldPosition(10.0f, &out, false, 0.0f)) << "no player";
    avatar.mpPlayer = player;
    // A player without a controller has no pointer, whatever earlier tests left the pointers in.
    const int controller = player->GetLocalPlayerIndex();
    player->SetLocalPlayerIndex(-1);
    const bool found = avatar._getPointerWorldPosition(10.0f, &out, true, 0.1f);
    // Put back before the result is asserted, because a failed ASSERT leaves the test at once and
    // would skip the restoring.
    player->SetLocalPlayerIndex(controller);
    ASSERT_TRUE(found);
    Vector3 centre;
    // The expected point is computed straight from the view: the middle of the screen at depth 10,
    // the same distance that was passed to the avatar.
    ASSERT_TRUE(view->GetWorldCoords(Vector3(0.5f, 0.5f, 10.0f), centre));
    QorvTest::ExpectNearVector(centre, out, 1e-5f);
    // The avatar outlives the shutdown below, so it lets go of the player first.
    avatar.mpPlayer = nullptr;

    CPlayerManager::Shutdown(); // the view goes with its player
}

// Adds a known boundary id, one material that carries it, one that does not, and an effect to
// play. Push then reports on which ticks the avatar made an effect.
class LocalAvatarBoundaryTest : public LocalAvatarTest
{
protected:
    void SetUp() override
    {
        LocalAvatarTest::SetUp();
        // The boundary id is static and shared with other tests, so the old value is kept here and
        // written back in TearDown.
        miSavedBoundary = QexPhysics::siInvisibleBoundaryId;
        QexPhysics::siInvisibleBoundaryId = 4;
        mBoundary.miId = 4;
        mGround.miId = 2;
        mpSpark = QorvTest::TestEffectArchetype::Make("Spark", 1.0f);
    }
    void TearDown() override
    {
        // Effects made from the archetype may still be alive, so they and the dead objects are
        // purged before the archetype is deleted.
        CEffect::PurgeFireAndForgets();
        CGameObject::PurgeDeadObjects();
        delete mpSpark;
        QexPhysics::siInvisibleBoundaryId = miSavedBoundary;
        LocalAvatarTest::TearDown();
    }
    // The ticks (from 0) on which an effect was made.
    std::vector<int> Push(LoggingLocalAvatar& avatar, int ticks, const CCollisionMaterial* material)
    {
        std::vector<int> made;
        for (int i = 0; i < ticks; ++i)
        {
            // A tick counts as having made an effect when the number of fire-and-forget effects
            // grows across the call. It is listed once, even if more than one were made.
            const unsigned int before = CEffect::GetFireAndForgetCount();
            avatar.ManageOutOfBoundEffect(kLocalAvatarTick, material, Vector3(1.0f, 0.0f, 2.0f),
                                          Vector3(1.0f, 0.0f, 0.0f));
            if (CEffect::GetFireAndForgetCount() > before)
                made.push_back(i);
        }
        return made;
    }

    int miSavedBoundary = -1;
    CCollisionMaterial mBoundary;
    CCollisionMaterial mGround;
    QorvTest::TestEffectArchetype* mpSpark = nullptr;
};

TEST_F(LocalAvatarBoundaryTest, TheEffectPlaysAtOnceThenEveryIntervalOnTheBoundary)
{
    LoggingLocalAvatar avatar;
    // The timer rests at 100 s, far above the 1 s interval set up below. This is what lets the
    // first tick on the boundary play at once instead of after a wait.
    EXPECT_EQ(100.0f, avatar.GetOutOfBoundTimer());
    EXPECT_TRUE(Push(avatar, 10, &mBoundary).empty()) << "no effect set up";

    avatar._setupOutOfBoundEffect(mpSpark, 1.0f);
    // Effects are due at tick 0 and near ticks 30 and 60; the next would come near 90, after the
    // 75 ticks end. The gap may be 30 or 31 because the summed float ticks can fall just short of
    // a second.
    const std::vector<int> made = Push(avatar, 75, &mBoundary); // 2.5 s
    ASSERT_EQ(3u, made.size());
    EXPECT_EQ(0, made[0]);
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_GE(made[i] - made[i - 1], 30) << "about a second apart";
        EXPECT_LE(made[i] - made[i - 1], 31);
    }

    // Leaving the boundary, for ground or for nothing, re-arms the first effect.
    for (const CCollisionMaterial* away :
         {static_cast<const CCollisionMaterial*>(&mGround), static_cast<const CCollisionMaterial*>(nullptr)})
    {
        EXPECT_TRUE(Push(avatar, 3, away).empty());
        EXPECT_EQ(100.0f, avatar.GetOutOfBoundTimer());
        EXPECT_EQ(std::vector<int>({0}), Push(avatar, 5, &mBoundary));
    }

    avatar._removeOutOfBoundEffect();
    EXPECT_EQ(-1.0f, avatar.GetOutOfBoundEffectInterval());
    // Stepping off the boundary would arm the timer again, so the silence of the next 40 ticks
    // comes from the removed effect and not from a timer still running.
    Push(avatar, 3, &mGround);
    EXPECT_TRUE(Push(avatar, 40, &mBoundary).empty());
}

// The avatar watches the car it rides. Changing cars must move the watch, and either side may be
// destroyed first.
TEST_F(LocalAvatarTest, TheRiddenCarsDestructionLeavesNoRide)
{
    auto* first = new CGameOidAICar();
    auto* second = new CGameOidAICar();
    LoggingLocalAvatar avatar;
    avatar._setRidingVehicle(first);
    avatar._setRidingVehicle(second);
    CGameObject::DestroyObject(first);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(second, avatar.GetRidingVehicle()) << "the car left before is no longer watched";
    CGameObject::DestroyObject(second);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, avatar.GetRidingVehicle());

    // An avatar that goes first stops listening to its car.
    auto* car = new CGameOidAICar();
    {
        LoggingLocalAvatar rider;
        rider._setRidingVehicle(car);
        EXPECT_EQ(car, rider.GetRidingVehicle());
    }
    // No expectation follows, but a rider that had stayed registered would be notified here after
    // its end.
    CGameObject::DestroyObject(car);
    CGameObject::PurgeDeadObjects();
}

// The zone handlers pass on the on-foot alien only: its bit for the avatar's
// action zone follows; an avatar without an action zone sets none.
TEST_F(LocalAvatarTest, TriggerZoneHandlersHearOnlyTheAlien)
{
    CGameOidGorbo mech;
    LoggingLocalAvatar zoneless;
    auto zeth = std::make_unique<CGameOidZeth>();
    CGameOidUfo saucer;
    CTriggerEvent alienIn(nullptr, 0, zeth.get());
    CTriggerEvent saucerIn(nullptr, 0, &saucer);
    CTriggerEvent nobody(nullptr, 0, nullptr);
    Qorv::Event plain;
    // Not a trigger event, though its sender is the alien. The handler must tell the kinds of
    // event apart before it looks for who entered.
    plain.mpSender = zeth.get();
    // A saucer, nobody, and a plain event: none of them may set a bit for the mech's zone.
    for (Qorv::Event* event : {static_cast<Qorv::Event*>(&saucerIn), static_cast<Qorv::Event*>(&nobody), &plain})
        CGameOidLocalAvatar::EnterZoneCallback(*event, &mech);
    CGameOidLocalAvatar::EnterZoneCallback(alienIn, &zoneless);
    // Reads the alien's flags afresh on each call, in the order landing pad, saucer zone, mech
    // zone. Only the last may change when the mech is the avatar.
    const auto bits = [&] {
        return std::vector<bool>{zeth->GetFlagsA().mbOnSaucerLandingPad, zeth->GetFlagsB().mbInSaucerActionZone,
                                 zeth->GetFlagsB().mbInMechActionZone};
    };
    EXPECT_EQ(std::vector<bool>({false, false, false}), bits());
    CGameOidLocalAvatar::EnterZoneCallback(alienIn, &mech);
    EXPECT_EQ(std::vector<bool>({false, false, true}), bits());
    CGameOidLocalAvatar::ExitZoneCallback(alienIn, &mech);
    EXPECT_EQ(std::vector<bool>({false, false, false}), bits());
}

// The script functions: the EMP time reaches the avatar (NaN refused), the
// saucer and mech only when the level has them; the health fraction is the
// contextual alien's, else local player 0's current avatar's.
class LocalAvatarScriptTest : public LocalAvatarTest
{
protected:
    void SetUp() override
    {
        LocalAvatarTest::SetUp();
        // Lua itself comes first, then the game library, then the "qex" functions that the scripts
        // call.
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    void TearDown() override
    {
        // Tests hand the manager objects from their own stack, which have ended by now, so the
        // pointers are cleared before anything is shut down.
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        CPlayerManager::Shutdown(); // the players' views go with them
        Lua::Shutdown();
        LocalAvatarTest::TearDown();
    }
    // The local players, each with its view.
    static void StartPlayers(int count)
    {
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        // The mask has one bit per player: a count of 2 gives (1 << 2) - 1 = 3. A failed ASSERT in
        // this helper leaves the helper but not the test that called it.
        CPlayerManager::Init(count, (1u << count) - 1u);
        ASSERT_EQ(count, CPlayerManager::smiNumLocalPlayers);
    }
};

TEST_F(LocalAvatarScriptTest, EMPFunctionsReachTheirAvatarsAndRefuseNaN)
{
    EXPECT_EQ(0, QorvTest::RunScript("qex.zeth_apply_emp_effect(2) qex.ufo_apply_emp_effect(2) "
                                     "qex.gorbo_apply_emp_effect(-1)"))
        << "no alien, saucer or mech: nothing happens";
    for (const char* name : {"zeth", "ufo", "gorbo"})
    {
        const std::string call = std::string("qex.") + name + "_apply_emp_effect";
        // In Lua 0/0 is NaN. The script fails even though no avatar exists here, so the argument
        // is checked whether or not there is anyone to receive it.
        EXPECT_NE(0, QorvTest::RunScript(call + "(0/0)")) << name;
        EXPECT_NE(0, QorvTest::RunScript(call + "()")) << name << ": the time is required";
    }

    CGameOidUfo saucer;
    CGameOidGorbo mech;
    CSharedAvatarManager::Instance()->SetUfo(&saucer);
    CSharedAvatarManager::Instance()->SetGorbo(&mech);
    LoggingLocalAvatar zeth;
    LuaLibQex::SetContextualZeth(&zeth);
    EXPECT_EQ(0, QorvTest::RunScript("qex.zeth_apply_emp_effect(1.5) qex.ufo_apply_emp_effect(2.5) "
                                     "qex.gorbo_apply_emp_effect(-1)"));
    // No tick has run, so the times are read back exactly as the script gave them. The mech's -1
    // is kept as it is and counts as active.
    EXPECT_EQ(1.5f, zeth.GetEMPTimeLeft());
    EXPECT_EQ(2.5f, saucer.GetEMPTimeLeft());
    EXPECT_EQ(-1.0f, mech.GetEMPTimeLeft());
    EXPECT_TRUE(zeth.IsEMPActive() && saucer.IsEMPActive() && mech.IsEMPActive());
    EXPECT_NE(0, QorvTest::RunScript("qex.zeth_apply_emp_effect(0/0)"));
    EXPECT_EQ(1.5f, zeth.GetEMPTimeLeft()) << "the refused call changed nothing";
    EXPECT_EQ(0, QorvTest::RunScript("qex.zeth_apply_emp_effect(0) qex.gorbo_apply_emp_effect(0)"));
    EXPECT_FALSE(zeth.IsEMPActive() || mech.IsEMPActive());
    // The library would otherwise keep pointing at an avatar that ends with this test.
    LuaLibQex::SetContextualZeth(nullptr);
}

TEST_F(LocalAvatarScriptTest, TheHealthFractionIsTheContextualAliensElsePlayerZerosAvatar)
{
    EXPECT_EQ("0", QorvTest::ScriptValue("v = qex.local_avatar_get_health_fraction()")) << "no avatar at all";

    StartPlayers(1);
    CGameOidZeth* own = CPlayerManager::GetLocalPlayer(0)->GetZeth();
    ASSERT_NE(nullptr, own);
    ASSERT_EQ(own, CPlayerManager::GetLocalPlayer(0)->GetLocalAvatar()) << "the player starts on foot";
    // Takes a quarter of whatever the alien's maximum is, so 0.75 is expected without knowing that
    // maximum.
    own->ModifyHealth(-0.25f * own->GetMaxHealth(), kInflictorNone);
    EXPECT_EQ("0.75", QorvTest::ScriptValue("v = qex.local_avatar_get_health_fraction()"));

    // 8 - 6 = 2, and 2 / 8 = 0.25. This differs from the player's 0.75, so the answer tells which
    // avatar was asked.
    LoggingLocalAvatar zeth(8.0f);
    zeth.Hit(6.0f);
    LuaLibQex::SetContextualZeth(&zeth);
    EXPECT_EQ("0.25", QorvTest::ScriptValue("v = qex.local_avatar_get_health_fraction()"));
    LuaLibQex::SetContextualZeth(nullptr);
}

// The script names local player 0's weapon; the callback name is cut to what
// the weapon keeps, and setting it again re-arms a callback that has fired.
TEST_F(LocalAvatarScriptTest, AWeaponEmptyRatioCallbackReachesPlayerZerosNamedWeapon)
{
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_zeth_weapon_empty_ratio_callback('Cb', 'disintegrator', 0.5)"))
        << "no alien: nothing happens";

    StartPlayers(1);
    CGameOidZeth* zeth = CPlayerManager::GetLocalPlayer(0)->GetZeth();
    ASSERT_NE(nullptr, zeth);
    CWeapon* weapon = zeth->GetWeaponByName("disintegrator");
    ASSERT_NE(nullptr, weapon);
    // A weapon without a maximum reads empty ratio 0, which a threshold of 0 reaches.
    ASSERT_EQ(0, QorvTest::RunScript("hits = 0 function Cb() hits = hits + 1 end "
                                     "qex.set_zeth_weapon_empty_ratio_callback('Cb', 'disintegrator', 0)"));
    EXPECT_STREQ("Cb", weapon->GetEmptyRatioCallbackName());
    EXPECT_EQ(0.0f, weapon->GetEmptyRatioThreshold());
    // A step of zero seconds is enough: the threshold is tested on the update itself, not after
    // some time.
    weapon->Update(0.0f, nullptr);
    EXPECT_EQ("1", QorvTest::GlobalText("hits"));
    EXPECT_TRUE(weapon->HasEmptyRatioCallbackFired());

    // Longer than the weapon's limit, so the last 9 of the 40 characters are dropped. The callback
    // has fired above, and this new call must also make it ready to fire again.
    const std::string longName(40, 'x');
    ASSERT_EQ(
        0, QorvTest::RunScript("qex.set_zeth_weapon_empty_ratio_callback('" + longName + "', 'disintegrator', 0.5)"));
    EXPECT_EQ(std::string(31, 'x'), weapon->GetEmptyRatioCallbackName());
    EXPECT_EQ(0.5f, weapon->GetEmptyRatioThreshold());
    EXPECT_FALSE(weapon->HasEmptyRatioCallbackFired()) << "re-armed";

    // Refused or unmatched calls leave the weapon as it is.
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_zeth_weapon_empty_ratio_callback('Other', 'standard', 0.1)"));
    // A NaN ratio and a missing ratio are script errors, while an unmatched weapon name is quietly
    // ignored. Each must leave name and threshold untouched.
    EXPECT_NE(0, QorvTest::RunScript("qex.set_zeth_weapon_empty_ratio_callback('Other', 'disintegrator', 0/0)"));
    EXPECT_NE(0, QorvTest::RunScript("qex.set_zeth_weapon_empty_ratio_callback('Other', 'disintegrator')"));
    EXPECT_EQ(std::string(31, 'x'), weapon->GetEmptyRatioCallbackName());
    EXPECT_EQ(0.5f, weapon->GetEmptyRatioThreshold());
    for (CWeapon* other : {zeth->GetWeaponByName("zapper"), zeth->GetWeaponByName("ionmine")})
        EXPECT_STREQ("", other->GetEmptyRatioCallbackName());
}

// Without a contextual alien the EMP reaches every local player's alien (and
// no other avatar), whose tick then runs it down.
TEST_F(LocalAvatarScriptTest, WithoutAContextualAlienTheEMPReachesEachLocalPlayersAlien)
{
    // With two players the EMP must reach both aliens. The saucer below is not handed to anyone,
    // and its state shows that other avatars are left alone.
    StartPlayers(2);
    CGameOidZeth* first = CPlayerManager::GetLocalPlayer(0)->GetZeth();
    CGameOidZeth* second = CPlayerManager::GetLocalPlayer(1)->GetZeth();
    ASSERT_TRUE(first && second);
    CGameOidUfo saucer;
    EXPECT_EQ(0, QorvTest::RunScript("qex.zeth_apply_emp_effect(1)"));
    EXPECT_TRUE(first->IsEMPActive() && second->IsEMPActive());
    EXPECT_FALSE(saucer.IsEMPActive());
    for (int i = 0; i < 29; ++i)
        second->PreCollideUpdate(kLocalAvatarTick);
    EXPECT_TRUE(second->IsEMPActive());
    // 29 ticks have used 0.97 s of the 1 s; two more pass the end by a clear margin. The first
    // alien has not been ticked and so keeps its full time.
    second->PreCollideUpdate(2.0f * kLocalAvatarTick);
    EXPECT_FALSE(second->IsEMPActive());
    EXPECT_TRUE(first->IsEMPActive()) << "each alien runs down its own";
}

} // namespace
