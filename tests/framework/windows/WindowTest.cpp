// Placed windows read from level records: scaled offsets and absolute
// transition times, the link that needs a border bank, the text window's
// tree, its class-wide tag, its width for long lines, and showing, hiding
// and self-hiding through the screen manager with several transitions.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/gui/PackingWidget.h"
#include "engine/gui/ScreenManager.h"
#include "engine/gui/TextLabelWidget.h"
#include "engine/gui/TopLevelWidget.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/render/RenderSys.h"
#include "framework/windows/CTextWindow.h"
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tools/lib/2d/MetricsWriter.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Qorv::TopLevelWidget;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// The record id of the border bank that SetUp reads and Place links windows to.
constexpr uint64_t kBorderId = 0x5700;

// Gives each test a fresh screen manager, a font whose glyphs are 10 wide, and a border bank that
// windows can link to. Place turns a record into a live window, and WindowFrame or RunUntil then
// moves time on.
class WindowTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        // Restarted so that no top level of an earlier test is still managed.
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        // The tag is class-wide and outlives its window. A leftover tag would give text to a
        // window whose record has none.
        std::memset(CTextWindow::sacTextTag, 0, sizeof(CTextWindow::sacTextTag));
        // "WinFont": glyphs 10 x 24 texels, 10 wide at the default line height.
        muFont = Qorv::SpriteBankManager::Instance().AllocateBank("WinFont");
        const std::string metrics =
            Qorv::Tools::MetricsWriter().Glyph(' ', 0, 0, 10, 24, 4).Glyph('A', 10, 0, 10, 24, 4).Text();
        Qorv::SpriteBank* font = Qorv::SpriteBankManager::Instance().GetBankByID(muFont);
        ASSERT_NE(nullptr, font);
        // No textures are passed: the tests measure text, and the metrics are enough for that.
        ASSERT_TRUE(font->Create(metrics.c_str(), nullptr, 0));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kBorderId, "CSpriteBank", "Border", {}}));
    }
    void TearDown() override
    {
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        // TearDown also runs after a failed assertion in SetUp, when muFont may still be kNoBank.
        if (Qorv::SpriteBank* font = Qorv::SpriteBankManager::Instance().GetBankByID(muFont))
            font->Destroy();
        Qorv::SpriteBankManager::Instance().ReleaseBank(muFont);
        HudTest::TearDown();
        QorvTest::StopObjectRecords();
    }

    // A window record with a border bank (unless told otherwise) and the given lists.
    template <class T>
    T* Place(uint64_t id, const char* className, const char* name, PropertyListBuilder window,
             PropertyListBuilder text = PropertyListBuilder(), bool withBorder = true)
    {
        // The builder is a copy, so adding the border link leaves the caller's list as it was.
        if (withBorder)
            window.Instance("Border Sprite Bank Name", kBorderId);
        SObjectRecord record{id, className, name, {}};
        record.List("CWindow", window);
        // For other classes the text list is ignored.
        if (std::strcmp(className, "CTextWindow") == 0)
            record.List("CTextWindow", text);
        if (!QorvTest::ReadObjectRecord(record))
            return nullptr;
        // Linking can destroy the new window, as it does when the border bank is not found. The
        // window is therefore looked up by name afterwards, and null tells the test that it is
        // gone. Names within a test have to differ for this to find the right one.
        CGameObject::LinkAllPlacedObjects();
        CGameObject::InitAllPlacedObjects();
        CGameObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(name);
        return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr;
    }
    // Widens each byte to one unit and adds the closing zero that the text functions expect. This
    // suits ASCII, which is what the tests use.
    static std::vector<unsigned short> Units(const std::string& s)
    {
        std::vector<unsigned short> out(s.begin(), s.end());
        out.push_back(0);
        return out;
    }
    // Stops at the zero unit; a null text gives an empty string.
    static std::string Ascii(const unsigned short* text)
    {
        std::string out;
        for (; text && *text; ++text)
            out.push_back(static_cast<char>(*text));
        return out;
    }
    // Frames of dt until the window's top level reaches the state; the seconds taken, or -1.
    float RunUntil(CWindow* window, TopLevelWidget::TransitionState state, float dt = 0.05f, float limit = 5.0f)
    {
        // A frame is run before each check, so the result is a whole number of frames and at least
        // dt. The small allowance on the limit keeps rounding in the summed time from losing the
        // last frame.
        for (float t = dt; t <= limit + 1e-4f; t += dt)
        {
            WindowFrame(dt);
            if (window->GetTopLevel()->GetTransitionState() == state)
                return t;
        }
        return -1.0f;
    }
    // The game's frame runs first and the screen manager second. A window therefore notices the
    // end of a transition one frame after the top level has reached its new state, which is why
    // tests run an extra frame after RunUntil.
    void WindowFrame(float dt)
    {
        Frame(dt);
        Qorv::ScreenManager::Instance().Update(dt);
    }

    unsigned muFont = Qorv::SpriteBankManager::kNoBank;
};

} // namespace

