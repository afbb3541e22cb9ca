// The saucer seen from outside while it stands or flies: the parked saucer's
// solid body joins the world when it parks, is placed or is teleported parked
// and leaves it when a player takes off, it is disabled or destroyed; the
// missile-warning zone and the warning sound go where the flown saucer goes;
// a shield upgrade moves the smoke's thresholds to the new maximum.
#include <functional>
#include <memory>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionFilter.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/sound/Event.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CPersistEffectBundle.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/QexPhysics.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/UfoTestBlocks.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kSolidTick = 1.0f / 30.0f;
constexpr float kParkedTop = 0.5f; // the test's parked body: a cylinder 1 m high about the saucer's centre

// The saucer with its activation and damage steps in reach; it flies without input.
class SolidUfo : public CGameOidUfo
{
public:
    using CGameOidUfo::_onActivate;
    using CGameOidUfo::_onDeactivate;
    using CGameOidUfo::_updateDamageEffects;
    ~SolidUfo() override { mpPlayer = nullptr; }
    void Fly()
    {
        muAvatarFlags |= kAvatarFlagActive;
        _onActivate();
    }
    void Park()
    {
        muAvatarFlags &= static_cast<uint8_t>(~kAvatarFlagActive);
        _onDeactivate();
    }
    Vector3 Position() const { return mPosition; }

protected:
    void _readFlightInput(SFlightInput& input) const override { input = SFlightInput(); }
    bool _checkUfoAction(ProtoControls::EActions) const override { return false; }
};

// A landing zone standing where the test puts it.
class SolidZone : public CPlacedLocatable
{
public:
    void GetProvidedPos(Vector3& pos) const override { pos = mAt; }
    Vector3 mAt{0.0f, 0.0f, 0.0f};
};

class SolidBundle : public CPersistEffectBundleArchetype
{
public:
    uint32_t Link() { return _onLink(); }
};

class UfoParkedBodyTest : public QorvTest::GameWorldTest, protected QorvTest::UfoTestBlocks
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 10000;
        CInventoryManager::Instance()->Reset();
        mParked.muShapeKind = CPhysicsParams::kShapeCylinder;
        mParked.mDimensions = Vector3(3.0f, 2.0f * kParkedTop, 0.0f);
        mBlock.mpParkedCollisionParams = &mParked;
        mBlock.mfMissileWarningRadius = 30.0f;
        mBlock.mafMaxHealth[0] = 100.0f;
        mBlock.mafMaxHealth[1] = 200.0f;
        mBlock.mfEffectStartDamageRatio = 0.2f;
    }
    void TearDown() override
    {
        mpUfo.reset();
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        mpBundle.reset();
        delete mpSmoke;
        UnregisterUfoParams();
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    void Make()
    {
        ASSERT_TRUE(RegisterUfoParams(mModel.Get()));
        mpUfo.reset(new SolidUfo());
        ASSERT_EQ(0u, mpUfo->Init());
        mpUfo->Enable();
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
            if (mpUfo->IsEnabled()) // the update manager passes over a disabled object
                mpUfo->PreCollideUpdate(kSolidTick);
            Tick(kSolidTick);
        }
    }
    // Whether a ray straight down onto the point meets the parked body, and
    // at which height.
    bool SolidAt(const Vector3& at, float* top = nullptr)
    {
        Vector3 hit, normal;
        const bool met = ISect::DoRayISect(at + Vector3(0.0f, 10.0f, 0.0f), at - Vector3(0.0f, 10.0f, 0.0f), hit,
                                           normal, nullptr, CollisionShapes::FilterInfo(0, 0));
        const CPhysicsBody* body = mpUfo ? mpUfo->GetParkedBody() : nullptr;
        if (!met || !body || ISect::GetRigidBodyFromLastRaycast() != body->GetRigidBody())
            return false;
        if (top)
            *top = hit.y;
        return true;
    }

    CPhysicsParams mParked;
    std::unique_ptr<SolidUfo> mpUfo;
    QorvTest::TestEffectArchetype* mpSmoke = nullptr;
    std::unique_ptr<SolidBundle> mpBundle;
};

