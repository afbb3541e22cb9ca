// Props hurt and thrown: collision damage and its repeat interval, impact
// sound spacing, the damage credit, death with a destroyed model and a flight
// upwards, capability queries, and the throw, hover and put-down commands.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Random.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/CPropArchetype.h"
#include "game/props/PropManager.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CParamBlockWorld.h"
#include "game/state/CVibration.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/MotionExpect.h"
#include "tests/support/RecordingVibrationDevice.h"

#include <gtest/gtest.h>

namespace {

// Opens the protected clock of the impact sounds.
class OpenProp : public CGameOidProp
{
public:
    // Game time in milliseconds of the last impact that used the sound's turn. It is the only
    // trace of a sound that the spacing test looks at.
    uint32_t LastSoundTime() const { return muLastCollisionSoundTime; }
    // Makes a prop count as tossed, or as held in the ray, without sending it through the command
    // that normally leads there.
    void SetCollisionDamageType(int32_t type) { miCollisionDamageType = type; }
    void SetThrower(EInflictorType thrower) { meThrower = thrower; }
};

// An effect whose making is counted.
class CountedEffect : public QorvTest::TestEffectArchetype
{
public:
    // The base class supplies a working effect, so the count is taken on an effect that really
    // gets made.
    explicit CountedEffect(const char* name) : TestEffectArchetype(name, 1.0f) {}
    CVisual* MakeVisual() const override
    {
        ++miMade;
        return TestEffectArchetype::MakeVisual();
    }
    // Mutable because MakeVisual is const. The explosion test sets it to 0 before each case.
    mutable int miMade = 0;
};

// Make hands out props built from one shared block, and each test destroys its own, because the
// fixture keeps no list of them. Hits are delivered by calling the collision and damage methods
// directly, with the game clock set by hand, so intervals are exact to the millisecond.
class PropHitTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        PropManager::Init();
        PhysicsManager::SetGravity(0.0f);
        // The inventory is a single shared instance, so credits left by another test would spoil
        // the counts. It is reset again in TearDown.
        CInventoryManager::Instance()->Reset();
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Qorv::Vector3(1.0f, 1.0f, 1.0f);
        mBox.muMotionType = CPhysicsParams::kMotionDynamic;
        mBlock.mpPhysicsParams = &mBox;
        mBlock.mfTorsoHeight = 1.0f;
        mBlock.mfMaxHealth = 100.0f;
        // A tossed prop deals 10 to what it hits and takes 4 itself, so one counted hit leaves 90
        // and 96 of 100.
        mBlock.mfTossDamageGiven = 10.0f;
        mBlock.mfTossDamageTaken = 4.0f;
        mBlock.mfDeathTimeUntilFade = 2.0f;
        mBlock.muFlagsA = CParamBlockProp::kCarryClass1;
        mBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        // Between a speed of 1 and 2 an impact makes a sound but does no damage. The velocity
        // range of 10 and the volume range of 0.8 are the differences of the limits beside them
        // and have to change along with those.
        mWorld.mfPropCollDamageSpeedThreshold = 2.0f;
        mWorld.mfLowVelocityThreshold = 1.0f;
        mWorld.mfHighVelocityThreshold = 11.0f;
        mWorld.mfVelocityRange = 10.0f;
        mWorld.mfLowVolume = 0.2f;
        mWorld.mfHighVolume = 1.0f;
        mWorld.mfVolumeRange = 0.8f;
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        // Switched off before the purge, so that the clean-up adds nothing to the trace.
        Qorv::CallTrace::Enable(false);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        CInventoryManager::Instance()->Reset();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // With enable false the prop is initialised but not yet in play, which the delayed toss needs.
    // Init returns 0 on success.
    OpenProp* Make(const Qorv::Vector3& pos = Qorv::Vector3(0, 0, 0), bool enable = true)
    {
        OpenProp* prop = new OpenProp();
        prop->SetPropParameterBlock(&mBlock);
        prop->InitializePosition(pos, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        if (enable)
            prop->Enable();
        return prop;
    }
    static void SetNow(uint32_t ms) { CGameTimer::suGameTimerLowerOrderMilliseconds = ms; }
    // Counts the steps whose name matches exactly over the whole trace so far. A second check in
    // the same test therefore sees the earlier steps again and must expect the running total.
    static int Traced(const char* step)
    {
        int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::string(Qorv::CallTrace::Step(i)) == step ? 1 : 0;
        return count;
    }
    static Qorv::Vector3 Velocity(CGameOidProp* prop)
    {
        Qorv::Vector3 v;
        prop->GetPhysicsBody()->GetVelocity(v);
        return v;
    }

    CPhysicsParams mBox;
    CParamBlockProp mBlock;
    // Tests never hand this to a prop, yet its thresholds and vibration take effect on the props
    // they make.
    CParamBlockWorld mWorld;
};

// Hits the same prop twice, 50 or 70 ms apart. At 50 only the first hit counts and the other prop
// keeps 90; at 70 both count and it keeps 80. The interval thus lies between the two.
TEST_F(PropHitTest, ASecondHitOnTheSameActorCountsOnlyAfterTheRepeatInterval)
{
    const struct
    {
        uint32_t gap;
        float otherHealth;
    } cases[] = {{50, 90.0f}, {70, 80.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gap);
        // New props for each row, so that health and the memory of the last hit start afresh.
        OpenProp* thrown = Make();
        OpenProp* other = Make(Qorv::Vector3(3, 0, 0));
        thrown->SetCollisionDamageType(2); // tossed
        thrown->SetThrower(kInflictorPlayer1);
        bool handled = false;
        SetNow(200000);
        EXPECT_TRUE(thrown->OnCollidedDynamicProp(other, Qorv::Vector3(1, 0, 0), 5.0f, handled));
        SetNow(200000 + c.gap);
        // Returns true even where the hit comes too soon to count, so the result does not tell
        // whether damage was done.
        EXPECT_TRUE(thrown->OnCollidedDynamicProp(other, Qorv::Vector3(1, 0, 0), 5.0f, handled));
        EXPECT_FALSE(handled);
        EXPECT_EQ(c.otherHealth, other->GetHealth());
        EXPECT_EQ(kDamageThrownObject, other->GetLastDamageType());
        // The other prop loses 10 for each counted hit and the thrown one 4, hence the factor 0.4:
        // at 90 this gives 96, at 80 it gives 92.
        EXPECT_EQ(100.0f - (100.0f - c.otherHealth) * 0.4f, thrown->GetHealth()); // taken 4 per counted hit
        CGameObject::DestroyObject(thrown);
        CGameObject::DestroyObject(other);
    }
}

// Sound and damage have separate speed limits, and the sound has a clock of its own. The steps
// build on each other, as each expected sound time depends on the last impact that was allowed to
// sound.
TEST_F(PropHitTest, SlowCollisionsSoundButDealNoDamageAndSoundsAreSpacedBy600Ms)
{
    OpenProp* thrown = Make();
    OpenProp* other = Make(Qorv::Vector3(3, 0, 0));
    thrown->SetCollisionDamageType(2);
    thrown->ChangeState(CGameOidProp::kStateThrown);
    bool handled = false;
    SetNow(300000);
    // A speed of 1.5 is above the sound limit of 1 and below the damage limit of 2.
    EXPECT_FALSE(thrown->OnCollidedDynamicProp(other, Qorv::Vector3(), 1.5f, handled)) << "below the damage speed";
    EXPECT_EQ(100.0f, other->GetHealth());
    EXPECT_EQ(300000u, thrown->LastSoundTime()) << "above the low velocity: the sound's turn is used";
    SetNow(300300);
    EXPECT_FALSE(thrown->OnCollidedScenery(Qorv::Vector3(), Qorv::Vector3(0, 1, 0), 1.5f));
    EXPECT_EQ(300000u, thrown->LastSoundTime()) << "300 ms later: no sound";
    SetNow(300600);
    // Enough time has passed by now, but this impact is too slow to sound. It must not use up the
    // turn, because the faster impact at the same moment needs it.
    thrown->OnCollidedScenery(Qorv::Vector3(), Qorv::Vector3(0, 1, 0), 0.5f);
    EXPECT_EQ(300000u, thrown->LastSoundTime()) << "at or below the low velocity: no sound";
    EXPECT_TRUE(thrown->OnCollidedScenery(Qorv::Vector3(), Qorv::Vector3(0, 1, 0), 3.0f));
    EXPECT_EQ(300600u, thrown->LastSoundTime());
    EXPECT_EQ(96.0f, thrown->GetHealth()) << "a scenery hit takes the toss damage";
    EXPECT_EQ(1, Traced("CGameOidAI::InstantaneousScaryObject")) << "the first scenery hit scares";
    thrown->ChangeState(CGameOidProp::kStateIdle);
    // Far beyond any interval used here, so only the idle state can explain why the health stays
    // the same. The call returns true all the same.
    SetNow(400000);
    EXPECT_TRUE(thrown->OnCollidedScenery(Qorv::Vector3(), Qorv::Vector3(0, 1, 0), 9.0f));
    EXPECT_EQ(96.0f, thrown->GetHealth()) << "a resting prop ignores scenery";
    CGameObject::DestroyObject(thrown);
    CGameObject::DestroyObject(other);
}

// The credit is cut down to whole units, while the health loses the full 12.7. Only hits by a
// player are credited.
TEST_F(PropHitTest, PlayerHitsAreCreditedInWholeUnitsEvenOnAnInvulnerableProp)
{
    const CInventoryManager::InventoryItemSpec dealt(CInventoryManager::kItemDamageDealt);
    CInventoryManager* inventory = CInventoryManager::Instance();
    OpenProp* prop = Make();
    prop->TakeDamage(12.7f, kDamageActionPlain, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
    EXPECT_EQ(12u, inventory->GetItemCount(dealt));
    EXPECT_FLOAT_EQ(87.3f, prop->GetHealth());
    prop->TakeDamage(30.0f, kDamageActionPlain, kDamageZapper, Qorv::Vector3(), kInflictorNone);
    EXPECT_EQ(12u, inventory->GetItemCount(dealt)) << "nobody's hit is not credited";
    prop->Heal(50.0f);
    // The health was 57.3 before healing, and adding 50 would give 107.3, so it stops at the
    // maximum.
    EXPECT_EQ(100.0f, prop->GetHealth());

    // Set before Make, as the prop takes its invulnerable status from the block while it is being
    // set up.
    mBlock.muFlagsA |= CParamBlockProp::kAIInvulnerable;
    OpenProp* invulnerable = Make();
    ASSERT_TRUE(invulnerable->GetStatusA() & CGameOidProp::kStatusAInvulnerable);
    invulnerable->TakeDamage(12.7f, kDamageActionPlain, kDamagePKSlam, Qorv::Vector3(), kInflictorPlayer2);
    // 12 and 12 make 24. Had the fractions been added up first, 25.4 would have given 25, so each
    // hit is cut down separately. Both players' hits go into this one count.
    EXPECT_EQ(24u, inventory->GetItemCount(dealt));
    EXPECT_EQ(100.0f, invulnerable->GetHealth());
    // The type of the hit is recorded even though no health was lost.
    EXPECT_EQ(kDamagePKSlam, invulnerable->GetLastDamageType());
    CGameObject::DestroyObject(prop);
    CGameObject::DestroyObject(invulnerable);
}

// Follows a prop from a fatal hit through its explosion and flight to the fade. The destroyed
// model, the explosion zone and the script report must each come once, even if Die is called
// again.
TEST_F(PropHitTest, AnExplodingPropShowsItsDestroyedModelFliesUpAndReportsOnce)
{
    for (auto& slot : CAnimObjectArchetype::saSlots)
        slot = CAnimObjectArchetype::SSlot{};
    CMeshArchetype::sScratch = CMeshArchetype::SScratch();
    // The model has to be in the shared scratch before PostStuff turns that scratch into the
    // destroyed archetype.
    CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
    CAnimObjectArchetype destroyed;
    destroyed.PostStuff();
    CPropArchetype archetype;
    archetype.mpDestroyedArchetype = &destroyed;
    CParamBlockStunAndDamage zone;
    mBlock.mpExplosionDamageZone = &zone;
    mBlock.mfExplosionForce = 12.0f;
    mBlock.muFlagsA |= CParamBlockProp::kExplodesOnDeath | CParamBlockProp::kFlyUpwardsOnExplode;
    // Built by hand because Make does not set an archetype, which has to be in place before Init.
    OpenProp* prop = new OpenProp();
    prop->SetPropParameterBlock(&mBlock);
    prop->SetArchetype(archetype);
    ASSERT_EQ(0u, prop->Init());
    prop->Enable();
    // Seeded right before the blow, so that no earlier draw shifts the sequence. The second
    // generator has the same seed and foretells the spin.
    Qorv::gDefaultRandom.SetSeed(7);
    Qorv::Random expected(7);
    Qorv::Vector3 spin;
    // The draws go to z, then y, then x, each between -3 and 3. In another order the right numbers
    // would end up on the wrong axes.
    spin.z = expected.frand(6.0f) - 3.0f;
    spin.y = expected.frand(6.0f) - 3.0f;
    spin.x = expected.frand(6.0f) - 3.0f;

    prop->TakeDamage(100.0f, kDamageActionCollision, kDamageThrownObject, Qorv::Vector3(), kInflictorPlayer1);
    EXPECT_TRUE(prop->IsDead());
    EXPECT_TRUE(prop->GetPropFlags() & CGameOidProp::kFlagDestroyedModel);
    ASSERT_NE(nullptr, prop->GetAnimOb());
    EXPECT_EQ(CGameOidProp::kStateThrown, prop->GetState()) << "flying up";
    EXPECT_TRUE(prop->GetStatusC() & CGameOidProp::kStatusCFlyingUp);
    EXPECT_EQ(CGameOidProp::kMotionSimulatedWorldOnly, prop->GetMotionScheme());
    // The explosion force of 12 becomes the upward speed.
    EXPECT_EQ(Qorv::Vector3(0, 12, 0), Velocity(prop));
    Qorv::Vector3 angular;
    prop->GetPhysicsBody()->GetAngularVelocity(angular);
    EXPECT_NEAR(spin.x, angular.x, 1e-4f);
    EXPECT_NEAR(spin.y, angular.y, 1e-4f);
    EXPECT_NEAR(spin.z, angular.z, 1e-4f);
    EXPECT_EQ(1, Traced("StunZoneManager::AddStunZone"));
    int deaths = 0;
    // Other script calls may be on record, so only those with this name are counted. The archetype
    // was given no designer type, hence Type_None.
    for (const auto& call : QorvTest::ScriptCalls())
        if (call.name == "GBL_OnPropDeath")
        {
            ++deaths;
            EXPECT_EQ((std::vector<std::string>{"Type_None", "THROWNOBJECT"}), call.strings);
        }
    EXPECT_EQ(1, deaths);

    prop->Die(kInflictorPlayer2); // ignored: no second explosion or report
    EXPECT_EQ(1, Traced("StunZoneManager::AddStunZone"));
    prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(0, 5, 0));
    // 70 ticks are about 2.3 seconds, just past the death time of 2, which takes 60 ticks. The
    // bound keeps the loop finite if the state never changes.
    for (int i = 0; i < 70 && prop->GetState() == CGameOidProp::kStateThrown; ++i)
        prop->PreCollideUpdate(QorvTest::kTick30Hz);
    EXPECT_EQ(CGameOidProp::kStateFadeOut, prop->GetState()) << "still flying after the death time";
    CGameObject::DestroyObject(prop);
    // Purged here and not left to TearDown, since the archetypes and the zone are locals that are
    // gone by then.
    CGameObject::PurgeDeadObjects();
}

// Each death flashes once and bangs once: an explosion zone that brings its
// own effect or sound shows that in place of the prop's, and leaves the prop's
// own for whatever it does not bring.
TEST_F(PropHitTest, AnExplosionZoneWithItsOwnFlashOrBangReplacesThePropsOwn)
{
    DiscScratch disc;
    // Sounds have to be really started here, because the test identifies the bang by the archetype
    // of the sound that was made.
    SoundManager::SetForcedQuiet(false);
    ASSERT_LE(0, QorvTest::StartSoundWithTestBank(disc));
    CEffect::InitGlobalLists();
    CountedEffect propFlash("PropFlash");
    CountedEffect zoneFlash("ZoneFlash");
    std::unique_ptr<CSoundArchetype> propBang(
        QorvTest::MakeSingleArchetype("PropBang", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeFireAndForget));
    std::unique_ptr<CSoundArchetype> zoneBang(
        QorvTest::MakeSingleArchetype("ZoneBang", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeFireAndForget));
    mBlock.muFlagsA |= CParamBlockProp::kExplodesOnDeath;
    mBlock.mpExplosionEffect = &propFlash;
    mBlock.mpExplosionSound = propBang.get();
    // The last two columns say what the zone brings. Where it brings nothing, the prop's own
    // effect or sound is expected, separately for each of the two.
    const struct
    {
        const char* name;
        bool zone;
        bool zoneFlashes;
        bool zoneBangs;
    } cases[] = {
        {"a zone with its own flash and bang", true, true, true},
        {"a zone with neither", true, false, false},
        {"a zone with only a bang", true, false, true},
        {"a zone with only a flash", true, true, false},
        {"no zone", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The zone is a local of this loop, so entries from the previous case are dropped before a
        // new one is made.
        StunZoneManager::ResetStunZones();
        CParamBlockStunAndDamage zone;
        zone.mpExplosionEffect = c.zoneFlashes ? &zoneFlash : nullptr;
        zone.mpExplosionSound = c.zoneBangs ? zoneBang.get() : nullptr;
        mBlock.mpExplosionDamageZone = c.zone ? &zone : nullptr;
        propFlash.miMade = 0;
        zoneFlash.miMade = 0;
        // Sounds pile up from case to case, so the count before the death is also the index of the
        // first sound that it adds.
        const unsigned int before = SoundManager::GetFireAndForgetCount();
        OpenProp* prop = Make();
        prop->Kill();
        ASSERT_TRUE(prop->IsDead());
        EXPECT_EQ(c.zoneFlashes ? 0 : 1, propFlash.miMade);
        EXPECT_EQ(c.zoneFlashes ? 1 : 0, zoneFlash.miMade);
        // An ASSERT, because the next check reads the entry at that index and needs it to exist.
        ASSERT_EQ(before + 1u, SoundManager::GetFireAndForgetCount()) << "one bang";
        EXPECT_EQ(c.zoneBangs ? zoneBang.get() : propBang.get(), SoundManager::GetFireAndForget(before)->GetArchetype());
        CGameObject::DestroyObject(prop);
    }
    // The block belongs to the fixture and outlives the local effects, sounds and zones, so it
    // must not keep pointers to them.
    mBlock.mpExplosionDamageZone = nullptr;
    mBlock.mpExplosionEffect = nullptr;
    mBlock.mpExplosionSound = nullptr;
    StunZoneManager::ResetStunZones();
    CGameObject::PurgeDeadObjects();
    CEffect::PurgeFireAndForgets();
    // The sound state is shared by the whole program, so it is put back while the local sound
    // archetypes still exist.
    SoundManager::Init(0);
    SoundManager::Reset(true);
    CSoundArchetype::sShared = {};
}

// Both zones are set, so a single stun zone after the death shows that the final explosion took
// the place of the ordinary one. The body is removed and no destroyed model appears.
TEST_F(PropHitTest, APropTransmogrifiedToTheEndDiesWithOnlyTheFinalExplosion)
{
    CParamBlockStunAndDamage zone;
    mBlock.mfMaxTransmogrifyHealth = 50.0f;
    mBlock.mpFinalTransmogExplosion = &zone;
    mBlock.mpExplosionDamageZone = &zone;
    mBlock.muFlagsA |= CParamBlockProp::kExplodesOnDeath;
    OpenProp* prop = Make();
    prop->InitPKTransmogrify();
    // Uses up the transmogrify health of 50 exactly. The ordinary health is untouched, so Kill has
    // to bring about the death.
    prop->TakeDamage(50.0f, kDamageActionTransmogrify, kDamageZapper, Qorv::Vector3(), kInflictorNone);
    EXPECT_FALSE(prop->IsDead()) << "transmogrify damage leaves the health";
    prop->Kill();
    ASSERT_TRUE(prop->IsDead());
    ASSERT_EQ(1, Traced("StunZoneManager::AddStunZone"));
    EXPECT_EQ(CGameOidProp::kBodyRemoved, prop->GetPhysicsBodyState());
    EXPECT_FALSE(prop->GetPropFlags() & CGameOidProp::kFlagDestroyedModel);

    mBlock.mpFinalTransmogExplosion = nullptr;
    OpenProp* whole = Make();
    whole->Kill();
    // One zone came from the first prop and one from this, which was never transmogrified and so
    // uses its ordinary explosion.
    EXPECT_EQ(2, Traced("StunZoneManager::AddStunZone")) << "the explosion zone of an untouched prop";
    CGameObject::DestroyObject(prop);
    CGameObject::DestroyObject(whole);
}

// After a wait of 0.5 seconds, health returns at 10 per second. At 1.5 seconds one second of it
// has passed, which takes 70 to about 80.
TEST_F(PropHitTest, AHurtPropRegeneratesAfterTheDelayUpToItsMaximum)
{
    mBlock.mfHealthRegenRate = 10.0f;
    mBlock.mfHealthRegenDelay = 0.5f;
    OpenProp* prop = Make();
    auto run = [](float seconds) {
        // The small allowance keeps rounding from adding a tick: 0.4 seconds are meant to be 12
        // ticks, not 13.
        for (float t = 0.0f; t < seconds - 1e-4f; t += QorvTest::kTick30Hz)
            PropManager::Update(QorvTest::kTick30Hz);
    };
    prop->TakeDamage(30.0f, kDamageActionPlain, kDamageZapper, Qorv::Vector3(), kInflictorNone);
    run(0.4f);
    EXPECT_EQ(70.0f, prop->GetHealth()) << "still waiting";
    run(1.1f);
    // The tolerance is the health gained in one tick, as the delay may end anywhere within a tick.
    EXPECT_NEAR(80.0f, prop->GetHealth(), 10.0f * QorvTest::kTick30Hz + 1e-3f);
    // Five more seconds would add 50, far more than the missing 20, so the health must stop at the
    // maximum.
    run(5.0f);
    EXPECT_EQ(100.0f, prop->GetHealth());
    CGameObject::DestroyObject(prop);
}

// The rumble needs both conditions: the prop is held and the hit is a slam. Each is first tried
// without the other, and the device must stay silent.
TEST_F(PropHitTest, ASlamOnAHeldPropRumblesTheHoldingController)
{
    // Listens as controller 1, the same one that holds the prop below.
    QorvTest::RecordingVibrationDevice holder{1};
    CVibration slam;
    slam.mfLevel = 0.7f;
    mWorld.mpPropPKSlamVib = &slam;
    OpenProp* prop = Make();
    prop->TakeDamage(1.0f, kDamageActionPlain, kDamagePKSlam, Qorv::Vector3(), kInflictorNone);
    prop->PKHover(Qorv::Vector3(0, 0, 0), 1);
    prop->TakeDamage(1.0f, kDamageActionPlain, kDamageZapper, Qorv::Vector3(), kInflictorNone);
    EXPECT_EQ("", holder.Kinds()) << "not held, then not a slam";
    prop->TakeDamage(1.0f, kDamageActionPlain, kDamagePKSlam, Qorv::Vector3(), kInflictorNone);
    ASSERT_EQ("OneShot", holder.Kinds());
    EXPECT_EQ(0.7f, holder.mCalls[0].mfLevel);
    // The vibration is a local and the world block outlives it, so the pointer is taken back.
    mWorld.mpPropPKSlamVib = nullptr;
    CGameObject::DestroyObject(prop);
}

// Class 1 can be lifted from level 0, class 2 from level 1 and class 3 from level 2. The
// pick-up-all unlock opens level 0 to class 3 as well, but does nothing for a prop without a
// class.
TEST_F(PropHitTest, PsychokinesisLiftsByCarryClassAndLevel)
{
    const struct
    {
        uint32_t carryClass;
        bool pickupAll;
        bool level0, level1, level2;
    } cases[] = {
        {CParamBlockProp::kCarryClass1, false, true, true, true},
        {CParamBlockProp::kCarryClass2, false, false, true, true},
        {CParamBlockProp::kCarryClass3, false, false, false, true},
        {CParamBlockProp::kCarryClass3, true, true, true, true},
        {0, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.carryClass);
        SCOPED_TRACE(c.pickupAll);
        mBlock.muFlagsA = c.carryClass;
        // Written for every row, including the false ones, because the inventory keeps the
        // selection of the row before.
        CInventoryManager::Instance()->SetUnlockSelection(static_cast<CInventoryManager::EUnlockable>(2), c.pickupAll);
        OpenProp* prop = Make();
        EXPECT_EQ(c.level0, prop->IsCarryableByPK(0));
        EXPECT_EQ(c.level1, prop->IsCarryableByPK(1));
        EXPECT_EQ(c.level2, prop->IsCarryableByPK(2));
        CGameObject::DestroyObject(prop);
    }
    mBlock.muFlagsA = CParamBlockProp::kCarryClass1 | CParamBlockProp::kDisableDynamicsUntilDead;
    OpenProp* anchored = Make();
    // Refused although class 1 needs no level and the last row left the pick-up-all unlock on: the
    // block on dynamics comes first.
    EXPECT_FALSE(anchored->IsCarryableByPK(2));
    CGameObject::DestroyObject(anchored);
}

// Gravity is off, so any upward speed can only come from the water. The prop is 1 high at a depth
// of 2, well below the surface at 0.
TEST_F(PropHitTest, WaterPushesASubmergedThrownPropUp)
{
    mBlock.mfBuoyancy = 3.0f;
    mBlock.mfWaterDrag = 0.5f;
    OpenProp* prop = Make(Qorv::Vector3(0, -2, 0));
    prop->ChangeState(CGameOidProp::kStateThrown);
    prop->GetGroundState().mfWaterHeight = 0.0f;
    prop->PreCollideUpdate(QorvTest::kTick30Hz);
    EXPECT_GT(Velocity(prop).y, 0.0f);
    CGameObject::DestroyObject(prop);
}

// ---- throws ----

TEST_F(PropHitTest, AThrowSpinsAboutTheUpAxisCrossTheVelocityUnlessItIsVertical)
{
    // The expected rate comes from a second generator with the same seed. Neither Make nor the
    // throw may draw a number before the spin does, or the two would differ.
    Qorv::gDefaultRandom.SetSeed(3);
    Qorv::Random expected(3);
    const float rate = 0.5f + expected.frand(0.5f);
    OpenProp* prop = Make();
    prop->PKThrow(Qorv::Vector3(3, 0, 0), 1);
    EXPECT_EQ(CGameOidProp::kStateThrown, prop->GetState());
    EXPECT_EQ(2, prop->GetCollisionDamageType());
    EXPECT_EQ(kInflictorPlayer2, prop->GetThrower());
    Qorv::Vector3 angular;
    prop->GetPhysicsBody()->GetAngularVelocity(angular);
    EXPECT_NEAR(0.0f, angular.x, 1e-5f);
    EXPECT_NEAR(0.0f, angular.y, 1e-5f);
    // Up (0, 1, 0) crossed with (3, 0, 0) points along negative Z, hence the minus sign.
    EXPECT_NEAR(-rate, angular.z, 1e-5f);
    EXPECT_GE(rate, 0.5f);
    EXPECT_LT(rate, 1.0f);
    EXPECT_EQ(Qorv::Vector3(3, 0, 0), Velocity(prop));

    OpenProp* up = Make(Qorv::Vector3(5, 0, 0));
    // A slam goes straight down. Up crossed with a vertical velocity is zero, which leaves no axis
    // to spin about.
    up->PKSlam(7.0f, 0);
    EXPECT_EQ(3, up->GetCollisionDamageType());
    up->GetPhysicsBody()->GetAngularVelocity(angular);
    EXPECT_EQ(Qorv::Vector3(0, 0, 0), angular);
    EXPECT_EQ(Qorv::Vector3(0, -7, 0), Velocity(up));
    CGameObject::DestroyObject(prop);
    CGameObject::DestroyObject(up);
}

// Four explosion types have a collision type of their own, from 8 to 11, while the thrown object
// and water both give 5.
TEST_F(PropHitTest, ExplosionsMapTheirDamageTypeAndSpareAPropThatIsNotThrownByThem)
{
    const struct
    {
        EDamageType type;
        int32_t collision;
    } cases[] = {{kDamageIonDet, 8},         {kDamageThrownObject, 5},
                 {kDamageUfoElectroCone, 9}, {kDamageUfoPhaseSplitter, 10},
                 {kDamageUfoSonicBoom, 11},  {kDamageWater, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        OpenProp* prop = Make();
        prop->ThrowByExplosion(Qorv::Vector3(0, 4, 0), 0, c.type);
        EXPECT_EQ(c.collision, prop->GetCollisionDamageType());
        EXPECT_EQ(CGameOidProp::kStateThrown, prop->GetState());
        CGameObject::DestroyObject(prop);
    }
    mBlock.muFlagsA |= CParamBlockProp::kNotThrownByExplosion;
    OpenProp* spared = Make();
    spared->ThrowByExplosion(Qorv::Vector3(0, 4, 0), 0, kDamageIonDet);
    // The refusal comes before anything is recorded: damage type and thrower keep their starting
    // values too.
    EXPECT_EQ(CGameOidProp::kStateIdle, spared->GetState());
    EXPECT_EQ(0, spared->GetCollisionDamageType());
    EXPECT_EQ(kInflictorNone, spared->GetThrower());
    CGameObject::DestroyObject(spared);

    // A plain assignment, which also removes the flag set above, so that only the forbidden
    // dynamics are tested.
    mBlock.muFlagsA = CParamBlockProp::kDisableDynamics;
    OpenProp* fixed = Make();
    fixed->PKThrow(Qorv::Vector3(1, 0, 0), 0);
    EXPECT_EQ(CGameOidProp::kStateIdle, fixed->GetState()) << "the gate refuses the flight";
    // Unlike the spared prop, this one has its thrower recorded although the flight is refused.
    EXPECT_EQ(kInflictorPlayer1, fixed->GetThrower());
    CGameObject::DestroyObject(fixed);
}

// At 0.1 the sideways motion is dropped and replaced by a fall at 0.4. At 12 the speed is cut to 5
// with its direction kept, and at 3 the velocity passes unchanged.
TEST_F(PropHitTest, PutDownDropsASlowPropStraightDownAndCapsAFastOne)
{
    const struct
    {
        Qorv::Vector3 velocity;
        Qorv::Vector3 expected;
    } cases[] = {{Qorv::Vector3(0.1f, 0, 0), Qorv::Vector3(0, -0.4f, 0)},
                 {Qorv::Vector3(12, 0, 0), Qorv::Vector3(5, 0, 0)},
                 {Qorv::Vector3(0, 3, 0), Qorv::Vector3(0, 3, 0)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.velocity.x);
        OpenProp* prop = Make();
        prop->PutDown();
        EXPECT_EQ(CGameOidProp::kStateIdle, prop->GetState()) << "only a held prop is put down";
        prop->PKHover(Qorv::Vector3(0, 0, 0), 1);
        EXPECT_TRUE(prop->IsBeingCarried());
        EXPECT_EQ(1, prop->GetCollisionDamageType());
        // Set after the hover has begun, so that this is the velocity that PutDown finds.
        prop->GetPhysicsBody()->SetVelocity(c.velocity);
        prop->PutDown();
        EXPECT_EQ(CGameOidProp::kStateThrown, prop->GetState());
        const Qorv::Vector3 v = Velocity(prop);
        EXPECT_NEAR(c.expected.x, v.x, 1e-5f);
        EXPECT_NEAR(c.expected.y, v.y, 1e-5f);
        EXPECT_NEAR(c.expected.z, v.z, 1e-5f);
        EXPECT_EQ(0, prop->GetCollisionDamageType()) << "a put-down prop deals no damage";
        EXPECT_FALSE(prop->IsBeingCarried());
        EXPECT_EQ(-1, prop->GetPKController());
        CGameObject::DestroyObject(prop);
    }
    OpenProp* tossed = Make();
    tossed->PKHover(Qorv::Vector3(0, 0, 0), 0);
    tossed->PKThrow(Qorv::Vector3(0, 0, 6), 0);
    // Leaving the hover by a put-down clears the damage type, so a throw from the hover must not
    // lose the type it has just set.
    EXPECT_EQ(2, tossed->GetCollisionDamageType()) << "a toss from the hover keeps its type";
    CGameObject::DestroyObject(tossed);

    // The Carried state is left in another way than the hover: the type set beforehand survives.
    // The prop flag is off while the prop is carried and comes back when it is put down.
    OpenProp* carried = Make();
    carried->SetCollisionDamageType(7); // in the abduction ray
    carried->ChangeState(CGameOidProp::kStateCarried);
    EXPECT_TRUE(carried->IsBeingCarried());
    EXPECT_FALSE(carried->GetGameOidFlags() & CGameOid::kOidFlagProp);
    carried->PutDown();
    EXPECT_EQ(CGameOidProp::kStateThrown, carried->GetState());
    EXPECT_FALSE(carried->IsBeingCarried());
    EXPECT_TRUE(carried->GetGameOidFlags() & CGameOid::kOidFlagProp);
    EXPECT_EQ(7, carried->GetCollisionDamageType()) << "leaving Carried keeps the type";
    CGameObject::DestroyObject(carried);
}

// The pull is 40 for each unit of distance, counted up to 5: 2.5 gives 100 and 10 gives 200.
// Moving away at 1 triples this to 600, while moving closer leaves it at 200.
TEST_F(PropHitTest, TheHoverPullGrowsWithDistanceUpTo5AndTriplesWhenMovingAway)
{
    const struct
    {
        float distance;
        float vx; // along the pull
        float pull;
    } cases[] = {{10.0f, 0.0f, 200.0f}, {2.5f, 0.0f, 100.0f}, {10.0f, -1.0f, 600.0f}, {10.0f, 1.0f, 200.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        SCOPED_TRACE(c.vx);
        OpenProp* prop = Make();
        prop->PKHover(Qorv::Vector3(c.distance, 0, 0), 0); // a prop without a visual has no height
        EXPECT_EQ(Qorv::Vector3(c.distance, 0, 0), prop->GetHoverTarget());
        prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(c.vx, 0, 0));
        prop->PreCollideUpdate(QorvTest::kTick30Hz);
        // One tick keeps 0.8 of the old speed and adds the pull times 1/30. For 10 units at rest
        // that is about 6.67, and when moving away it is -0.8 + 20 = 19.2. The hover speed has no
        // sign.
        EXPECT_NEAR(std::fabs(c.vx * 0.8f + c.pull * QorvTest::kTick30Hz), prop->GetHoverSpeed(), 1e-4f);
        const Qorv::Vector3 v = Velocity(prop);
        EXPECT_NEAR(c.vx * 0.8f + c.pull * QorvTest::kTick30Hz, v.x, 0.01f * std::fabs(v.x)); // the kit damps a little
        CGameObject::DestroyObject(prop);
    }
}

// A throw ordered before Enable is only noted: the state stays None and a pending flag is set.
// Enable then starts the flight with the stored velocity and damage type 2, but the controller
// that ordered it is not kept as thrower.
TEST_F(PropHitTest, ATossOrderedWhileDisabledFliesWhenEnabledWithoutAThrower)
{
    OpenProp* prop = Make(Qorv::Vector3(0, 0, 0), false);
    prop->PKThrow(Qorv::Vector3(0, 0, 4), 1);
    EXPECT_EQ(CGameOidProp::kStateNone, prop->GetState());
    EXPECT_TRUE(prop->GetStatusC() & CGameOidProp::kStatusCPendingThrow);
    prop->Enable();
    EXPECT_EQ(CGameOidProp::kStateThrown, prop->GetState());
    EXPECT_EQ(2, prop->GetCollisionDamageType());
    EXPECT_EQ(kInflictorNone, prop->GetThrower());
    EXPECT_EQ(Qorv::Vector3(0, 0, 4), prop->GetThrowVelocity());
    // Cleared once the flight has started, so the order is carried out only once.
    EXPECT_FALSE(prop->GetStatusC() & CGameOidProp::kStatusCPendingThrow);
    CGameObject::DestroyObject(prop);
}

} // namespace
