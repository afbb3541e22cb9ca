/*
 * Tests the loading screen: its bar, flip book, thread, recorded texture dictionaries and the
 * property record that configures it. The fixture builds a render context and a small sprite bank,
 * fills the static settings, and supplies progress and system status from two globals. Most
 * drawing tests set up the picture without its thread and call the step themselves against a
 * manual clock, so every wake is repeatable; two tests start the real thread through Init.
 * Settings, sources and recorded dictionaries are static, so TearDown destroys the screen and
 * clears the sources. The last tests read object records as a level load would.
 */
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/core/asset/LoadProgress.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderContextInit.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/screen/CLoadingScreen.h"
#include "framework/screen/HomeMenu.h"
#include "framework/windows/CSpriteBank.h"
#include "platform/PlatformInput.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/stream/AssetPayloads.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using SSettings = CLoadingScreen::SSettings;

namespace {

// The progress and status sources are plain functions without arguments, so the values they report
// have to live at file scope. SetUp resets both, and a test changes them to steer the screen.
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

// Which of the fixture bank's images a sprite shows: image i starts at texel column 10 i.
int imageOf(const Qorv::Sprite* sprite)
{
    float u, v;
    sprite->GetSourceTopLeft(u, v);
    // Integer division gives the image from its left edge: column 50 is image 5, and anything up
    // to 59 would still be 5.
    return static_cast<int>(u) / 10;
}

// Sets the whole screen up by hand, with fields chosen so that positions and sizes are easy to
// tell apart in the checks.
struct LoadingScreenTest : QorvTest::ObjectModelTest
{
    QorvTest::ManualClock clock;
    Qorv::SpriteBank mBank;

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Qorv::RenderContext::SetCurrent(Qorv::RenderContext::Create());
        Qorv::RenderContext::GetCurrent()->Init(Qorv::RenderContextInit());
        Qorv::PlatformInput::SelectBackend(Qorv::PlatformInput::kBackendManual);
        // Every channel is disconnected with its buttons cleared, so no press left by another test
        // can reach the HOME handling.
        for (int channel = 0; channel < 4; ++channel)
        {
            Qorv::PlatformInput::SetRemoteConnected(channel, false);
            Qorv::PlatformInput::Remote(channel).mLive.muButtons = 0;
        }
        HomeMenu::Init(1, true, true);
        // The text the bank is built from: the image count, then one line per image. Image 3, for
        // example, is "3 s 30 0 39 9 0", whose left edge at 30 is what imageOf relies on.
        std::string metrics = "10\n";
        for (int i = 0; i < 10; ++i)
            metrics +=
                std::to_string(i) + " s " + std::to_string(10 * i) + " 0 " + std::to_string(10 * i + 9) + " 9 0\n";
        mBank.Create(metrics.c_str(), nullptr, 0);
        gPercent = -1;
        gStatus = 0;
        CLoadingScreen::SetProgressSource(&progress);
        CLoadingScreen::SetSystemStatusSource(&status);
        CLoadingScreen::SSettings& s = CLoadingScreen::sSettings;
        // Assigning a fresh struct first gives the fields not set below, such as the style and the
        // loop frames, their defaults whatever the previous test left.
        s = CLoadingScreen::SSettings();
        s.mpSpriteBank = &mBank;
        s.miBarX = 64;
        s.miBarY = 400;
        s.miBarWidth = 400;
        s.miBarHeight = 12;
        // Images 5 to 8 form the flip book, which keeps clear of image 1 used by the bar and stays
        // inside the bank's ten.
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
        // First in line, since it ends a thread that a failed test may have left running; only
        // then are the sources that the screen calls removed, and the base fixture torn down last.
        CLoadingScreen::Destroy();
        CLoadingScreen::SetProgressSource(nullptr);
        CLoadingScreen::SetSystemStatusSource(nullptr);
        Qorv::PlatformInput::SetRemoteConnected(0, false);
        ObjectModelTest::TearDown();
    }

    // Sets the screen up as Init does, without its thread.
    void startWithoutThread() { CLoadingScreen::_initPicture(); }
};

} // namespace

