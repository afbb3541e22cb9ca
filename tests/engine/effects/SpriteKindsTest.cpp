// The sprite kinds the manager makes: billboards and glares, decals and
// streaks, checked through the vertices they write into the shared buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/effects/BillboardSprite.h"
#include "engine/effects/DecalSprite.h"
#include "engine/effects/SfxParams.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteManager.h"
#include "engine/effects/SpriteParams.h"
#include "engine/effects/StreakSprite.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/view/Camera.h"
#include "engine/gfx/view/Frustum.h"

namespace {

using namespace Qorv;
// Fixture for the built-in kinds. Tests create a sprite with Add, run it through Frame and compare
// the vertices that reach the shared buffer. The camera stands at the origin looking along +z with
// +x as its left, so expected corners can be written down directly.
class SpriteKindsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SfxVertexBuffer::Init();
        mpManager = SpriteManager::CreateInstance();
        mpCamera = Camera::Create();
        mpCamera->SetPosition(Vector3(0, 0, 0));
        mpCamera->SetLeft(Vector3(1, 0, 0));
        mpCamera->SetUp(Vector3(0, 1, 0));
        mpCamera->SetAt(Vector3(0, 0, 1));
        mSfx.Clear();
        // Sprites get no end by age unless a test sets a lifetime.
        mSfx.mfLifetime = -1.0f;
        mParams.Clear();
    }
    void TearDown() override
    {
        // Gives up the reference that came with Camera::Create.
        mpCamera->RemoveRef();
        SpriteManager::DestroyInstance();
        SfxVertexBuffer::Shutdown();
        WiiDmaResourceManager::FlushAllDmaResources();
    }
    // The cast is not checked, so T has to match the type. A null from the manager stays null. The
    // type stays in the record until the next call.
    template <class T>
    T* Add(uint8_t type)
    {
        mParams.muType = type;
        return static_cast<T*>(mpManager->AddSprite(mSfx, mParams));
    }
    // Runs one update and draws in a fresh frame; the vertices written, or null.
    const SfxVertex* Frame(SpriteEffect* sprite, float dt = 0.0f, Frustum* frustum = nullptr)
    {
        SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance();
        // Empties the buffer first, so the fill level read below counts this sprite's vertices
        // alone and they start at the front of the storage. The returned pointer is good until the
        // next call to Frame.
        buffer->FrameSync();
        // The update comes before the draw because a sprite is inactive until its first one.
        sprite->Update(dt);
        sprite->SetVisible(true);
        sprite->Draw(mpCamera, frustum);
        if (buffer->GetUsed() == 0)
            return nullptr;
        return reinterpret_cast<const SfxVertex*>(buffer->GetVertexBuffer()->GetVertices());
    }
    static Vector3 At(const SfxVertex& v) { return Vector3(v.x, v.y, v.z); }
    static float Alpha(const SfxVertex& v)
    {
        return static_cast<float>(v.muColor & 0xff) / 255.0f; // 0xRRGGBBAA
    }
    static void ExpectNear(const Vector3& a, const Vector3& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    SpriteManager* mpManager = nullptr;
    Camera* mpCamera = nullptr;
    SfxParams mSfx;
    SpriteParams mParams;
};

// Checks the values the kinds correct on creation, and that a type that makes nothing adds nothing
// to the count.
TEST_F(SpriteKindsTest, TheManagerMakesEachKindFromItsParameters)
{
    mParams.miTailSegments = 25;
    // 19 segments join 20 points, which is as many as the history holds, so the 25 asked for are
    // cut down.
    EXPECT_EQ(Add<StreakSprite>(SpriteParams::kStreak)->GetTailSegments(), 19);
    mParams.muUFrames = 0; // level data may hold it: taken as one frame
    DecalSprite* decal = Add<DecalSprite>(SpriteParams::kDecal);
    ASSERT_NE(decal, nullptr);
    decal->AddDecal(Vector3(0, 0, 5), Vector3(0, 1, 5), Vector3(1, 1, 5), Vector3(1, 0, 5), 0);
    const SfxVertex* v = Frame(decal);
    ASSERT_NE(v, nullptr);
    // Vertex 4 is the corner with the largest u. One frame across gives 1 / 1, where the raw 0
    // would have been a division by zero.
    EXPECT_EQ(v[4].u, 1.0f);
    EXPECT_EQ(Add<SpriteEffect>(SpriteParams::kLightning), nullptr);
    EXPECT_EQ(mpManager->GetActiveCount(), 2u);
}

