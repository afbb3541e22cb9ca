// Particle systems drawn headless, stepped by hand: sprite quads in each
// facing mode, alpha and additive blending, a texture whose alpha comes from
// its I8 companion through the second stage, and streaks.
#include "engine/effects/ParticleManager.h"
#include "engine/effects/ParticleParams.h"
#include "engine/effects/SfxParams.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteParticle.h"
#include "engine/effects/StreakParticle.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/engine/effects/EffectImageFixture.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Qorv;

namespace {

// A white 16 x 16 raster whose separate alpha is a disc fading to its rim.
void LoadDiscRaster()
{
    Tools::SRasterImage image;
    image.name = "disc";
    image.width = image.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float r = std::sqrt((x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f)) / 8.0f;
            const float a = r >= 1.0f ? 0.0f : r <= 0.5f ? 1.0f : 2.0f * (1.0f - r);
            image.rgba.insert(image.rgba.end(), {255, 255, 255, static_cast<uint8_t>(a * 255.0f)});
        }
    Tools::TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRasterWithAlphaMask(image));
    QorvTest::ByteStream stream(writer.Bytes());
    ASSERT_NE(0u, RasterDictionaryFile::Read(stream.Get(), nullptr));
}

struct ParticleImageTest : QorvTest::EffectImageTest
{
    ParticleManager* mpManager = nullptr;
    SfxParams mCommon;
    ParticleParams mParticle;
    Texture* mpDisc = nullptr; // the archetype's part: one texture over the raster, shared by the systems

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        StartEffectImage(5.0f, 40);
        ParticleSystem::ResetSeedCounter();
        mpManager = ParticleManager::CreateInstance();
        mCommon.Clear();
        mParticle.Clear();
        mCommon.mfLifetime = 10.0f;
        mCommon.mfSpeed = 0.0f;
        mParticle.mfParticleSpread = 0.0f;
        mParticle.mfSeed = 3.0f;
        mParticle.muFlags = 0; // no depth test: the frame has no depth to test against
        LoadDiscRaster();
        mpDisc = Texture::Create();
        ASSERT_NE(mpDisc, nullptr);
        mpDisc->SetRaster(RasterManager::GetInstance()->FindRaster("disc", nullptr));
    }
    void TearDown() override
    {
        // Before the rasters go: the systems still alive hold their own references.
        if (mpDisc)
            mpDisc->RemoveRef();
        mpDisc = nullptr;
        EffectImageTest::TearDown();
    }

    // One system of one particle at `at`, coloured and sized by flat curves.
    ParticleSystem* Add(const Vector3& at, const float rgba[4], float sizeX, float sizeY, bool textured = true)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Stored red, blue, green, alpha.
            const float value = rgba[c == 1 ? 2 : c == 2 ? 1 : c];
            for (float& control : mCommon.mafColorCurves[c])
                control = value;
        }
        for (float& control : mCommon.mafScaleCurves[SfxParams::kScaleX])
            control = sizeX;
        for (float& control : mCommon.mafScaleCurves[SfxParams::kScaleY])
            control = sizeY;
        mParticle.mpTexture = textured ? mpDisc : nullptr;
        ParticleSystem* system = mpManager->AddSystem(mCommon, mParticle, 1);
        EXPECT_NE(system, nullptr);
        if (!system)
            return nullptr;
        system->mOwn.mbEnabled = true;
        system->mOwn.mPosition = at;
        return system;
    }

    std::vector<uint8_t> Draw()
    {
        SpriteParticle::FrameSyncVB();
        if (SfxVertexBuffer* effects = SfxVertexBuffer::GetInstance())
            effects->FrameSync();
        mpCamera->Begin();
        mpManager->Render(mpCamera.get(), nullptr);
        mpCamera->End();
        return Show();
    }
};

} // namespace