TEST_F(LoadingScreenTest, TheBarIsTheGivenShareOfItsWidthAndNeverNarrowerThanOnePixel)
{
    // Rows are percent, full width, expected width. Results are cut, so 33 % of 10 is 3.3 and
    // gives 3, and 1 % of 50 is 0.5, which would be 0 and is raised to 1. Unknown progress (-1)
    // and a negative width end at 1 as well. The INT_MAX rows need a product wider than int, as
    // 100 * INT_MAX would overflow.
    const int cases[][3] = {{-1, 400, 1}, {0, 400, 1}, {50, 400, 200},          {100, 400, 400},
                            {1, 50, 1},   {33, 10, 3}, {100, INT_MAX, INT_MAX}, {50, INT_MAX, INT_MAX / 2},
                            {50, -400, 1}};
    for (const int* c : cases)
    {
        gPercent = c[0];
        CLoadingScreen::sSettings.miBarWidth = c[1];
        EXPECT_EQ(c[2], CLoadingScreen::_barWidth()) << c[0] << " % of " << c[1];
    }
    // Without a source of its own the bar follows the loader's progress.
    CLoadingScreen::SetProgressSource(nullptr);
    CLoadingScreen::sSettings.miBarWidth = 400;
    Qorv::LoadProgress::Reset();
    // With the goal at 0 there is nothing to divide by, and the bar stays at its minimum.
    EXPECT_EQ(1, CLoadingScreen::_barWidth()) << "no goal yet";
    Qorv::LoadProgress::SetGoal(200);
    Qorv::LoadProgress::AddProgress(150);
    // 150 of 200 is 75 %, and 75 % of 400 is 300.
    EXPECT_EQ(300, CLoadingScreen::_barWidth());
    // The loader's progress is global; it is cleared so that later tests don't start with 150
    // already counted.
    Qorv::LoadProgress::Reset();
}

TEST_F(LoadingScreenTest, ThePictureIsLaidOutInTheFrameAndItsThreadIsJoinedBeforeTheSpritesGo)
{
    // Starts the real thread. The checks that follow look at positions, fixed sizes and images,
    // none of which depend on how many steps the thread has taken.
    CLoadingScreen::Init();
    ASSERT_TRUE(CLoadingScreen::IsRunning());
    const Qorv::Sprite* bar = CLoadingScreen::GetBarSprite();
    const Qorv::Sprite* book = CLoadingScreen::GetFlipBookSprite();
    ASSERT_NE(nullptr, bar);
    EXPECT_FLOAT_EQ(64.0f, bar->GetX());
    EXPECT_FLOAT_EQ(400.0f, bar->GetY());
    EXPECT_FLOAT_EQ(12.0f, bar->GetHeight());
    EXPECT_EQ(1, imageOf(bar));
    EXPECT_FLOAT_EQ(560.0f, book->GetX());
    EXPECT_FLOAT_EQ(48.0f, book->GetWidth());
    // The flip book opens on its start index, image 5. The clock stands still during the test, so
    // the running thread has no reason to turn the page.
    EXPECT_EQ(5, imageOf(book));

    // After this the bar and book pointers above are stale; the checks ask the screen again
    // instead of using them.
    CLoadingScreen::Destroy();
    EXPECT_FALSE(CLoadingScreen::IsRunning());
    EXPECT_EQ(nullptr, CLoadingScreen::GetBarSprite());
    // Destroy resets the settings too, so the next load can't draw from a bank that may be gone.
    EXPECT_EQ(nullptr, CLoadingScreen::sSettings.mpSpriteBank);
}

// The page turns only when more than the refresh time has passed, not when exactly that much has.
// At wake 2 the elapsed time is 100 ms, which is not enough; at wake 3 it is 150 ms, and counting
// starts anew. The changes therefore fall on wakes 3, 6, 9 and 12.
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
    // The fourth change takes offset 3 back to 0, because the count is 4, and the sprite shows the
    // start image again.
    EXPECT_EQ(5, imageOf(CLoadingScreen::GetFlipBookSprite()));
}