// The quad is 2 wide and 4 high, so its corners lie 1 and 2 from the centre. Corners are compared
// before and after the rotation, and only the texture coordinates may change.
TEST_F(SpriteKindsTest, ABillboardsRotationTurnsItsTextureButNotItsCorners)
{
    mSfx.mafScaleCurves[SfxParams::kScaleX][0] = 2.0f;
    mSfx.mafScaleCurves[SfxParams::kScaleY][0] = 4.0f;
    mParams.mPosition = Vector3(0, 0, 10);
    BillboardSprite* sprite = Add<BillboardSprite>(SpriteParams::kBillboard);
    const SfxVertex* v = Frame(sprite);
    ASSERT_NE(v, nullptr);
    // A = p - left + up, D = p - left - up, C = p + left - up, B = p + left + up.
    const Vector3 corners[6] = {{-1, 2, 10}, {-1, -2, 10}, {1, -2, 10}, {1, -2, 10}, {1, 2, 10}, {-1, 2, 10}};
    const float plain[6][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i)
    {
        ExpectNear(At(v[i]), corners[i]);
        EXPECT_EQ(v[i].u, plain[i][0]);
        EXPECT_EQ(v[i].v, plain[i][1]);
    }
    sprite->SetRotation(Qorv::kPi / 2);
    v = Frame(sprite);
    ASSERT_NE(v, nullptr);
    // A quarter turn about the middle of the texture maps (u, v) to (1 - v, u): the first corner
    // goes from (0, 1) to (0, 0), the second from (0, 0) to (1, 0).
    const float turned[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 6; ++i)
    {
        ExpectNear(At(v[i]), corners[i]);
        EXPECT_NEAR(v[i].u, turned[i][0], 1e-5f) << i;
        EXPECT_NEAR(v[i].v, turned[i][1], 1e-5f) << i;
    }
}

// Without the camera-facing flag the quad is set up from its direction. If the side vectors were
// not matched to it, one of the two directions would show its back to the camera.
TEST_F(SpriteKindsTest, ADirectedBillboardShowsItsFrontWhicheverWayItPoints)
{
    mParams.muFlags = static_cast<uint8_t>(mParams.muFlags & ~SpriteParams::kFlagCameraFacing);
    mParams.mPosition = Vector3(0, 0, 10);
    for (float z : {-1.0f, 1.0f})
    {
        mParams.mDirection = Vector3(0, 0, z);
        BillboardSprite* sprite = Add<BillboardSprite>(SpriteParams::kBillboard);
        const SfxVertex* v = Frame(sprite);
        ASSERT_NE(v, nullptr);
        // The first triangle A, D, C winds the same way towards the camera both times.
        const Vector3 normal = Cross(At(v[1]) - At(v[0]), At(v[2]) - At(v[0]));
        // The cross product of the first triangle's edges has to point toward the camera for both
        // directions.
        EXPECT_GT(Dot(normal, mpCamera->GetPosition() - At(v[0])), 0.0f) << "direction z " << z;
        EXPECT_NEAR(At(v[0]).z, 10.0f, 1e-4f) << "the quad stands across its direction";
        mpManager->RemoveSprite(sprite);
    }
}

// The second sprite, at the origin, shows that the null for the first one comes from culling and
// not from a sprite that never draws.
TEST_F(SpriteKindsTest, ASpriteOutsideTheFrustumClaimsNoVertices)
{
    mParams.mPosition = Vector3(100, 0, 0);
    Frustum frustum; // the cube from -1 to 1
    EXPECT_EQ(Frame(Add<BillboardSprite>(SpriteParams::kBillboard), 0.0f, &frustum), nullptr);
    mParams.mPosition = Vector3(0, 0, 0);
    EXPECT_NE(Frame(Add<BillboardSprite>(SpriteParams::kBillboard), 0.0f, &frustum), nullptr);
}

