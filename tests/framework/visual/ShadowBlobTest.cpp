// Blob shadows: the alpha a height gives, fades, the quad's axes and place,
// and the manager's one list and one buffer of at most 170 blobs.
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/FloatColor.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/visual/CShadowBlob.h"
#include "framework/visual/ShadowBlobManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Qorv::Vector3;

// Compares each component within 1e-5, as sums like 5 + 0.03 - 3 are not exact in float. `what`
// names the checked vector in the failure message.
void ExpectVector(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The manager keeps its list and buffer in static state, so Init and Shutdown round each test give
// it an empty list. One test shuts the manager down itself, so Shutdown has to bear a second call
// from TearDown.
struct ShadowBlobTest : testing::Test
{
    void SetUp() override { ShadowBlobManager::Init(); }
    void TearDown() override { ShadowBlobManager::Shutdown(); }
};

TEST_F(ShadowBlobTest, AlphaFallsWithAltitudeBetweenItsLimits)
{
    // The expected alpha is 0.3 * (1 - altitude / 6), raised to the minimum. Altitude 3 gives
    // 0.15; altitude 9 gives -0.15, which becomes 0 or the minimum 0.1. Below the ground the
    // factor passes 1, so -1 gives 0.35: the maximum alpha is the value at height 0, not a cap.
    const struct
    {
        float minimum;
        float altitude;
        float alpha;
    } cases[] = {
        {0.0f, 0.0f, 0.3f}, {0.0f, 3.0f, 0.15f}, {0.0f, 6.0f, 0.0f},   {0.0f, 9.0f, 0.0f},
        {0.1f, 9.0f, 0.1f}, {0.1f, 3.0f, 0.15f}, {0.0f, -1.0f, 0.35f}, // below the ground
    };
    for (const auto& c : cases)
    {
        CShadowBlob blob;
        blob.SetAlphaLimits(6.0f, 0.3f, c.minimum);
        blob.SetAltitudeAndNormal(c.altitude, Vector3(0, 1, 0));
        EXPECT_NEAR(blob.GetColor().a, c.alpha, 1e-6f) << c.altitude << " " << c.minimum;
        // The height acts on the alpha alone; the red stays at full.
        EXPECT_EQ(blob.GetColor().r, 1.0f);
    }
    // At altitude 0 the formula returns the maximum alpha itself, here 3, so this reaches the
    // upper clamp that 0.35 above did not.
    CShadowBlob clamped;
    clamped.SetAlphaLimits(6.0f, 3.0f, 0.0f);
    clamped.SetAltitudeAndNormal(0.0f, Vector3(0, 1, 0));
    EXPECT_EQ(clamped.GetColor().a, 1.0f) << "the alpha is clamped to 1";

    // The 0 is skipped on its own: the two alphas passed in the same call are still taken. The 6
    // kept here is the limit a new blob starts with.
    CShadowBlob kept;
    kept.SetAlphaLimits(0.0f, 0.5f, 0.1f);
    EXPECT_EQ(kept.GetAltitudeLimit(), 6.0f) << "a limit of 0 keeps the old one";
    EXPECT_EQ(kept.GetMaximumAlpha(), 0.5f);
    EXPECT_EQ(kept.GetMinimumAlpha(), 0.1f);
}

TEST_F(ShadowBlobTest, FadingOutFreezesTheBlobsHeightAndEndsAtZero)
{
    CShadowBlob blob;
    // A new blob's limits are 6 and 0.3, so altitude 3 starts the fade from 0.15. The fade then
    // scales that alpha: 0.5 s of 2 s leaves three quarters, 0.1125.
    blob.SetAltitudeAndNormal(3.0f, Vector3(0, 1, 0));
    blob.AddToRenderList(Vector3(1, 5, 2), Vector3(0, 0, 1));
    blob.Fade(CShadowBlob::kFadeOut, 2.0f);
    blob.PreRenderUpdate(0.5f);
    EXPECT_NEAR(blob.GetColor().a, 0.15f * 0.75f, 1e-6f);
    EXPECT_EQ(blob.GetFadeState(), CShadowBlob::kFadeOut);
    blob.SetAltitudeAndNormal(1.0f, Vector3(1, 0, 0));
    EXPECT_EQ(blob.GetAltitude(), 3.0f) << "ignored while fading out";
    // 2.5 s in all, past the 2 s of the fade, so the alpha has to stop at 0 and not go below it.
    // The blob ends in kFadedOut and not in kFadeNone, and that state keeps refusing new heights.
    blob.PreRenderUpdate(2.0f);
    EXPECT_EQ(blob.GetFadeState(), CShadowBlob::kFadedOut);
    EXPECT_EQ(blob.GetColor().a, 0.0f);
    blob.SetAltitudeAndNormal(0.0f, Vector3(1, 0, 0));
    blob.PreRenderUpdate(1.0f);
    EXPECT_EQ(blob.GetAltitude(), 3.0f);
    ExpectVector(blob.GetNormal(), Vector3(0, 1, 0), "normal kept");
    EXPECT_EQ(blob.GetColor().a, 0.0f);
    // The height comes from the first listing, 5 + 0.03 - 3 = 2.03. The owner's new y of 9 is left
    // out, so a fading shadow does not jump up with an owner that leaves the ground.
    blob.AddToRenderList(Vector3(4, 9, 6), Vector3(0, 0, 1));
    ExpectVector(blob.GetCentre(), Vector3(4, 5.0f + 0.03f - 3.0f, 6), "x and z follow, the height stays");
}

TEST_F(ShadowBlobTest, AFadeInEndsWithTheAltitudeAlpha)
{
    // A duration of 0 must not finish inside Fade: the alpha stays at 0.15 until the next
    // PreRenderUpdate, and even a step of 0 s then ends the fade.
    for (float duration : {0.0f, 1.0f})
    {
        CShadowBlob blob;
        blob.SetAltitudeAndNormal(3.0f, Vector3(0, 1, 0));
        blob.Fade(CShadowBlob::kFadeIn, duration);
        // Altitude 0 would give 0.3 at once outside a fade. The fade aims at this newer height, so
        // a quarter of the way in it shows 0.3 * 0.25 = 0.075 and ends at 0.3.
        blob.SetAltitudeAndNormal(0.0f, Vector3(0, 1, 0)); // stored, but the fade sets the alpha
        EXPECT_NEAR(blob.GetColor().a, 0.15f, 1e-6f);
        if (duration > 0.0f)
        {
            blob.PreRenderUpdate(0.25f);
            EXPECT_NEAR(blob.GetColor().a, 0.3f * 0.25f, 1e-6f);
        }
        blob.PreRenderUpdate(duration);
        EXPECT_EQ(blob.GetFadeState(), CShadowBlob::kFadeNone) << duration;
        EXPECT_NEAR(blob.GetColor().a, 0.3f, 1e-6f) << duration;
    }
}

TEST_F(ShadowBlobTest, TheQuadLiesOnTheGroundUnderTheOwnerTurnedWithIt)
{
    // In the first three rows the side axis is forward x normal, normalised, and the axis ahead is
    // normal x side. (0, 0.5, 2) x (0, 1, 0) is (-2, 0, 0), so the pitch drops out. In the last
    // three rows that product is zero and cannot be normalised, so a substitute direction in the
    // plane is expected instead.
    const struct
    {
        Vector3 normal;
        Vector3 forward;
        Vector3 side;
        Vector3 ahead;
    } cases[] = {
        {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}},    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 1, 0}, {0, 0.5f, 2}, {-1, 0, 0}, {0, 0, 1}}, // a pitched owner still lies flat
        {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},    // forward along the normal
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // the same on a wall facing +x
        {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}},    // no forward at all
    };
    for (const auto& c : cases)
    {
        CShadowBlob blob;
        // Width and length differ so that swapped axes would fail the checks below.
        blob.SetSize(2.0f, 3.0f);
        blob.SetAltitudeAndNormal(1.0f, c.normal);
        blob.AddToRenderList(Vector3(2, 3, 4), c.forward);
        ExpectVector(blob.GetSideAxis(), c.side * 3.0f, "side axis, scaled by the length");
        ExpectVector(blob.GetForwardAxis(), c.ahead * 2.0f, "forward axis, scaled by the width");
        // The 0.03 lift and the altitude both act along world y, even in the row whose normal is
        // +x: 3 + 0.03 - 1 = 2.03.
        ExpectVector(blob.GetCentre(), Vector3(2, 3.0f + 0.03f - 1.0f, 4), "centre on the ground");
    }
}

