// The "game" script functions on shell variables, save flows, text windows and
// pads, called from script against the real services.
#include "engine/core/io/SaveDataManager.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "engine/input/VibrationDevice.h"
#include "engine/shell/Variable.h"
#include "framework/control/CPadSimple.h"
#include "framework/control/CoreControls.h"
#include "framework/windows/CTextWindow.h"
#include "framework/main/CSaveData.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "platform/HostStorage.h"
#include "platform/PlatformInput.h"
#include "tests/engine/input/ControlsSetAside.h"
#include "tests/framework/media/ConversationTestSupport.h"

#include <lua.hpp>

#include "tests/framework/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace QorvTest;
namespace PI = Qorv::PlatformInput;

namespace {

// The save object and the storage setup below both use this size, so the two agree on how large a
// record is.
constexpr unsigned int kRecordSize = 16;

// Records which slots the flows encode; decoding always succeeds.
class CSlotSaveData : public CSaveData
{
public:
    unsigned int GetSizeOfSaveBuffer() override { return kRecordSize; }
    // Notes the slot, then fills the record with zeros and reports its size. The caller's buffer
    // must hold at least kRecordSize bytes.
    bool SaveAsBinary(unsigned int slot, unsigned char* buffer, unsigned int& size) override
    {
        mSaved.push_back(slot);
        std::memset(buffer, 0, kRecordSize);
        size = kRecordSize;
        return true;
    }
    bool LoadAsBinary(const unsigned char*) override { return true; }
    // The text format is refused in both directions, so a flow has to go through the binary pair
    // to succeed.
    bool SaveAsText(const char*) override { return false; }
    bool LoadAsText(const char*) override { return false; }
    void ResetGameData() override {}
    void GetSaveTitle(char* text) override { std::strcpy(text, "Title"); }
    void GetSaveDescription(char* text) override { std::strcpy(text, "Description"); }
    void GetCurrentStream(char* name) override { name[0] = '\0'; }
    unsigned int GetNumFileSystemBlocksNeeded() override { return 1; }
    unsigned int GetNumUserBlocksNeeded() override { return 1; }
    unsigned int GetNumINodesNeeded() override { return 1; }
    // Slots 1 to 4 are valid, which covers the slots 2 and 3 the test uses.
    unsigned int GetMinSlotNumber() override { return 1; }
    unsigned int GetMaxSlotNumber() override { return 4; }

    // Slots in the order they were encoded. An entry is added when a record is encoded, so an
    // empty list means no flow got that far.
    std::vector<unsigned int> mSaved;
};

// Answers the same time on each call, so input code that reads it sees no time pass.
double fixedClock()
{
    return 10.0;
}

// Adds shell variables, a Lua state and the "game" functions to the conversation fixture, whose
// SetTexts supplies the text table for tags.
class LuaLibGameShellTest : public ConversationTest
{
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        Qorv::Shell::Variable::Init();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of setup: scripts first, then the variables they
        // could reach, then the base fixture.
        Lua::Shutdown();
        Qorv::Shell::Variable::Init();
        ConversationTest::TearDown();
    }
    static int Run(const std::string& text) { return QorvTest::RunScript(text); }
    static std::string Global(const char* name) { return QorvTest::GlobalText(name); }
    static std::string Value(const std::string& text) { return QorvTest::ScriptValue(text); }
    // Lets a script reach an object through a handle, without a lookup by name. lua_setglobal pops
    // the value just pushed, so the stack is left balanced.
    static void SetHandle(const char* global, CGameObject* object)
    {
        GameLua::PushObHandle(object);
        lua_setglobal(Lua::GetLuaState(), global);
    }
    // Copies 16-bit units up to the terminating zero. A variable with no string gives an empty
    // result, the same as one holding an empty text.
    static std::u16string VariableText(const char* name)
    {
        const unsigned short* text = Qorv::Shell::Variable::GetVariableStringValue(name);
        std::u16string out;
        while (text && *text)
            out.push_back(char16_t(*text++));
        return out;
    }
};

