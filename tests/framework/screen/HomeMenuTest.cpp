/*
 * Tests the HOME menu without running game frames: the icon and its timer, the nested disallow
 * count, moving through the entries, and the choice of language. A manual clock stands in for
 * time, and button input goes straight to _calc. The menu's state is static, so each test starts
 * with Init and ends with Stop.
 */
#include "framework/screen/HomeMenu.h"
#include "engine/gfx/device/FrameSync.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

struct HomeMenuTest : testing::Test
{
    QorvTest::ManualClock clock;

    void SetUp() override
    {
        HomeMenu::SetConsoleLanguage(1);
        HomeMenu::Init(1, true, true);
    }
    void TearDown() override { HomeMenu::Stop(); }

    // Lets the icon run out, as the frames drawing it would.
    void runIconOut()
    {
        clock.Advance(1.5);
        HomeMenu::RenderIconIfDisplayed();
    }
};

} // namespace

// Each fade takes 0.25 s and the whole run 1.5 s. Halfway through a fade, at 0.125 s or 1.375 s,
// the alpha is 255 * 0.5 = 127.5, cut to 127.
TEST_F(HomeMenuTest, TheIconFadesInShowsAndFadesOutOnItsTimer)
{
    struct SCase
    {
        double mfAt;
        int miAlpha;
        int miState;
    };
    const SCase cases[] = {
        {0.0, 0, HomeMenu::kIconFadingIn}, {0.125, 127, HomeMenu::kIconFadingIn},  {0.25, 255, HomeMenu::kIconShown},
        {1.0, 255, HomeMenu::kIconShown},  {1.375, 127, HomeMenu::kIconFadingOut}, {1.5, 0, HomeMenu::kIconHidden},
        {3.0, 0, HomeMenu::kIconHidden},
    };
    HomeMenu::DisplayIcon();
    double now = 0.0;
    for (const SCase& c : cases)
    {
        // The table holds absolute times, while the clock moves by differences.
        clock.Advance(c.mfAt - now);
        now = c.mfAt;
        EXPECT_EQ(c.miAlpha, HomeMenu::_iconAlpha()) << "at " << c.mfAt << " s";
        EXPECT_EQ(c.miState, HomeMenu::m_IconState) << "at " << c.mfAt << " s";
    }
}

// A single late call has to pass through every state at once, as after a long stall between
// frames.
TEST_F(HomeMenuTest, AnIconJumpingPastSeveralStatesEndsHidden)
{
    HomeMenu::DisplayIcon();
    clock.Advance(10.0);
    EXPECT_EQ(0, HomeMenu::_iconAlpha());
    EXPECT_EQ(HomeMenu::kIconHidden, HomeMenu::m_IconState);
}

TEST_F(HomeMenuTest, WhileDisallowedHomeShowsTheIconAndOpensOnlyOnceEveryDisallowIsUndone)
{
    // Two disallows need two allows: the first leaves the count at 1 and returns false, the second
    // reaches 0 and returns true.
    HomeMenu::Disallow();
    HomeMenu::Disallow();
    EXPECT_FALSE(HomeMenu::Allow());
    HomeMenu::Start();
    EXPECT_FALSE(HomeMenu::m_bActive);
    EXPECT_EQ(HomeMenu::kIconFadingIn, HomeMenu::m_IconState);

    // The icon has to be hidden first, because Start does nothing while it shows.
    runIconOut();
    EXPECT_TRUE(HomeMenu::Allow());
    EXPECT_TRUE(HomeMenu::Allow()); // the count stays at 0
    HomeMenu::Start();
    EXPECT_TRUE(HomeMenu::m_bActive);
    // The open menu runs at one retrace per flip; closing it brings back two.
    EXPECT_EQ(1u, Qorv::FrameSync::GetFlipRetraceInterval());
    HomeMenu::Stop();
    EXPECT_FALSE(HomeMenu::m_bActive);
    EXPECT_EQ(2u, Qorv::FrameSync::GetFlipRetraceInterval());
}

TEST_F(HomeMenuTest, HomeDuringTheIconDoesNothingUntilTheIconIsHidden)
{
    HomeMenu::DisplayIcon();
    // Falls inside the fade-out; the further 0.1 s below completes the 1.5 s.
    clock.Advance(1.4);
    HomeMenu::RenderIconIfDisplayed();
    HomeMenu::Start();
    EXPECT_FALSE(HomeMenu::m_bActive);
    EXPECT_EQ(HomeMenu::kIconFadingOut, HomeMenu::m_IconState);
    clock.Advance(0.1);
    HomeMenu::RenderIconIfDisplayed();
    HomeMenu::Start();
    EXPECT_TRUE(HomeMenu::m_bActive);
}

TEST_F(HomeMenuTest, UpdateOfAClosedOrUninitialisedMenuReportsClosed)
{
    EXPECT_EQ(HomeMenu::kResultClosed, HomeMenu::Update());
    // Start must check this flag and refuse, leaving the menu closed.
    HomeMenu::m_bInitialized = false;
    HomeMenu::Start();
    EXPECT_FALSE(HomeMenu::m_bActive);
    EXPECT_EQ(HomeMenu::kResultClosed, HomeMenu::Update());
}

TEST_F(HomeMenuTest, TheMenuReturnsTheChosenEntryOrZeroWhenLeft)
{
    struct SCase
    {
        const char* mpName;
        std::vector<HomeMenu::SInput> mSteps;
        int miResult;
    };
    const HomeMenu::SInput up{true, false, false, false}, down{false, true, false, false};
    const HomeMenu::SInput select{false, false, true, false}, back{false, false, false, true};
    const SCase cases[] = {
        {"select at once", {select}, HomeMenu::kResultGame},
        {"down, select", {down, select}, HomeMenu::kResultSystemMenu},
        {"up wraps to the last", {up, select}, HomeMenu::kResultRestart},
        {"down three times wraps to the first", {down, down, down, select}, HomeMenu::kResultGame},
        {"back from the last entry", {up, back}, HomeMenu::kResultGame},
    };
    // Every result but the last is overwritten, so only the step that ends the menu counts. Start
    // puts the selection back on the first entry for each case.
    for (const SCase& c : cases)
    {
        HomeMenu::Start();
        int result = HomeMenu::kResultOpen;
        for (const HomeMenu::SInput& step : c.mSteps)
            result = HomeMenu::_calc(step);
        EXPECT_EQ(c.miResult, result) << c.mpName;
        HomeMenu::Stop();
    }
}

TEST_F(HomeMenuTest, TheLanguageIsTheConsolesOrTheFallbackAndEnglishOutsideTheTable)
{
    // Each row is console language, fallback, expected result. Both 7 and -1 lie outside the
    // table, so the fallback is used, and a fallback of 9 is outside too and gives 1. Language 0
    // is valid and must not be taken for unset.
    const int cases[][3] = {{3, 1, 3}, {7, 1, 1}, {7, 5, 5}, {-1, 9, 1}, {0, 2, 0}};
    for (const int* c : cases)
    {
        HomeMenu::SetConsoleLanguage(c[0]);
        HomeMenu::Init(c[1], false, true);
        EXPECT_EQ(c[2], HomeMenu::GetLanguage()) << "console " << c[0] << ", fallback " << c[1];
    }
    // The console language is static and outlives the test.
    HomeMenu::SetConsoleLanguage(1);
}