TEST_F(WindowTest, OffsetsAreScaledAndPhaseTimesMadeAbsoluteWithTime3FromTheEndOfTime1)
{
    RenderSys::SetLogicalPixelScale(2.0f, 1.0f);
    CWindow* window = Place<CWindow>(0x5701, "CWindow", "Box",
                                     PropertyListBuilder()
                                         .Float("Delay Time", 0.5f)
                                         .Float("Time 1", 1.0f)
                                         .Float("Time 2", 0.5f)
                                         .Float("Time 3", 0.25f));
    ASSERT_NE(nullptr, window);
    // The record gives no offsets, so these are the defaults after scaling by 2 across and 1 down.
    EXPECT_FLOAT_EQ(0.8f, window->GetXOffset());
    EXPECT_FLOAT_EQ(0.4f, window->GetYOffset());
    const float* params = window->GetTransitionParams();
    // The delay ends at 0.5, Time 1 at 0.5 + 1.0 = 1.5 and Time 2 at 1.5 + 0.5 = 2.0. Time 3 also
    // counts from 1.5, so it ends at 1.75 and not at 2.25.
    EXPECT_FLOAT_EQ(0.5f, params[0]);
    EXPECT_FLOAT_EQ(1.5f, params[1]);
    EXPECT_FLOAT_EQ(2.0f, params[2]);
    EXPECT_FLOAT_EQ(1.75f, params[3]);
    ASSERT_NE(nullptr, window->GetTopLevel());
    EXPECT_STREQ("MenuTopLevel", window->GetTopLevel()->GetName());
    EXPECT_NE(0u, window->GetTopLevel()->GetFlags() & TopLevelWidget::kFlagIgnoreSafeArea);
    EXPECT_FALSE(window->GetTopLevel()->IsManaged()) << "not on the screen before Show";
}

TEST_F(WindowTest, AWindowWithoutItsBorderBankFailsToLinkAndIsDestroyed)
{
    // The last argument keeps Place from adding the border link by itself.
    EXPECT_EQ(nullptr,
              Place<CWindow>(0x5702, "CWindow", "NoBorder", PropertyListBuilder(), PropertyListBuilder(), false));
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("NoBorder"));
    // A reference to something that is no sprite bank fails the same way.
    EXPECT_EQ(nullptr, Place<CTextWindow>(0x5703, "CTextWindow", "WrongBorder",
                                          PropertyListBuilder().Instance("Border Sprite Bank Name", 0x5702),
                                          PropertyListBuilder(), false));
}

