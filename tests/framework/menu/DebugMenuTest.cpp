// Developer menus: titles within their 64-byte fields, the option pool and
// the menu pool.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/menu/CDebugMenu.h"
#include "framework/menu/CDebugMenuManager.h"
#include "framework/menu/CDebugMenuOption.h"

// The long titles show where the text is cut. 60 characters leave room for three more, so " : On"
// shrinks to " : " and " [MENU]" to " [M"; 63 characters leave no room for a mark.
TEST(DebugMenuOption, DisplayTitlesShowTheChoiceOrTheMenuMarkAndStayWithinSixtyThreeCharacters)
{
    static const char* const kChoices[] = {"Off", "On"};
    const std::string long60(60, 'a'), long63(63, 'b'), long100(100, 'c');
    const struct
    {
        uint32_t type;
        std::string title;
        std::string base;
        std::string display;
    } cases[] = {
        {CDebugMenuOption::kTypePlain, "Speed", "Speed", "Speed"},
        {CDebugMenuOption::kTypeSelection, "Fog", "Fog", "Fog : On"},
        {CDebugMenuOption::kTypeSubMenu, "Cameras", "Cameras", "Cameras [MENU]"},
        {CDebugMenuOption::kTypeSubMenu, long63, long63, long63},
        {CDebugMenuOption::kTypePlain, long100, long100.substr(0, 63), long100.substr(0, 63)},
        {CDebugMenuOption::kTypeSelection, long60, long60, long60 + " : "},
        {CDebugMenuOption::kTypeSubMenu, long60, long60, long60 + " [M"},
    };
    for (const auto& c : cases)
    {
        CDebugMenuOption option;
        option.SetType(c.type);
        // Every type gets the choices, with index 1 selecting "On", so only the type decides
        // whether the choice is shown.
        option.SetChoices(kChoices, 2, 1);
        option.SetBaseTitle(c.title.c_str());
        EXPECT_EQ(c.base, option.GetBaseTitle()) << c.title;
        EXPECT_EQ(c.display, option.GetDisplayTitle()) << c.title;
        // Staying below the field size leaves room for the terminating zero.
        EXPECT_LT(std::strlen(option.GetDisplayTitle()), CDebugMenuOption::kTitleSize);
    }
    const Qorv::Color& white = _gDebugTextColor;
    EXPECT_TRUE(white.r == 255 && white.g == 255 && white.b == 255 && white.a == 255);
}

TEST(DebugMenu, OptionsComeFromAPoolOfThirtyTwoAndIndexesBeyondTheCountGiveNull)
{
    auto menu = std::make_unique<CDebugMenu>();
    for (unsigned i = 0; i < CDebugMenu::kMaxOptions; ++i)
        ASSERT_NE(nullptr, menu->AddOption(CDebugMenuOption::kTypePlain, "x")) << i;
    // A full pool gives null and leaves the count at 32, so callers have to check the result.
    EXPECT_EQ(nullptr, menu->AddOption(CDebugMenuOption::kTypePlain, "one too many"));
    EXPECT_EQ(32u, menu->GetOptionCount());
    EXPECT_NE(nullptr, menu->GetOption(31));
    EXPECT_EQ(nullptr, menu->GetOption(32));
    EXPECT_EQ(nullptr, menu->GetOption(-1));
    // Clearing empties the menu and makes its options available again; without that, the last line
    // would get null.
    menu->Clear();
    EXPECT_EQ(nullptr, menu->GetOption(0));
    EXPECT_STREQ("again", menu->AddOption(CDebugMenuOption::kTypePlain, "again")->GetDisplayTitle());
}

TEST(DebugMenuManager, MenusComeFromAFixedPoolAndAFreedMenuCanBeTakenOnce)
{
    CDebugMenuManager manager(13);
    ASSERT_EQ(13u, manager.GetMenuCount());
    CDebugMenu* menus[13];
    // The loop variable is a reference, so each allocated menu is stored in the array.
    for (CDebugMenu*& menu : menus)
        ASSERT_NE(nullptr, menu = manager.AllocMenu());
    EXPECT_EQ(nullptr, manager.AllocMenu());
    manager.FreeMenu(menus[4]);
    manager.FreeMenu(menus[4]); // twice: still one free menu
    auto foreign = std::make_unique<CDebugMenu>();
    // A menu that is not from this pool is ignored, so the free count stays at 1.
    manager.FreeMenu(foreign.get());
    EXPECT_EQ(1u, manager.GetFreeCount());
    // Only one menu is free, so it must be the very one that was given back.
    EXPECT_EQ(menus[4], manager.AllocMenu());

    // The stack of open menus is separate from the pool. Popping it while empty gives null, and
    // the last menu pushed comes off first.
    EXPECT_EQ(nullptr, manager.PopMenu());
    EXPECT_TRUE(manager.PushMenu(menus[0]));
    EXPECT_TRUE(manager.PushMenu(menus[1]));
    EXPECT_EQ(menus[1], manager.GetTopMenu());
    EXPECT_EQ(menus[1], manager.PopMenu());
    EXPECT_EQ(menus[0], manager.GetTopMenu());
}