TEST_F(ShadowBlobTest, TheListTakesAtMostTheGamesLimitAndRenderEmptiesIt)
{
    ASSERT_EQ(GameSpecific::gu_MAX_BLOB_SHADOWS, 170u);
    std::vector<std::unique_ptr<CShadowBlob>> blobs;
    // One more than the limit: the blob with index 170 finds the list full and is refused without
    // harm to the 170 before it.
    for (unsigned int i = 0; i < 171; ++i)
    {
        blobs.push_back(std::make_unique<CShadowBlob>());
        blobs.back()->AddToRenderList(Vector3(float(i), 0, 0), Vector3(0, 0, 1));
    }
    EXPECT_EQ(ShadowBlobManager::GetCount(), 170u);
    EXPECT_TRUE(ShadowBlobManager::IsFull());
    // A blob that goes leaves its place to the last one.
    CShadowBlob* last = blobs[169].get();
    // The destructor takes a listed blob out. The blob from place 169 moves into place 3, so the
    // list stays dense but loses its order; an index does not name the same blob after a removal.
    blobs[3].reset();
    EXPECT_EQ(ShadowBlobManager::GetCount(), 169u);
    EXPECT_EQ(ShadowBlobManager::GetBlob(3), last);
    // Rendering clears the list, so a blob has to be added again for each frame in which it should
    // show.
    ShadowBlobManager::Render();
    EXPECT_EQ(ShadowBlobManager::GetCount(), 0u);
    // Gone with the list: nothing to leave.
    blobs[0]->AddToRenderList(Vector3(), Vector3(0, 0, 1));
    // The list goes first while blobs[0] is still in it, and the blobs are destroyed after it.
    // Their destructors must cope with a manager that is already shut down.
    ShadowBlobManager::Shutdown();
    blobs.clear();
    EXPECT_EQ(ShadowBlobManager::GetCount(), 0u);
}

