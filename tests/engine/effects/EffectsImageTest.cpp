// Effects drawn headless through a perspective camera, advanced by steps of
// a hand-stepped clock: a billboard, a glare at two distances, a pulsing
// sprite, decals plain and from a texture atlas, a streak following a moving
// point, a spinning geometry effect, and the order the effects service draws
// particles, sprites and geometry in. Pixels are read from the shown frame.
#include "engine/effects/BillboardSprite.h"
#include "engine/effects/DecalSprite.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/SfxParams.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteManager.h"
#include "engine/effects/SpriteParams.h"
#include "engine/effects/StreakSprite.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/engine/effects/EffectImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace Qorv;

namespace {

constexpr float kStep = 1.0f / 30.0f;

// Flat rectangles (x0, y0, x1, y1) in the plane z = 0, facing the camera,
// compiled into a model of one mesh with a plain material of `diffuse`.
QorvTest::RenderObjectPtr FlatModel(std::initializer_list<std::array<float, 4>> rects,
                                    const std::array<int, 4>& diffuse)
{
    nlohmann::json vertices = nlohmann::json::array(), triangles = nlohmann::json::array();
    for (const auto& r : rects)
    {
        const int first = static_cast<int>(vertices.size());
        for (const auto& corner : {std::array<float, 2>{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}})
            vertices.push_back({corner[0], corner[1], 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f});
        triangles.push_back({first, first + 1, first + 2});
        triangles.push_back({first, first + 2, first + 3});
    }
    const nlohmann::json source = {{"bounds", {{{"transform", 0}, {"centre", {0, 0, 0}}, {"radius", 3.0}}}},
                                   {"materials", {{{"diffuse", diffuse}}}},
                                   {"meshes",
                                    {{{"name", "Flat"},
                                      {"material", 0},
                                      {"transform", 0},
                                      {"bound", 0},
                                      {"vertices", vertices},
                                      {"triangles", triangles}}}}};
    return QorvTest::ReadModel(source);
}

struct EffectsImageTest : QorvTest::EffectImageTest
{
    SpriteManager* mpSprites = nullptr;
    SfxParams mSfx;
    SpriteParams mParams;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        StartEffectImage(10.0f, 0);
        ASSERT_TRUE(SfxVertexBuffer::Init());
        VertexFormatManager::ResolveAllFormats();
        mpSprites = SpriteManager::CreateInstance();
        mSfx.Clear();
        mSfx.mfLifetime = -1.0f;
        mParams.Clear();
        mParams.muFlags = static_cast<uint8_t>(mParams.muFlags & ~SpriteParams::kFlagDepthTest);
        LightManager::Init();
        ASSERT_TRUE(MeshRenderer::AllocQueues(16, 16, 16));
    }
    void TearDown() override
    {
        // The effects go before the models they were cloned from.
        EffectsManager::DestroyInstance();
        GeometryEffectManager::DestroyInstance();
        SpriteManager::DestroyInstance();
        if (mpTexture)
            mpTexture->RemoveRef();
        mModels.clear();
        MeshRenderer::FreeQueues();
        LightManager::Init();
        EffectImageTest::TearDown();
    }
    RenderObject* Model(std::initializer_list<std::array<float, 4>> rects, const std::array<int, 4>& diffuse)
    {
        mModels.push_back(FlatModel(rects, diffuse));
        return mModels.back().get();
    }
    // Queued meshes drawn as the render world draws them after the effects.
    static void DrawQueuedMeshes()
    {
        MeshRenderer::RenderQueued(MeshRenderer::kMaskOpaque | MeshRenderer::kMaskTransparent,
                                   MeshRenderer::ObjectLoop);
    }

    std::vector<QorvTest::RenderObjectPtr> mModels;
    Texture* mpTexture = nullptr;

