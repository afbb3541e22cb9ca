/*
 * Tests the system error screen: which text it picks, how the text is laid out, the font that
 * draws it and the lock held while it is up. Message block, language and render context are static
 * state shared by the whole process, so the fixture resets block and language around each test. A
 * test that changes either runs Init or ReInit before it asks GetText for a status. Layout is read
 * from recorded draw commands, and the last test calls the monitor callback from a second thread.
 */
#include "engine/core/system/Kernel.h"
#include "engine/gfx/device/RenderContext.h"
#include "framework/screen/CSystemErrorScreen.h"
#include "framework/screen/CSystemFont.h"
#include "framework/screen/DiscErrorMessagesData.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/text/DiscErrorMessagesWriter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The screen is driven by hand here: the kernel's monitor thread, running in
// this process since the game's start-up test, must not call it meanwhile.
static void initScreenByHand()
{
    CSystemErrorScreen::Init();
    Qorv::Kernel::RegisterPlatformSystemMonitor(nullptr);
}

namespace Gx = Qorv::Gx;
using Qorv::Tools::SDiscErrorLanguage;

namespace {

const char* const kFallback = "*** SYSTEM ERROR *** (actual error text is not available)";

struct SystemErrorScreenTest : testing::Test
{
    // Owns the bytes behind the pointer given to SetMessageBlock, so they stay valid while a test
    // uses the block.
    std::vector<uint8_t> mBlock;

    void SetUp() override
    {
        Qorv::RenderContext::SetCurrent(Qorv::RenderContext::Create());
        Qorv::RenderContext::GetCurrent()->Init(Qorv::RenderContextInit());
        CSystemErrorScreen::SetMessageBlock(nullptr, 0);
        CSystemErrorScreen::SetLanguage("BRI");
        initScreenByHand();
    }
    void TearDown() override
    {
        CSystemErrorScreen::SetMessageBlock(nullptr, 0);
        CSystemErrorScreen::SetLanguage("BRI");
        initScreenByHand();
    }

    void UseBlock(const std::vector<uint8_t>& block)
    {
        // data() of an empty vector may be null, and a null block selects the built-in messages. A
        // real address with size 0 makes the screen see an empty block instead.
        static const uint8_t sNothing = 0;
        mBlock = block;
        CSystemErrorScreen::SetMessageBlock(mBlock.empty() ? &sNothing : mBlock.data(),
                                            static_cast<uint32_t>(mBlock.size()));
        initScreenByHand();
    }

    // Top-left corners of the glyph cells the screen draws for a text.
    static std::vector<std::pair<float, float>> Layout(const char* text)
    {
        // The recorder has to exist before the text is drawn, and Flush has to run before the
        // commands are read. Blanks, commas and line feeds get a cell too, so index i of the
        // result belongs to character i of the text.
        QorvTest::RecordingGxBackend gpu;
        CSystemErrorScreen::_drawString(CSystemErrorScreen::kTextX, CSystemErrorScreen::kTextY, text);
        Gx::Flush();
        std::vector<std::pair<float, float>> cells;
        for (const Gx::Command& quad : gpu.Of(Gx::kCmdDrawQuad))
            cells.emplace_back(quad.maVertices[0].mfX, quad.maVertices[0].mfY);
        return cells;
    }
};

} // namespace

TEST_F(SystemErrorScreenTest, EachStatusShowsItsMessageAndAnyOtherTheFallbackText)
{
    struct SCase
    {
        unsigned muStatus;
        const char* mpText;
    };
    // Statuses 1, 2 and 4 have messages; 3 tests the gap between them and 5 a value past the last.
    const SCase cases[] = {
        {1, "Please insert the Qexoid Game Disc."},
        {2, "The Game Disc could not be read. Please read the Wii Operations Manual for more information."},
        {4, "The Wii System Memory has been corrupted. Refer to the Wii Operations Manual for further instructions."},
        {3, kFallback},
        {5, kFallback},
    };
    EXPECT_EQ(5u, CSystemErrorScreen::GetLanguageCount());
    for (const SCase& c : cases)
        EXPECT_STREQ(c.mpText, CSystemErrorScreen::GetText(c.muStatus)) << "status " << c.muStatus;
}

TEST_F(SystemErrorScreenTest, TheLanguageIsMatchedWithoutCaseAndALanguageWithoutATableFallsBack)
{
    CSystemErrorScreen::SetLanguage("fre");
    CSystemErrorScreen::ReInit();
    EXPECT_STREQ("Veuillez ins\xE9rer le disque de jeu Qexoid.", CSystemErrorScreen::GetText(1));
    CSystemErrorScreen::SetLanguage("GER");
    CSystemErrorScreen::ReInit();
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
    // and the d of digt is one.
    EXPECT_NE(std::string::npos, std::string(CSystemErrorScreen::GetText(4))
                                     .find("besch\xE4"
                                           "digt"));
    CSystemErrorScreen::SetLanguage("ENG");
    CSystemErrorScreen::ReInit();
    EXPECT_STREQ(kFallback, CSystemErrorScreen::GetText(1));
}

