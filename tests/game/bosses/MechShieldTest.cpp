// The boss mech's stone shield: stones shown by health, broken from the last
// shown with one hit sound per update, grown back with their spawn effects
// and streaks, the cup's fade, the heal effect on the ticks after a heal, the
// ambient loop while the shield holds, the hit flash, and a shield without
// stones or without its mesh.
#include <memory>
#include <vector>

#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/bosses/CMechShield.h"
#include "game/bosses/SShieldParams.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Quat;
using Qorv::Vector3;

// The shared test model's bones are 10, 11 and 12, its rigid mesh on 11; the
// fourth stone's bone is missing from it.
constexpr int kShieldStoneTags[] = {10, 11, 12, 13};
constexpr int kShieldRigidBone = 11;

class MechShieldTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mpShieldFigure = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"idle"});
        mpCupFigure = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"idle"});
        mpSpawn = QorvTest::TestEffectArchetype::Make("ShieldSpawn", 1.0f);
        mpHit = QorvTest::TestEffectArchetype::Make("ShieldHit", 1.0f);
        mpHeal = QorvTest::TestEffectArchetype::Make("ShieldHeal", 1.0f);
        mpStreak = QorvTest::TestEffectArchetype::Make("ShieldStreak", 1.0f);
        mpHitSound.reset(QorvTest::MakeSingleArchetype("ShieldHit", SoundManager::kCategorySFX,
                                                       CSoundArchetype::kSoundTypeFireAndForget, 0));
        mpAmbient.reset(QorvTest::MakeSingleArchetype("ShieldHum", SoundManager::kCategorySFX,
                                                      CSoundArchetype::kSoundTypeLooping, 1));
        for (unsigned int i = 0; i < 4; ++i)
            mParams.maiStoneTags[i] = kShieldStoneTags[i];
        mParams.muStoneCount = 4;
        mParams.maiStreakTags[0] = 11;
        mParams.maiStreakTags[1] = 12;
        mParams.muStreakCount = 2;
        mParams.mfMaxHealth = 100.0f;
        mParams.mfHealthPerStone = 20.0f;
        mParams.miCupBoneTag = -1;
        mParams.mpShieldAnimArchetype = mpShieldFigure.get();
        mParams.mpCupArchetype = mpCupFigure.get();
        mParams.mpRockSpawnEffect = mpSpawn;
        mParams.mpHitEffect = mpHit;
        mParams.mpHealEffect = mpHeal;
        mParams.mpStreakEffect = mpStreak;
        mParams.mpHitSound = mpHitSound.get();
        mParams.mpAmbientSound = mpAmbient.get();
    }
    void TearDown() override
    {
        mpShield.reset();
        CEffect::PurgeFireAndForgets();
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        mpHitSound.reset();
        mpAmbient.reset();
        for (QorvTest::TestEffectArchetype* archetype : {mpSpawn, mpHit, mpHeal, mpStreak})
            delete archetype;
        mpShieldFigure.reset();
        mpCupFigure.reset();
        mAnims.clear();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    CMechShield& Shield()
    {
        mpShield = std::make_unique<CMechShield>();
        mpShield->Init(mParams);
        return *mpShield;
    }
    void Tick(float dt = QorvTest::kTick30Hz)
    {
        CGameTimer::Advance(dt);
        mpShield->Update(dt, mAt, mRotation);
    }
    // Health to the given value from full, then one update.
    void SetHealth(float health)
    {
        const float change = health - mpShield->GetHealth();
        if (change < 0.0f)
            mpShield->TakeDamage(-change, mAt);
        else
            mpShield->Heal(change);
        Tick();
    }
    unsigned int HitSoundsSince(unsigned int since) const
    {
        unsigned int n = 0;
        for (unsigned int i = since; i < SoundManager::GetFireAndForgetCount(); ++i)
            n += SoundManager::GetFireAndForget(i)->GetArchetype() == mpHitSound.get() ? 1 : 0;
        return n;
    }
    bool RigidStoneHidden() const
    {
        const Qorv::RenderObject* shown = mpShield->GetShieldVisual()->GetGfxObject()->GetActiveObject();
        return (shown->GetMeshInstance(0)->GetFlags() & Qorv::MeshInstance::kFlagHidden) != 0;
    }

    DiscScratch mDisc;
    QorvTest::TestModel mModel;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpShieldFigure;
    std::unique_ptr<CAnimObjectArchetype> mpCupFigure;
    QorvTest::TestEffectArchetype* mpSpawn = nullptr;
    QorvTest::TestEffectArchetype* mpHit = nullptr;
    QorvTest::TestEffectArchetype* mpHeal = nullptr;
    QorvTest::TestEffectArchetype* mpStreak = nullptr;
    std::unique_ptr<CSoundArchetype> mpHitSound;
    std::unique_ptr<CSoundArchetype> mpAmbient;
    SShieldParams mParams;
    std::unique_ptr<CMechShield> mpShield;
    Vector3 mAt{4.0f, 0.0f, -2.0f};
    Quat mRotation;
};