// Distances are measured past the minimum of 20. Alpha grows by 0.1 per unit and is full at 30.
// The width grows more slowly and reaches its full 2 after 50 units: at 25 it is 2 * 5 / 50 = 0.2.
TEST_F(SpriteKindsTest, AGlareGrowsFadesInAndHidesWithDistance)
{
    mSfx.mafScaleCurves[SfxParams::kScaleX][0] = 2.0f;
    mSfx.mafScaleCurves[SfxParams::kScaleY][0] = 2.0f;
    mParams.mfMinGlareDistance = 20.0f;
    mParams.mfDistanceFadeFactor = 0.1f;
    mParams.mfDistanceScaleFactor = 1.0f;
    GlareSprite* glare = Add<GlareSprite>(SpriteParams::kGlare);
    glare->Update(0.0f);
    const struct
    {
        float distance;
        bool drawn;
        float alpha;
        float width;
    } cases[] = {
        {19.0f, false, 0, 0},      {20.0f, true, 0.0f, 0.0f}, {25.0f, true, 0.5f, 0.2f},
        {30.0f, true, 1.0f, 0.4f}, {70.0f, true, 1.0f, 2.0f}, {200.0f, true, 1.0f, 2.0f},
    };
    for (const auto& c : cases)
    {
        mpCamera->SetPosition(Vector3(0, 0, -c.distance));
        // UpdateDistance both decides whether the glare is drawn and sets the alpha and size for
        // this camera, so they are read right after it.
        ASSERT_EQ(glare->UpdateDistance(mpCamera), c.drawn) << c.distance;
        if (!c.drawn)
            continue;
        EXPECT_NEAR(glare->GetColor()[3], c.alpha, 1e-5f) << c.distance;
        EXPECT_NEAR(glare->GetWidth(), c.width, 1e-5f) << c.distance;
        EXPECT_NEAR(glare->GetHeight(), c.width, 1e-5f) << c.distance;
    }
    mpCamera->SetPosition(Vector3(0, 0, -10));
    // Frame does not call UpdateDistance, so this shows that Draw makes the distance check itself.
    EXPECT_EQ(Frame(glare), nullptr) << "closer than its minimum distance: not drawn";
}

// The factor is the cosine between the glare's direction and the way to the camera. At 60 degrees
// it is 0.5 and scales alpha and width alike; at or below zero the glare is hidden.
TEST_F(SpriteKindsTest, ABackFaceCulledGlareShrinksAndFadesWithItsAngle)
{
    mParams.muFlags =
        static_cast<uint8_t>((mParams.muFlags & ~SpriteParams::kFlagCameraFacing) | SpriteParams::kFlagBackfaceCull);
    mParams.mfDistanceFadeFactor = 1.0f;
    mParams.mfDistanceScaleFactor = 1.0f;
    // Far enough for the distance fade and growth to be complete, which leaves the angle as the
    // only influence.
    mpCamera->SetPosition(Vector3(0, 0, -100));
    const struct
    {
        Vector3 direction;
        bool drawn;
        float facing;
    } cases[] = {
        {Vector3(0, 0, 1), false, 0.0f},                      // faces away
        {Vector3(0, 0, -1), true, 1.0f},                      // faces the camera squarely
        {Vector3(std::sqrt(3.0f) / 2, 0, -0.5f), true, 0.5f}, // 60 degrees off
    };
    for (const auto& c : cases)
    {
        // Each case builds a new glare, since the direction is given through the parameters.
        mParams.mDirection = c.direction;
        GlareSprite* glare = Add<GlareSprite>(SpriteParams::kGlare);
        glare->Update(0.0f);
        ASSERT_EQ(glare->UpdateDistance(mpCamera), c.drawn);
        if (c.drawn)
        {
            EXPECT_NEAR(glare->GetColor()[3], c.facing, 1e-4f);
            EXPECT_NEAR(glare->GetWidth(), c.facing, 1e-4f);
        }
        mpManager->RemoveSprite(glare);
    }
}

// Decals sit in a ring of 50. The 51st overwrites slot 0, which moves the start of the ring to
// slot 1, so slot order and age order are no longer the same.
TEST_F(SpriteKindsTest, TheFiftyFirstDecalReplacesTheFirst)
{
    DecalSprite* decal = Add<DecalSprite>(SpriteParams::kDecal);
    // The x of corner 0 carries the decal's number, so it can be recognised in the slots and in
    // the vertices.
    for (int i = 0; i < 51; ++i)
        decal->AddDecal(Vector3(float(i), 0, 0), Vector3(), Vector3(), Vector3(), 0);
    EXPECT_EQ(decal->GetCount(), 50);
    EXPECT_EQ(decal->GetFirstIndex(), 1);
    EXPECT_EQ(decal->GetDecal(0).mCorner0.x, 50.0f);
    const SfxVertex* v = Frame(decal);
    ASSERT_NE(v, nullptr);
    // 50 decals at 6 vertices each.
    EXPECT_EQ(SfxVertexBuffer::GetInstance()->GetUsed(), 300u);
    // Vertex 1 of a decal is its corner 0, and decal number 1 is now the oldest.
    EXPECT_EQ(v[1].x, 1.0f) << "the oldest left is drawn first";
}