TEST_F(LoadingScreenTest, EachPassDrawsTheSpritesAndTheBarFollowsTheProgress)
{
    startWithoutThread();
    // Created after the setup, so it records just the commands of the step under test.
    QorvTest::RecordingGxBackend gpu;
    gPercent = 25;
    CLoadingScreen::_pictureStep();
    // 25 % of the 400 set in SetUp.
    EXPECT_FLOAT_EQ(100.0f, CLoadingScreen::GetBarSprite()->GetWidth());
    EXPECT_EQ(3u, CLoadingScreen::GetRenderer()->GetLastDrawn()); // background, bar, flip book
    // The clear colour is set more than once in a step. The first setting is the screen's own and
    // the last is the one left behind for whatever draws next, so the order of the two matters.
    EXPECT_EQ(0, gpu.Of(Gx::kCmdSetCopyClear).at(0).mauColor[3]); // over transparent black
    EXPECT_EQ(255, gpu.Of(Gx::kCmdSetCopyClear).back().mauColor[3]) << "the game's frames copy over opaque black";
    // One copy to the display means that the step shows exactly one frame.
    EXPECT_EQ(1u, gpu.Of(Gx::kCmdCopyDisp).size());
}

TEST_F(LoadingScreenTest, WhileTheSystemReportsAnErrorNothingIsDrawnAndTheFlipBookWaits)
{
    startWithoutThread();
    QorvTest::RecordingGxBackend gpu;
    gStatus = 1;
    // 200 ms is well past the 100 ms refresh, so the page would have turned had the step not
    // stopped at the error.
    clock.Advance(0.2);
    CLoadingScreen::_pictureStep();
    EXPECT_TRUE(gpu.mCommands.empty());
    EXPECT_EQ(0u, CLoadingScreen::GetFlipBookOffset());
    gStatus = 0;
    // No further time passes before this step, yet the page turns: the time spent in the error
    // still counts. It turns by one, not two, though 200 ms is twice the refresh.
    CLoadingScreen::_pictureStep();
    EXPECT_EQ(1u, CLoadingScreen::GetFlipBookOffset());
    EXPECT_EQ(1u, gpu.Of(Gx::kCmdCopyDisp).size());
}

// The step polls the remote itself, as no game frame runs during a load. A press reaches the menu
// while it is disallowed, so the icon starts to fade in and the menu stays shut.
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
    // Other dictionaries may already be loaded, so the later count is compared with this one.
    const unsigned before = rasters->GetDictionaryCount();
    unsigned handles[5];
    for (unsigned i = 0; i < 5; ++i)
    {
        QorvTest::ByteStream image(Qorv::Tools::AssetPayloads::TextureDictionary({"LoadTex" + std::to_string(i)}));
        handles[i] = Qorv::RasterDictionaryFile::Read(image.Get(), nullptr);
        // A handle of 0 would mean that the read failed, and the rest of the test would prove
        // nothing.
        ASSERT_NE(0u, handles[i]);
    }
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(CLoadingScreen::OnTextureDictionaryLoaded(handles[i]));
    // The return value tells the caller whether the screen has taken charge of the dictionary. For
    // the fifth it has not, so Destroy leaves it loaded.
    EXPECT_FALSE(CLoadingScreen::OnTextureDictionaryLoaded(handles[4]));
    EXPECT_EQ(4u, CLoadingScreen::GetTextureDictionaryCount());
    CLoadingScreen::Destroy();
    EXPECT_EQ(0u, CLoadingScreen::GetTextureDictionaryCount());
    EXPECT_EQ(before + 1, rasters->GetDictionaryCount()) << "the four recorded ones are released";
    EXPECT_EQ(nullptr, rasters->FindRaster("LoadTex0", nullptr));
    // The refused dictionary is still the test's to release.
    rasters->RemoveRef(handles[4], nullptr);
}

// The video style has no bar or flip book, so the bar sprite stays null while the thread runs. The
// name is empty here, and Init and Destroy must still work as a pair.
TEST_F(LoadingScreenTest, TheVideoStyleStartsItsThreadEvenWithoutAVideoName)
{
    CLoadingScreen::sSettings.miStyle = CLoadingScreen::kStyleVideo;
    CLoadingScreen::Init();
    EXPECT_TRUE(CLoadingScreen::IsRunning());
    EXPECT_EQ(nullptr, CLoadingScreen::GetBarSprite());
    CLoadingScreen::Destroy();
    EXPECT_FALSE(CLoadingScreen::IsRunning());
}

