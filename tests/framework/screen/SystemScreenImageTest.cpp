// The loading and error screens drawn by the OpenGL backend (offscreen
// driver), compared with reference images in images/. A missing reference is
// written from the current drawing (or all of them with
// QORV_UPDATE_REFERENCE_IMAGES=1) and the test then reports it.
#include "engine/2d/SpriteBank.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/system/Kernel.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderContextInit.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/screen/CLoadingScreen.h"
#include "framework/screen/CSystemErrorScreen.h"
#include "framework/screen/HomeMenu.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "platform/gx/PngFile.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SourcePath.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// The screen is driven by hand here: the kernel's monitor thread, running in
// this process since the game's start-up test, must not call it meanwhile.
static void initImageScreenByHand()
{
    CSystemErrorScreen::Init();
    Qorv::Kernel::RegisterPlatformSystemMonitor(nullptr);
}

namespace Gx = Qorv::Gx;

namespace {

std::string referencePath(const char* name)
{
    std::string path = QorvTest::SourcePath(__FILE__);
    return path.substr(0, path.find_last_of('/')) + "/images/" + name;
}

std::vector<uint8_t> lastFrame()
{
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    context->_acquire();
    EXPECT_TRUE(context->ReadLastFrame(pixels.data(), width, height));
    context->_release();
    return pixels;
}

// Pixels whose colour differs by more than 24 in a channel; at most 0.5 % may.
void expectLikeReference(const char* name, const std::vector<uint8_t>& pixels)
{
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    const std::string path = referencePath(name);
    std::vector<uint8_t> reference;
    unsigned int refWidth = 0, refHeight = 0;
    const bool update = std::getenv("QORV_UPDATE_REFERENCE_IMAGES") != nullptr;
    if (update || !Qorv::Platform::ReadPng(path.c_str(), reference, refWidth, refHeight))
    {
        ASSERT_TRUE(Qorv::Platform::WritePng(path.c_str(), pixels.data(), width, height));
        ADD_FAILURE() << "wrote the reference image " << path << "; check it and run again";
        return;
    }
    ASSERT_EQ(width, refWidth);
    ASSERT_EQ(height, refHeight);
    size_t different = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            if (std::abs(int(pixels[i + c]) - int(reference[i + c])) > 24)
            {
                ++different;
                break;
            }
        }
    }
    EXPECT_LE(different, pixels.size() / 4 / 200) << name;
}

// One 64 x 64 page: a horizontal blue-to-purple gradient in rows 0-47, below
// it a green bar cell and four flip-book colours, 8 x 8 texels each.
struct SLoadingArt
{
    Qorv::SpriteBank mBank;
    uint32_t muDictionary = 0;

    SLoadingArt()
    {
        const uint8_t cells[5][4] = {
            {40, 220, 80, 255}, {255, 200, 0, 255}, {255, 0, 0, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}};
        Qorv::Tools::SRasterImage image;
        image.name = "LoadingArt0";
        image.width = image.height = 64;
        image.format = Qorv::ColorFormat::kR8G8B8A8;
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 64; ++x)
            {
                if (y < 48)
                    image.rgba.insert(image.rgba.end(), {uint8_t(x * 3), 0, uint8_t(120 + y), 255});
                else if (y < 56 && x < 40)
                    image.rgba.insert(image.rgba.end(), cells[x / 8], cells[x / 8] + 4);
                else
                    image.rgba.insert(image.rgba.end(), {0, 0, 0, 255});
            }
        Qorv::Tools::TextureDictionaryWriter writer;
        EXPECT_TRUE(writer.AddRaster(image));
        std::vector<uint8_t> bytes = writer.Bytes();
        Qorv::MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
        muDictionary = Qorv::RasterDictionaryFile::Read(stream, nullptr);
        EXPECT_NE(0u, muDictionary);
        // Picture 0, bar 1, flip-book frames 5 to 8; cells inset by a texel.
        EXPECT_EQ(1, mBank.Create("!6 1 LoadingArt\n"
                                  "0 s 0 0 63 47 0 0\n"
                                  "1 s 1 49 6 54 0 0\n"
                                  "5 s 9 49 14 54 0 0\n"
                                  "6 s 17 49 22 54 0 0\n"
                                  "7 s 25 49 30 54 0 0\n"
                                  "8 s 33 49 38 54 0 0\n",
                                  nullptr, 0));
    }
    ~SLoadingArt()
    {
        mBank.Destroy();
        if (muDictionary)
            Qorv::RasterManager::GetInstance()->RemoveRef(muDictionary, nullptr);
    }
};

int gImagePercent = 0;
int imageProgress()
{
    return gImagePercent;
}

struct SystemScreenImageTest : testing::Test
{
    static void SetUpTestSuite()
    {
        Qorv::Platform::ConfigureVideo(true, true);
        // Initialised here, not by whichever test happened to run first.
        Qorv::RenderContext* context = Qorv::RenderContext::Create();
        context->Init(Qorv::RenderContextInit());
        Qorv::RenderContext::SetCurrent(context);
        // Formats bound by earlier tests' recorders are sent to this GPU anew.
        Qorv::VertexFormatManager::FlushVAT();
    }
    static void TearDownTestSuite()
    {
        Qorv::Platform::GpuShutdown();
        Qorv::Platform::ConfigureVideo(false, true);
    }
    void SetUp() override
    {
        if (!Qorv::RenderContext::smpCurrent.load()->IsSetUp())
            GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    }
};

} // namespace