// Each step leaves the body in the world or out of it, standing where the saucer is.
TEST_F(UfoParkedBodyTest, TheParkedBodyStandsWhereTheParkedSaucerIsAndNowhereElse)
{
    Make();
    ASSERT_NE(nullptr, mpUfo->GetParkedBody());
    EXPECT_FALSE(mpUfo->GetParkedBody()->IsAdded()) << "made at init, not yet in the world";
    SolidZone zone;
    zone.mAt = Vector3(-15.0f, 0.0f, 4.0f);
    struct SStep
    {
        const char* name;
        std::function<void(SolidUfo&)> act;
        bool solid;
    };
    const SStep steps[] = {
        {"a parked tick", [](SolidUfo&) {}, true},
        {"a player takes off", [](SolidUfo& u) { u.Fly(); }, false},
        {"flown elsewhere", [](SolidUfo& u) { u.SetPosition(Vector3(40.0f, 12.0f, 0.0f)); }, false},
        {"the player gets out", [](SolidUfo& u) { u.Park(); }, true},
        {"teleported while parked",
         [](SolidUfo& u) { u.ControlTeleport(Vector3(20.0f, 5.0f, -8.0f), Vector3(0.0f, 0.0f, 0.0f)); }, true},
        {"disabled", [](SolidUfo& u) { u.Disable(); }, false},
        {"enabled again", [](SolidUfo& u) { u.Enable(); }, true},
        {"placed on a landing zone", [&zone](SolidUfo& u) { u.TeleportToLandingZone(zone); }, true},
    };
    Vector3 before = mpUfo->Position();
    for (const SStep& step : steps)
    {
        step.act(*mpUfo);
        Ticks(1);
        const Vector3 at = mpUfo->Position();
        float top = 0.0f;
        EXPECT_EQ(step.solid, SolidAt(at, &top)) << step.name;
        if (step.solid)
            EXPECT_NEAR(at.y + kParkedTop, top, 0.05f) << step.name;
        if (!(before == at))
            EXPECT_FALSE(SolidAt(before)) << step.name << ": nothing left where it stood";
        before = at;
    }
    const Vector3 last = mpUfo->Position();
    Vector3 hit, normal;
    mpUfo.reset();
    EXPECT_FALSE(ISect::DoRayISect(last + Vector3(0.0f, 10.0f, 0.0f), last - Vector3(0.0f, 10.0f, 0.0f), hit, normal,
                                   nullptr, CollisionShapes::FilterInfo(0, 0)))
        << "destroyed with the saucer";
}

// A prop thrown down at the parked saucer, in the game's own layers (a
// simulated prop's 11 meets the parked body's 13), stops on its hull.
TEST_F(UfoParkedBodyTest, AThrownPropDoesNotPassThroughTheParkedSaucer)
{
    QexPhysics::ApplyCollisionLayers(*PhysicsManager::gpFilter);
    Make();
    mpUfo->SetPosition(Vector3(0.0f, 4.0f, 0.0f));
    Ticks(1);
    CPhysicsParams ball;
    ball.muShapeKind = CPhysicsParams::kShapeSphere;
    ball.mDimensions = Vector3(0.3f, 0.0f, 0.0f);
    ball.muMotionType = CPhysicsParams::kMotionDynamic;
    ball.mfMass = 5.0f;
    QorvTest::PlainOwner owner(Vector3(0.0f, 20.0f, 0.0f));
    CPhysicsBody prop;
    ASSERT_TRUE(prop.SetupPhysicsBody(&ball, 11, 0, &owner, 0));
    prop.SetPos(Vector3(0.5f, 8.0f, 0.0f));
    prop.Add();
    prop.SetVelocity(Vector3(0.0f, -12.0f, 0.0f));
    for (int i = 0; i < 30; ++i)
        Tick(kSolidTick);
    Vector3 at;
    prop.GetPos(at);
    EXPECT_GT(at.y, 4.0f + kParkedTop) << "above the hull, not through it";
}

