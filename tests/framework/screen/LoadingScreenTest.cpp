#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gui/Sprite.h"
#include "engine/gui/SpriteBank.h"
#include "engine/gui/SpriteDefinition.h"
#include "framework/screen/CLoadingScreen.h"
#include "framework/screen/HomeMenu.h"
#include "platform/PlatformInput.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/AssetPayloads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gx = Qorv::Gx;

namespace {

int gPercent = -1;
unsigned gStatus = 0;

int progress()
{
    return gPercent;
}

unsigned status()
{
    return gStatus;
}

struct LoadingScreenTest : testing::Test
{
    QorvTest::ManualClock clock;
    Qorv::SpriteDefinition mDefinitions[10] = {};
    Qorv::SpriteBank mBank;

    void SetUp() override
    {
        Qorv::RenderContext::Create();
        Qorv::PlatformInput::SelectBackend(Qorv::PlatformInput::kBackendManual);
        for (int channel = 0; channel < 4; ++channel)
        {
            Qorv::PlatformInput::SetRemoteConnected(channel, false);
            Qorv::PlatformInput::Remote(channel).mLive.muButtons = 0;
        }
        HomeMenu::Init(1, true, true);
        mBank.SetDefinitions(mDefinitions, 10);
        gPercent = -1;
        gStatus = 0;
        CLoadingScreen::SetProgressSource(&progress);
        CLoadingScreen::SetSystemStatusSource(&status);
        CLoadingScreen::SSettings& s = CLoadingScreen::sSettings;
        s = CLoadingScreen::SSettings();
        s.mpSpriteBank = &mBank;
        s.miBarX = 64;
        s.miBarY = 400;
        s.miBarWidth = 400;
        s.miBarHeight = 12;
        s.miFlipBookStart = 5;
        s.miFlipBookCount = 4;
        s.miFlipBookRefreshMs = 100;
        s.miFlipBookX = 560;
        s.miFlipBookY = 20;
        s.miFlipBookWidth = 48;
        s.miFlipBookHeight = 32;
    }
    void TearDown() override
    {
        CLoadingScreen::Destroy();
        CLoadingScreen::SetProgressSource(nullptr);
        CLoadingScreen::SetSystemStatusSource(nullptr);
        Qorv::PlatformInput::SetRemoteConnected(0, false);
    }

    // Sets the screen up as Init does, without its thread.
    void startWithoutThread() { CLoadingScreen::_initPicture(); }
};

} // namespace

TEST_F(LoadingScreenTest, TheBarIsTheGivenShareOfItsWidthAndNeverNarrowerThanOnePixel)
{
    const int cases[][3] = {{-1, 400, 1}, {0, 400, 1}, {50, 400, 200}, {100, 400, 400}, {1, 50, 1}, {33, 10, 3}};
    for (const int* c : cases)
    {
        gPercent = c[0];
        CLoadingScreen::sSettings.miBarWidth = c[1];
        EXPECT_EQ(c[2], CLoadingScreen::_barWidth()) << c[0] << " % of " << c[1];
    }
    CLoadingScreen::SetProgressSource(nullptr);
    EXPECT_EQ(1, CLoadingScreen::_barWidth());
}

TEST_F(LoadingScreenTest, ThePictureIsLaidOutInTheFrameAndItsThreadIsJoinedBeforeTheSpritesGo)
{
    CLoadingScreen::Init();
    ASSERT_TRUE(CLoadingScreen::IsRunning());
    const Qorv::Sprite* bar = CLoadingScreen::GetBarSprite();
    const Qorv::Sprite* book = CLoadingScreen::GetFlipBookSprite();
    ASSERT_NE(nullptr, bar);
    EXPECT_FLOAT_EQ(64.0f, bar->GetX());
    EXPECT_FLOAT_EQ(400.0f, bar->GetY());
    EXPECT_FLOAT_EQ(12.0f, bar->GetHeight());
    EXPECT_EQ(&mDefinitions[1], bar->GetDefinition());
    EXPECT_FLOAT_EQ(560.0f, book->GetX());
    EXPECT_FLOAT_EQ(48.0f, book->GetWidth());
    EXPECT_EQ(&mDefinitions[5], book->GetDefinition());

    CLoadingScreen::Destroy();
    EXPECT_FALSE(CLoadingScreen::IsRunning());
    EXPECT_EQ(nullptr, CLoadingScreen::GetBarSprite());
    EXPECT_EQ(nullptr, CLoadingScreen::sSettings.mpSpriteBank);
}

TEST_F(LoadingScreenTest, TheFlipBookAdvancesOncePastItsRefreshAndWrapsAtItsCount)
{
    startWithoutThread();
    std::vector<unsigned> offsets;
    for (int wake = 1; wake <= 12; ++wake) // the thread wakes every 50 ms
    {
        clock.Advance(0.05);
        CLoadingScreen::_pictureStep();
        offsets.push_back(CLoadingScreen::GetFlipBookOffset());
    }
    // Just over 100 ms per frame: a change at every third wake.
    EXPECT_EQ((std::vector<unsigned>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}), offsets);
    EXPECT_EQ(&mDefinitions[5], CLoadingScreen::GetFlipBookSprite()->GetDefinition());
}