// With no bank there are no images, so the background and the flip book are not even created, and
// the renderer holds a single object. The bar needs no texture: it is drawn as a plain coloured
// block and still follows the progress, 50 % of 400 being 200.
TEST_F(LoadingScreenTest, APictureWithoutASpriteBankDrawsItsBarAlone)
{
    // Must come before _initPicture, which decides from the bank which sprites to make.
    CLoadingScreen::sSettings.mpSpriteBank = nullptr;
    CLoadingScreen::_initPicture();
    QorvTest::RecordingGxBackend gpu;
    gPercent = 50;
    CLoadingScreen::_pictureStep();
    EXPECT_EQ(1u, CLoadingScreen::GetRenderer()->GetLastDrawn()) << "no picture and no flip book drawn as white blocks";
    EXPECT_EQ(1u, CLoadingScreen::GetRenderer()->GetObjectCount());
    const Qorv::Sprite* bar = CLoadingScreen::GetBarSprite();
    EXPECT_FLOAT_EQ(64.0f, bar->GetX());
    EXPECT_FLOAT_EQ(200.0f, bar->GetWidth());
    EXPECT_EQ(255, bar->GetColor().g);
    EXPECT_EQ(1u, gpu.Of(Gx::kCmdCopyDisp).size());
}

TEST_F(LoadingScreenTest, ARecordNamesEveryPropertyWithItsType)
{
    using namespace QorvTest::PropertyType;
    // The lists are compared in order as well as by content, so moving a property fails the test
    // just as renaming one does.
    const std::vector<QorvTest::Label> expected = {{"Load Screen Style", kEnum}, {"FMV Name (for FMV style)", kString},
                                                   {"Sprite Bank", kInstance},   {"Loading Bar X", kInt},
                                                   {"Loading Bar Y", kInt},      {"Loading Bar Width", kInt},
                                                   {"Loading Bar Height", kInt}, {"FlipBook Start Index", kInt},
                                                   {"FlipBook Count", kInt},     {"FlipBook Refresh (ms)", kInt},
                                                   {"FlipBook X", kInt},         {"FlipBook Y", kInt},
                                                   {"FlipBook Width", kInt},     {"FlipBook Height", kInt},
                                                   {"Loop Begin Frame", kInt},   {"Loop End Frame", kInt}};
    // The class is looked up by name below, which is how a record finds it, so the object records
    // have to be started first.
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    EXPECT_EQ(expected, QorvTest::ListedLabels(CLoadingScreen::sPropertyList));
    EXPECT_EQ(&CLoadingScreen::sPropertyList, Qorv::PropertyObjectFactory::FindPropertyList("CLoadingScreen"));
    EXPECT_NE(nullptr, Qorv::PropertyObjectFactory::FindClassInfo("CLoadingScreen"));
    QorvTest::StopObjectRecords();
}

