// The script menu: entries made by "GBL_SetUpMenu" through the "menu" library,
// their layout, focus wrap-around and activation on controller 7.
#include "tests/engine/input/InputFixture.h"

#include <lua.hpp>

#include <cstdio>
#include <string>

#include "engine/core/text/StringTable.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/2d/HudElement.h"
#include "framework/control/CoreControls.h"
#include "framework/menu/CScriptMenu.h"
#include "framework/menu/TextMenuEntry.h"
#include "framework/object/CGameObject.h"
#include "framework/script/Lua.h"
#include "framework/state/GameState.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/windows/DemoFontTestSupport.h"
#include "tests/support/BuildPaths.h"

namespace PI = Qorv::PlatformInput;

namespace {

// Two calls here have no effect: MENU_FOUR is added without an argument, so no entry is made, and
// that leaves index 3 past the last of three entries, so the change to it is dropped. The change
// to index 1 does count, because indices start at 0. "last" stays unset until Choose runs.
const char kScript[] = R"(
count = 0
function Choose(argument)
    count = count + 1
    last = argument
end
function GBL_SetUpMenu(m)
    menu.add_menuitem_text(m, "MENU_ONE", "Choose", "one")
    menu.add_menuitem_text(m, "MENU_TWO", "Choose", "two")
    menu.add_menuitem_text(m, "MENU_THREE", "Choose", "three")
    menu.add_menuitem_text(m, "MENU_FOUR", "Choose")
    menu.change_menuitem_text(m, 3, "MENU_TWO")
    menu.change_menuitem_text(m, 1, "MENU_THREE")
end
)";

// Widens char by char, which gives the right text for plain ASCII tags like the ones used here,
// not for multi-byte characters.
std::u16string wide(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Copies the 16-bit units up to the terminating zero so that the text can be compared with u""
// literals. The entry must be a TextMenuEntry, as those made by add_menuitem_text are, and must
// not be null.
std::u16string textOf(const MenuEntry* entry)
{
    const unsigned short* text = static_cast<const TextMenuEntry*>(entry)->GetText().GetString();
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(*text);
    return out;
}

class ScriptMenuTest : public InputFixture
{
protected:
    // The order matters: strings, Lua library, script and font are all in place before the menu's
    // Init(), since the entries exist once it returns and need all of them.
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        GameState::SetSysUtilsActive(false);
        InputFixture::SetUp();
        CoreControls::Init();
        mpPad = &ConnectPad(3); // physical controller 7
        Poll();
        Qorv::StringTable* strings = Qorv::StringTableManager::Instance()->GetTable(false);
        // Each tag gets its own name as its text, so a comparison of text also tells which tag an
        // entry shows.
        for (const char* tag : {"MENU_ONE", "MENU_TWO", "MENU_THREE"})
        {
            const std::u16string text = wide(tag);
            strings->Set(tag, reinterpret_cast<const unsigned short*>(text.c_str()));
        }
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        CScriptMenu::InitLuaLib();
        // The size leaves out the terminating zero of the literal, which is not part of the
        // script.
        ASSERT_EQ(0, Lua::LoadBuffer(kScript, static_cast<int>(sizeof(kScript) - 1)));
        mpMenu = new CScriptMenu();
        mpFont = QorvTest::LoadDemoFont(QorvTest::DemoDisc());
        ASSERT_NE(nullptr, mpFont);
        CScriptMenu::SSettings settings;
        std::snprintf(settings.macFontName, sizeof(settings.macFontName), "DemoFont");
        // An entry takes up its text height plus the margin, 20 + 4 = 24, so three entries
        // starting at 100 lie at 100, 124 and 148.
        settings.mfStartHeight = 100.0f;
        settings.mfTextHeight = 20.0f;
        settings.mfTextMargin = 4.0f;
        // Red with no green: Focused() tells the focused entry by a green value of 0, while the
        // other entries show 255.
        settings.mEnabledColor = Qorv::Color(255, 0, 0, 255);
        mpMenu->SetSettings(settings);
        ASSERT_EQ(0u, mpMenu->Init());
    }
    void TearDown() override
    {
        // The menu is destroyed and purged first, while the Lua state and the string table it was
        // built from still exist.
        CGameObject::DestroyObject(mpMenu);
        CGameObject::PurgeDeadObjects();
        Lua::Shutdown();
        Qorv::StringTableManager::Instance()->Clear(false);
        InputFixture::TearDown();
    }
    // Runs one frame with exactly these buttons down. The value replaces the previous one, so
    // Hold(0) is a release, and a button passed in two calls running counts as held rather than
    // pressed again. The poll comes before the update so that the menu sees the new state.
    void Hold(uint32_t buttons)
    {
        mpPad->muButtons = static_cast<uint16_t>(buttons);
        Poll();
        Advance(1.0 / 60.0);
        mpMenu->PreRenderUpdate(1.0f / 60.0f);
    }
    // lua_tonumber gives 0 for a global that is not a number, so a result of 0 does not prove that
    // the global was set.
    double Global(const char* name)
    {
        lua_State* state = Lua::GetLuaState();
        lua_getglobal(state, name);
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }
    std::string GlobalText(const char* name)
    {
        lua_State* state = Lua::GetLuaState();
        lua_getglobal(state, name);
        // The text is copied into a std::string before the pop, because Lua owns the characters
        // and may free them once the value is off the stack.
        const std::string value = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(nil)";
        lua_pop(state, 1);
        return value;
    }
    // Asks for both signs of focus, the menu's own pointer and the colour of the text, so a focus
    // change that forgets to recolour the entry fails too.
    bool Focused(unsigned index)
    {
        const TextMenuEntry* entry = static_cast<const TextMenuEntry*>(mpMenu->GetEntry(index));
        return mpMenu->GetFocusedEntry() == entry && entry->GetText().GetColor().g == 0;
    }

    PI::SPadStatus* mpPad = nullptr;
    CScriptMenu* mpMenu = nullptr;
    QorvTest::ScopedFonts mFonts;
    const Qorv::SpriteBank* mpFont = nullptr;
};

} // namespace