TEST_F(SystemErrorScreenTest, EveryBuiltInMessageIsDrawnWithGlyphsTheFontHas)
{
    for (const char* language : {"BRI", "FRE", "ITA", "GER", "SPA"})
    {
        CSystemErrorScreen::SetLanguage(language);
        CSystemErrorScreen::ReInit();
        for (unsigned status : {1u, 2u, 4u})
        {
            const std::string text = CSystemErrorScreen::GetText(status);
            EXPECT_NE(kFallback, text) << language << " " << status;
            // UTF8ToAnsi writes a question mark for a character it cannot convert, so one in a
            // message would mean a lost character.
            EXPECT_EQ(std::string::npos, text.find('?')) << language << " " << status << ": " << text;
            for (unsigned char c : text)
            {
                // A blank counts as drawn from the start, since it needs no pixels. For other
                // characters one set pixel is enough, and !inked then ends both loops.
                bool inked = c == ' ';
                for (unsigned y = 0; y < CSystemFont::kCellHeight && !inked; ++y)
                    for (unsigned x = 0; x < 5 && !inked; ++x)
                        inked = CSystemFont::IsPixelSet(c, x, y);
                EXPECT_TRUE(inked) << language << " " << status << ": character " << int(c);
            }
        }
    }
}

// g, j, p, q and y (and an accented y) hang their tails in the cell's bottom
// row, under the baseline, as a cedilla does; no other letter reaches it, and
// the cell keeps its height.
TEST_F(SystemErrorScreenTest, LettersWithTailsHangThemBelowTheBaselineInTheSameCell)
{
    const auto reachesBottomRow = [](unsigned char c) {
        for (unsigned x = 0; x < 5; ++x)
            if (CSystemFont::IsPixelSet(c, x, CSystemFont::kCellHeight - 1))
                return true;
        return false;
    };
    static_assert(CSystemFont::kCellHeight == 10, "the system screens' line height");
    for (unsigned char c : std::string("gjpqy\xFD\xFF\xE7"))
        EXPECT_TRUE(reachesBottomRow(c)) << int(c);
    for (unsigned char c : std::string("aobxGPYJ_\xE9"))
        EXPECT_FALSE(reachesBottomRow(c)) << int(c);
    // The bodies start as high as o's; p's stem runs on below its bowl.
    const auto topRow = [](unsigned char c) {
        // Gives the first row with a pixel, or 10 for an empty glyph. Both returns must have the
        // same type, as the lambda's return type is deduced from them.
        for (unsigned y = 0; y < CSystemFont::kCellHeight; ++y)
            for (unsigned x = 0; x < 5; ++x)
                if (CSystemFont::IsPixelSet(c, x, y))
                    return y;
        return CSystemFont::kCellHeight;
    };
    for (unsigned char c : {'g', 'p', 'q', 'y'})
        EXPECT_EQ(topRow('o'), topRow(c)) << c;
    EXPECT_TRUE(CSystemFont::IsPixelSet('p', 0, 8) && CSystemFont::IsPixelSet('p', 0, 9));
    // The accent of y-acute still sits above its body.
    EXPECT_TRUE(CSystemFont::IsPixelSet(0xFD, 3, 2) || CSystemFont::IsPixelSet(0xFD, 2, 3));
}

TEST_F(SystemErrorScreenTest, TextIsConvertedToTheFontsCharacterSet)
{
    struct SCase
    {
        const char* mpUtf8;
        const char* mpAnsi;
    };
    // Typographic signs become a plain form, and Latin-1 letters become one byte with the same
    // code. Anything else gives one question mark per character: the three bytes of U+4E2D give a
    // single one, as do a lead byte cut off by the end and a continuation byte without a lead.
    const SCase cases[] = {
        {"d\u2019emploi", "d'emploi"},
        {"\u00e9t\u00e9 \u00fc\u00df", "\xe9t\xe9 \xfc\xdf"},
        {"\u2026\u2014", ".-"},
        {"\u4e2d", "?"},
        {"\xc3", "?"},
        {"a\x80"
         "b",
         "a?b"},
    };
    for (const SCase& c : cases)
    {
        char out[32];
        CSystemFont::UTF8ToAnsi(out, c.mpUtf8, sizeof(out));
        EXPECT_STREQ(c.mpAnsi, out) << c.mpUtf8;
    }
    char small[4];
    CSystemFont::UTF8ToAnsi(small, "abcdef", sizeof(small));
    EXPECT_STREQ("abc", small);
}

TEST_F(SystemErrorScreenTest, TheBuiltInBlockPutsTheFirstTableAfterFiveLanguageEntries)
{
    uint32_t size = 0;
    const uint8_t* data = GetDiscErrorMessagesData(size);
    ASSERT_GT(size, 52u);
    EXPECT_EQ(5, data[3]);
    EXPECT_EQ(std::string("BRI"), std::string(reinterpret_cast<const char*>(data + 4)));
    // A 4-byte count and five entries of 8 bytes, name and offset, give 4 + 5 * 8 = 44. Numbers
    // are stored high byte first, so the low byte of this offset is the last of bytes 8 to 11.
    EXPECT_EQ(44, data[11]); // offset of the first table
}

