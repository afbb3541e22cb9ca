// Both HUD layers drawn headless by the OpenGL backend through their own
// renderers: a placed panel of a gold icon and a text in the disc's font on
// layer 0, a meter whose fill skips a bottom offset of 0.2, and a square flash
// on layer 1, against the reference picture in images/.
#include "tests/framework/hud/HudTestSupport.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudText.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/framework/windows/DemoFontTestSupport.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace Gx = Qorv::Gx;

namespace {

const Qorv::Color kWhite(255, 255, 255, 255);

// Page "HudTest0", 32 x 8: a gold square (definition 0, texels 0-7), green (1,
// texels 8-15) and white (2, texels 16-23).
uint32_t loadPage()
{
    Qorv::Tools::SRasterImage image;
    image.name = "HudTest0";
    image.width = 32;
    image.height = 8;
    image.format = Qorv::ColorFormat::kR8G8B8A8;
    // Appends the texels row by row, four bytes each, 1024 bytes in all. The white reaches from
    // column 16 to 31, past the square that definition 2 cuts from it.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 32; ++x)
        {
            const uint8_t gold[4] = {250, 210, 40, 255}, green[4] = {40, 220, 60, 255}, white[4] = {255, 255, 255, 255};
            const uint8_t* c = x < 8 ? gold : (x < 16 ? green : white);
            image.rgba.insert(image.rgba.end(), c, c + 4);
        }
    Qorv::Tools::TextureDictionaryWriter writer;
    writer.AddRaster(image);
    // Kept in a local so that the pointer given to the stream stays valid until Read returns.
    std::vector<uint8_t> bytes = writer.Bytes();
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
    // The result is the page's id, with 0 for failure; TearDown gives its reference back.
    return Qorv::RasterDictionaryFile::Read(stream, nullptr);
}

class HudImageTest : public QorvTest::HudTest
{
protected:
    // The headless GPU is started once for the whole suite, while Gx, the render context and the
    // page are set up anew for each test.
    static void SetUpTestSuite() { QorvTest::StartHeadlessGpu(); }
    static void TearDownTestSuite() { QorvTest::StopHeadlessGpu(); }

    void SetUp() override
    {
        HudTest::SetUp();
        if (!QorvTest::InitHeadlessGx(mFifo))
            GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        // Set as soon as Gx is up, ahead of the assertions, so TearDown cleans up even when a
        // later step fails. A skipped test leaves it false and has no Gx state to undo.
        mbGx = true;
        Qorv::RenderInternals::Reset();
        Qorv::VertexFormatManager::FlushVAT();
        // Remembered so that TearDown can make it current again.
        mpPrevious = Qorv::RenderContext::GetCurrent();
        mpContext = std::make_unique<Qorv::RenderContext>();
        Qorv::RenderContext::SetCurrent(mpContext.get());
        muPage = loadPage();
        ASSERT_NE(0u, muPage);
        // Each definition line gives its index and then left, top, right and bottom in texels,
        // with right and bottom exclusive: 8 0 16 8 is the green square.
        ASSERT_EQ(1, mPageBank.Create("!3 1 HudTest\n0 s 0 0 8 8 0 0\n1 s 8 0 16 8 0 0\n2 s 16 0 24 8 0 0\n",
                                      nullptr, 0));
    }
    void TearDown() override
    {
        if (mbGx)
        {
            // The layers stop before the bank and the page that their sprites draw from are
            // released.
            CHudManager::Instance().Stop();
            mPageBank.Destroy();
            // Still 0 when setup failed before the page was loaded, and then there is no reference
            // to drop.
            if (muPage)
                Qorv::RasterManager::GetInstance()->RemoveRef(muPage, nullptr);
            // The copy clears the frame buffer to the colour set just before it, so this test's
            // picture is not left behind.
            Gx::SetCopyClear(0, 0, 0, 255);
            Gx::CopyDisp(true);
            Gx::Flush();
            // The old context becomes current before this one is destroyed, so the current pointer
            // never refers to a dead object.
            Qorv::RenderContext::SetCurrent(mpPrevious);
            mpContext.reset();
            Qorv::Platform::GpuMakeCurrent();
            Qorv::WiiDmaResourceManager::FlushAllDmaResources();
            Qorv::VertexFormatManager::FlushVAT();
            Gx::Shutdown();
            Qorv::RenderInternals::Reset();
        }
        HudTest::TearDown();
    }

    // A white-tinted sprite of the page at an offset, its alignments, and its
    // size: the definition's when w is 0.
    template <class T = CHudSprite>
    T* Sprite(const char* name, CHudElement* element, unsigned index, float x, float y, int ax, int ay, float w = 0,
              float h = 0)
    {
        T* sprite = Make<T>(name);
        // Bank, element, index and size are all given before Init, and the sprite is enabled only
        // after it.
        sprite->SetSpriteBank(&mPageBank);
        sprite->SetHudElement(element);
        sprite->SetIndex(index);
        sprite->SetColor(kWhite);
        sprite->SetPosition(x, y);
        sprite->SetAlignment(ax, ay);
        // A width of 0 keeps the definition's size and ignores h. The properties are set by name
        // under CHudSprite even when T is CHudMeter.
        if (w > 0.0f)
        {
            SetProperty("CHudSprite", sprite, "Override Default Size", "1");
            SetProperty("CHudSprite", sprite, "Width", std::to_string(w));
            SetProperty("CHudSprite", sprite, "Height", std::to_string(h));
        }
        EXPECT_EQ(0u, sprite->Init());
        sprite->Enable();
        return sprite;
    }
    // Both layers over a dark blue frame.
    std::vector<uint8_t> Draw()
    {
        // The first copy clears the buffer to blue, the layers are drawn in order so that layer 1
        // lands on top, and the second copy shows the result that is read back.
        Gx::SetCopyClear(20, 30, 60, 255);
        Gx::CopyDisp(true);
        CHudManager::Instance().Render(CHudManager::kLayer0);
        CHudManager::Instance().Render(CHudManager::kLayer1);
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }

    // Command buffer of 64 KiB handed to Gx. As a member it outlives the Gx::Shutdown in TearDown.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(16384);
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPrevious = nullptr;
    Qorv::SpriteBank mPageBank;
    uint32_t muPage = 0;
    bool mbGx = false;
};

// Counts the pixels of the half-open rectangle whose red, green and blue pass the test; alpha is
// ignored. The rectangle must lie within the frame, because nothing clips it.
template <class Test>
unsigned count(const std::vector<uint8_t>& rgba, unsigned x0, unsigned y0, unsigned x1, unsigned y1, Test test)
{
    unsigned n = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
        {
            const uint8_t* p = &rgba[(size_t(y) * QorvTest::kFrameWidth + x) * 4];
            n += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return n;
}

TEST_F(HudImageTest, BothLayersDrawTheirIconTextMeterAndFlash)
{
    QorvTest::ScopedFonts fonts;
    ASSERT_NE(nullptr, QorvTest::LoadDemoFont(QorvTest::DemoDisc()));
    SetTexts({{"HUD_LABEL", "HUD 42"}});

    // Layer 0: a 32 x 32 gold icon at (16, 16), the label beside it, and a
    // 200-pixel meter below at progress 0.6 past a bottom offset of 0.2: half full.
    CHudElement* panel = Element("Panel", 0, 0, 2);
    panel->SetPosition(16.0f, 16.0f);
    Sprite("Icon", panel, 0, 0.0f, 0.0f, 0, 2, 32.0f, 32.0f);
    // The label is taken through its creation by hand: properties first, then the post step that
    // follows them, then naming, registering and managing. Like a sprite, it gets its element
    // before Init.
    auto* label = static_cast<CHudText*>(CHudText::CreateOb());
    SetProperty("CHudText", label, "Font Name", "DemoFont");
    SetProperty("CHudText", label, "Text Tag", "HUD_LABEL");
    SetProperty("CHudText", label, "Text Height", "16");
    // Relative to the panel at (16, 16), so the text begins at (64, 24), the corner of the box
    // searched for white pixels below.
    SetProperty("CHudText", label, "X Position", "48");
    SetProperty("CHudText", label, "Y Position", "8");
    ASSERT_TRUE(CHudText::StaticPostStuff(label));
    label->SetName("Label");
    CObjectRegistry::spCurrentManager->AddObject(label);
    CGameObject::ManageObject(label);
    label->SetHudElement(panel);
    ASSERT_EQ(0u, label->Init());
    label->Enable();
    auto* meter = Sprite<CHudMeter>("Meter", panel, 1, 0.0f, 64.0f, 0, 2, 200.0f, 12.0f);
    // The fill is measured over what lies above the offset: (0.6 - 0.2) / (1 - 0.2) = 0.5, or 100
    // of the 200 pixels.
    meter->SetBottomOffsetFraction(0.2f);

    // Layer 1: a 48-pixel white square in the lower right corner flashing red
    // over black, square wave at threshold 0.5.
    CHudElement* corner = Element("Corner", 1, 2, 0);
    // The corner is anchored at (640, 480), so this puts it at (624, 464), and the 48-pixel square
    // covers 576 to 624 by 416 to 464.
    corner->SetPosition(-16.0f, -16.0f);
    CHudSprite* flash = Sprite("Flash", corner, 2, 0.0f, 0.0f, 2, 0, 48.0f, 48.0f);
    flash->SetFlashParams(-1.0f, 1.0f, 0.0f, 0.5f);
    flash->SetFlashColors(Qorv::Color(255, 0, 0, 255), Qorv::Color(0, 0, 0, 255));
    flash->StartFlashing(CHudSprite::kFlashSquare);

    CHudManager::Instance().Start();
    meter->SetMeterProgress(0.6f);
    Frame(0.75f); // the second half of the flash's period: colour 1
    const std::vector<uint8_t> frame = Draw();

    // The icon has 32 x 32 = 1024 pixels; the bound of 900 leaves room for its edges.
    EXPECT_GE(count(frame, 16, 16, 48, 48, [](int r, int g, int b) { return r >= 200 && g >= 200 && b <= 80; }),
              900u);
    EXPECT_GE(count(frame, 64, 24, 160, 40, [](int r, int g, int b) { return r >= 230 && g >= 230 && b >= 230; }),
              60u)
        << "the label's glyphs";
    // The meter spans rows 80 to 92, so row 86 runs through its middle. Low red with high green
    // rules out the gold, the white and the blue background, which lets the scan cross the full
    // width.
    const unsigned fill = count(frame, 0, 86, QorvTest::kFrameWidth, 87, [](int r, int g, int b) { return g >= 180 && r <= 120; });
    EXPECT_NEAR(0.5 * 200.0, double(fill), 2.0) << "half the meter past the offset";
    // 48 x 48 gives 2304 pixels, so up to 304 may miss the colour.
    EXPECT_GE(count(frame, 576, 416, 624, 464, [](int r, int g, int b) { return r >= 200 && g <= 40 && b <= 40; }),
              2000u)
        << "the flash at colour 1 in the lower right corner";
    // Comes after the counts, which tell which element is wrong when the whole picture differs.
    QorvTest::ExpectLikeReferenceImage(__FILE__, "hud_layers.png", frame, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
}

} // namespace