    template <class T>
    T* Add(uint8_t type, const Vector3& position, float r, float g, float b, float a = 1.0f)
    {
        mParams.muType = type;
        mParams.mPosition = position;
        mSfx.mafColorCurves[SfxParams::kCurveRed][0] = r;
        mSfx.mafColorCurves[SfxParams::kCurveGreen][0] = g;
        mSfx.mafColorCurves[SfxParams::kCurveBlue][0] = b;
        mSfx.mafColorCurves[SfxParams::kCurveAlpha][0] = a;
        T* sprite = static_cast<T*>(mpSprites->AddSprite(mSfx, mParams));
        sprite->SetVisible(true);
        return sprite;
    }
    // One frame: every sprite updated by `step` and drawn.
    std::vector<uint8_t> Frame(float step = kStep)
    {
        SfxVertexBuffer::GetInstance()->FrameSync();
        mpSprites->Update(step);
        mpCamera->Begin();
        mpSprites->Render(mpCamera.get(), nullptr);
        mpCamera->End();
        return Show();
    }
};

} // namespace

TEST_F(EffectsImageTest, ABillboardIsAQuadAcrossTheView)
{
    mSfx.mafScaleCurves[SfxParams::kScaleX][0] = 4.0f;
    mSfx.mafScaleCurves[SfxParams::kScaleY][0] = 2.0f;
    Add<BillboardSprite>(SpriteParams::kBillboard, Vector3(0, 0, 0), 1, 0, 0);
    const std::vector<uint8_t> frame = Frame();
    EXPECT_EQ(0xFF0000FFu, At(frame, 0.0f, 0.0f));
    EXPECT_EQ(QorvTest::kBlackPixel, At(frame, 0.0f, 0.4f)) << "2 high at 10 ahead";
    ExpectLikeReference("effects_billboard.png", frame);
}

TEST_F(EffectsImageTest, AGlareGrowsAndBrightensWithDistance)
{
    mParams.mfDistanceScaleFactor = 1.0f;
    mParams.mfDistanceFadeFactor = 0.05f;
    mParams.mfMinGlareDistance = 0.0f;
    mSfx.mafScaleCurves[SfxParams::kScaleX][0] = 10.0f;
    mSfx.mafScaleCurves[SfxParams::kScaleY][0] = 10.0f;
    Add<GlareSprite>(SpriteParams::kGlare, Vector3(3, 0, 0), 1, 1, 0);   // 10.4 away: small and dim
    Add<GlareSprite>(SpriteParams::kGlare, Vector3(-6, 0, 30), 1, 1, 0); // 40.4 away: larger and full
    const std::vector<uint8_t> frame = Frame();
    // World +x shows on the left: x / (distance tan 30) of the half-width.
    const uint32_t near = At(frame, -0.52f, 0.0f);
    const uint32_t far = At(frame, 0.26f, 0.0f);
    EXPECT_NE(near, QorvTest::kBlackPixel);
    EXPECT_EQ(far, 0xFFFF00FFu);
    EXPECT_LT(near >> 24, far >> 24) << "the near glare is dimmer";
    ExpectLikeReference("effects_glare_distances.png", frame);
}

// A billboard growing from 1 to 3 over its 2 s while its alpha pulses once a
// second, seen at 0.25 s (half alpha, about 1.25 across) and at 1 s (full
// alpha, about 2 across). The clock is stepped by hand in 1/40 s steps; a
// billboard takes its size before its update moves the curves, so it draws
// the size of the step before.
TEST_F(EffectsImageTest, APulsingSpriteSeenAtTwoTimes)
{
    mSfx.mfLifetime = 2.0f;
    for (float* curve : {mSfx.mafScaleCurves[SfxParams::kScaleX], mSfx.mafScaleCurves[SfxParams::kScaleY]})
    {
        const float points[4] = {1.0f, 5.0f / 3.0f, 7.0f / 3.0f, 3.0f};
        std::copy(points, points + 4, curve);
    }
    for (int c : {SfxParams::kCurveRed, SfxParams::kCurveGreen, SfxParams::kCurveBlue, SfxParams::kCurveAlpha})
    {
        const float value = c == SfxParams::kCurveRed || c == SfxParams::kCurveAlpha ? 1.0f
                            : c == SfxParams::kCurveGreen                            ? 0.5f
                                                                                     : 0.0f;
        std::fill(mSfx.mafColorCurves[c], mSfx.mafColorCurves[c] + 4, value);
    }
    mParams.mfFadeOutTime = 0.0f;
    mParams.mfPulseFrequency = 1.0f;
    Add<BillboardSprite>(SpriteParams::kBillboard, Vector3(), 1, 0.5f, 0);

    // Half of 1.25 and of 2 across at 10 ahead: 0.108 and 0.173 of the half-width.
    auto run = [this](int steps) {
        std::vector<uint8_t> frame;
        for (int i = 0; i < steps; ++i)
            frame = Frame(1.0f / 40.0f);
        return frame;
    };
    const std::vector<uint8_t> quarter = run(10);
    EXPECT_NEAR(Channel(At(quarter, 0.0f, 0.0f), 0), 128, 6) << "half alpha over black";
    EXPECT_NEAR(Channel(At(quarter, 0.0f, 0.0f), 1), 64, 6);
    EXPECT_EQ(At(quarter, 0.14f, 0.0f), QorvTest::kBlackPixel) << "still small";
    ExpectLikeReference("effects_pulse_quarter.png", quarter);

    const std::vector<uint8_t> second = run(30);
    EXPECT_NEAR(Channel(At(second, 0.0f, 0.0f), 0), 255, 2) << "full alpha again";
    EXPECT_NEAR(Channel(At(second, 0.14f, 0.0f), 1), 128, 4) << "grown";
    EXPECT_EQ(At(second, 0.2f, 0.0f), QorvTest::kBlackPixel);
    ExpectLikeReference("effects_pulse_second.png", second);
}

