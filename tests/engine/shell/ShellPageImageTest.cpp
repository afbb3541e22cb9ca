// A shell page drawn headless through the draw queue: an image from the
// chunk's own texture dictionary, a caption in the queue's font, and a nested
// animation whose frames move its image.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/Manager.h"
#include "engine/shell/ShellState.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv::Tools::ShellData;

namespace {

// Colours are packed with red in the highest byte and alpha in the lowest, so kYellow, 0xFFFF00FF,
// stands for the bytes FF FF 00 FF. The pixel checks compare against the same constants.
constexpr uint32_t kRed = 0xFF0000FFu, kYellow = 0xFFFF00FFu, kGreen = 0x00FF00FFu, kBlue = 0x0000FFFFu;

// Asks the callback for every pixel, row by row from y = 0, and appends four bytes each time. The
// callback is a plain function pointer, so a lambda passed here must not capture anything.
Qorv::Tools::SRasterImage image(const char* name, uint32_t w, uint32_t h, uint32_t (*colour)(uint32_t, uint32_t))
{
    Qorv::Tools::SRasterImage r;
    r.name = name;
    r.width = w;
    r.height = h;
    r.format = Qorv::ColorFormat::kR8G8B8A8;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            const uint32_t c = colour(x, y);
            // Shifting out the bytes one by one gives R, G, B, A on any host, whatever its byte
            // order.
            r.rgba.insert(r.rgba.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    return r;
}

// Image 1: quadrants red (top left), yellow, green, blue; image 2: plain green.
SChunk page()
{
    Qorv::Tools::TextureDictionaryWriter writer;
    // The raster names carry the bank name "Page" and the image ids 1 and 2 set below. Keep names,
    // ids and sizes in step when changing one of them.
    writer.AddRaster(image("SHELL_Page_1", 16, 16, [](uint32_t x, uint32_t y) {
        return y < 8 ? (x < 8 ? kRed : kYellow) : (x < 8 ? kGreen : kBlue);
    }));
    writer.AddRaster(image("SHELL_Page_2", 8, 8, [](uint32_t, uint32_t) { return kGreen; }));
    SChunk source;
    source.dictionary = writer.Bytes();
    source.bankName = "Page";
    source.images = {{1, 16, 16}, {2, 8, 8}};
    SFrame spin1, spin2;
    spin1.hasVariables = true;
    spin1.variables = {{"movietype", "animation"}};
    // The two frames show the same image 100 units apart, so the pixel checks can tell which one
    // is on screen. Scaled by 5, the 8-pixel image covers 40 pixels.
    spin1.objects = {SObject::Image(2, 0, 0)};
    spin2.objects = {SObject::Image(2, 100, 0)};
    spin1.objects[0].drawInfo.mfScaleX = spin1.objects[0].drawInfo.mfScaleY = 5.0f;
    spin2.objects[0].drawInfo.mfScaleX = spin2.objects[0].drawInfo.mfScaleY = 5.0f;
    SFrame holder; // a plain sequence holding the animation: two levels of nesting
    holder.hasVariables = true;
    holder.variables = {{"movietype", "sequence"}};
    holder.objects = {SObject::Sequence(1, "Spin", 0, 60)};
    SFrame main;
    main.objects = {SObject::Image(1, 160, 160), SObject::Text("CAPTION", 320, 300, 1),
                    SObject::Sequence(2, "Holder", 400, 100)};
    main.objects[0].drawInfo.mfScaleX = main.objects[0].drawInfo.mfScaleY = 8.0f; // 128 pixels
    main.objects[1].lineHeight = 32;
    // The first number of each array is the id that the sequence objects refer to: Holder plays
    // array 2, whose only frame plays array 1, the animation.
    source.frameArrays = {{1, {spin1, spin2}}, {2, {holder}}, {0, {main}}};
    source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    return source;
}

struct ShellPageImageTest : QorvTest::RenderImageTest
{
    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip raised inside the base SetUp returns only from that function, so this one has to
        // check for it before touching the GPU.
        if (IsSkipped())
            return;
        StartRenderContext();
        // The clear colour takes effect as part of a copy, so one copy up front gives the test a
        // black frame to draw on.
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        ASSERT_EQ(1, Qorv::Shell::Manager::Init());
        Qorv::Shell::CoreObjects::RegisterAll();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped the test; with no GPU up, there is nothing to
        // undo.
        if (!Qorv::Platform::GpuIsUp())
            return;
        // Undoes SetUp in reverse: the draw queue is emptied before its manager shuts down, and
        // the render context, started first, stops last.
        Qorv::Shell::Manager::Clear();
        Qorv::Shell::Manager::Shutdown();
        Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
        RestoreStartUpStage();
        StopRenderContext();
    }
    std::vector<uint8_t> Shown()
    {
        // The copy moves what was drawn to the display frame that is read next, and clears the
        // drawing buffer as it goes.
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
};

} // namespace

TEST_F(ShellPageImageTest, APageShowsItsImageCaptionAndNestedAnimation)
{
    // The glyph page: a white cell, the font the queue draws captions in.
    Qorv::Tools::TextureDictionaryWriter glyphs;
    glyphs.AddRaster(image("ShellGlyphs0", 16, 16, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    std::vector<uint8_t> glyphBytes = glyphs.Bytes();
    Qorv::MemSerialData glyphStream;
    glyphStream.Open(glyphBytes.data(), static_cast<unsigned>(glyphBytes.size()), nullptr);
    const uint32_t glyphDictionary = Qorv::RasterDictionaryFile::Read(glyphStream, nullptr);
    ASSERT_NE(0u, glyphDictionary);
    Qorv::SpriteBank font;
    // Codes 72 and 73 are 'H' and 'I', the only letters the caption uses. The bank names
    // ShellGlyphs, whose raster ShellGlyphs0 was loaded just before.
    ASSERT_EQ(1, font.Create("!2 1 ShellGlyphs\n72 C 0 0 15 15 4 0\n73 C 0 0 15 15 4 0\n", nullptr, 0));
    Qorv::Shell::Manager::SetFont(&font);

    std::unique_ptr<Qorv::Shell::Chunk> chunk = std::make_unique<Qorv::Shell::Chunk>();
    ASSERT_EQ(1, QorvTest::ReadShellChunk(*chunk, QorvTest::ShellPayload(page())));
    const unsigned short hi[] = {'H', 'I', 0};
    // Index 1 is the caption's place in the object list that page() builds. The cast is unchecked,
    // so reordering that list breaks this line.
    static_cast<Qorv::Shell::Text*>(chunk->GetPageBank().Find("Main")->GetFrame()->GetObjectByIndex(1))
        ->SetText(hi, true);
    ASSERT_EQ(1, chunk->Init("Main"));
    chunk->Update(0.05f); // runs the entry commands
    chunk->Update(0.02f); // the animation reaches its second frame (0.07 s)
    chunk->Render(0.0f, 0.0f, 1.0f, 1.0f);
    // Rendering the chunk only fills the queue: one sprite for the page image, one for the
    // animation's current frame, and one text. The pixels are drawn by the manager's Render below.
    EXPECT_EQ(2u, Qorv::Shell::Manager::GetQueuedSprites());
    EXPECT_EQ(1u, Qorv::Shell::Manager::GetQueuedTexts());
    Qorv::Shell::Manager::Render();
    const std::vector<uint8_t> pixels = Shown();
    Qorv::Shell::Manager::Clear();

    // The 128-pixel image centred on (160, 160), upright.
    EXPECT_EQ(kRed, QorvTest::PixelAt(pixels, QorvTest::kFrameWidth, 120, 120));
    // The image spans 96 to 224 on both axes and its quadrants meet at 160, so each sample point
    // lies 40 pixels from the centre, well inside one colour.
    EXPECT_EQ(kYellow, QorvTest::PixelAt(pixels, QorvTest::kFrameWidth, 200, 120));
    EXPECT_EQ(kGreen, QorvTest::PixelAt(pixels, QorvTest::kFrameWidth, 120, 200));
    EXPECT_EQ(kBlue, QorvTest::PixelAt(pixels, QorvTest::kFrameWidth, 200, 200));
    // The animation's second frame: (400 + 0 + 100, 100 + 60).
    EXPECT_EQ(kGreen, QorvTest::PixelAt(pixels, QorvTest::kFrameWidth, 500, 160));
    EXPECT_NE(kGreen, QorvTest::PixelAt(pixels, QorvTest::kFrameWidth, 400, 160)) << "not its first frame";
    QorvTest::ExpectLikeReferenceImage(__FILE__, "shell_page.png", pixels, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);

    // The chunk is destroyed while the shell manager is still up, as TearDown runs later. The
    // reference to the glyph dictionary is dropped last, after the font that draws from it.
    chunk.reset();
    font.Destroy();
    Qorv::RasterManager::GetInstance()->RemoveRef(glyphDictionary, nullptr);
}
