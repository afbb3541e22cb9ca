// The jetpack's looks and sounds: the model on the alien's back folding out
// and in once per change, flames placed on the pack's bones while thrusting,
// the EMP effect while out under an EMP, at most one fizzle a second for
// ignitions under EMP, and a pack whose archetypes are all missing.
#include <cstdio>
#include <memory>

#include "engine/core/system/Agent.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffect.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/player/zeth/CZethJetpackPresentation.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr int kPackBackBone = 11; // a bone of the shared test model

// A model whose skeleton has only the pack's two flame bones.
class JetpackTestModel
{
public:
    JetpackTestModel() : mpObject(new Qorv::RenderObject())
    {
        const int bones[] = {CZethJetpackPresentation::kFlameBone1, CZethJetpackPresentation::kFlameBone2};
        Qorv::TransformHierarchy* skeleton = QorvTest::MakeTestSkeleton(bones, 2);
        mpObject->SetHierarchy(skeleton);
        skeleton->RemoveRef();
    }
    ~JetpackTestModel() { delete mpObject; }
    Qorv::RenderObject* Get() const { return mpObject; }

private:
    Qorv::RenderObject* mpObject;
};

// Started and wanted, audible or not (muted: too far from the listener).
// The engine ends a stopped voice at its next update, so the tests settle
// the sound manager before they start a sound and read the state at once.
bool IsSounding(const CSound* sound)
{
    const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
    return status == Qorv::Sound::kEventReady || status == Qorv::Sound::kEventPlaying ||
           status == Qorv::Sound::kEventMuted;
}

void SettleSounds()
{
    SoundManager::Update(0.0f);
}

// Counts the stops of the sound it is the completion agent of.
class StopCounter : public Qorv::Agent
{
public:
    explicit StopCounter(int* count) : mpCount(count) {}
    void Do(void*) override { ++*mpCount; }

private:
    int* mpCount;
};

class ZethJetpackPresentationTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mpPackFigure = QorvTest::MakeTestAnimArchetype(mPackModel.Get(), mAnims, {"idle", "JetpackOut", "JetpackIn"});
        mpAlienFigure = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"idle"});
        mpFlame = QorvTest::TestEffectArchetype::Make("JetFlame", 1.0f);
        mpShimmer = QorvTest::TestEffectArchetype::Make("JetShimmer", 1.0f);
        mpEMP = QorvTest::TestEffectArchetype::Make("JetEMP", 1.0f);
        mpSpark = QorvTest::TestEffectArchetype::Make("JetSpark", 0.5f, 0.1f);
        mpLoop.reset(QorvTest::MakeSingleArchetype("JetLoop", SoundManager::kCategorySFX,
                                                   CSoundArchetype::kSoundTypeLooping, 1));
        mpClick.reset(QorvTest::MakeSingleArchetype("JetClick", SoundManager::kCategorySFX,
                                                    CSoundArchetype::kSoundTypeFireAndForget, 0));

        mpBlock.reset(new CParamBlockZeth());
        mpBlock->miBoneIdxBack = kPackBackBone;
        mpBlock->mpJetpackAnimArchetype = mpPackFigure.get();
        mpBlock->mpJetpackEffectArchetype = mpFlame;
        mpBlock->mpJetpackShimmerEffectArchetype = mpShimmer;
        mpBlock->mpEMPEffectArchetype = mpEMP;
        mpBlock->mpEMPJetpackFizzleEffectArchetype = mpSpark;
        mpBlock->mpEMPJetpackClick = mpClick.get();
        mpBlock->mpJetpackSoundRef = mpLoop.get();
        mpBlock->mJetpackAttachmentOffset = Vector3(0.0f, 1.0f, -0.5f);

        CVisual* alien = mpAlienFigure->MakeVisual();
        ASSERT_NE(nullptr, alien);
        mpAlien = static_cast<CAnimObject*>(alien->GetAs(&CAnimObject::s_ClassInfo));
        ASSERT_NE(nullptr, mpAlien);
        mpAlien->SetControlPos(Vector3(5.0f, 0.0f, 2.0f));
    }
    void TearDown() override
    {
        mPack.Destroy();
        CVisual::DestroyObject(mpAlien);
        CEffect::PurgeFireAndForgets();
        // The mixer's voice records of the sounds stopped here are released
        // only by an audio frame: pump one, so that they are not lost to the
        // tests after this one.
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        mpBlock.reset();
        mpLoop.reset();
        mpClick.reset();
        for (QorvTest::TestEffectArchetype* archetype : {mpFlame, mpShimmer, mpEMP, mpSpark})
            delete archetype;
        mpPackFigure.reset();
        mpAlienFigure.reset();
        mAnims.clear();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    // Advances the game clock by one tick and updates the pack at the alien.
    void Tick(float dt = QorvTest::kTick30Hz)
    {
        CGameTimer::Advance(dt);
        mPack.Update(dt, mpAlien, QorvTest::ProvidedPos(mpAlien));
    }

    DiscScratch mDisc;
    JetpackTestModel mPackModel;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpPackFigure;
    std::unique_ptr<CAnimObjectArchetype> mpAlienFigure;
    QorvTest::TestEffectArchetype* mpFlame = nullptr;
    QorvTest::TestEffectArchetype* mpShimmer = nullptr;
    QorvTest::TestEffectArchetype* mpEMP = nullptr;
    QorvTest::TestEffectArchetype* mpSpark = nullptr;
    std::unique_ptr<CSoundArchetype> mpLoop;
    std::unique_ptr<CSoundArchetype> mpClick;
    std::unique_ptr<CParamBlockZeth> mpBlock;
    CAnimObject* mpAlien = nullptr;
    CZethJetpackPresentation mPack;
};

} // namespace