TEST_F(EffectsImageTest, DecalsLieWhereTheirCornersSayAndFadeWhenTheirLifeIsOut)
{
    mSfx.mfLifetime = 0.5f;
    mParams.mfFadeOutTime = 1.0f;
    mParams.muUFrames = 2;
    mParams.muVFrames = 2;
    DecalSprite* decals = Add<DecalSprite>(SpriteParams::kDecal, Vector3(), 0, 1, 1);
    decals->AddDecal(Vector3(2, -1, 0), Vector3(2, 1, 0), Vector3(4, 1, 0), Vector3(4, -1, 0), 0);
    for (int i = 0; i < 30; ++i) // past the first decal's life, halfway through its fade
        Frame();
    decals->AddDecal(Vector3(-4, -1, 0), Vector3(-4, 1, 0), Vector3(-2, 1, 0), Vector3(-2, -1, 0), 3);
    const std::vector<uint8_t> frame = Frame();
    const uint32_t old = At(frame, -0.52f, 0.0f); // world +x shows on the left
    const uint32_t fresh = At(frame, 0.52f, 0.0f);
    EXPECT_EQ(fresh, 0x00FFFFFFu);
    EXPECT_NE(old, QorvTest::kBlackPixel);
    EXPECT_LT((old >> 16) & 0xff, 0xc0u) << "the older decal is fading";
    ExpectLikeReference("effects_decals.png", frame);
}

TEST_F(EffectsImageTest, AStreakTrailsAMovingPoint)
{
    mParams.miTailSegments = 12;
    mSfx.mafScaleCurves[SfxParams::kScaleX][0] = 0.5f;
    StreakSprite* streak = Add<StreakSprite>(SpriteParams::kStreak, Vector3(-4, -2, 0), 1, 1, 1);
    std::vector<uint8_t> frame;
    for (int i = 0; i <= 16; ++i)
    {
        const float t = float(i) / 16.0f;
        streak->SetPosition(-4.0f + 8.0f * t, -2.0f + 4.0f * t * t, 0.0f); // a rising curve
        frame = Frame();
    }
    ExpectLikeReference("effects_streak.png", frame);
}

namespace {

// A 4 x 2 atlas of 8 x 8 frames, each one colour with a black top-left quarter
// that shows which way up it lies.
constexpr uint8_t kAtlasColours[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                                         {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {255, 128, 0}};

void LoadAtlas()
{
    Tools::SRasterImage image;
    image.name = "atlas";
    image.width = 32;
    image.height = 16;
    image.format = ColorFormat::kR8G8B8A8;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x)
        {
            const uint8_t* colour = kAtlasColours[(y / 8) * 4 + x / 8];
            const bool marker = x % 8 < 4 && y % 8 < 4;
            for (int c = 0; c < 3; ++c)
                image.rgba.push_back(marker ? 0 : colour[c]);
            image.rgba.push_back(255);
        }
    Tools::TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRaster(image));
    QorvTest::ByteStream stream(writer.Bytes());
    ASSERT_NE(0u, RasterDictionaryFile::Read(stream.Get(), nullptr));
}

} // namespace

