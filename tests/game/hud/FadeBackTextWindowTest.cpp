// The faded-back text window read from level records: the link that needs its
// background bank, the "BackgroundTopLevel" widget with sprite 0, and the
// background's fade or pop as the owner's two flags ask.
#include "engine/gui/ScreenManager.h"
#include "engine/gui/TopLevelWidget.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/windows/CSpriteBank.h"
#include "game/hud/CFadeBackTextWindow.h"
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

using Qorv::TopLevelWidget;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// Ids of the two banks that SetUp reads. The windows take 0x6202 and up, a fresh id for each Place
// call.
constexpr uint64_t kFadeBorderId = 0x6200;
constexpr uint64_t kFadePanelId = 0x6201;

// Gives each test a restarted screen manager and two sprite banks, "Border" and "MissionPanel",
// already read. A test then only describes the window's own properties and gets the linked object
// back from Place.
class FadeBackTextWindowTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        // The text tag is a static array shared by all text windows, so one written by an earlier
        // test would otherwise still be there.
        std::memset(CTextWindow::sacTextTag, 0, sizeof CTextWindow::sacTextTag);
        // The bank records read here name no assets: none of an earlier record's may carry over.
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kFadeBorderId, "CSpriteBank", "Border", {}}));
        // The window refers to this bank by its name, "MissionPanel", not by its id, so the name
        // must match the text the tests pass as "Background Sprite Bank Name".
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kFadePanelId, "CSpriteBank", "MissionPanel", {}}));
    }
    // GoogleTest runs this even when an ASSERT in SetUp has failed. The static state is reset here
    // too, so later fixtures in the same process start without this one's widgets and assets.
    void TearDown() override
    {
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        HudTest::TearDown();
        QorvTest::StopObjectRecords();
    }
    // Reads one window record, links the placed objects and looks the window up by name. Null
    // means either that the read failed or that no object of this class is registered under the
    // name afterwards; callers cannot tell which.
    CFadeBackTextWindow* Place(uint64_t id, const char* name, PropertyListBuilder own)
    {
        SObjectRecord record{id, "CFadeBackTextWindow", name, {}};
        // The border is valid in every record, so in the failing cases only the background's name
        // differs from a window that links.
        record.List("CWindow", PropertyListBuilder().Instance("Border Sprite Bank Name", kFadeBorderId));
        record.List("CFadeBackTextWindow", own);
        if (!QorvTest::ReadObjectRecord(record))
            return nullptr;
        QorvTest::LinkAndInitPlacedObjects();
        CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(name);
        return object ? static_cast<CFadeBackTextWindow*>(object->GetAs(&CFadeBackTextWindow::s_ClassInfo)) : nullptr;
    }
};

} // namespace

TEST_F(FadeBackTextWindowTest, WithoutASpriteBankOfItsNameTheLinkFails)
{
    EXPECT_EQ(nullptr, Place(0x6202, "NoBank", PropertyListBuilder()));
    EXPECT_EQ(nullptr, Place(0x6203, "Nowhere", PropertyListBuilder().String("Background Sprite Bank Name", "Nope")));
    // The window names itself here: the name belongs to a real object, but one of the wrong class.
    EXPECT_EQ(nullptr, Place(0x6204, "NotABank", PropertyListBuilder().String("Background Sprite Bank Name", "NotABank")))
        << "an object that is no sprite bank";
    CFadeBackTextWindow* window =
        Place(0x6205, "Panel", PropertyListBuilder().String("Background Sprite Bank Name", "MissionPanel"));
    ASSERT_NE(nullptr, window);
    TopLevelWidget* background = window->GetBackground();
    ASSERT_NE(nullptr, background);
    EXPECT_STREQ("BackgroundTopLevel", background->GetName());
    // The flags are compared as a whole, so an extra flag fails the test just as a missing one
    // does.
    EXPECT_EQ(TopLevelWidget::kFlagFullScreen | TopLevelWidget::kFlagIgnoreSafeArea | TopLevelWidget::kFlagNeverFocus,
              background->GetFlags());
    // The record sets neither time, so these are the defaults.
    EXPECT_FLOAT_EQ(0.5f, window->GetFadeInTime());
    EXPECT_FLOAT_EQ(0.5f, window->GetFadeOutTime());
}

TEST_F(FadeBackTextWindowTest, TheBackgroundFadesOrPopsOnlyWhileTheOwnerAsksForIt)
{
    // The two times differ from each other and from the default of 0.5, so the transition's
    // parameter shows which one was used.
    CFadeBackTextWindow* window = Place(0x6206, "Panel",
                                        PropertyListBuilder()
                                            .String("Background Sprite Bank Name", "MissionPanel")
                                            .Float("Fade in Time (sec)", 0.75f)
                                            .Float("Fade out Time (sec)", 0.25f));
    ASSERT_NE(nullptr, window);
    TopLevelWidget* background = window->GetBackground();
    ASSERT_NE(nullptr, background);
    window->Show(-1.0f);
    EXPECT_TRUE(window->GetTopLevel()->IsManaged());
    EXPECT_FALSE(background->IsManaged()) << "the background only when asked for";
    // Closes the window again, so that the next Show is a new opening with the background flag
    // set.
    window->FastHide();

    window->SetShowBackground(true);
    window->Show(-1.0f);
    EXPECT_TRUE(background->IsManaged());
    EXPECT_EQ(TopLevelWidget::kTransitionFade, background->GetTransition().GetType());
    // Parameter 1 of a fade holds its duration: 0.75 from the fade-in time here, 0.25 from the
    // fade-out time after Hide.
    EXPECT_FLOAT_EQ(0.75f, background->GetTransition().GetParam(1));
    window->Hide();
    EXPECT_EQ(TopLevelWidget::kTransitionFade, background->GetTransition().GetType());
    EXPECT_FLOAT_EQ(0.25f, background->GetTransition().GetParam(1));

    // Skipping pops once, then the flag is clear again.
    window->SetSkipFade(true);
    window->Show(-1.0f);
    EXPECT_EQ(TopLevelWidget::kTransitionPop, background->GetTransition().GetType());
    EXPECT_FALSE(window->GetSkipFade());
    window->Hide();
    // The background is still asked for, and Show has used up the skip, so this Hide fades.
    EXPECT_EQ(TopLevelWidget::kTransitionFade, background->GetTransition().GetType());
}

// The skip flag is never set here, so the pop can come only from the zero fade-in time.
TEST_F(FadeBackTextWindowTest, AFadeTimeOfZeroPops)
{
    CFadeBackTextWindow* window = Place(0x6207, "Panel",
                                        PropertyListBuilder()
                                            .String("Background Sprite Bank Name", "MissionPanel")
                                            .Float("Fade in Time (sec)", 0.0f));
    ASSERT_NE(nullptr, window);
    window->SetShowBackground(true);
    window->Show(-1.0f);
    EXPECT_EQ(TopLevelWidget::kTransitionPop, window->GetBackground()->GetTransition().GetType());
}
