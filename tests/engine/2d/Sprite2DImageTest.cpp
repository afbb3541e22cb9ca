// Sprites and text drawn headless by the OpenGL backend through the batch
// renderer: an asymmetric page shows upright (texel row 0 at the top), flipped
// and turned; a wrapped, centred text with markup colours and a shadow.
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Text.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::Sprite;

namespace {

constexpr uint32_t kRed = 0xFF0000FFu, kYellow = 0xFFFF00FFu, kGreen = 0x00FF00FFu, kBlue = 0x0000FFFFu;

// Page "Quad0", 16 x 16: quadrants red (top left), yellow (top right), green
// (bottom left), blue (bottom right). Page "Glyphs0", 32 x 16: two white
// glyph cells, the second with its top half clear.
uint32_t loadPages()
{
    auto image = [](const char* name, uint32_t w, uint32_t h, auto colour) {
        Qorv::Tools::SRasterImage r;
        r.name = name;
        r.width = w;
        r.height = h;
        r.format = Qorv::ColorFormat::kR8G8B8A8;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                const uint32_t c = colour(x, y);
                r.rgba.insert(r.rgba.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
            }
        return r;
    };
    Qorv::Tools::TextureDictionaryWriter writer;
    writer.AddRaster(image("Quad0", 16, 16, [](uint32_t x, uint32_t y) {
        return y < 8 ? (x < 8 ? kRed : kYellow) : (x < 8 ? kGreen : kBlue);
    }));
    writer.AddRaster(
        image("Glyphs0", 32, 16, [](uint32_t x, uint32_t y) { return x >= 16 && y < 8 ? 0x00000000u : 0xFFFFFFFFu; }));
    std::vector<uint8_t> bytes = writer.Bytes();
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
    return Qorv::RasterDictionaryFile::Read(stream, nullptr);
}

struct Sprite2DImageTest : QorvTest::RenderImageTest
{
    uint32_t muPages = 0;
    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        StartRenderContext();
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        muPages = loadPages();
        ASSERT_NE(0u, muPages);
    }
    void TearDown() override
    {
        if (!Qorv::Platform::GpuIsUp())
            return;
        if (muPages)
            Qorv::RasterManager::GetInstance()->RemoveRef(muPages, nullptr);
        RestoreStartUpStage();
        StopRenderContext();
    }
    std::vector<uint8_t> Shown()
    {
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    uint32_t At(const std::vector<uint8_t>& rgba, unsigned x, unsigned y) const
    {
        return QorvTest::PixelAt(rgba, QorvTest::kFrameWidth, x, y);
    }
};

} // namespace