// The pack rides the alien's back bone at the attachment offset; the flames
// follow the pack's own two bones and the shimmer the back, only while shown.
TEST_F(ZethJetpackPresentationTest, ThePackSitsOnTheBackAndItsFlamesOnItsBones)
{
    mPack.Init(mpBlock.get());
    ASSERT_NE(nullptr, mPack.GetModel());
    ASSERT_NE(nullptr, mPack.GetFlame1());
    ASSERT_NE(nullptr, mPack.GetFlame2());
    ASSERT_NE(nullptr, mPack.GetShimmer());
    ASSERT_NE(nullptr, mPack.GetSound());
    EXPECT_FALSE(mPack.GetModel()->IsEnabled()) << "made hidden";
    EXPECT_FALSE(mPack.GetFlame1()->IsEnabled());
    EXPECT_EQ(CZethJetpackPresentation::kStateStowed, mPack.GetState());

    mPack.Enable(mpAlien);
    EXPECT_TRUE(mPack.GetModel()->IsEnabled());
    QorvTest::ExpectNearVector(Vector3(5.0f, 1.0f, 1.5f), QorvTest::ProvidedPos(mPack.GetModel()), 1e-5f);

    mpAlien->SetControlPos(Vector3(-3.0f, 2.0f, 0.0f));
    Tick();
    QorvTest::ExpectNearVector(Vector3(-3.0f, 3.0f, -0.5f), QorvTest::ProvidedPos(mPack.GetModel()), 1e-5f);
    {
        SCOPED_TRACE("hidden flames stay");
        QorvTest::ExpectNearVector(Vector3(0.0f, 0.0f, 0.0f), QorvTest::ProvidedPos(mPack.GetFlame1()), 0.0f);
    }

    mPack.TakeOut();
    mPack.TurnOnEffects();
    EXPECT_TRUE(mPack.GetFlame1()->IsEnabled());
    EXPECT_TRUE(mPack.GetFlame2()->IsEnabled());
    EXPECT_TRUE(mPack.GetShimmer()->IsEnabled());
    Tick();
    for (CVisual* effect : {mPack.GetFlame1(), mPack.GetFlame2(), mPack.GetShimmer()})
        QorvTest::ExpectNearVector(Vector3(-3.0f, 3.0f, -0.5f), QorvTest::ProvidedPos(effect), 1e-5f);

    // The sound plays, follows the alien, and stops.
    int stops = 0;
    mPack.GetSound()->SetCompletionAgent(new StopCounter(&stops));
    SettleSounds();
    mPack.PlaySounds();
    EXPECT_TRUE(IsSounding(mPack.GetSound()));
    mpAlien->SetControlPos(Vector3(1.0f, 2.0f, 3.0f));
    Tick();
    QorvTest::ExpectNearVector(Vector3(1.0f, 2.0f, 3.0f), mPack.GetSound()->GetPosition(), 0.0f);
    mPack.Disable();
    EXPECT_EQ(1, stops);
    EXPECT_FALSE(mPack.GetModel()->IsEnabled());
    EXPECT_FALSE(mPack.GetFlame1()->IsEnabled());
    EXPECT_FALSE(mPack.GetShimmer()->IsEnabled());
}