// Four decals in a row, left to right in the picture, showing frames 0, 3, 5
// and 6 of the atlas upright: corner 0 at the top left, u to the right, v
// down.
TEST_F(EffectsImageTest, DecalsShowTheirFramesOfATextureAtlas)
{
    LoadAtlas();
    Raster* atlas = RasterManager::GetInstance()->FindRaster("atlas", nullptr);
    ASSERT_NE(atlas, nullptr);
    mpTexture = Texture::Create();
    mpTexture->SetRaster(atlas);
    mParams.mpTexture = mpTexture;
    mParams.muUFrames = 4;
    mParams.muVFrames = 2;
    DecalSprite* decals = Add<DecalSprite>(SpriteParams::kDecal, Vector3(), 1, 1, 1);
    const int frames[4] = {0, 3, 5, 6};
    for (int i = 0; i < 4; ++i)
    {
        // World +x shows on the left: the decal's left edge is its larger x.
        const float left = 4.4f - 2.4f * float(i), right = left - 2.0f;
        decals->AddDecal(Vector3(left, 1, 0), Vector3(left, -1, 0), Vector3(right, -1, 0), Vector3(right, 1, 0),
                         frames[i]);
    }
    const std::vector<uint8_t> frame = Frame();
    for (int i = 0; i < 4; ++i)
    {
        // x and y of the decal's centre in clip space, then a quarter of it
        // towards its lower right (the frame's colour) and its upper left (the marker).
        const float x = -(3.4f - 2.4f * float(i)) / 5.7735f, y = 0.0f;
        const float dx = 0.5f / 5.7735f, dy = 0.5f / 4.3301f;
        const uint8_t* colour = kAtlasColours[frames[i]];
        const uint32_t expected =
            (uint32_t(colour[0]) << 24) | (uint32_t(colour[1]) << 16) | (uint32_t(colour[2]) << 8) | 0xFFu;
        EXPECT_EQ(At(frame, x + dx, y - dy), expected) << "frame " << frames[i];
        EXPECT_EQ(At(frame, x - dx, y + dy), QorvTest::kBlackPixel) << "frame " << frames[i] << " upright";
    }
    ExpectLikeReference("effects_decal_atlas.png", frame);
}

// An L (a long arm up, a short one to the left in the picture) spun a quarter
// turn a second about the view axis, seen at 0 s and at 1 s: the long arm
// has turned to point right. Unlit, the model shows its white vertex colour.
TEST_F(EffectsImageTest, AGeometryEffectSpinsAboutItsAxis)
{
    GeometryEffectManager* manager = GeometryEffectManager::CreateInstance();
    GeomEffectParams geometry;
    geometry.Clear();
    geometry.mpGeometry = Model({{-0.3f, -0.3f, 0.3f, 2.7f}, {0.3f, -0.3f, 1.5f, 0.3f}}, {255, 255, 255, 255});
    geometry.mRotationAxis = Vector3(0, 0, 1);
    mSfx.mfRotationSpeed = 0.25f;
    GeometryEffect* effect = manager->AddGeometryEffect(mSfx, geometry);
    ASSERT_NE(effect, nullptr);
    effect->Enable();
    effect->SetVisible(true);

    std::vector<uint8_t> frames[2];
    for (int i = 0; i < 2; ++i)
    {
        manager->Update(i == 0 ? 0.0f : 1.0f);
        mpCamera->Begin();
        manager->Render(mpCamera.get(), nullptr);
        DrawQueuedMeshes();
        mpCamera->End();
        frames[i] = Show();
    }
    // Two units from the centre: 0.346 of the half-width across, 0.462 of the half-height up.
    EXPECT_NE(At(frames[0], 0.0f, 0.462f), QorvTest::kBlackPixel) << "the long arm up";
    EXPECT_NE(At(frames[0], -0.17f, 0.0f), QorvTest::kBlackPixel) << "the short arm to the left";
    EXPECT_EQ(At(frames[0], 0.346f, 0.0f), QorvTest::kBlackPixel);
    EXPECT_EQ(At(frames[1], 0.0f, 0.462f), QorvTest::kBlackPixel);
    EXPECT_NE(At(frames[1], 0.346f, 0.0f), QorvTest::kBlackPixel) << "the long arm turned right";
    EXPECT_NE(At(frames[1], 0.0f, 0.23f), QorvTest::kBlackPixel) << "the short arm turned up";
    ExpectLikeReference("effects_geometry_spin_start.png", frames[0]);
    ExpectLikeReference("effects_geometry_spin_second.png", frames[1]);
}