TEST_F(LuaLibGameShellTest, MissingAndWrongTypedArgumentsAreScriptErrors)
{
    // Names such as 'Win' and 'Pad' match nothing here, but the later tests show that unknown
    // names are quietly ignored, so the errors come from the arguments.
    const char* calls[] = {
        "game.get_shell_integer()",
        "game.get_shell_integer({})",
        "game.set_shell_integer('score')",
        "game.set_shell_integer('score', 'ten')",
        "game.set_shell_text_from_tag('title')",
        "game.set_shell_text_direct(1, {})",
        "game.wii_new()",
        "game.wii_save('one')",
        "game.wii_load()",
        "game.gui_text_window_show('Win', 1)",
        "game.gui_text_window_show('Win', 'long', 'TAG')",
        "game.gui_text_window_hide()",
        "game.pad_get_analog('Pad')",
        "game.button_state('Pad', 'A')",
    };
    for (const char* call : calls)
        EXPECT_NE(0, Run(call)) << call;
}

TEST_F(LuaLibGameShellTest, ShellIntegersRoundTripAndAnUnknownOneIsNil)
{
    // Setting a variable no handle holds creates nothing.
    EXPECT_EQ("nil", Value("game.set_shell_integer('score', 3) v = game.get_shell_integer('score')"));
    // No result at all, not a pushed nil.
    EXPECT_EQ("0", Value("v = select('#', game.get_shell_integer('score'))"));
    // While this object holds the name the variable exists, and a value set from script is kept.
    Qorv::Shell::Variable score;
    ASSERT_TRUE(score.Register("score", -1));
    // The fraction is cut towards zero: -7.9 becomes -7, where rounding down would give -8.
    EXPECT_EQ("-7", Value("game.set_shell_integer('score', -7.9) v = game.get_shell_integer('score')"));
    // Now there is one result, against none for the unknown variable above.
    EXPECT_EQ("1", Value("v = select('#', game.get_shell_integer('score'))"));
    int value = 0;
    // Reads the value from the C++ side as well, so the script functions cannot agree merely with
    // each other.
    ASSERT_TRUE(Qorv::Shell::Variable::GetIntegerValue("score", value));
    EXPECT_EQ(value, -7);
}

TEST_F(LuaLibGameShellTest, ShellTextsComeFromTheTablesOrDirectly)
{
    SetTexts({{"MENU_TITLE", "Main Menu"}});
    Qorv::Shell::Variable title;
    ASSERT_TRUE(title.Register("title", -1));
    // The tag is looked up in the table set above, so the variable holds "Main Menu" and not the
    // tag.
    ASSERT_EQ(0, Run("game.set_shell_text_from_tag('title', 'MENU_TITLE')"));
    EXPECT_EQ(VariableText("title"), u"Main Menu");
    ASSERT_EQ(0, Run("game.set_shell_text_direct('title', 'Hi there')"));
    EXPECT_EQ(VariableText("title"), u"Hi there");
    // An empty string is a valid text and replaces the old one; it does not count as a missing
    // argument.
    ASSERT_EQ(0, Run("game.set_shell_text_direct('title', '')"));
    EXPECT_EQ(VariableText("title"), u"");
}

TEST_F(LuaLibGameShellTest, TextWindowShowsTheTagAndHideDisablesIt)
{
    SetTexts({{"HINT", "Press A"}});
    auto* window = new CTextWindow;
    window->SetName("Hint");
    // The global w carries a handle to the window, while the last calls in this test pass a name,
    // so both ways of naming a window are used.
    SetHandle("w", window);
    ASSERT_EQ(0, Run("game.gui_text_window_show(w, 2.5, 'HINT')"));
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(window->IsEnabled());
    std::u16string shown;
    // The window's text is zero-terminated 16-bit units, copied here into a type that can be
    // compared with a literal.
    for (const unsigned short* c = window->GetText(); *c; ++c)
        shown.push_back(char16_t(*c));
    EXPECT_EQ(shown, u"Press A");

    ASSERT_EQ(0, Run("game.gui_text_window_hide(w)"));
    EXPECT_FALSE(window->IsEnabled());
    // A name that is no window does nothing.
    EXPECT_EQ(0, Run("game.gui_text_window_show('Nobody', 1, 'HINT') game.gui_text_window_hide('Nobody')"));
    // The window was never handed to a manager, so the test deletes it itself.
    delete window;
}

