// Effects across a level change: the flush destroys the fire-and-forget
// effects that outlived their level, after the level's archetypes are gone.
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/level/LevelTestSupport.h"
#include "tests/framework/main/GameTestSupport.h"

#include <gtest/gtest.h>

#include "engine/effects/EffectsManager.h"
#include "framework/effect/CEffect.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "tests/support/ManualClock.h"

namespace {

// Drives whole level changes through a fake stream loader and checks that the flush leaves no
// effect, engine instance or effect definition behind. Loading One.stream places a fresh
// archetype, from which the test makes one fire-and-forget effect; loading Two.stream then flushes
// that level. Both streams have to be in the loader's table before they are requested, and
// mpArchetype may be used only while One.stream is the loaded level.
class EffectLevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        ::Game::ClearFallbackLevel();
        mLoader.mLevels["One.stream"].mOnLoad = [this] {
            mpArchetype = new QorvTest::TestEffectArchetype("Lingering", 1.0f);
            ASSERT_EQ(mpArchetype->PostStuff(), 0u); // placed: the flush deletes it
        };
        mLoader.mLevels["Two.stream"];
    }
    void TearDown() override { QorvTest::UnloadLevel(); }
    void Load(const char* stream)
    {
        ::Game::RequestLoadLevel(stream, nullptr, false);
        testing::internal::CaptureStderr();
        ::Game::_doLevelChange();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(GameState::IsLevelPresent()) << stream;
    }

    QorvTest::TestEffectArchetype* mpArchetype = nullptr;
    QorvTest::ManualClock mClock;
    QorvTest::FakeStreamLoader mLoader;
};

TEST_F(EffectLevelTest, TheFlushDestroysFireAndForgetEffectsRunningOrNot)
{
    Qorv::EffectsManager* effects = Qorv::EffectsManager::GetInstance();
    ASSERT_NE(effects, nullptr) << "start-up makes the effects service";
    for (bool running : {true, false})
    {
        Load("One.stream");
        ASSERT_NE(mpArchetype, nullptr);
        // Both baselines are read after the load, so they leave out the effect made below but
        // include anything the load itself brought.
        const unsigned int before = CEffect::GetEffectCount();
        const unsigned int instances = effects->GetActiveCount();
        auto* effect = static_cast<CEffect*>(mpArchetype->MakeVisual());
        // The first pass enables the effect and so gives it an engine instance. The second only
        // lists it for destruction, which is why the active count then rises by 0 instead of 1.
        if (running)
            effect->DoFireAndForget();
        else
            effect->Kill(); // never enabled: nothing but the flush ends it
        EXPECT_EQ(CEffect::GetFireAndForgetCount(), 1u);
        EXPECT_EQ(effects->GetActiveCount(), instances + (running ? 1u : 0u));

        Load("Two.stream");
        EXPECT_EQ(CEffect::GetEffectCount(), before) << "running " << running;
        EXPECT_EQ(CEffect::GetFireAndForgetCount(), 0u);
        EXPECT_EQ(effects->GetActiveCount(), instances);
        EXPECT_EQ(effects->GetEffectID("Lingering"), -1) << "the archetype gave its definition back";
    }
}

} // namespace