TEST_F(SpriteKindsTest, ADecalShowsItsAtlasFrame)
{
    mParams.muUFrames = 4;
    mParams.muVFrames = 2;
    DecalSprite* decal = Add<DecalSprite>(SpriteParams::kDecal);
    EXPECT_EQ(Frame(decal), nullptr) << "no decal, no vertices";
    decal->AddDecal(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), 5);
    const SfxVertex* v = Frame(decal);
    ASSERT_NE(v, nullptr);
    // Corner 1 (umin, vmax), 0 (umin, vmin), 2, 2 (umax, vmax), 3 (umax, vmin), 0.
    const float uv[6][2] = {{0.25f, 1}, {0.25f, 0.5f}, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0.25f, 0.5f}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].u, uv[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].v, uv[i][1]) << i;
    }
    ExpectNear(At(v[0]), Vector3(0, 1, 0));
}

// Unlike the common sprite fade, which ends with the lifetime, a decal's fade starts after it:
// alpha is still 1 at 10 s, 0.5 at 11 s, and the decal is gone at 12 s.
TEST_F(SpriteKindsTest, DecalsLiveTheirLifespanThenFadeOut)
{
    mSfx.mfLifetime = 10.0f;
    mParams.mfFadeOutTime = 2.0f;
    DecalSprite* decal = Add<DecalSprite>(SpriteParams::kDecal);
    decal->AddDecal(Vector3(), Vector3(), Vector3(), Vector3(), 0);
    for (int i = 0; i < 40; ++i) // 10 s
        ASSERT_TRUE(decal->Update(0.25f));
    EXPECT_EQ(decal->GetDecal(0).mfAlpha, 1.0f);
    for (int i = 0; i < 4; ++i)
        decal->Update(0.25f);
    EXPECT_FLOAT_EQ(decal->GetDecal(0).mfAlpha, 0.5f);
    for (int i = 0; i < 4; ++i)
        decal->Update(0.25f);
    EXPECT_EQ(decal->GetCount(), 0) << "gone 2 s after its life ran out";

    mSfx.mfLifetime = -1.0f;
    DecalSprite* lasting = Add<DecalSprite>(SpriteParams::kDecal);
    lasting->AddDecal(Vector3(), Vector3(), Vector3(), Vector3(), 0);
    for (int i = 0; i < 100; ++i)
        lasting->Update(1.0f);
    EXPECT_EQ(lasting->GetCount(), 1) << "an unlimited lifespan never fades";
    // Kill starts the fade even with an unlimited lifespan. The two updates add up to 2.5 s, more
    // than the fade time of 2 s that is still set in the record.
    lasting->Kill();
    lasting->Update(1.0f);
    lasting->Update(1.5f);
    EXPECT_EQ(lasting->GetCount(), 0) << "killed: its decals fade out";
}

// Decal storage comes in four blocks. A fifth sprite is still created, so the caller gets a valid
// pointer, but it ignores added decals and ends at its first update. The caller must not keep that
// pointer beyond it.
TEST_F(SpriteKindsTest, AFifthDecalSpriteHasNoBlockAndIsRemovedAtItsFirstUpdate)
{
    DecalSprite* held[4];
    for (DecalSprite*& decal : held)
        decal = Add<DecalSprite>(SpriteParams::kDecal);
    EXPECT_EQ(GetFreeDecalStateCount(), 0u);
    DecalSprite* fifth = Add<DecalSprite>(SpriteParams::kDecal);
    ASSERT_NE(fifth, nullptr);
    EXPECT_FALSE(fifth->HasBlock());
    fifth->AddDecal(Vector3(), Vector3(), Vector3(), Vector3(), 0); // does nothing
    EXPECT_TRUE(mpManager->Update(0.1f));
    EXPECT_FALSE(mpManager->DoesExist(fifth));
    // The first four survived the update although they hold no decals, so this pointer is still
    // good.
    mpManager->RemoveSprite(held[2]);
    EXPECT_EQ(GetFreeDecalStateCount(), 1u) << "a removed decal sprite gives its block back";
    EXPECT_TRUE(Add<DecalSprite>(SpriteParams::kDecal)->HasBlock());
}

