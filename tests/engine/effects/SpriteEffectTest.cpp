// Sprites: the common update (curves, time scale, fade-out, pulse), the
// manager's fixed pool and update order, and what is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/effects/SfxParams.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteEffect.h"
#include "engine/effects/SpriteManager.h"
#include "engine/effects/SpriteParams.h"
#include "engine/gfx/geometry/DmaResource.h"

namespace {

using namespace Qorv;

// A kind that writes one quad and records its updates and draws.
class TestSprite : public SpriteEffect
{
public:
    // Presents itself as a billboard, the kind it is registered under.
    TestSprite() : SpriteEffect(SpriteParams::kBillboard) {}
    bool Update(float dt) override
    {
        // Recorded before the update runs, so a sprite that ends in this very update still appears
        // in the list.
        sUpdated.push_back(this);
        return UpdateSprite(dt);
    }
    void Draw(Camera*, Frustum*) override
    {
        SfxVertexLocker locker;
        // The claim comes last in the condition, so an inactive or hidden sprite uses no vertices
        // and the buffer's fill level can serve as a second count of the draws.
        if (!IsActive() || !IsVisible() || !SfxVertexBuffer::GetInstance()->ClaimVertices(6, &locker))
            return;
        ++siDraws;
        drawClaimed(locker, 6);
    }
    // Static because the manager creates the sprites and a test has no recorder object to pass in.
    // The pointers may outlive their sprites and are only compared.
    static std::vector<SpriteEffect*> sUpdated;
    static int siDraws;
};
std::vector<SpriteEffect*> TestSprite::sUpdated;
int TestSprite::siDraws = 0;

// Fixture that puts TestSprite in the place of the billboard kind, so the shared sprite behaviour
// can be tested without a real kind's drawing. The parameter records keep a test's changes from
// one Add to the next.
class SpriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to happen before the first AddSprite, which looks the kind up by its type.
        SpriteManager::RegisterKind(SpriteParams::kBillboard, SpriteManager::KindOf<TestSprite>());
        SfxVertexBuffer::Init();
        mpManager = SpriteManager::CreateInstance();
        mSfx.Clear();
        mParams.Clear();
        TestSprite::sUpdated.clear();
        TestSprite::siDraws = 0;
    }
    void TearDown() override
    {
        SpriteManager::DestroyInstance();
        SfxVertexBuffer::Shutdown();
        WiiDmaResourceManager::FlushAllDmaResources();
        // The registration is not tied to the manager, so the built-in billboard is put back for
        // tests that run later in the same process.
        SpriteManager::RegisterKind(SpriteParams::kBillboard, SpriteManager::BuiltInKind(SpriteParams::kBillboard));
    }
    SpriteEffect* Add() { return mpManager->AddSprite(mSfx, mParams); }
    void SetCurve(float (&curve)[4], float c0, float c1, float c2, float c3)
    {
        const float values[4] = {c0, c1, c2, c3};
        std::memcpy(curve, values, sizeof(values));
    }

    SpriteManager* mpManager = nullptr;
    SfxParams mSfx;
    SpriteParams mParams;
};

// Half way through life the Bezier weights are 1, 3, 3, 1 over 8: blue gives (3 + 1) / 8 = 0.5 and
// scale x gives (1 + 3 + 3 + 5) / 8 = 1.5. Red has four equal points and simply keeps its value.
TEST_F(SpriteTest, CurvesAnimateOnlyWhenTheirPointsDiffer)
{
    mSfx.mfLifetime = 2.0f;
    mParams.mfFadeOutTime = 0.0f;
    SetCurve(mSfx.mafColorCurves[SfxParams::kCurveRed], 0.5f, 0.5f, 0.5f, 0.5f);
    SetCurve(mSfx.mafColorCurves[SfxParams::kCurveBlue], 0.0f, 0.0f, 1.0f, 1.0f);
    SetCurve(mSfx.mafScaleCurves[SfxParams::kScaleX], 1.0f, 1.0f, 1.0f, 5.0f);
    SpriteEffect* sprite = Add();
    ASSERT_NE(sprite, nullptr);
    // A sprite becomes active at its first update, so it cannot be drawn in the state it was
    // created in.
    EXPECT_FALSE(sprite->IsActive());
    ASSERT_TRUE(sprite->Update(1.0f));
    EXPECT_TRUE(sprite->IsActive());
    EXPECT_FLOAT_EQ(sprite->GetColor()[0], 0.5f);
    EXPECT_FLOAT_EQ(sprite->GetColor()[2], 0.5f)
        << "blue (0, 0, 1, 1) at the middle; the record keeps red, blue, green";
    EXPECT_FLOAT_EQ(sprite->GetScale().x, 1.5f);
    // The age may equal the lifespan; the sprite ends only when the age is greater.
    EXPECT_TRUE(sprite->Update(1.0f)) << "at its lifespan";
    EXPECT_FALSE(sprite->Update(0.01f)) << "past it";
}