// One share of the health is the last stone's: it breaks when the health
// falls to that share, and each further share breaks one more.
TEST_F(MechShieldTest, StonesShowByHealth)
{
    struct SCase
    {
        float mfHealth;
        uint32_t muStones;
    };
    const SCase cases[] = {{100.0f, 4}, {80.5f, 4}, {80.0f, 3}, {40.0f, 1}, {20.5f, 1}, {20.0f, 0}, {0.0f, 0}};
    for (const SCase& c : cases)
    {
        CMechShield& shield = Shield();
        EXPECT_FLOAT_EQ(100.0f, shield.GetHealth()) << "full from the start";
        SetHealth(c.mfHealth);
        EXPECT_EQ(c.muStones, shield.GetStonesShown()) << c.mfHealth;
        EXPECT_EQ(c.mfHealth > 0.0f, shield.IsActive()) << c.mfHealth;
    }
}

// The first update shows every stone, each with its spawn effect; one blow
// from 100 to 30 breaks three at once, each with its hit effect and its
// streaks gone, the sound once; a heal to 25 brings one back with its spawn
// effect and its streak remade.
TEST_F(MechShieldTest, ABlowBreaksStonesFromTheLastShownAndAHealGrowsThemBack)
{
    CMechShield& shield = Shield();
    ASSERT_NE(nullptr, shield.GetShieldVisual());
    ASSERT_NE(nullptr, shield.GetStreakEffect(0));
    ASSERT_NE(nullptr, shield.GetStreakEffect(1));
    EXPECT_FALSE(shield.GetStreakEffect(0)->IsEnabled()) << "made, not yet placed";
    // A mech made but not started never updates: nothing of its shield shows.
    EXPECT_FALSE(shield.GetShieldVisual()->IsEnabled()) << "made, not yet placed";
    EXPECT_FALSE(shield.GetCup()->IsEnabled()) << "made, not yet placed";
    unsigned int effects = CEffect::GetFireAndForgetCount();
    Tick();
    EXPECT_TRUE(shield.GetShieldVisual()->IsEnabled());
    EXPECT_TRUE(shield.GetCup()->IsEnabled());
    EXPECT_EQ(4u, shield.GetStonesShown());
    EXPECT_EQ(effects + 4, CEffect::GetFireAndForgetCount()) << "a spawn effect each";
    EXPECT_TRUE(shield.GetStreakEffect(0)->IsEnabled()) << "placed on its bone by the update";
    QorvTest::ExpectNearVector(mAt, QorvTest::ProvidedPos(shield.GetShieldVisual()), 1e-5f);

    effects = CEffect::GetFireAndForgetCount();
    const unsigned int sounds = SoundManager::GetFireAndForgetCount();
    shield.TakeDamage(70.0f, Vector3(0.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_EQ(1u, shield.GetStonesShown());
    EXPECT_EQ(effects + 3 + 2, CEffect::GetFireAndForgetCount()) << "three hit effects, two streaks killed";
    EXPECT_EQ(1u, HitSoundsSince(sounds));
    EXPECT_TRUE(RigidStoneHidden());
    EXPECT_EQ(nullptr, shield.GetStreakEffect(0));
    EXPECT_EQ(nullptr, shield.GetStreakEffect(1));

    shield.TakeDamage(30.0f, Vector3(0.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_EQ(0u, shield.GetStonesShown());
    effects = CEffect::GetFireAndForgetCount();
    shield.Heal(25.0f);
    Tick();
    EXPECT_EQ(1u, shield.GetStonesShown());
    EXPECT_EQ(effects + 1, CEffect::GetFireAndForgetCount()) << "one spawn effect";
    EXPECT_EQ(nullptr, shield.GetStreakEffect(0)) << "stone 10 carries no streak";

    effects = CEffect::GetFireAndForgetCount();
    shield.Heal(20.0f);
    Tick();
    EXPECT_EQ(2u, shield.GetStonesShown());
    EXPECT_FALSE(RigidStoneHidden());
    ASSERT_NE(nullptr, shield.GetStreakEffect(0)) << "stone 11's streak is made again";
    EXPECT_EQ(nullptr, shield.GetStreakEffect(1));
    EXPECT_EQ(effects + 1, CEffect::GetFireAndForgetCount());
}

// The heal effect shows on the update after a heal and goes with the next;
// the ambient loop plays while the shield holds.
TEST_F(MechShieldTest, TheHealEffectShowsOnlyAfterAHealAndTheLoopOnlyWhileTheShieldHolds)
{
    CMechShield& shield = Shield();
    ASSERT_NE(nullptr, shield.GetHealEffect());
    ASSERT_NE(nullptr, shield.GetAmbientSound());
    Tick();
    EXPECT_FALSE(shield.GetHealEffect()->IsEnabled());
    EXPECT_TRUE(shield.GetAmbientSound()->IsStarted());
    shield.TakeDamage(50.0f, mAt);
    shield.Heal(10.0f);
    Tick();
    EXPECT_TRUE(shield.GetHealEffect()->IsEnabled());
    QorvTest::ExpectNearVector(mAt, QorvTest::ProvidedPos(shield.GetHealEffect()), 1e-5f);
    Tick();
    EXPECT_FALSE(shield.GetHealEffect()->IsEnabled());
    EXPECT_FLOAT_EQ(60.0f, shield.GetHealth());

    shield.TakeDamage(200.0f, mAt);
    EXPECT_FLOAT_EQ(0.0f, shield.GetHealth()) << "no lower than 0";
    Tick();
    EXPECT_FALSE(shield.IsActive());
    shield.Heal(500.0f);
    EXPECT_FLOAT_EQ(100.0f, shield.GetHealth()) << "no higher than the maximum";
}

// At 0.75 a second the cup fades out over 4/3 s once the shield is gone, then
// is disabled; healed, it fades back in. Without a bone it sits at the mech.
TEST_F(MechShieldTest, TheCupFadesOutOverFourThirdsOfASecondAndBackIn)
{
    CMechShield& shield = Shield();
    ASSERT_NE(nullptr, shield.GetCup());
    Tick(0.1f);
    QorvTest::ExpectNearVector(mAt, QorvTest::ProvidedPos(shield.GetCup()), 1e-5f);
    shield.TakeDamage(100.0f, mAt);
    for (int i = 0; i < 13; ++i)
        Tick(0.1f);
    EXPECT_NEAR(0.025f, shield.GetCupAlpha(), 1e-4f);
    EXPECT_TRUE(shield.GetCup()->IsEnabled());
    EXPECT_EQ(6, shield.GetCup()->GetAlpha()) << "255 x 0.025, truncated";
    Tick(0.1f);
    EXPECT_FLOAT_EQ(0.0f, shield.GetCupAlpha());
    EXPECT_FALSE(shield.GetCup()->IsEnabled());
    EXPECT_EQ(0, shield.GetCup()->GetAlpha());

    shield.Heal(50.0f);
    Tick(0.4f);
    EXPECT_FLOAT_EQ(0.3f, shield.GetCupAlpha());
    EXPECT_TRUE(shield.GetCup()->IsEnabled());
    Tick(1.0f);
    EXPECT_FLOAT_EQ(1.0f, shield.GetCupAlpha());
}

// A hit draws the shield and the cup in the flash's colour until the flash
// has faded; then the effect shaders are cleared.
TEST_F(MechShieldTest, AHitFlashesTheShieldAndTheCupUntilTheFlashEnds)
{
    CMechShield& shield = Shield();
    Tick();
    Qorv::GfxObject* gfx = shield.GetShieldVisual()->GetGfxObject();
    Qorv::GfxObject* cup = shield.GetCup()->GetGfxObject();
    EXPECT_EQ(nullptr, gfx->GetEffectShader());
    shield.TakeDamage(1.0f, mAt);
    Tick();
    EXPECT_EQ(&CConstantColorShader::GetInstance(), gfx->GetEffectShader());
    EXPECT_EQ(&CConstantColorShader::GetInstance(), cup->GetEffectShader());
    EXPECT_EQ(static_cast<const void*>(&shield.GetHitFlash().GetCurrentColor()),
              static_cast<const void*>(gfx->GetEffectShaderData()));
    for (int i = 0; i < 30 && shield.GetHitFlash().GetPhase() != CDamageColorCalculator::kPhaseIdle; ++i)
        Tick();
    EXPECT_EQ(CDamageColorCalculator::kPhaseIdle, shield.GetHitFlash().GetPhase());
    EXPECT_EQ(nullptr, gfx->GetEffectShader());
    EXPECT_EQ(nullptr, cup->GetEffectShader());
}

// Without stone tags nothing changes and the mesh is not moved; without the
// mesh, the streaks, the cup's bone and the flash are skipped.
TEST_F(MechShieldTest, NoStonesOrNoMeshChangeNothingAndNeverCrash)
{
    mParams.muStoneCount = 0;
    CMechShield& bare = Shield();
    const Vector3 before = QorvTest::ProvidedPos(bare.GetShieldVisual());
    bare.TakeDamage(90.0f, mAt);
    Tick();
    EXPECT_EQ(0u, bare.GetStonesShown());
    QorvTest::ExpectNearVector(before, QorvTest::ProvidedPos(bare.GetShieldVisual()), 0.0f);

    mParams.muStoneCount = 4;
    mParams.mpShieldAnimArchetype = nullptr;
    mParams.miCupBoneTag = kShieldRigidBone;
    CMechShield& meshless = Shield();
    EXPECT_EQ(nullptr, meshless.GetShieldVisual());
    meshless.TakeDamage(50.0f, mAt);
    Tick();
    Tick();
    EXPECT_EQ(0u, meshless.GetStonesShown());
    EXPECT_FALSE(meshless.GetStreakEffect(0)->IsEnabled()) << "no mesh to hang on";
    EXPECT_EQ(nullptr, meshless.GetCup()->GetGfxObject()->GetEffectShader());
}

} // namespace