TEST_F(WindowTest, ShowHidesAgainSecondsAfterTheShowTransitionEndsAndTheWindowThenDisablesItself)
{
    CWindow* window = Place<CWindow>(0x5704, "CWindow", "Timed",
                                     PropertyListBuilder().Enum("Window Transition Type", 1).Float("Time 1", 1.0f));
    ASSERT_NE(nullptr, window);
    window->Show(3.0f);
    EXPECT_TRUE(window->IsShown());
    // Shown once the clock has passed the 1 s fade.
    EXPECT_FLOAT_EQ(1.25f, RunUntil(window, TopLevelWidget::kTransitionShown, 0.25f));
    WindowFrame(0.25f); // the window sees the transition end
    EXPECT_FALSE(window->IsTransitioning());
    // The 3 s count from the frame in which the window saw the transition end. Eleven frames make
    // 2.75 s, and the twelfth reaches 3 s and starts the hide.
    for (int i = 0; i < 11; ++i)
        WindowFrame(0.25f);
    EXPECT_TRUE(window->IsShown()) << "2.75 s after the transition ended";
    WindowFrame(0.25f);
    EXPECT_FALSE(window->IsShown()) << "3 s after";
    // IsShown turns false as soon as the hide begins, while the top level is still fading out.
    EXPECT_EQ(TopLevelWidget::kTransitionOut, window->GetTopLevel()->GetTransitionState());
    EXPECT_GT(RunUntil(window, TopLevelWidget::kTransitionHidden), 0.0f);
    // One more frame lets the window see that its top level is hidden, disable itself and take the
    // top level off the screen.
    WindowFrame(0.05f);
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_FALSE(window->GetTopLevel()->IsManaged());

    // Show(0) stays until Hide; a second Show or Hide changes nothing but the time.
    window->Show(0.0f);
    EXPECT_GT(RunUntil(window, TopLevelWidget::kTransitionShown), 0.0f);
    // 200 frames of 0.05 s are 10 s, well past the 3 s of the first Show, so a time left over from
    // it would be noticed.
    for (int i = 0; i < 200; ++i)
        WindowFrame(0.05f);
    EXPECT_TRUE(window->IsShown());
    window->Show(0.0f);
    EXPECT_EQ(TopLevelWidget::kTransitionShown, window->GetTopLevel()->GetTransitionState());
    window->Hide();
    window->Hide();
    EXPECT_FALSE(window->IsShown());
    // Shown again while hiding: the same top level turns back in.
    WindowFrame(0.25f);
    window->Show(0.0f);
    EXPECT_EQ(TopLevelWidget::kTransitionIn, window->GetTopLevel()->GetTransitionState());
    // The fade out had run for 0.25 s of its 1 s, so the way back takes about as long and not the
    // whole second. The tolerance is one frame of 0.05 s.
    EXPECT_NEAR(0.25f, RunUntil(window, TopLevelWidget::kTransitionShown), 0.051f);
    // No frame runs before the next check: FastHide takes the top level off the screen at once,
    // without a transition.
    window->FastHide();
    EXPECT_FALSE(window->GetTopLevel()->IsManaged());
}

TEST_F(WindowTest, EachTransitionKindShowsAndHidesAPlacedWindow)
{
    struct
    {
        int type;
        // In the order Delay Time, Time 1, Time 2, Time 3, as a record gives them. For type 14,
        // 0.1 + 0.4 = 0.5 s. For type 5, Time 2 ends at 0.2 + 0.2 = 0.4 s but Time 3 at 0.2 + 0.3
        // = 0.5 s, and the later end decides.
        float times[4];
        float shownAfter; // seconds
    } cases[] = {
        {0, {0, 0, 0, 0}, 0.05f},         // pop
        {1, {0, 0.5f, 0, 0}, 0.5f},       // fade
        {14, {0.1f, 0.4f, 0, 0}, 0.5f},   // slide from the right after a delay
        {5, {0, 0.2f, 0.2f, 0.3f}, 0.5f}, // slide from the left, expand, child fade: Time 3 from the end of Time 1
    };
    // Earlier windows stay placed while the loop runs, so each case needs an id and a name of its
    // own.
    uint64_t id = 0x5710;
    for (const auto& c : cases)
    {
        const std::string name = "Kind" + std::to_string(c.type);
        CWindow* window = Place<CWindow>(id++, "CWindow", name.c_str(),
                                         PropertyListBuilder()
                                             .Enum("Window Transition Type", c.type)
                                             .Float("Delay Time", c.times[0])
                                             .Float("Time 1", c.times[1])
                                             .Float("Time 2", c.times[2])
                                             .Float("Time 3", c.times[3]));
        ASSERT_NE(nullptr, window) << c.type;
        window->Show(0.0f);
        // The tolerance is just over half a frame, so one frame too many or too few already fails.
        EXPECT_NEAR(c.shownAfter, RunUntil(window, TopLevelWidget::kTransitionShown), 0.026f) << c.type;
        WindowFrame(0.05f);
        EXPECT_FALSE(window->IsTransitioning()) << c.type;
        window->Hide();
        EXPECT_GT(RunUntil(window, TopLevelWidget::kTransitionHidden), 0.0f) << c.type;
        WindowFrame(0.05f);
        EXPECT_FALSE(window->IsEnabled()) << c.type;
        EXPECT_FALSE(window->GetTopLevel()->IsManaged()) << c.type;
    }
}