TEST_F(SpriteTest, FadeOutPulseAndTheEndOfLife)
{
    mSfx.mfLifetime = 3.0f;
    SpriteEffect* fading = Add();
    const struct
    {
        // The fade is summed up per update and not derived from the age: from age 2 on, each step
        // of 0.5 takes 0.5 / 1 off the alpha, giving 0.5 at age 2 and 0 at age 2.5, where it then
        // stays.
        float dt, alpha;
    } steps[] = {{1.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.0f}};
    // Fade-out 1 s of 3 s: the update that reaches age 2 is the first to fade.
    for (const auto& s : steps)
    {
        EXPECT_TRUE(fading->Update(s.dt));
        EXPECT_NEAR(fading->GetColor()[3], s.alpha, 1e-5f) << fading->GetAge();
    }
    EXPECT_FALSE(fading->Update(0.5f));

    // An unlimited lifetime keeps the fade-out away from the pulse.
    mSfx.mfLifetime = -1.0f;
    mParams.mfPulseFrequency = 2.0f;
    SpriteEffect* pulsing = Add();
    // Two pulses per second make one last 0.5 s. Steps of 0.125 s are quarters of it, from full
    // through zero at age 0.25 and back to full at 0.5.
    const float pulse[] = {1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    // The update with no time passing applies the pulse at age 0 before the first value is read.
    pulsing->Update(0.0f);
    for (float alpha : pulse)
    {
        EXPECT_NEAR(pulsing->GetColor()[3], alpha, 1e-5f) << pulsing->GetAge();
        EXPECT_TRUE(pulsing->Update(0.125f)) << "a negative lifetime never ends by age";
    }

    mSfx.mfLifetime = 0.0f;
    mParams.mfPulseFrequency = -1.0f;
    EXPECT_FALSE(Add()->Update(0.01f)) << "lifetime 0 ends at the first update";
}

// A type that cannot be made returns null without using up a pool entry. Removing one sprite from
// the full pool makes room for exactly the next one.
TEST_F(SpriteTest, ThePoolHolds128AndLightningMakesNothing)
{
    mParams.muType = SpriteParams::kLightning;
    EXPECT_EQ(Add(), nullptr);
    mParams.muType = 7; // no such kind
    EXPECT_EQ(Add(), nullptr);
    EXPECT_EQ(mpManager->GetFreeCount(), SpriteManager::kMaxSprites);
    mParams.muType = SpriteParams::kBillboard;
    for (uint32_t i = 0; i < SpriteManager::kMaxSprites; ++i)
        ASSERT_NE(Add(), nullptr) << i;
    EXPECT_EQ(Add(), nullptr) << "the 129th";
    mpManager->RemoveSprite(mpManager->GetSprite(5));
    EXPECT_NE(Add(), nullptr);
}

// Going from last to first lets the manager take out an ended sprite without skipping one that is
// still to be updated. The sprite b has lifetime 0 and ends in this pass, and the remaining two
// close up in their old order.
TEST_F(SpriteTest, UpdatesRunLastToFirstAndEndedSpritesLeaveInOrder)
{
    mSfx.mfLifetime = 1.0f;
    SpriteEffect* a = Add();
    mSfx.mfLifetime = 0.0f;
    SpriteEffect* b = Add();
    mSfx.mfLifetime = 1.0f;
    SpriteEffect* c = Add();
    EXPECT_TRUE(mpManager->Update(0.1f));
    EXPECT_EQ(TestSprite::sUpdated, (std::vector<SpriteEffect*>{c, b, a}));
    ASSERT_EQ(mpManager->GetActiveCount(), 2u);
    EXPECT_EQ(mpManager->GetSprite(0), a);
    EXPECT_EQ(mpManager->GetSprite(1), c);
    // Nothing was added since b ended, so its pool entry cannot have been given to a new sprite
    // with the same address.
    EXPECT_FALSE(mpManager->DoesExist(b));
    mpManager->RemoveSprite(b); // no longer there: nothing happens
    EXPECT_EQ(mpManager->GetActiveCount(), 2u);
}

// Three active sprites, one draw: the grouped one is visible but left out for its group, and the
// third is in group 0 but was never made visible.
TEST_F(SpriteTest, OnlyVisibleSpritesOfInstanceGroupZeroAreDrawn)
{
    mSfx.mfLifetime = -1.0f;
    SpriteEffect* plain = Add();
    mParams.muInstanceGroup = 3;
    SpriteEffect* grouped = Add();
    EXPECT_EQ(grouped->GetInstanceGroup(), 3u);
    // The flag is cleared before the third Add, so that sprite loses the group 3 still set in the
    // record. The complement widens to int, hence the cast.
    mParams.muFlags = static_cast<uint8_t>(mParams.muFlags & ~SpriteParams::kFlagCameraFacing);
    EXPECT_EQ(Add()->GetInstanceGroup(), 0u) << "only camera-facing billboards and glares keep a group";
    // Activates the sprites; without an update none of them would be drawn.
    mpManager->Update(0.1f);
    plain->SetVisible(true);
    grouped->SetVisible(true);
    mpManager->Render(nullptr, nullptr);
    EXPECT_EQ(TestSprite::siDraws, 1);
    EXPECT_EQ(SfxVertexBuffer::GetInstance()->GetUsed(), 6u);
}

} // namespace