TEST_F(SystemErrorScreenTest, BrokenBlocksGiveTheFallbackTextAndNeverReadPastTheirEnd)
{
    const std::vector<uint8_t> good =
        Qorv::Tools::WriteDiscErrorMessages({SDiscErrorLanguage{"BRI", {{"WII_DISC_01", u"Insert the disc."}}}});
    struct SCase
    {
        const char* mpName;
        std::vector<uint8_t> mBlock;
        unsigned muLanguages;
    };
    std::vector<uint8_t> cutTable(good.begin(), good.end() - 3);
    // Nine bytes hold the count and five of the entry's eight, so no complete language is left
    // although the count says one.
    std::vector<uint8_t> cutEntries(good.begin(), good.begin() + 9);
    std::vector<uint8_t> hugeText = good;
    const size_t textLength = 4 + 8 + 4 + 4 + 11; // count, entry, table count, key length, key
    // textLength is 31, where the message's 4-byte length starts. It becomes 0xFFFFFFFF, a value
    // that would wrap if added to an offset in 32 bits.
    hugeText[textLength] = hugeText[textLength + 1] = hugeText[textLength + 2] = hugeText[textLength + 3] = 0xFF;
    std::vector<uint8_t> badOffset = good;
    // The table of a one-language block starts at 4 + 8 = 12; 0xF0 moves it to 240, beyond the end
    // of this short block.
    badOffset[11] = 0xF0;
    const SCase cases[] = {
        {"empty", {}, 0},
        {"cut inside the entries", cutEntries, 0},
        {"cut inside the table", cutTable, 1},
        {"text length past the end", hugeText, 1},
        {"table offset past the end", badOffset, 1},
    };
    for (const SCase& c : cases)
    {
        UseBlock(c.mBlock);
        EXPECT_EQ(c.muLanguages, CSystemErrorScreen::GetLanguageCount()) << c.mpName;
        EXPECT_STREQ(kFallback, CSystemErrorScreen::GetText(1)) << c.mpName;
    }
    UseBlock(good);
    EXPECT_STREQ("Insert the disc.", CSystemErrorScreen::GetText(1));
}

TEST_F(SystemErrorScreenTest, TextBreaksAfterACommaAndAfterABlankOrFullStopPastTheWrapWidth)
{
    // Cells are 12 units wide; lines are 30 apart from (50, 100).
    std::vector<std::pair<float, float>> cells = Layout("a,b");
    ASSERT_EQ(3u, cells.size());
    EXPECT_EQ(std::make_pair(50.0f, 130.0f), cells[2]);

    cells = Layout("a.b"); // a full stop advances twice
    EXPECT_FLOAT_EQ(50.0f + 36.0f, cells[2].first);

    cells = Layout("a\nb"); // a line feed before the wrap width does not break
    EXPECT_FLOAT_EQ(100.0f, cells[2].second);

    const std::string line(28, 'x'); // 28 cells: 336 units
    cells = Layout((line + "x y").c_str());
    EXPECT_FLOAT_EQ(100.0f, cells[29].second); // the blank at 348 still on the first line
    // The blank has index 29 and so starts 29 * 12 = 348 from the left edge; the break comes after
    // it, and y opens the second line.
    EXPECT_EQ(std::make_pair(50.0f, 130.0f), cells[30]);

    cells = Layout((line + "xxy").c_str()); // no break inside a word
    // y stands at 30 * 12 = 360, farther right than the blank that broke the line above, and still
    // does not wrap.
    EXPECT_FLOAT_EQ(100.0f, cells[30].second);
}

TEST_F(SystemErrorScreenTest, TheMonitorThreadHoldsTheRenderContextFromTheFirstErrorUntilTheStatusClears)
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    std::mutex lock;
    std::condition_variable changed;
    int step = 0;
    auto waitFor = [&](int wanted) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return step >= wanted; });
    };
    auto advance = [&]() {
        std::lock_guard<std::mutex> hold(lock);
        ++step;
        changed.notify_all();
    };
    QorvTest::RecordingGxBackend gpu;
    std::thread monitor([&] {
        CSystemErrorScreen::_systemMonitorCallback(1);
        CSystemErrorScreen::_systemMonitorCallback(2);
        advance(); // 1: the screen is up
        waitFor(2);
        CSystemErrorScreen::_systemMonitorCallback(0);
        advance(); // 3: released
    });
    waitFor(1);
    // An EXPECT, because leaving the test here would destroy a std::thread that is still joinable
    // and terminate the process.
    EXPECT_FALSE(context->_tryAcquire());
    // Step 2 lets the monitor thread go on to status 0. It waits until then, so the check above
    // cannot race with the release.
    advance();
    waitFor(3);
    monitor.join();
    ASSERT_TRUE(context->_tryAcquire());
    context->_release();
    // The reports of 1 and 2 copy a frame to the display each; the closing 0 adds none.
    EXPECT_EQ(2u, gpu.Of(Gx::kCmdCopyDisp).size()); // one frame per report
}