// Folding out or in twice requests the animation once: a repeated request
// would restart the one-shot fold.
TEST_F(ZethJetpackPresentationTest, TakingOutOrPuttingAwayTwiceFoldsOnce)
{
    mPack.Init(mpBlock.get());
    mPack.Enable(mpAlien);
    CAnimObject* model = mPack.GetModel();
    ASSERT_NE(nullptr, model);

    mPack.PutAway();
    EXPECT_STREQ("idle", model->GetCurAnimRefName()) << "stowed: nothing to fold in";

    mPack.TakeOut();
    EXPECT_EQ(CZethJetpackPresentation::kStateOut, mPack.GetState());
    EXPECT_STREQ("JetpackOut", model->GetCurAnimRefName());
    model->EarlyUpdate(0.5f);
    const float halfway = model->GetAnimTimePercentage("JetpackOut");
    EXPECT_NEAR(0.5f, halfway, 0.01f);
    mPack.TakeOut();
    EXPECT_EQ(halfway, model->GetAnimTimePercentage("JetpackOut")) << "not restarted";

    model->EarlyUpdate(1.0f);
    EXPECT_NEAR(1.0f, model->GetAnimTimePercentage("JetpackOut"), 1e-3f) << "does not loop";

    mPack.PutAway();
    EXPECT_EQ(CZethJetpackPresentation::kStateStowed, mPack.GetState());
    EXPECT_STREQ("JetpackIn", model->GetCurAnimRefName());
    model->EarlyUpdate(0.25f);
    const float folding = model->GetAnimTimePercentage("JetpackIn");
    mPack.PutAway();
    EXPECT_EQ(folding, model->GetAnimTimePercentage("JetpackIn")) << "not restarted";
}