// One effect of three components at one place: a red particle square, a
// green sprite bar across it and a white (unlit) geometry bar down through
// both. Each
// later kind covers the ones before it: particles, then sprites, then
// geometry.
TEST_F(EffectsImageTest, TheServiceDrawsParticlesThenSpritesThenGeometry)
{
    EffectsManager* effects = EffectsManager::CreateInstance(1);
    EffectDefinition* definition = effects->AllocateEffectDef();
    ASSERT_NE(definition, nullptr);
    definition->SetComponentCount(3);
    const EffectType types[3] = {kEffectGeometry, kEffectSprite, kEffectParticleSystem}; // listed backwards
    const float colours[3][3] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}};
    const float sizes[3][2] = {{1, 1}, {4, 1}, {3, 3}}; // the geometry's own shape is 1 x 4
    RenderObject* bar = Model({{-0.5f, -2.0f, 0.5f, 2.0f}}, {255, 255, 255, 255});
    for (unsigned int i = 0; i < 3; ++i)
    {
        EffectComponent* component = new EffectComponent();
        component->SetEffectType(types[i]);
        SfxParams& common = component->mCommon;
        common.Clear();
        common.mfLifetime = types[i] == kEffectParticleSystem ? 10.0f : -1.0f;
        common.mfSpeed = 0.0f;
        for (int c : {SfxParams::kCurveRed, SfxParams::kCurveGreen, SfxParams::kCurveBlue})
            std::fill(common.mafColorCurves[c], common.mafColorCurves[c] + 4,
                      colours[i][c == SfxParams::kCurveRed     ? 0
                                 : c == SfxParams::kCurveGreen ? 1
                                                               : 2]);
        std::fill(common.mafScaleCurves[SfxParams::kScaleX], common.mafScaleCurves[SfxParams::kScaleX] + 4,
                  sizes[i][0]);
        std::fill(common.mafScaleCurves[SfxParams::kScaleY], common.mafScaleCurves[SfxParams::kScaleY] + 4,
                  sizes[i][1]);
        component->mParticle.Clear();
        component->mParticle.mfParticleSpread = 0.0f;
        component->mParticle.mfEmissionRate = 10.0f;
        component->mParticle.mfSeed = 3.0f;
        component->mParticle.muFlags = 0;
        component->mSprite.Clear();
        component->mSprite.muType = SpriteParams::kBillboard;
        component->mSprite.muFlags = static_cast<uint8_t>(component->mSprite.muFlags & ~SpriteParams::kFlagDepthTest);
        component->mGeometry.Clear();
        component->mGeometry.mpGeometry = bar;
        definition->SetComponent(i, component);
    }
    definition->SetName("Layers");
    const uint32_t id = effects->AddEffect(effects->GetEffectID("Layers"), Vector3());
    ASSERT_NE(id, 0u);
    effects->EnableEffect(id);
    effects->SetEffectVisible(id, 0, true);
    effects->UpdateEffects(0.25f);
    mpCamera->Begin();
    effects->RenderEffects(mpCamera.get(), 0);
    DrawQueuedMeshes();
    mpCamera->End();
    const std::vector<uint8_t> frame = Show();

    // One unit is 0.173 of the half-width across and 0.231 of the half-height up.
    EXPECT_EQ(At(frame, 0.0f, 0.0f), 0xFFFFFFFFu) << "geometry over all";
    EXPECT_EQ(At(frame, 0.0f, 0.3f), 0xFFFFFFFFu) << "geometry over the particle";
    EXPECT_EQ(At(frame, 0.23f, 0.0f), 0x00FF00FFu) << "the sprite over the particle";
    EXPECT_EQ(At(frame, 0.23f, 0.28f), 0xFF0000FFu) << "the particle alone";
    EXPECT_EQ(At(frame, 0.0f, 0.4f), 0xFFFFFFFFu) << "the geometry alone";
    ExpectLikeReference("effects_draw_order.png", frame);
}