TEST_F(WindowTest, ATextWindowBuildsItsTreeAndWidensItsLabelForALongLine)
{
    SetTexts({{"LONG", "AAAAA"}, {"SHORT", "AAA"}});
    CTextWindow* window =
        Place<CTextWindow>(0x5720, "CTextWindow", "Message", PropertyListBuilder(),
                           PropertyListBuilder().String("Text Tag", "LONG").String("Font Name", "WinFont"));
    ASSERT_NE(nullptr, window);
    TopLevelWidget* top = window->GetTopLevel();
    ASSERT_NE(nullptr, top);
    EXPECT_NE(0u, top->GetFlags() & TopLevelWidget::kFlagNeverFocus);
    Qorv::Widget* container = top->GetChild();
    ASSERT_NE(nullptr, container);
    EXPECT_STREQ("TextWindowContainer", container->GetName());
    EXPECT_TRUE(container->IsOfType(Qorv::Widget::kTypePacking));
    ASSERT_NE(nullptr, window->GetLabel());
    EXPECT_STREQ("TextWindowText", window->GetLabel()->GetName());
    const Qorv::PackingWidget::SPackRecord* record =
        static_cast<Qorv::PackingWidget*>(container)->FindRecord(window->GetLabel());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(Qorv::PackingWidget::kSideBottom, record->meSide);
    EXPECT_TRUE(record->mbExpand);

    EXPECT_EQ("AAAAA", Ascii(window->GetText()));
    // The label is 42 wide unless the widest line needs more, and then it is that line plus 4.
    // Five glyphs of 10 give 54, three fit within 42, and seven give 74. The width is worked out
    // anew for each text, so it also shrinks back.
    EXPECT_FLOAT_EQ(54.0f, window->GetLabel()->GetWidth()) << "width 42, widest line 50";
    EXPECT_FLOAT_EQ(24.0f, window->GetLabel()->GetHeight());
    EXPECT_TRUE(window->SetTextFromStringTable("SHORT"));
    EXPECT_FLOAT_EQ(42.0f, window->GetLabel()->GetWidth()) << "widest line 30";
    // The call reports success for an unknown tag as well, so the return value does not tell
    // whether the text was found.
    EXPECT_TRUE(window->SetTextFromStringTable("NO_SUCH_TAG"));
    EXPECT_EQ("", Ascii(window->GetText())) << "an unknown tag shows the empty text";
    window->SetText(Units("AAAAAAA").data());
    // Text passed in directly does not come from the string table, so the window has no string
    // entry to give.
    EXPECT_EQ(nullptr, window->GetString());
    EXPECT_FLOAT_EQ(74.0f, window->GetLabel()->GetWidth());
}

TEST_F(WindowTest, ATextWindowRecordWithoutATextTagShowsThePreviousRecordsText)
{
    SetTexts({{"FIRST", "AAAA"}});
    CTextWindow* first = Place<CTextWindow>(0x5730, "CTextWindow", "First", PropertyListBuilder(),
                                            PropertyListBuilder().String("Text Tag", "FIRST"));
    // Has to be read after the first record: this one sets a width but no tag, so the tag of the
    // first is still in place.
    CTextWindow* second = Place<CTextWindow>(0x5731, "CTextWindow", "Second", PropertyListBuilder(),
                                             PropertyListBuilder().Float("Width", 100.0f));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("AAAA", Ascii(first->GetText()));
    EXPECT_EQ("AAAA", Ascii(second->GetText())) << "the tag is class-wide";
    // The first record gives no width and keeps the default of 42, untouched by the 100 of the
    // second.
    EXPECT_FLOAT_EQ(42.0f, first->GetWrapWidth());
    EXPECT_FLOAT_EQ(100.0f, second->GetWrapWidth()) << "the other fields are the object's own";
}

TEST_F(WindowTest, DisablingAShownTextWindowStartsItsHideTransition)
{
    CTextWindow* window = Place<CTextWindow>(
        0x5740, "CTextWindow", "Hint", PropertyListBuilder().Enum("Window Transition Type", 1).Float("Time 1", 0.5f));
    ASSERT_NE(nullptr, window);
    window->Show(0.0f);
    EXPECT_GT(RunUntil(window, TopLevelWidget::kTransitionShown), 0.0f);
    // The window is not cut off: disabling it starts the 0.5 s fade out, which is still running
    // after the single frame of 0.05 s below.
    window->Disable();
    WindowFrame(0.05f);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(TopLevelWidget::kTransitionOut, window->GetTopLevel()->GetTransitionState());
}