TEST_F(ShadowBlobTest, VerticesCarryEachListedBlobsCornersAndColour)
{
    Qorv::VertexBuffer* buffer = ShadowBlobManager::GetVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    // 24 bytes a vertex, as the readers below take it apart: three position floats at 0, the
    // packed colour at 12 and two texture floats at 16.
    ASSERT_EQ(buffer->GetStride(), 24u);
    CShadowBlob a;
    CShadowBlob b;
    // a keeps the altitude 0 and upward normal of a new blob, which puts its centre at y 0.03 with
    // the full alpha.
    a.SetSize(1.0f, 2.0f);
    b.SetAltitudeAndNormal(3.0f, Vector3(0, 1, 0));
    a.AddToRenderList(Vector3(10, 0, 0), Vector3(0, 0, 1));
    b.AddToRenderList(Vector3(0, 5, 0), Vector3(1, 0, 0));
    ShadowBlobManager::UpdateVertices();
    // Two blobs of six vertices. The pointer fetched next is used by the three readers below, so
    // they may run only before Unlock.
    buffer->Lock(0, 12, 0);
    const uint8_t* bytes = buffer->GetVertices();
    ASSERT_NE(bytes, nullptr);
    auto position = [bytes](unsigned int v) {
        float p[3];
        std::memcpy(p, bytes + v * 24, sizeof(p));
        return Vector3(p[0], p[1], p[2]);
    };
    auto word = [bytes](unsigned int v, unsigned int offset) {
        uint32_t w;
        std::memcpy(&w, bytes + v * 24 + offset, sizeof(w));
        return w;
    };
    auto texCoord = [bytes](unsigned int v) {
        float uv[2];
        std::memcpy(uv, bytes + v * 24 + 16, sizeof(uv));
        return std::make_pair(uv[0], uv[1]);
    };
    // a: side (-2, 0, 0), forward (0, 0, 1), centre (10, 0.03, 0).
    const Vector3 corners[6] = {{8, 0.03f, 1},   {12, 0.03f, 1}, {8, 0.03f, -1},
                                {12, 0.03f, -1}, {8, 0.03f, -1}, {12, 0.03f, 1}};
    // The first coordinate is 0 on the forward edge and 1 behind; the second is 0 on the side axis
    // and 1 opposite. Corners 1 and 2 appear twice, since the quad is two triangles sharing that
    // edge.
    const std::pair<float, float> uvs[6] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}, {0, 1}};
    for (unsigned int v = 0; v < 6; ++v)
    {
        ExpectVector(position(v), corners[v], "corner of a");
        EXPECT_EQ(texCoord(v), uvs[v]) << v;
        EXPECT_EQ(texCoord(6 + v), uvs[v]) << v;
    }
    EXPECT_EQ(word(0, 12), Qorv::FloatColor::Pack(a.GetColor(), Qorv::ColorFormat::kR8G8B8A8));
    // b was listed second, so its vertices begin at 6. Its altitude of 3 halves the alpha to 0.15,
    // which shows that the colour is written per blob.
    EXPECT_EQ(word(6, 12), Qorv::FloatColor::Pack(Qorv::FloatColor(1, 1, 1, 0.15f), Qorv::ColorFormat::kR8G8B8A8));
    ExpectVector(position(6), Vector3(0, 5.03f - 3.0f, 0) + b.GetSideAxis() + b.GetForwardAxis(), "corner of b");
    buffer->Unlock();
}

} // namespace