// Top row, right to left in the picture: a wide screen-facing quad (mode 0),
// the same sizes along the emission direction (mode 1, so tall), and
// perpendicular to a tilted emission direction (mode 2, foreshortened); all
// red, alpha blended at half alpha through the disc mask. Bottom row: an
// untextured green square added one to one and a blue one added by its
// alpha, overlapping.
TEST_F(ParticleImageTest, SpriteFacingModesBlendingAndTheAlphaMask)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    mParticle.muFacingMode = 0;
    Add(Vector3(-1.8f, 0.9f, 0.0f), red, 1.6f, 0.8f);
    mParticle.muFacingMode = 1;
    Add(Vector3(0.0f, 0.9f, 0.0f), red, 1.6f, 0.8f);
    mParticle.muFacingMode = 2;
    mParticle.mEmitterDirection = Vector3(0.0f, 1.0f, -1.0f);
    mParticle.mbDirectionWorldRelative = 1;
    Add(Vector3(1.8f, 0.9f, 0.0f), red, 1.6f, 1.6f);
    mParticle.muFacingMode = 0;
    mParticle.miBlendOperation = ParticleSystem::kBlendAdditive;
    Add(Vector3(-0.4f, -1.0f, 0.0f), green, 1.0f, 1.0f, false);
    mParticle.miBlendOperation = ParticleSystem::kBlendAdditiveAlpha;
    Add(Vector3(0.2f, -1.0f, 0.0f), blue, 1.0f, 1.0f, false);
    mpManager->Update(0.0f);
    const std::vector<uint8_t> frame = Draw();

    // World -x is on the right of the picture. Half red over the grey inside
    // the disc, the grey itself in the mask's transparent corner.
    const uint32_t centre = At(frame, 0.623f, 0.416f);
    EXPECT_NEAR(Channel(centre, 0), 147, 12);
    EXPECT_NEAR(Channel(centre, 1), 20, 12);
    const uint32_t corner = At(frame, 0.623f - 0.26f, 0.416f + 0.17f);
    EXPECT_NEAR(Channel(corner, 0), 40, 12) << "the mask's corner is transparent";
    // Green added one to one, blue added at half its weight, and both.
    const uint32_t greenOnly = At(frame, 0.2f, -0.46f);
    EXPECT_NEAR(Channel(greenOnly, 1), 255, 4);
    EXPECT_NEAR(Channel(greenOnly, 2), 40, 8);
    const uint32_t blueOnly = At(frame, -0.15f, -0.46f);
    EXPECT_NEAR(Channel(blueOnly, 1), 40, 8);
    EXPECT_NEAR(Channel(blueOnly, 2), 40 + 127, 12);
    const uint32_t both = At(frame, 0.03f, -0.46f);
    EXPECT_NEAR(Channel(both, 1), 255, 4);
    EXPECT_NEAR(Channel(both, 2), 40 + 127, 12);
    ExpectLikeReference("particle_sprites.png", frame);
}

// Streaks as long as the last step's movement, laid from the head along it:
// a quad (left in the picture) and a triangle (right), both rising, their
// tail vertices transparent.
TEST_F(ParticleImageTest, StreaksRunFromTheLastPositionToTheCurrentOne)
{
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    mCommon.mfSpeed = 2.0f;
    mParticle.miParticleType = 1;
    mParticle.mfStreakLineWidth = 0.6f;
    mParticle.mfStreakTailFade = 0.0f;
    mParticle.muFlags = ParticleParams::kFlagStreakStretch;
    mParticle.muStreakType = 0;
    Add(Vector3(-1.0f, -1.5f, 0.0f), yellow, 1.0f, 1.0f, false);
    mParticle.muStreakType = 1;
    Add(Vector3(1.0f, -1.5f, 0.0f), yellow, 1.0f, 1.0f, false);
    mpManager->Update(0.0f);
    mpManager->Update(0.75f); // up 1.5 in this step
    const std::vector<uint8_t> frame = Draw();

    // The head at y 0 and the streak stretched 1.5 beyond it: the quad (on
    // the left of the picture) is full yellow near its head end, and fades
    // to the grey at its tail; nothing lies beyond either.
    const float headY = 0.0f, topY = 0.693f;
    const uint32_t nearTop = At(frame, -0.346f, topY - 0.03f);
    EXPECT_NEAR(Channel(nearTop, 1), 255, 24);
    EXPECT_LE(Channel(nearTop, 2), 24u) << "opaque at the head end";
    EXPECT_EQ(Channel(At(frame, -0.346f, topY + 0.05f), 1), 40u);
    EXPECT_EQ(Channel(At(frame, -0.346f, headY - 0.05f), 1), 40u);
    EXPECT_LT(Channel(At(frame, -0.346f, headY + 0.03f), 1), 80u) << "the tail fades out";
    EXPECT_EQ(Channel(At(frame, 0.0f, 0.0f), 0), 40u);
    ExpectLikeReference("particle_streaks.png", frame);
}