// Under EMP the flames and sound stay off, the EMP effect shows while out,
// and ignitions give one click and one pair of sparks a second at most.
TEST_F(ZethJetpackPresentationTest, UnderEMPIgnitionsFizzleAtMostOnceASecond)
{
    mPack.Init(mpBlock.get());
    int stops = 0;
    mPack.GetSound()->SetCompletionAgent(new StopCounter(&stops));
    mPack.Enable(mpAlien);
    mPack.SetEMPEffect(true);
    EXPECT_EQ(nullptr, mPack.GetEMPEffect()) << "stowed: no EMP effect";
    mPack.TakeOut();
    ASSERT_NE(nullptr, mPack.GetEMPEffect());
    EXPECT_TRUE(mPack.GetEMPEffect()->IsEnabled());
    QorvTest::ExpectNearVector(QorvTest::ProvidedPos(mPack.GetModel()), QorvTest::ProvidedPos(mPack.GetEMPEffect()), 0.0f);

    mPack.TurnOnEffects();
    EXPECT_FALSE(mPack.GetFlame1()->IsEnabled()) << "no flames under EMP";

    // An ignition every tick for 2.5 s.
    std::vector<int> clickTicks;
    std::vector<unsigned int> sparkCounts;
    for (int tick = 0; tick < 75; ++tick)
    {
        mPack.PlaySounds();
        EXPECT_FALSE(IsSounding(mPack.GetSound()));
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        const unsigned int effects = CEffect::GetFireAndForgetCount();
        Tick();
        if (SoundManager::GetFireAndForgetCount() > sounds)
        {
            EXPECT_EQ(mpClick.get(), SoundManager::GetFireAndForget(sounds)->GetArchetype());
            clickTicks.push_back(tick);
            sparkCounts.push_back(CEffect::GetFireAndForgetCount() - effects);
        }
        else
            EXPECT_EQ(effects, CEffect::GetFireAndForgetCount()) << "sparks only with the click, tick " << tick;
    }
    // The clock reads whole milliseconds: 33 per tick, so a second is 31 ticks.
    EXPECT_EQ((std::vector<int>{0, 31, 62}), clickTicks);
    EXPECT_EQ((std::vector<unsigned int>{2, 2, 2}), sparkCounts);
    EXPECT_TRUE(mPack.IsFizzlePending()) << "the last ignitions wait for their second";

    // The EMP effect follows the pack.
    mpAlien->SetControlPos(Vector3(0.0f, 4.0f, 0.0f));
    Tick();
    QorvTest::ExpectNearVector(Vector3(0.0f, 5.0f, -0.5f), QorvTest::ProvidedPos(mPack.GetEMPEffect()), 1e-5f);

    // Leaving the EMP kills its effect and restarts nothing by itself.
    CEffect* emp = mPack.GetEMPEffect();
    mPack.SetEMPEffect(false);
    EXPECT_EQ(nullptr, mPack.GetEMPEffect());
    EXPECT_TRUE(emp->IsFireAndForget()) << "killed: it goes once its particles are done";
    EXPECT_FALSE(mPack.GetFlame1()->IsEnabled());
    EXPECT_FALSE(IsSounding(mPack.GetSound()));
    mPack.TurnOnEffects();
    EXPECT_TRUE(mPack.GetFlame1()->IsEnabled());
    SettleSounds();
    mPack.PlaySounds();
    EXPECT_TRUE(IsSounding(mPack.GetSound()));

    // Entering an EMP while thrusting silences and hides at once.
    const int stopsBefore = stops;
    mPack.SetEMPEffect(true);
    EXPECT_FALSE(mPack.GetFlame1()->IsEnabled());
    EXPECT_FALSE(mPack.GetShimmer()->IsEnabled());
    EXPECT_EQ(stopsBefore + 1, stops);
    ASSERT_NE(nullptr, mPack.GetEMPEffect());

    // Putting away, or disabling, kills the EMP effect; enabling again while
    // out under EMP brings it back.
    mPack.Disable();
    EXPECT_EQ(nullptr, mPack.GetEMPEffect());
    mPack.Enable(mpAlien);
    EXPECT_NE(nullptr, mPack.GetEMPEffect());
    mPack.PutAway();
    EXPECT_EQ(nullptr, mPack.GetEMPEffect());
}