TEST_F(Sprite2DImageTest, SpritesShowTheirPageUprightFlippedAndTurnedInEachAlignment)
{
    Qorv::SpriteBank bank;
    ASSERT_EQ(1, bank.Create("!1 1 Quad\n0 s 0 0 15 15 0 0\n", nullptr, 0));
    // The rectangle is inclusive; the quad spans its texels' outer edges.
    struct SPlaced
    {
        float x, y;
        Sprite::SpriteXAlignment ax;
        Sprite::SpriteYAlignment ay;
        unsigned flags;
        float rotation;
    };
    const SPlaced placed[] = {
        {40, 40, Sprite::kAlignLeft, Sprite::kAlignTop, 0, 0.0f},
        {200, 40, Sprite::kAlignLeft, Sprite::kAlignTop, Sprite::kFlagHFlip, 0.0f},
        {360, 40, Sprite::kAlignLeft, Sprite::kAlignTop, Sprite::kFlagVFlip, 0.0f},
        {600, 40, Sprite::kAlignLeft, Sprite::kAlignTop, 0, 1.5707963f}, // a quarter turn about its top-left corner
        {120, 300, Sprite::kAlignCentreX, Sprite::kAlignCentreY, 0, 0.0f},
        {360, 340, Sprite::kAlignRight, Sprite::kAlignBottom, Sprite::kFlagHFlip | Sprite::kFlagVFlip, 0.0f},
    };
    Sprite sprites[6];
    Qorv::SpriteRenderer renderer("Image", 8, false);
    for (int i = 0; i < 6; ++i)
    {
        ASSERT_EQ(1, bank.InitSprite(0, &sprites[i]));
        sprites[i].SetSourceBottomRight(16.0f, 16.0f);
        sprites[i].SetPosition(placed[i].x, placed[i].y);
        sprites[i].SetAlignment(placed[i].ax, placed[i].ay);
        sprites[i].SetFlags(placed[i].flags);
        sprites[i].SetRotation(placed[i].rotation);
        sprites[i].SetWidth(80.0f);
        sprites[i].SetHeight(80.0f);
        renderer.AddSprite(&sprites[i]);
    }
    renderer.RenderSprites(false, nullptr);
    const std::vector<uint8_t> pixels = Shown();
    EXPECT_EQ(1u, renderer.GetLastDrawCalls()) << "one page, one blend: one draw";

    // Upright: the image's top row is the quad's top.
    EXPECT_EQ(kRed, At(pixels, 60, 60));
    EXPECT_EQ(kYellow, At(pixels, 100, 60));
    EXPECT_EQ(kGreen, At(pixels, 60, 100));
    EXPECT_EQ(kBlue, At(pixels, 100, 100));
    EXPECT_EQ(kYellow, At(pixels, 220, 60)) << "mirrored left to right";
    EXPECT_EQ(kGreen, At(pixels, 380, 60)) << "mirrored top to bottom";
    // Turned clockwise about (600, 40): the image's top-left quadrant lies top right.
    EXPECT_EQ(kRed, At(pixels, 580, 60));
    EXPECT_EQ(kGreen, At(pixels, 540, 60));
    // Centred on (120, 300); right-bottom at (360, 340) and flipped both ways.
    EXPECT_EQ(kRed, At(pixels, 100, 280));
    EXPECT_EQ(kBlue, At(pixels, 300, 280));
    EXPECT_EQ(kRed, At(pixels, 340, 320));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "sprites.png", pixels, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    renderer.RemoveAll();
}

TEST_F(Sprite2DImageTest, WrappedCentredTextShowsItsMarkupColoursOverItsShadow)
{
    Qorv::SpriteBank font;
    // A and B are 16 x 16 cells with a descent of 4; B's top half is clear. The space takes A's cell.
    ASSERT_EQ(1, font.Create("!3 1 Glyphs\n65 C 0 0 15 15 4 0\n66 C 16 0 31 15 4 0\n32 C 0 0 15 15 4 0\n", nullptr, 0));
    Qorv::Text text;
    text.SetSpriteBank(&font);
    text.SetLineHeight(32.0f);
    text.SetJustification(Qorv::Text::kJustifyCentre);
    text.SetAlignment(Sprite::kAlignCentreX, Sprite::kAlignTop);
    text.SetPosition(320.0f, 100.0f);
    text.SetLineWrapWidth(200.0f);
    text.SetColor(Qorv::Color(255, 255, 255, 255));
    text.SetDropShadowParams(true, Qorv::Color(0, 0, 255, 255), 4.0f, 4.0f);
    // "AAAA" in red, then " BB" after the colour resets: the space wraps. The
    // blue unit's high byte is not read, and keeps the unit from ending the string.
    const std::u16string s = u"\uF002\u00FF\uFF00AAAA\uF004 BB";
    std::vector<unsigned short> units(s.begin(), s.end());
    units.push_back(0);
    ASSERT_TRUE(text.ReserveBufferLength(static_cast<unsigned>(units.size())));
    text.SetString(units.data());
    Qorv::SpriteRenderer renderer("Text", 4, false);
    renderer.Add(&text);
    renderer.RenderSprites(false, nullptr);
    const std::vector<uint8_t> pixels = Shown();
    EXPECT_EQ(2u, text.GetNumLines());
    // Line 1: four glyphs of 32 + 4 pixels, 144 wide, centred on 320.
    EXPECT_EQ(kRed, At(pixels, 260, 120));
    // Line 2: two B glyphs centred; their clear top half shows the shadow of nothing.
    EXPECT_EQ(0xFFFFFFFFu, At(pixels, 290, 160));
    EXPECT_EQ(0x000000FFu, At(pixels, 290, 142)) << "B's clear top half";
    // The shadow peeks out right of and below the last glyph of line 1.
    EXPECT_EQ(kBlue, At(pixels, 390, 131));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "text.png", pixels, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    renderer.RemoveAll();
}