// The streak is a ribbon with a pair of vertices for the head and one per tail segment, so 4
// segments give 2 * (4 + 1) = 10. Alpha falls by a third from pair to pair and is held at 0 for
// the last one.
TEST_F(SpriteKindsTest, AStreakTrailsItsPathAndFadesAlongIt)
{
    mParams.miTailSegments = 4;
    StreakSprite* streak = Add<StreakSprite>(SpriteParams::kStreak);
    EXPECT_EQ(Frame(streak, 0.0f, nullptr) == nullptr, false) << "drawn once its first update ran";
    // Move along +x, one unit per update, with the camera looking on from -z.
    mpCamera->SetPosition(Vector3(0, 0, -10));
    const SfxVertex* v = nullptr;
    for (int i = 1; i <= 6; ++i)
    {
        streak->SetPosition(float(i), 0, 0);
        v = Frame(streak, 0.1f);
    }
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(SfxVertexBuffer::GetInstance()->GetUsed(), 10u) << "2 per tail segment and 2 for the head";
    // The head pair at the newest point, then one pair per older point. The
    // newest point is where the sprite stands, so the first segment has no
    // length and the fade runs out over the three after it.
    const float xs[5] = {6, 5, 4, 3, 2};
    const float alphas[5] = {1.0f, 2.0f / 3, 1.0f / 3, 0.0f, 0.0f};
    for (int k = 0; k < 5; ++k)
    {
        // The middle of a pair lies on the path; the two vertices themselves are spread sideways
        // by the ribbon's width.
        EXPECT_NEAR((v[2 * k].x + v[2 * k + 1].x) / 2, xs[k], 1e-4f) << k;
        EXPECT_NEAR(Alpha(v[2 * k]), alphas[k], 0.01f) << k;
        EXPECT_EQ(v[2 * k].u, 0.0f);
        EXPECT_EQ(v[2 * k + 1].u, 1.0f);
        EXPECT_NEAR(std::fabs(v[2 * k].y - v[2 * k + 1].y), 1.0f, 1e-4f) << "a ribbon as wide as scale X";
    }
    EXPECT_EQ(v[2].v, 1.0f);
    EXPECT_EQ(v[4].v, 0.0f) << "v flips from point to point";
    // The radius has to take in the tail, which reaches far behind the sprite's own position.
    EXPECT_GE(streak->GetBoundingRadius(), 5.0f);
}

// A sprite that has not moved gives no direction to build a side from, so all 8 vertices of its 3
// segments fall on its position. The second half then fills the history past its end.
TEST_F(SpriteKindsTest, AStillStreakHasNoWidthAndItsHistoryWraps)
{
    mParams.miTailSegments = 3;
    mParams.mPosition = Vector3(1, 2, 3);
    StreakSprite* streak = Add<StreakSprite>(SpriteParams::kStreak);
    const SfxVertex* v = Frame(streak, 0.1f);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 8; ++i)
        ExpectNear(At(v[i]), Vector3(1, 2, 3));
    for (int i = 0; i < 20; ++i)
    {
        // The first update recorded x 1, so any slot that the 20 moving updates failed to
        // overwrite would be below 100.
        streak->SetPosition(float(100 + i), 0, 0);
        streak->Update(0.1f);
    }
    EXPECT_EQ(streak->GetHead(), 19) << "21 updates wrap the head once";
    for (int slot = 0; slot < StreakSprite::kHistory; ++slot)
        EXPECT_GE(streak->GetHistory(slot).x, 100.0f) << "every slot holds a recorded point";
}

// Kill replaces the unlimited lifespan with the current age plus 0.0333 s per tail segment: 1 + 15
// * 0.0333 = 1.4995. The update to age 1.45 is still inside it, the one to 1.55 is past it.
TEST_F(SpriteKindsTest, AKilledStreakLivesOnWhileItsTailCatchesUp)
{
    mParams.miTailSegments = 15;
    StreakSprite* streak = Add<StreakSprite>(SpriteParams::kStreak);
    streak->Update(1.0f);
    streak->Kill();
    EXPECT_NEAR(streak->GetLifeSpan(), 1.0f + 15 * 0.0333f, 1e-5f);
    EXPECT_TRUE(streak->Update(0.45f));
    EXPECT_FALSE(streak->Update(0.1f));
}

} // namespace