// Plays two loads in a row. The first record sets every field and links a sprite bank; after
// Destroy, the second sets a single field, and everything else must be back at its default.
TEST_F(LoadingScreenTest, ARecordConfiguresTheScreenAndTheNextRecordStartsFromTheDefaults)
{
    // Pairs each property name with the setting it fills, so one table serves to write the record
    // and to check the result in both loads.
    const std::pair<const char*, int SSettings::*> ints[] = {
        {"Loading Bar X", &SSettings::miBarX},
        {"Loading Bar Y", &SSettings::miBarY},
        {"Loading Bar Width", &SSettings::miBarWidth},
        {"Loading Bar Height", &SSettings::miBarHeight},
        {"FlipBook Start Index", &SSettings::miFlipBookStart},
        {"FlipBook Count", &SSettings::miFlipBookCount},
        {"FlipBook Refresh (ms)", &SSettings::miFlipBookRefreshMs},
        {"FlipBook X", &SSettings::miFlipBookX},
        {"FlipBook Y", &SSettings::miFlipBookY},
        {"FlipBook Width", &SSettings::miFlipBookWidth},
        {"FlipBook Height", &SSettings::miFlipBookHeight},
        {"Loop Begin Frame", &SSettings::miLoopBegin},
        {"Loop End Frame", &SSettings::miLoopEnd},
    };
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    const uint64_t kBank = 0x4C53000100000002ull;
    // The stream's sprite-bank object, as its record would make it.
    CSpriteBank::sAssets = CSpriteBank::SAssets();
    // One image is enough, as this test never draws the picture.
    CSpriteBank::sAssets.mpMetrics = "1\n0 s 0 0 7 7 0 0\n";
    void* made = CSpriteBank::CreateOb();
    // The object takes its name from here; the check after the purge looks the bank up under the
    // same name.
    Qorv::PropertyObjectFactory::SetCurrentName("LoadingBank");
    ASSERT_TRUE(CSpriteBank::StaticPostStuff(made));
    auto* bankObject = static_cast<CSpriteBank*>(made);
    CSpriteBank::sAssets = CSpriteBank::SAssets();
    // The record refers to the bank by id alone, so the id must be registered before the record is
    // read.
    Qorv::UidRegistry::Register(kBank, made);
    PropertyListBuilder properties;
    // A name of 40 characters is longer than the field, which keeps 31 and the terminator.
    properties.Enum("Load Screen Style", 1).String("FMV Name (for FMV style)", std::string(40, 'v'));
    properties.Instance("Sprite Bank", kBank);
    // Each property gets a value of its own, 100 for the first, 101 for the second and so on, so
    // two fields swapped by mistake would show.
    for (size_t i = 0; i < std::size(ints); ++i)
        properties.Int(ints[i].first, 100 + static_cast<int>(i));
    SObjectRecord record;
    record.id = 0x4C53000100000001ull;
    record.className = "CLoadingScreen";
    record.name = "LoadingScreen";
    record.List("CLoadingScreen", properties);
    ASSERT_TRUE(QorvTest::ReadObjectRecord(record));
    // Reading the record only stores the values; Link is checked separately, as its result tells
    // whether a record has arrived.
    ASSERT_TRUE(CLoadingScreen::Link());

    // Refers to the static settings, so it stays valid through Destroy and shows the second
    // record's values further down.
    const SSettings& s = CLoadingScreen::sSettings;
    EXPECT_EQ(CLoadingScreen::kStyleVideo, s.miStyle);
    EXPECT_EQ(std::string(31, 'v'), s.mszVideoName) << "cut to the field";
    EXPECT_EQ(made, s.mpSpriteBankObject);
    EXPECT_EQ(bankObject->GetBank(), s.mpSpriteBank) << "the picture draws from the object's bank";
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(100 + static_cast<int>(i), s.*ints[i].second) << ints[i].first;

    QorvTest::StopObjectRecords();
    // The screen disposes of the bank object that its record named. Death is only marked here: the
    // object can still be queried until PurgeDeadObjects, and its bank leaves the manager then.
    CLoadingScreen::Destroy();
    EXPECT_FALSE(bankObject->IsEnabled());
    EXPECT_TRUE(bankObject->IsDead()) << "marked for death with the screen";
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, Qorv::SpriteBankManager::Instance().GetBankByName("LoadingBank"));
    EXPECT_FALSE(CLoadingScreen::Link()) << "no record since Destroy";
    ASSERT_TRUE(QorvTest::StartObjectRecords()); // the next load
    record.id = 0x4C53000100000003ull;
    // The record object is reused, so the first load's property list has to go or it would be sent
    // again.
    record.lists.clear();
    // A single property, so any other value still standing afterwards can only come from the first
    // load.
    record.List("CLoadingScreen", PropertyListBuilder().Int("Loading Bar X", 7));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(record));
    EXPECT_TRUE(CLoadingScreen::Link());
    EXPECT_EQ(7, s.miBarX);
    EXPECT_EQ(CLoadingScreen::kStylePicture, s.miStyle);
    EXPECT_STREQ("", s.mszVideoName);
    EXPECT_EQ(nullptr, s.mpSpriteBankObject);
    // Starts at 1 because entry 0 is the Loading Bar X that this record did set.
    for (size_t i = 1; i < std::size(ints); ++i)
        EXPECT_EQ(0, s.*ints[i].second) << ints[i].first;
    QorvTest::StopObjectRecords();
}