TEST_F(ScriptMenuTest, TheScriptsEntriesAreLaidOutDownFromTheStartHeight)
{
    ASSERT_EQ(3u, mpMenu->GetEntryCount()) << "an entry without its argument is not made";
    const float expected[] = {100.0f, 124.0f, 148.0f};
    for (unsigned i = 0; i < 3; ++i)
    {
        const Qorv::HudText& text = static_cast<const TextMenuEntry*>(mpMenu->GetEntry(i))->GetText();
        EXPECT_EQ(expected[i], text.GetY()) << i;
        EXPECT_EQ(20.0f, text.GetHeight());
        EXPECT_EQ(mpMenu->GetHudElement(), text.GetElement());
        EXPECT_EQ(mpFont, text.GetSpriteBank()) << "the menu's font, found by name";
        EXPECT_TRUE(QorvTest::FontCovers(mpFont, text.GetText().GetString())) << i;
    }
    EXPECT_EQ(3u, mpMenu->GetHudElement()->GetTextCount());
    EXPECT_EQ(u"MENU_ONE", textOf(mpMenu->GetEntry(0)));
    EXPECT_EQ(u"MENU_THREE", textOf(mpMenu->GetEntry(1))) << "changed by index";
    EXPECT_EQ(u"MENU_THREE", textOf(mpMenu->GetEntry(2))) << "an index past the last changes nothing";
    EXPECT_TRUE(Focused(0));
    EXPECT_EQ(255, static_cast<const TextMenuEntry*>(mpMenu->GetEntry(1))->GetText().GetColor().g);
}

TEST_F(ScriptMenuTest, FocusWrapsAtBothEndsAndAHeldButtonActivatesOnce)
{
    GameState::SetSysUtilsActive(true);
    // The A press must be ignored as well: had it run Choose here, the count checked further down
    // would be 2 instead of 1.
    Hold(PI::kPadUp | PI::kPadA);
    EXPECT_TRUE(Focused(0)) << "nothing moves while the system utilities are active";
    GameState::SetSysUtilsActive(false);
    // The release makes the following Up a new press; Up was already down in the frame before.
    Hold(0);
    Hold(PI::kPadUp);
    EXPECT_TRUE(Focused(2)) << "previous from the first is the last";
    Hold(PI::kPadUp);
    EXPECT_TRUE(Focused(2)) << "a held button moves once";
    Hold(0);
    Hold(PI::kPadDown);
    EXPECT_TRUE(Focused(0)) << "next from the last is the first";
    EXPECT_EQ(255, static_cast<const TextMenuEntry*>(mpMenu->GetEntry(2))->GetText().GetColor().g);
    Hold(0);
    Hold(PI::kPadDown);
    EXPECT_TRUE(Focused(1));

    // The button stays down for three frames, yet the count must end at 1, since holding is not
    // pressing again.
    for (int frame = 0; frame < 3; ++frame)
        Hold(PI::kPadA);
    EXPECT_EQ(1.0, Global("count"));
    EXPECT_EQ("two", GlobalText("last"));
    Hold(0);
    Hold(PI::kPadA);
    EXPECT_EQ(2.0, Global("count"));
}

TEST_F(ScriptMenuTest, FlushDeletesEveryEntryAndAnEmptyMenuIgnoresItsButtons)
{
    mpMenu->Flush();
    EXPECT_EQ(0u, mpMenu->GetEntryCount());
    EXPECT_EQ(0u, mpMenu->GetHudElement()->GetTextCount());
    EXPECT_EQ(nullptr, mpMenu->GetFocusedEntry());
    Hold(PI::kPadA | PI::kPadDown);
    // The script sets count to 0 when loaded, so 0 means that Choose was not run by the press on
    // the empty menu.
    EXPECT_EQ(0.0, Global("count"));
}