TEST_F(SystemScreenImageTest, TheLoadingScreenShowsItsPictureBarAndFlipBook)
{
    QorvTest::ManualClock clock;
    HomeMenu::Init(1, true, true);
    SLoadingArt art;
    CLoadingScreen::SSettings& s = CLoadingScreen::sSettings;
    s = CLoadingScreen::SSettings();
    s.mpSpriteBank = &art.mBank;
    s.miBarX = 120;
    s.miBarY = 400;
    s.miBarWidth = 400;
    s.miBarHeight = 16;
    s.miFlipBookStart = 5;
    s.miFlipBookCount = 4;
    s.miFlipBookRefreshMs = 100;
    s.miFlipBookX = 560;
    s.miFlipBookY = 24;
    s.miFlipBookWidth = 48;
    s.miFlipBookHeight = 48;
    gImagePercent = 50;
    CLoadingScreen::SetProgressSource(&imageProgress);
    CLoadingScreen::_initPicture();
    clock.Advance(0.15); // the flip book shows its second frame
    CLoadingScreen::_pictureStep();
    const std::vector<uint8_t> pixels = lastFrame();
    CLoadingScreen::Destroy();
    CLoadingScreen::SetProgressSource(nullptr);

    const auto at = [&pixels](int x, int y) { return pixels.data() + (y * 640 + x) * 4; };
    EXPECT_GT(at(300, 408)[1], 200); // inside the bar at 50 %: 120 to 320
    EXPECT_LT(at(330, 408)[1], 50);  // past it, the background
    EXPECT_EQ(255, at(580, 40)[0]);  // flip-book frame 1 is red
    EXPECT_EQ(0, at(580, 40)[1]);
    expectLikeReference("loading_screen.png", pixels);
}

TEST_F(SystemScreenImageTest, TheErrorScreenDrawnByTheMonitorThreadShowsItsMessageInWhiteOnBlack)
{
    CSystemErrorScreen::SetMessageBlock(nullptr, 0);
    CSystemErrorScreen::SetLanguage("BRI");
    initImageScreenByHand();
    // The GPU context follows the render context to the drawing thread and back.
    // The frame loop would hand it over when it found the lock taken; this
    // thread is about to block in join instead, so it hands it over first.
    Qorv::RenderContext::smpCurrent.load()->HandOverGpu();
    std::thread monitor([] {
        CSystemErrorScreen::_systemMonitorCallback(2);
        CSystemErrorScreen::_systemMonitorCallback(0);
    });
    monitor.join();
    const std::vector<uint8_t> pixels = lastFrame();

    size_t white = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        white += pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200;
    EXPECT_GT(white, 1000u);
    EXPECT_EQ(0, pixels[(10 * 640 + 10) * 4]); // the top-left corner is black
    expectLikeReference("error_screen.png", pixels);
}

TEST_F(SystemScreenImageTest, ATextureChangedInMemoryIsUploadedAgainAtItsNextUse)
{
    uint8_t pixel[4] = {255, 0, 0, 255};
    Gx::TexObj texture;
    Gx::InitTexObj(texture, pixel, 1, 1);
    const uint8_t white[4] = {255, 255, 255, 255};
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    std::vector<uint8_t> seen;
    for (int pass = 0; pass < 3; ++pass)
    {
        if (pass == 1)
            pixel[1] = 255; // changed without telling: the old upload stays
        if (pass == 2)
            Gx::InvalidateTexObj(texture);
        context->BeginFrame();
        Gx::SetOrthographic(0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
        Gx::SetZMode(false, false);
        Gx::SetBlendMode(Gx::kBlendNone);
        Gx::SetTexture(&texture);
        Gx::DrawRect(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
        context->EndFrame();
        context->SwapBuffers();
        seen.push_back(lastFrame()[(240 * 640 + 320) * 4 + 1]);
    }
    Gx::ReleaseTexObj(texture);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255}), seen);
}

// The frame loop keeps the GPU context between frames. A screen thread that
// takes the lock meanwhile waits for it; the loop, finding the lock taken at
// its next frame, hands it over, and takes it back once the screen is done.
TEST_F(SystemScreenImageTest, AScreenThreadGetsTheGpuWhenTheFrameLoopFindsTheLockTaken)
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    ASSERT_TRUE(context->_tryAcquire()); // a frame of the loop: it keeps the context after it
    context->_release();
    std::atomic<bool> drawn{false};
    std::thread screen([context, &drawn] {
        context->BeginFrame();
        context->Clear(Qorv::Color(0, 0, 255, 255));
        context->EndFrame();
        context->SwapBuffers(); // the frame drawn before is shown, this thread's frame cleared blue
        context->BeginFrame();
        context->EndFrame();
        context->SwapBuffers();
        drawn = true;
    });
    while (!drawn)
        if (context->_tryAcquire())
            context->_release();
    screen.join();
    const std::vector<uint8_t> pixels = lastFrame();
    EXPECT_EQ(0, pixels[0]);
    EXPECT_EQ(255, pixels[2]) << "the screen thread's frame is shown";
    ASSERT_TRUE(context->_tryAcquire());
    context->_release();
}