// Flown 200 m from where it started, the saucer's warning zone is there with
// it: a missile coming at it is counted and the warning sounds at the saucer.
TEST_F(UfoParkedBodyTest, AMissileAtTheSaucerFarFromItsStartIsWarnedOfAtTheSaucer)
{
    DiscScratch disc;
    SoundManager::SetForcedQuiet(false);
    ASSERT_LE(0, QorvTest::StartSoundWithTestBank(disc));
    std::unique_ptr<CSoundArchetype> warning(QorvTest::MakeSingleArchetype("MissileWarn", SoundManager::kCategorySFX,
                                                                           CSoundArchetype::kSoundTypeLooping, 1));
    mBlock.mpMissileWarningSound = warning.get();
    CProjectileManager::Init();
    CProjectileMissileArchetype arch;
    arch.SetName("WarnedMissile");
    arch.mfMaxSpeed = 30.0f;
    arch.mfMaxAcceleration = 10.0f;
    arch.mfTurnRate = 1.0f;
    CParamBlockProjectileFX fx;
    fx.SetName("WarnedMissileFX");
    fx.mfCollisionRadius = 0.1f;
    Make();
    ASSERT_NE(nullptr, mpUfo->GetMissileWarningSound());
    ASSERT_NE(nullptr, mpUfo->GetMissileWarningZone());

    mpUfo->Fly();
    const Vector3 far(200.0f, 10.0f, 0.0f);
    mpUfo->SetPosition(far);
    Ticks(1);
    const Vector3 at = mpUfo->Position();
    ASSERT_GT(at.x, 190.0f);
    Vector3 zoneAt;
    mpUfo->GetMissileWarningZone()->GetProvidedPos(zoneAt);
    EXPECT_NEAR(at.x, zoneAt.x, 0.5f);
    EXPECT_EQ(0, mpUfo->GetMissilesInside());
    // A level's zone inside the warning radius, clear of the saucer and of the
    // missile's path: the warning zone flying over it is nothing to it.
    CTriggerZone* placed = new CTriggerZone(at + Vector3(0.0f, 0.0f, 20.0f), Qorv::Quat(), Vector3(2.0f, 2.0f, 2.0f),
                                            kTriggerZoneBox, 0, kTriggerZoneFixed);
    placed->Enable();

    auto* missile = static_cast<CMissile*>(arch.MakeObject());
    ASSERT_NE(nullptr, missile);
    missile->Initialize(at + Vector3(34.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 1000.0f, 30.0f, nullptr, &fx);
    missile->SetTarget(mpUfo.get());
    CGameObject::ManageObject(missile);
    missile->Enable();
    for (int i = 0; i < 90 && mpUfo->GetMissilesInside() == 0; ++i)
    {
        Ticks(1);
        CGameObject::LockEnableDisable(true);
        CProjectileManager::Update(kSolidTick);
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
    }
    EXPECT_EQ(1, mpUfo->GetMissilesInside());
    Ticks(1);
    EXPECT_EQ(1, mpUfo->GetMissilesInside()) << "one missile counts once";
    EXPECT_EQ(0u, placed->GetOccupantCount());
    CGameObject::DestroyObject(placed);
    CSound* sound = mpUfo->GetMissileWarningSound();
    EXPECT_TRUE(sound->IsStarted());
    Vector3 soundAt;
    sound->GetProvidedPos(soundAt);
    EXPECT_NEAR(mpUfo->Position().x, soundAt.x, 0.5f) << "at the saucer, not where the level began";
    EXPECT_NEAR(mpUfo->Position().y, soundAt.y, 0.5f);

    // The missile gone, nothing is inside and the warning stops.
    CGameObject::DestroyObject(missile);
    CGameObject::PurgeDeadObjects();
    Ticks(2);
    EXPECT_EQ(0, mpUfo->GetMissilesInside());
    for (int i = 0; i < 3; ++i)
    {
        SoundManager::Update(kSolidTick);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
    }
    const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
    EXPECT_TRUE(!sound->GetEvent() || (status != Qorv::Sound::kEventPlaying && status != Qorv::Sound::kEventMuted))
        << status;

    mpUfo.reset();
    CProjectileManager::Shutdown();
    CGameObject::PurgeDeadObjects();
    SoundManager::Update(0.0f);
    Qorv::Audio::PumpAudioFrames(2, nullptr);
    SoundManager::Init(0);
    SoundManager::Reset(true);
    CSoundArchetype::sShared = {};
}

// Four parts of smoke from 0.2: with the shield at its second level (200) the
// first starts below 160, where at the first level (100) it waited for 80.
TEST_F(UfoParkedBodyTest, AShieldUpgradeMovesTheSmokeToTheNewMaximumsThresholds)
{
    mpSmoke = QorvTest::TestEffectArchetype::Make("UfoSmoke", 1.0f);
    mpBundle = std::make_unique<SolidBundle>();
    mpBundle->SetName("UfoSmokeBundle");
    mpBundle->mbFireAndForget = false;
    for (unsigned int i = 0; i < 4; ++i)
        mpBundle->SetPart(i, Vector3(0.0f, 0.0f, 0.0f), mpSmoke);
    ASSERT_EQ(0u, mpBundle->Link());
    mBlock.mpDamageEffectBundle = mpBundle.get();
    Make();
    ASSERT_FLOAT_EQ(80.0f, mpUfo->GetDamageThresholds()[0]);

    CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeableUfoShield, 0, 1);
    ASSERT_FLOAT_EQ(200.0f, mpUfo->GetMaxHealth());
    const float expected[4] = {160.0f, 120.0f, 80.0f, 40.0f};
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(expected[i], mpUfo->GetDamageThresholds()[i]) << i;

    mpUfo->Fly();
    mpUfo->TakeDamage(50.0f, kDamageActionPlain, kDamageStandard, Vector3(0.0f, 0.0f, 0.0f),
                      static_cast<EInflictorType>(0));
    ASSERT_FLOAT_EQ(150.0f, mpUfo->GetHealth());
    mpUfo->_updateDamageEffects(kSolidTick);
    EXPECT_EQ(1u, mpUfo->GetDamagePartsRunning()) << "150 is below the new 160";
}

} // namespace