TEST_F(LuaLibGameShellTest, PadFunctionsReadTheVirtualButtonsAndANonPadReadsZero)
{
    Qorv::Controls::StopVibrationService(); // it would read the clock source being swapped
    Qorv::Controls::vibration_set_thread_enabled(false);
    Qorv::Controls::InputClock::SetSource(&fixedClock);
    // With this backend the test writes the remote's sample itself and no device is read.
    PI::SelectBackend(PI::kBackendManual);
    Qorv::Controls::console_controls_set_connection_callback(nullptr);
    const QorvTest::ControlsSetAside savedControls; // the restart below forgets the game's tables and pointers
    Qorv::Controls::Init(nullptr);
    CoreControls::Init();
    PI::SetRemoteConnected(0, true);
    // A reference into the backend's own data, so the assignments below change what the next
    // Update reads.
    PI::SRemoteSample& live = PI::Remote(0).mLive;
    live.miDeviceType = PI::kDeviceStickUnit;
    live.muButtons = PI::kRemoteA;
    live.mfStick[0] = -1.0f;
    // Has to come before the pad's own update: the sample travels from the backend to the
    // controls, and from there to the pad.
    Qorv::Controls::Update();

    auto* pad = new CPadSimple;
    pad->PreCollideUpdate(1.0f / 30.0f);
    SetHandle("p", pad);
    // The index is cut to a whole number: 0.9 becomes 0, the pressed button. Rounding would give
    // 1, which the next line shows to be up.
    EXPECT_EQ("1", Value("v = game.button_state(p, 0.9)"));
    EXPECT_EQ("0", Value("v = game.button_state(p, 1)"));
    EXPECT_EQ("-1", Value("v = game.pad_get_analog(p, 0)"));
    // A negative index is out of range and reads 0, not an error.
    EXPECT_EQ("0", Value("v = game.pad_get_analog(p, -1)"));
    EXPECT_EQ("0", Value("v = game.button_state('NoPad', 0)"));
    EXPECT_EQ("0", Value("v = game.pad_get_analog('NoPad', 0)"));
    delete pad;

    PI::SetRemoteConnected(0, false);
    // Removes fixedClock, so later tests do not run with time standing still.
    Qorv::Controls::InputClock::SetSource(nullptr);
}

TEST_F(LuaLibGameShellTest, SaveFunctionsStartTheFlowsForTheGivenSlot)
{
    // Storage work stays pending until it is completed by hand. This keeps the storage busy after
    // the save, which the refusal below depends on.
    Qorv::Platform::StorageSetManualCompletion(true);
    Qorv::SaveDataManager::InitStruct init = {5, static_cast<int>(kRecordSize), 8};
    Qorv::SaveDataManager::Init(&init);
    {
        // The inner scope keeps the save data alive until CSaveData::Shutdown has run, and
        // destroys it before the storage manager shuts down.
        CSlotSaveData data;
        CSaveData::Init();
        ASSERT_TRUE(Qorv::SaveDataManager::SavingIsEnabled());

        ASSERT_EQ(0, Run("game.wii_new(2)"));
        EXPECT_TRUE(CSaveData::IsAutosaveEnabled());
        EXPECT_EQ(CSaveData::GetAutosaveSlot(), 2);
        // Starting a new game chooses slot 2 for autosaves but encodes nothing yet.
        EXPECT_TRUE(data.mSaved.empty());

        ASSERT_EQ(0, Run("game.wii_save(3)"));
        // The record is encoded during the call itself. Its buffer stays held because the write
        // has not been completed.
        EXPECT_EQ(data.mSaved, std::vector<unsigned int>{3u});
        EXPECT_TRUE(CSaveData::IsBufferHeld());
        // A second flow is refused while the storage is busy.
        ASSERT_EQ(0, Run("game.wii_save(2) game.wii_load(2)"));
        // The list is unchanged, so the refused save stopped before encoding, and the refusal
        // raised no script error.
        EXPECT_EQ(data.mSaved, std::vector<unsigned int>{3u});
        // The two that do nothing take any arguments.
        EXPECT_EQ(0, Run("game.save_game(1) game.load_game()"));
        CSaveData::Shutdown();
    }
    Qorv::SaveDataManager::Shutdown();
    // Returns storage to completing by itself for the tests that follow.
    Qorv::Platform::StorageSetManualCompletion(false);
}

} // namespace