// Every archetype may be missing: the matching part is absent and every
// operation runs without it. Each row leaves one reference out.
TEST_F(ZethJetpackPresentationTest, AMissingArchetypeLeavesItsPartOut)
{
    struct Case
    {
        const char* what;
        void (*strip)(CParamBlockZeth&);
    };
    const Case cases[] = {
        {"everything",
         [](CParamBlockZeth& b) {
             b.mpJetpackAnimArchetype = nullptr;
             b.mpJetpackEffectArchetype = nullptr;
             b.mpJetpackShimmerEffectArchetype = nullptr;
             b.mpEMPEffectArchetype = nullptr;
             b.mpEMPJetpackFizzleEffectArchetype = nullptr;
             b.mpEMPJetpackClick = nullptr;
             b.mpJetpackSoundRef = nullptr;
         }},
        {"model", [](CParamBlockZeth& b) { b.mpJetpackAnimArchetype = nullptr; }},
        {"flames", [](CParamBlockZeth& b) { b.mpJetpackEffectArchetype = nullptr; }},
        {"shimmer", [](CParamBlockZeth& b) { b.mpJetpackShimmerEffectArchetype = nullptr; }},
        {"EMP effect", [](CParamBlockZeth& b) { b.mpEMPEffectArchetype = nullptr; }},
        {"sparks", [](CParamBlockZeth& b) { b.mpEMPJetpackFizzleEffectArchetype = nullptr; }},
        {"click", [](CParamBlockZeth& b) { b.mpEMPJetpackClick = nullptr; }},
        {"loop", [](CParamBlockZeth& b) { b.mpJetpackSoundRef = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CParamBlockZeth block;
        block.miBoneIdxBack = mpBlock->miBoneIdxBack;
        block.mpJetpackAnimArchetype = mpBlock->mpJetpackAnimArchetype;
        block.mpJetpackEffectArchetype = mpBlock->mpJetpackEffectArchetype;
        block.mpJetpackShimmerEffectArchetype = mpBlock->mpJetpackShimmerEffectArchetype;
        block.mpEMPEffectArchetype = mpBlock->mpEMPEffectArchetype;
        block.mpEMPJetpackFizzleEffectArchetype = mpBlock->mpEMPJetpackFizzleEffectArchetype;
        block.mpEMPJetpackClick = mpBlock->mpEMPJetpackClick;
        block.mpJetpackSoundRef = mpBlock->mpJetpackSoundRef;
        c.strip(block);

        CZethJetpackPresentation pack;
        pack.Init(&block);
        EXPECT_EQ(block.mpJetpackAnimArchetype != nullptr, pack.GetModel() != nullptr);
        EXPECT_EQ(block.mpJetpackEffectArchetype != nullptr, pack.GetFlame1() != nullptr);
        EXPECT_EQ(block.mpJetpackShimmerEffectArchetype != nullptr, pack.GetShimmer() != nullptr);
        EXPECT_EQ(block.mpJetpackSoundRef != nullptr, pack.GetSound() != nullptr);

        pack.Enable(mpAlien);
        pack.TakeOut();
        pack.TurnOnEffects();
        pack.PlaySounds();
        CGameTimer::Advance(QorvTest::kTick30Hz);
        pack.Update(QorvTest::kTick30Hz, mpAlien, QorvTest::ProvidedPos(mpAlien));
        pack.SetEMPEffect(true);
        EXPECT_EQ(block.mpEMPEffectArchetype != nullptr, pack.GetEMPEffect() != nullptr);
        pack.PlaySounds();
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        const unsigned int effects = CEffect::GetFireAndForgetCount();
        CGameTimer::Advance(QorvTest::kTick30Hz);
        pack.Update(QorvTest::kTick30Hz, mpAlien, QorvTest::ProvidedPos(mpAlien));
        EXPECT_EQ(sounds + (block.mpEMPJetpackClick ? 1u : 0u), SoundManager::GetFireAndForgetCount());
        EXPECT_EQ(effects + (block.mpEMPJetpackFizzleEffectArchetype ? 2u : 0u), CEffect::GetFireAndForgetCount());
        EXPECT_FALSE(pack.IsFizzlePending()) << "a fizzle without parts still counts";
        pack.SnapToZethAnimOb(mpAlien);
        pack.SetEMPEffect(false);
        pack.PutAway();
        pack.Disable();
        pack.Destroy();
        pack.Destroy(); // harmless
        EXPECT_EQ(nullptr, pack.GetModel());
        EXPECT_EQ(nullptr, pack.GetSound());
        CEffect::PurgeFireAndForgets();
    }

    CZethJetpackPresentation noBlock;
    noBlock.Init(nullptr);
    noBlock.Enable(nullptr);
    noBlock.TakeOut();
    noBlock.Update(QorvTest::kTick30Hz, nullptr, Vector3(0.0f, 0.0f, 0.0f));
    noBlock.Destroy();
}