TEST_F(LoadingScreenTest, EachPassDrawsTheSpritesAndTheBarFollowsTheProgress)
{
    startWithoutThread();
    QorvTest::RecordingGxBackend gpu;
    gPercent = 25;
    CLoadingScreen::_pictureStep();
    EXPECT_FLOAT_EQ(100.0f, CLoadingScreen::GetBarSprite()->GetWidth());
    const std::vector<Gx::Command> quads = gpu.Of(Gx::kCmdDrawQuad);
    ASSERT_EQ(3u, quads.size()); // background, bar, flip book
    EXPECT_FLOAT_EQ(640.0f, quads[0].maVertices[2].mfX);
    EXPECT_FLOAT_EQ(164.0f, quads[1].maVertices[2].mfX);
    EXPECT_EQ(0, gpu.Of(Gx::kCmdSetCopyClear).at(0).mauColor[3]); // over transparent black
    EXPECT_EQ(1u, gpu.Of(Gx::kCmdCopyDisp).size());
}

TEST_F(LoadingScreenTest, WhileTheSystemReportsAnErrorNothingIsDrawnAndTheFlipBookWaits)
{
    startWithoutThread();
    QorvTest::RecordingGxBackend gpu;
    gStatus = 1;
    clock.Advance(0.2);
    CLoadingScreen::_pictureStep();
    EXPECT_TRUE(gpu.mCommands.empty());
    EXPECT_EQ(0u, CLoadingScreen::GetFlipBookOffset());
    gStatus = 0;
    CLoadingScreen::_pictureStep();
    EXPECT_EQ(1u, CLoadingScreen::GetFlipBookOffset());
    EXPECT_EQ(1u, gpu.Of(Gx::kCmdCopyDisp).size());
}

TEST_F(LoadingScreenTest, HoldingHomeDuringALoadShowsTheIconButDoesNotOpenTheMenu)
{
    startWithoutThread();
    Qorv::PlatformInput::SetRemoteConnected(0, true);
    Qorv::PlatformInput::Remote(0).mLive.muButtons = Qorv::PlatformInput::kRemoteHome;
    CLoadingScreen::_pictureStep();
    EXPECT_EQ(HomeMenu::kIconFadingIn, HomeMenu::m_IconState);
    EXPECT_FALSE(HomeMenu::m_bActive);
    Qorv::PlatformInput::Remote(0).mLive.muButtons = 0;
}

TEST_F(LoadingScreenTest, AtMostFourTextureDictionariesAreRecordedAndDestroyReleasesThem)
{
    Qorv::RasterManager* rasters = Qorv::RasterManager::GetInstance();
    const unsigned before = rasters->GetDictionaryCount();
    unsigned handles[5];
    for (unsigned i = 0; i < 5; ++i)
    {
        QorvTest::ByteStream image(Qorv::Tools::AssetPayloads::TextureDictionary({"LoadTex" + std::to_string(i)}));
        handles[i] = rasters->ReadDictionary(image.Get(), nullptr);
        ASSERT_NE(0u, handles[i]);
    }
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(CLoadingScreen::OnTextureDictionaryLoaded(handles[i]));
    EXPECT_FALSE(CLoadingScreen::OnTextureDictionaryLoaded(handles[4]));
    EXPECT_EQ(4u, CLoadingScreen::GetTextureDictionaryCount());
    CLoadingScreen::Destroy();
    EXPECT_EQ(0u, CLoadingScreen::GetTextureDictionaryCount());
    EXPECT_EQ(before + 1, rasters->GetDictionaryCount()) << "the four recorded ones are released";
    EXPECT_EQ(nullptr, rasters->FindRaster("LoadTex0", nullptr));
    rasters->RemoveRef(handles[4], nullptr);
}

TEST_F(LoadingScreenTest, TheVideoStyleStartsItsThreadEvenWithoutAVideoName)
{
    CLoadingScreen::sSettings.miStyle = CLoadingScreen::kStyleVideo;
    CLoadingScreen::Init();
    EXPECT_TRUE(CLoadingScreen::IsRunning());
    EXPECT_EQ(nullptr, CLoadingScreen::GetBarSprite());
    CLoadingScreen::Destroy();
    EXPECT_FALSE(CLoadingScreen::IsRunning());
}

TEST_F(LoadingScreenTest, APictureWithoutASpriteBankFailsItsLinkAndDrawsNoBlocks)
{
    EXPECT_TRUE(CLoadingScreen::Link());
    CLoadingScreen::sSettings.mpSpriteBank = nullptr;
    EXPECT_FALSE(CLoadingScreen::Link());
    CLoadingScreen::_initPicture();
    QorvTest::RecordingGxBackend gpu;
    CLoadingScreen::_pictureStep();
    EXPECT_TRUE(gpu.Of(Gx::kCmdDrawQuad).empty());
    EXPECT_EQ(1u, gpu.Of(Gx::kCmdCopyDisp).size());
}
