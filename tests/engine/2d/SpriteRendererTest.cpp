// Sprites' vertices and the batch renderer's passes, recorded without a GPU.
#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Lib2D.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/Text.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::Sprite;
using Qorv::Vertex2D;

namespace {

// A TexturePtr gives up one reference instead of deleting the object, so a texture that a sprite
// still refers to outlives the pointer.
struct TextureDeleter
{
    void operator()(Qorv::Texture* t) const { t->RemoveRef(); }
};
using TexturePtr = std::unique_ptr<Qorv::Texture, TextureDeleter>;

// A texture whose raster is width x height (no pixels needed for the coordinates).
TexturePtr makeTexture(uint32_t width, uint32_t height)
{
    TexturePtr texture(Qorv::Texture::Create());
    Qorv::Raster* raster = Qorv::Raster::Create();
    EXPECT_TRUE(raster->Allocate(width, height, 1, Qorv::ColorFormat::kR8G8B8A8, 0, Qorv::Raster::MemoryPool(0)));
    texture->SetRaster(raster);
    // The local reference goes last, after the texture has been given the raster.
    raster->RemoveRef();
    return texture;
}

// The six vertices a sprite writes.
std::vector<Vertex2D> verticesOf(const Sprite& sprite)
{
    lib_2d_init();
    Qorv::VertexBuffer* buffer = Qorv::VertexBuffer::Create(Qorv::VertexBuffer::kDynamic);
    EXPECT_TRUE(buffer->Allocate(6, Qorv::g_p2DVertexFormat, 0));
    buffer->Lock(0, 6, 5);
    EXPECT_EQ(6u, sprite.UpdateVertices(buffer, 0));
    // The vertices are copied while the buffer is still locked, so the result does not depend on
    // the buffer, which is released just below.
    std::vector<Vertex2D> out(Qorv::Vertices2D(buffer), Qorv::Vertices2D(buffer) + 6);
    buffer->Unlock();
    buffer->RemoveRef();
    return out;
}

struct SBox
{
    float x0, y0, x1, y1;
};

// The box starts at the first vertex, so the vector must not be empty. Vertex order does not
// matter, which lets the tests ignore how the quad is split into triangles.
SBox boxOf(const std::vector<Vertex2D>& v)
{
    SBox b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (const Vertex2D& p : v)
    {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// The vertex at screen corner (x, y).
const Vertex2D* at(const std::vector<Vertex2D>& v, float x, float y)
{
    // Compares with a tolerance because the corners come from float arithmetic. The result points
    // into the vector passed in, so it must not be used after that vector is gone; it is null when
    // no vertex lies at the corner.
    for (const Vertex2D& p : v)
        if (std::fabs(p.x - x) < 1e-3f && std::fabs(p.y - y) < 1e-3f)
            return &p;
    return nullptr;
}

} // namespace

TEST(Sprite2DTest, EachAlignmentPlacesTheNamedEdgeAtThePosition)
{
    struct SCase
    {
        Sprite::SpriteXAlignment x;
        Sprite::SpriteYAlignment y;
        SBox box;
    };
    // The sprite is 20 x 10 at (100, 50). Right and bottom alignment put the box before the
    // position, 100 - 20 = 80 and 50 - 10 = 40; centring takes half the size to either side, 100 -
    // 10 = 90 and 50 - 5 = 45.
    const SCase cases[] = {
        {Sprite::kAlignRight, Sprite::kAlignBottom, {80, 40, 100, 50}},
        {Sprite::kAlignLeft, Sprite::kAlignTop, {100, 50, 120, 60}},
        {Sprite::kAlignCentreX, Sprite::kAlignCentreY, {90, 45, 110, 55}},
    };
    for (const SCase& c : cases)
    {
        Sprite sprite;
        sprite.SetAlignment(c.x, c.y);
        sprite.SetPosition(100.0f, 50.0f);
        sprite.SetWidth(20.0f);
        sprite.SetHeight(10.0f);
        const std::vector<Vertex2D> v = verticesOf(sprite);
        const SBox b = boxOf(v);
        EXPECT_FLOAT_EQ(c.box.x0, b.x0);
        EXPECT_FLOAT_EQ(c.box.y0, b.y0);
        EXPECT_FLOAT_EQ(c.box.x1, b.x1);
        EXPECT_FLOAT_EQ(c.box.y1, b.y1);
        for (const Vertex2D& p : v)
            EXPECT_FLOAT_EQ(-1.0f, p.z);
    }
}

// Texel row 0 is the image's top: the source corner (sx, sy) is (sx / W, sy / H),
// so the top edge of the quad shows the rows the source's top names.
TEST(Sprite2DTest, SourceCornersMapToTexelsWithRowZeroAtTheTopAndFlipsSwapThem)
{
    TexturePtr texture = makeTexture(64, 32);
    Sprite sprite;
    sprite.SetTexture(texture.get());
    sprite.SetSourceTopLeft(16.0f, 8.0f);
    sprite.SetSourceBottomRight(48.0f, 24.0f);
    sprite.SetWidth(10.0f);
    sprite.SetHeight(10.0f);
    struct SCase
    {
        unsigned flags;
        float topLeftU, topLeftV;
    };
    // On the 64 x 32 texture the source spans u from 16 / 64 = 0.25 to 48 / 64 = 0.75 and v from 8
    // / 32 = 0.25 to 24 / 32 = 0.75. A flip exchanges the two ends of its own axis.
    for (const SCase& c :
         {SCase{0, 0.25f, 0.25f}, SCase{Sprite::kFlagHFlip, 0.75f, 0.25f}, SCase{Sprite::kFlagVFlip, 0.25f, 0.75f},
          SCase{Sprite::kFlagHFlip | Sprite::kFlagVFlip, 0.75f, 0.75f}})
    {
        // Without clearing first, the horizontal flip of one case could carry over into the
        // vertical flip of the next.
        sprite.ClearFlags(~0u);
        sprite.SetFlags(c.flags);
        const std::vector<Vertex2D> v = verticesOf(sprite);
        // Position and alignment are left unset, so finding corners at (0, 0) and (10, 10) also
        // checks their defaults.
        const Vertex2D* topLeft = at(v, 0.0f, 0.0f);
        const Vertex2D* bottomRight = at(v, 10.0f, 10.0f);
        ASSERT_TRUE(topLeft && bottomRight);
        EXPECT_FLOAT_EQ(c.topLeftU, topLeft->u) << c.flags;
        EXPECT_FLOAT_EQ(c.topLeftV, topLeft->v) << c.flags;
        // Taking the opposite corner as one minus the first works because this source is centred
        // in the texture: 0.25 and 0.75 add up to 1. An off-centre source would need its own
        // expected values.
        EXPECT_FLOAT_EQ(1.0f - c.topLeftU, bottomRight->u) << c.flags;
        EXPECT_FLOAT_EQ(1.0f - c.topLeftV, bottomRight->v) << c.flags;
    }
    EXPECT_EQ(2, texture->GetRefCount()); // the sprite's reference
}

TEST(Sprite2DTest, RotationTurnsAboutThePositionPlusTheOriginAndCornerColoursFollowTheirCorners)
{
    Sprite sprite;
    sprite.SetPosition(100.0f, 100.0f);
    sprite.SetWidth(20.0f);
    sprite.SetHeight(10.0f);
    sprite.SetRotation(1.5707963f); // a quarter turn, clockwise on screen
    // Unturned, the box is 100 to 120 across and 100 to 110 down. With y pointing down, a
    // clockwise quarter turn takes an offset (dx, dy) to (-dy, dx), so the far corner (20, 10)
    // lands at (-10, 20), which gives 90 to 100 across and 100 to 120 down.
    const SBox b = boxOf(verticesOf(sprite));
    EXPECT_NEAR(90.0f, b.x0, 1e-3f);
    EXPECT_NEAR(100.0f, b.x1, 1e-3f);
    EXPECT_NEAR(100.0f, b.y0, 1e-3f);
    EXPECT_NEAR(120.0f, b.y1, 1e-3f);

    sprite.SetRotation(0.0f);
    sprite.SetCornerColor(Sprite::kTopRight, Qorv::Color(1, 2, 3, 4));
    sprite.SetCornerColor(Sprite::kBottomLeft, Qorv::Color(5, 6, 7, 8));
    const std::vector<Vertex2D> v = verticesOf(sprite);
    EXPECT_EQ(4, at(v, 120.0f, 100.0f)->Alpha());
    EXPECT_EQ(8, at(v, 100.0f, 110.0f)->Alpha());
    EXPECT_EQ(255, at(v, 100.0f, 100.0f)->Alpha());
}

// A squeeze narrows a sprite across about its pivot, after any turn: a 40 x 20
// sprite 40 right of the pivot ends up 30 wide and 30 right of it; its height
// and the pivot's own column stay.
TEST(Sprite2DTest, ASqueezeNarrowsAcrossAboutItsPivot)
{
    Sprite sprite;
    sprite.SetPosition(100.0f, 50.0f);
    sprite.SetWidth(40.0f);
    sprite.SetHeight(20.0f);
    sprite.SetSqueeze(0.75f, 60.0f);
    // Each x becomes 60 + (x - 60) * 0.75, so the edges at 100 and 140 move to 90 and 120.
    SBox b = boxOf(verticesOf(sprite));
    EXPECT_NEAR(90.0f, b.x0, 1e-3f);
    EXPECT_NEAR(120.0f, b.x1, 1e-3f);
    EXPECT_NEAR(50.0f, b.y0, 1e-3f);
    EXPECT_NEAR(70.0f, b.y1, 1e-3f);

    sprite.SetRotation(1.5707963f); // now 20 wide, 40 high, right edge at the position
    b = boxOf(verticesOf(sprite));
    // The turned box spans 80 to 100 before the squeeze, 20 and 40 right of the pivot, and ends at
    // 75 and 90. Squeezing before the turn would change the height instead.
    EXPECT_NEAR(60.0f + 20.0f * 0.75f, b.x0, 1e-3f);
    EXPECT_NEAR(60.0f + 40.0f * 0.75f, b.x1, 1e-3f);
    EXPECT_NEAR(40.0f, b.y1 - b.y0, 1e-3f);
}

namespace {

struct SpriteRendererTest : testing::Test
{
    // Command memory handed to Gx::Init. As a fixture member it is still alive when TearDown calls
    // Shutdown.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(16384);
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPrevious = nullptr;
    std::unique_ptr<QorvTest::RecordingGxBackend> mpGpu;

    void SetUp() override
    {
        // The size is passed in bytes: 16384 words of four bytes.
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        mpGpu = std::make_unique<QorvTest::RecordingGxBackend>();
        mpPrevious = Qorv::RenderContext::GetCurrent();
        mpContext = std::make_unique<Qorv::RenderContext>();
        Qorv::RenderContext::SetCurrent(mpContext.get());
    }
    void TearDown() override
    {
        // The previous context is made current before this one is destroyed, so the current
        // pointer is not left on a dead object. The context and the backend are reset here because
        // their own destructors would run after Gx::Shutdown.
        Qorv::RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        mpGpu.reset();
        Gx::Shutdown();
    }
    // Draw calls and texture loads of what was recorded since the last call.
    unsigned Count(Gx::ECommand kind)
    {
        // Commands may still be waiting in the FIFO, and the backend can count them once they are
        // flushed.
        Gx::Flush();
        return static_cast<unsigned>(mpGpu->Of(kind).size());
    }
    static void Place(Sprite& sprite, Qorv::Texture* texture, unsigned short layer = 0)
    {
        sprite.SetTexture(texture);
        sprite.SetWidth(4.0f);
        sprite.SetHeight(4.0f);
        sprite.SetLayer(layer);
    }
};

} // namespace

TEST_F(SpriteRendererTest, SpritesSharingATextureDrawTogetherSoABADrawsInTwoRuns)
{
    TexturePtr a = makeTexture(8, 8), b = makeTexture(8, 8);
    Sprite s1, s2, s3;
    Place(s1, a.get(), 3);
    Place(s2, b.get(), 3);
    Place(s3, a.get(), 3);
    Qorv::SpriteRenderer renderer("Test", 8, false);
    renderer.AddSprite(&s1);
    renderer.AddSprite(&s2);
    renderer.AddSprite(&s3);
    EXPECT_TRUE(renderer.IsSortNeeded());
    renderer.RenderSprites(false, nullptr);
    // All three share layer 3, so the sort is free to put both sprites of texture a side by side.
    // Drawn in the order added, they would take three runs.
    EXPECT_EQ(2u, Count(Gx::kCmdDraw));
    EXPECT_EQ(3u, renderer.GetLastDrawn());
    EXPECT_FALSE(renderer.IsSortNeeded());
    // The sprites of one texture are neighbours now, whichever comes first.
    const Qorv::BaseObject2D* first = renderer.GetFirst();
    const Qorv::BaseObject2D* middle = Qorv::SpriteRenderer::GetNext(first);
    const Qorv::BaseObject2D* last = Qorv::SpriteRenderer::GetNext(middle);
    // Of the possible orders, the one that fails here is a, b, a, where the middle sprite matches
    // neither neighbour.
    EXPECT_TRUE(static_cast<const Sprite*>(middle)->GetTexture() == static_cast<const Sprite*>(first)->GetTexture() ||
                static_cast<const Sprite*>(middle)->GetTexture() == static_cast<const Sprite*>(last)->GetTexture());

    // Lower layers first; removing keeps the order and asks for no sort, a layer change does.
    s2.SetLayer(1);
    EXPECT_TRUE(renderer.IsSortNeeded());
    renderer.RenderSprites(false, nullptr);
    EXPECT_EQ(&s2, renderer.GetFirst());
    renderer.Remove(&s2);
    EXPECT_FALSE(renderer.IsSortNeeded());
    EXPECT_EQ(2u, renderer.GetObjectCount());
    EXPECT_FALSE(s2.HasRenderer());
}

// A texture change keeps the stage while the texturing stays; a sprite
// without a texture gets the vertex colour alone, and the next textured one
// the modulated stage again.
TEST_F(SpriteRendererTest, TheStageIsProgrammedAgainOnlyWhenTheTexturingChanges)
{
    TexturePtr a = makeTexture(8, 8), b = makeTexture(8, 8);
    Sprite s1, s2, s3, s4;
    Place(s1, a.get(), 0);
    Place(s2, b.get(), 0);
    Place(s3, nullptr, 1);
    Place(s4, a.get(), 2);
    Qorv::SpriteRenderer renderer("Test", 8, false);
    for (Sprite* s : {&s1, &s2, &s3, &s4})
        renderer.AddSprite(s);
    // The second pass must give the same sequence, starting with 1 although the first pass ended
    // on a textured sprite: a pass does not rely on the stage left by the one before.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Called for its flush; the count is dropped. Commands still waiting would otherwise
        // arrive after the clear and be taken for this pass.
        Count(Gx::kCmdDraw);
        mpGpu->mCommands.clear();
        renderer.RenderSprites(false, nullptr);
        EXPECT_EQ(4u, Count(Gx::kCmdDraw));
        std::vector<uint32_t> texGens;
        for (const Gx::Command& command : mpGpu->Of(Gx::kCmdSetNumTexGens))
            texGens.push_back(command.muValue);
        // Four draws need three set-ups: s1 and s2 share the first, flat s3 takes 0 and s4 goes
        // back to 1.
        EXPECT_EQ((std::vector<uint32_t>{1, 0, 1}), texGens) << "pass " << pass;
    }
}

TEST_F(SpriteRendererTest, AnOverflowEndsThePassAndATextAfterItWaitsAFrame)
{
    Sprite sprites[3];
    for (Sprite& s : sprites)
        Place(s, nullptr);
    Qorv::Text text;
    text.SetLayer(1);
    Qorv::SpriteRenderer renderer("Small", 2, false);
    for (Sprite& s : sprites)
        renderer.AddSprite(&s);
    renderer.Add(&text);
    renderer.RenderSprites(false, nullptr);
    // There is room for two sprites, so the third ends the pass, and the text on layer 1, which
    // sorts after them, is not reached.
    EXPECT_EQ(2u, renderer.GetLastDrawn());
    EXPECT_EQ(1u, Count(Gx::kCmdDraw)); // one run of two flat sprites

    // Hidden sprites take no room.
    sprites[0].SetFlags(Sprite::kFlagHidden);
    renderer.RenderSprites(false, nullptr);
    EXPECT_EQ(3u, renderer.GetLastDrawn()); // two sprites and the text
}

TEST_F(SpriteRendererTest, AnEmptyRendererTouchesNothingEvenWhenAskedToClear)
{
    Qorv::SpriteRenderer renderer("Empty", 4, false);
    const Qorv::Color red(255, 0, 0, 255);
    // Anything recorded during set-up is flushed and dropped first, so the list can be compared
    // with empty. Even the requested clear must leave no command.
    Gx::Flush();
    mpGpu->mCommands.clear();
    renderer.RenderSprites(true, &red);
    Gx::Flush();
    EXPECT_TRUE(mpGpu->mCommands.empty());
}

TEST_F(SpriteRendererTest, ObjectsLeaveTheirRendererWhenDestroyedOrMoved)
{
    Qorv::SpriteRenderer first("First", 4, false), second("Second", 4, false);
    Sprite kept;
    {
        Sprite gone;
        first.AddSprite(&gone);
        first.AddSprite(&kept);
    }
    EXPECT_EQ(1u, first.GetObjectCount());
    // Adding to a second renderer takes the sprite out of the first, with no call to Remove.
    second.AddSprite(&kept);
    EXPECT_EQ(0u, first.GetObjectCount());
    EXPECT_EQ(&second, kept.GetRenderer());
    {
        Qorv::SpriteRenderer shortLived("Gone", 4, false);
        // The sprite outlives this renderer, whose destruction must detach it, or the sprite would
        // keep a pointer to a dead object.
        shortLived.AddSprite(&kept);
    }
    EXPECT_FALSE(kept.HasRenderer());
}

TEST(SpriteRendererNameTest, NamesAreCutTo31CharactersAndNullIsEmpty)
{
    Qorv::SpriteRenderer unnamed(nullptr, 1, false);
    EXPECT_STREQ("", unnamed.GetName());
    // The name has 36 characters; the 26 letters and the digits 0 to 4 make up the 31 that are
    // kept.
    Qorv::SpriteRenderer longName("abcdefghijklmnopqrstuvwxyz0123456789", 1, false);
    EXPECT_STREQ("abcdefghijklmnopqrstuvwxyz01234", longName.GetName());
}
