// Interactive shell kinds: focus, commands and the variables they show.
#include "engine/shell/Interactive.h"
#include "tests/engine/shell/ShellTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Qorv::Tools::ShellData;
namespace Shell = Qorv::Shell;

// n empty frames; the first names the kind and holds the given variables.
SFrameArray Frames(uint16_t id, const char* kind, int n, SVariables variables = {})
{
    // The first frame is written unconditionally, so n must be at least 1. The caller's variables
    // follow movietype in the order given.
    SFrameArray array;
    array.id = id;
    array.frames.resize(static_cast<size_t>(n));
    array.frames[0].hasVariables = true;
    array.frames[0].variables = {{"movietype", kind}};
    for (auto& v : variables)
        array.frames[0].variables.push_back(v);
    return array;
}

// Places frame array arrayId at the origin under a name. The variables belong to this one
// placement, so several instances can share a frame array and still differ, as the radio buttons
// do by index.
SObject Instance(uint16_t arrayId, const char* name, SVariables variables = {})
{
    SObject object = SObject::Sequence(arrayId, name, 0, 0);
    object.instanceVariables = std::move(variables);
    return object;
}

// The fixture owns the loaded chunk because the tests work on raw pointers into its page.
// Resetting or replacing mpChunk ends the use of each page or button taken from it.
class ShellInteractiveTest : public QorvTest::ShellTest
{
protected:
    // One page holding the objects; frame arrays 1.. are theirs.
    Shell::Page* LoadPage(std::vector<SFrameArray> arrays, std::vector<SObject> objects)
    {
        SChunk source;
        source.bankName = "Kinds";
        SFrame page;
        page.objects = std::move(objects);
        // The page's own array has id 0, so arrays passed in must use other ids.
        arrays.push_back({0, {page}});
        source.frameArrays = std::move(arrays);
        source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
        // A failed load leaves mpChunk null and becomes a null page, which the tests check before
        // looking up objects.
        mpChunk = Load(source);
        return mpChunk ? mpChunk->GetPageBank().Find("Main") : nullptr;
    }
    std::unique_ptr<Shell::Chunk> mpChunk;
};

TEST_F(ShellInteractiveTest, TheEngineRegistersItsTenKindsInOrder)
{
    const char* names[] = {"sequence", "animation",       "oneshot",     "button",           "slider",
                           "flipbook", "variabledisplay", "radiobutton", "multistatebutton", "localizedimage"};
    // Each id pairs with the name at the same index. The ids are not ascending: oneshot has 8 and
    // stands between animation with 4 and button with 5.
    const unsigned ids[] = {3, 4, 8, 5, 6, 7, 9, 10, 11, 12};
    EXPECT_EQ(10u, Shell::ObjectFactory::GetKindCount());
    for (unsigned i = 0; i < 10; ++i)
    {
        // Starting from 0, which no kind here uses, keeps a lookup that leaves id untouched from
        // passing on the previous kind's value.
        unsigned id = 0;
        EXPECT_NE(nullptr, Shell::ObjectFactory::FindCreator(names[i], id)) << names[i];
        EXPECT_EQ(ids[i], id) << names[i];
    }
}

TEST_F(ShellInteractiveTest, ButtonsShowTheirFocusAndCountFocusCommandsAsHandled)
{
    SFrameArray frames = Frames(1, "button", 2);
    Shell::Page* page = LoadPage({frames}, {Instance(1, "Play")});
    ASSERT_TRUE(page);
    // The cast yields null unless the movietype variable really produced a button, so it checks
    // the kind as well as the name.
    auto* button = dynamic_cast<Shell::Button*>(page->FindSequence("Play"));
    ASSERT_NE(nullptr, button);
    // The return value tells whether the command was handled: 1 for yes, 0 for no.
    EXPECT_EQ(1, button->ExecuteCommand("GAINFOCUS", 0, nullptr));
    EXPECT_TRUE(button->IsFocused());
    EXPECT_EQ(0, button->ExecuteCommand("gainfocus", 0, nullptr)) << "names are case-sensitive";
    EXPECT_EQ(1, button->ExecuteCommand("LOSEFOCUS", 0, nullptr));
    EXPECT_FALSE(button->IsFocused());
    EXPECT_EQ(0, button->ExecuteCommand("ACCEPT", 0, nullptr)) << "no handler in the bank";
}

TEST_F(ShellInteractiveTest, MultiStateButtonsShowTheStateOfTheirVariableAndKeepTheLastForValuesOutOfRange)
{
    Shell::Page* page = LoadPage({Frames(1, "multistatebutton", 6, {{"statevarname", "mode"}})}, {Instance(1, "Mode")});
    ASSERT_TRUE(page);
    auto* button = dynamic_cast<Shell::CMultiStateButton*>(page->FindSequence("Mode"));
    ASSERT_NE(nullptr, button);
    // Six frames make three states of two frames each, plain then focused: frame = 2 * state + 1,
    // plus 1 with focus. Value 1 with focus gives 4. Values 7 and -1 both show state 2, the last
    // one, so frame 5, or 6 with focus.
    struct Case
    {
        int value;
        bool focused;
        int frame;
    } cases[] = {{0, false, 1}, {1, true, 4}, {7, false, 5}, {7, true, 6}, {-1, false, 5}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(1, Shell::Variable::SetIntegerValue("mode", c.value));
        // One button serves all the cases, so focus is set or cleared in each round instead of
        // carrying over.
        button->ExecuteCommand(c.focused ? "GAINFOCUS" : "LOSEFOCUS", 0, nullptr);
        EXPECT_EQ(c.frame, button->GetShownFrame()) << c.value << " focused " << c.focused;
    }
    // The variable still holds -1 from the last case, and ACCEPT must leave it there.
    button->ExecuteCommand("ACCEPT", 0, nullptr);
    int value = 0;
    Shell::Variable::GetIntegerValue("mode", value);
    EXPECT_EQ(-1, value) << "the button never sets its state";
}

TEST_F(ShellInteractiveTest, AcceptOnARadioButtonSelectsExactlyTheButtonsOfItsIndex)
{
    // All three buttons share one frame array and so one group variable, "difficulty"; a button is
    // selected while that variable equals its index.
    Shell::Page* page = LoadPage({Frames(1, "radiobutton", 4, {{"group", "difficulty"}})},
                                 {Instance(1, "Easy", {{"index", "0"}}), Instance(1, "Normal", {{"index", "1"}}),
                                  Instance(1, "Hard", {{"index", "2"}})});
    ASSERT_TRUE(page);
    auto* easy = dynamic_cast<Shell::RadioButton*>(page->FindSequence("Easy"));
    auto* normal = dynamic_cast<Shell::RadioButton*>(page->FindSequence("Normal"));
    auto* hard = dynamic_cast<Shell::RadioButton*>(page->FindSequence("Hard"));
    ASSERT_TRUE(easy && normal && hard);
    EXPECT_TRUE(easy->IsSelected()) << "binding evaluates the value 0";
    EXPECT_EQ(1, normal->ExecuteCommand("GAINFOCUS", 0, nullptr));
    EXPECT_EQ(1, normal->ExecuteCommand("ACCEPT", 0, nullptr));
    EXPECT_FALSE(easy->IsSelected());
    EXPECT_TRUE(normal->IsSelected());
    EXPECT_FALSE(hard->IsSelected());
    // Selected with focus shows frame 4, and neither shows frame 1. The check on Hard further down
    // adds frame 3 for selected without focus.
    EXPECT_EQ(4, normal->GetShownFrame());
    EXPECT_EQ(1, hard->GetShownFrame());
    // Writing the variable directly moves the selection too, without a command to any button.
    Shell::Variable::SetIntegerValue("difficulty", 2);
    EXPECT_EQ(3, hard->GetShownFrame());
}

TEST_F(ShellInteractiveTest, SlidersMapValuesToPositionsAndStepThem)
{
    // Position is value / factor - offset, held within 1 and the frame count. A command moves it
    // by step and writes back (position + offset) * factor. With factor 2, offset 1 and step 3,
    // value 8 is position 3; RIGHT gives 6 and stores (6 + 1) * 2 = 14. The value snaps to the
    // grid: 55 is position 5 and becomes 60, not 65.
    struct Case
    {
        const char* what;
        SVariables settings;
        int frames;
        int value;
        const char* command;
        int position;
        int after;
    } cases[] = {
        {"middle", {{"factor", "10"}}, 10, 55, "RIGHT", 5, 60},
        {"stops at the end", {{"factor", "10"}}, 10, 100, "RIGHT", 10, 100},
        {"wraps to the start", {{"factor", "10"}, {"wrap", "1"}}, 10, 100, "RIGHT", 10, 10},
        {"wraps to the end", {{"factor", "10"}, {"wrap", "1"}}, 10, 10, "LEFT", 1, 100},
        {"stops at the start", {{"factor", "10"}}, 10, -40, "LEFT", 1, 10},
        {"offset and step", {{"factor", "2"}, {"offset", "1"}, {"step", "3"}}, 10, 8, "RIGHT", 3, 14},
        {"factor 0 is 1", {{"factor", "0"}}, 10, 4, "RIGHT", 4, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Shell::Page* page = LoadPage({Frames(1, "slider", c.frames, c.settings)}, {Instance(1, "volume")});
        ASSERT_TRUE(page);
        auto* slider = dynamic_cast<Shell::Slider*>(page->FindSequence("volume"));
        ASSERT_NE(nullptr, slider);
        // The settings name no variable; the slider follows the one that has its instance's name.
        ASSERT_EQ(1, Shell::Variable::SetIntegerValue("volume", c.value));
        EXPECT_EQ(c.position, slider->GetPosition());
        EXPECT_EQ(1, slider->ExecuteCommand(c.command, 0, nullptr));
        int value = 0;
        Shell::Variable::GetIntegerValue("volume", value);
        EXPECT_EQ(c.after, value);
        // LoadPage loads the new chunk before its assignment frees the old one, so without this
        // reset two chunks of the same bank name would exist at once.
        mpChunk.reset();
    }
}

TEST_F(ShellInteractiveTest, SliderSettingsOfTheInstanceWinAndDualStateShowsTheFocusedHalf)
{
    // The instance's decimal factor is truncated and overrides the frame's.
    Shell::Page* page =
        LoadPage({Frames(1, "slider", 20, {{"factor", "3"}, {"dualstate", "1"}})},
                 {Instance(1, "music", {{"factor", "10.9"}}), Instance(1, "fixed", {{"leftright", "0"}})});
    ASSERT_TRUE(page);
    auto* music = dynamic_cast<Shell::Slider*>(page->FindSequence("music"));
    auto* fixed = dynamic_cast<Shell::Slider*>(page->FindSequence("fixed"));
    ASSERT_TRUE(music && fixed);
    EXPECT_EQ(10, music->GetFactor());
    // With factor 10 this is position 3; the frame's factor 3 would give 10. Dual state splits the
    // 20 frames into two halves of 10, so focus shows 3 + 10 = 13.
    Shell::Variable::SetIntegerValue("music", 30);
    EXPECT_EQ(3, music->GetShownFrame());
    music->ExecuteCommand("GAINFOCUS", 0, nullptr);
    EXPECT_EQ(13, music->GetShownFrame());

    // This slider keeps the frame's factor 3, so 9 is position 3 and a handled LEFT would store 6.
    // The unchanged 9 shows that leftright 0 turns the command away.
    Shell::Variable::SetIntegerValue("fixed", 9);
    EXPECT_EQ(0, fixed->ExecuteCommand("LEFT", 0, nullptr)) << "left for the page's handlers";
    int value = 0;
    Shell::Variable::GetIntegerValue("fixed", value);
    EXPECT_EQ(9, value);
}

TEST_F(ShellInteractiveTest, VariableDisplaysShowTheNextChangeOfTheirVariable)
{
    SFrameArray frames = Frames(1, "variabledisplay", 1, {{"wrapwidth", "120"}});
    // The display needs a text object of this name in its frame; the next test leaves it out and
    // gets no page.
    frames.frames[0].objects.push_back(SObject::Text("variable_display_text", 0, 0));
    Shell::Page* page = LoadPage({frames}, {Instance(1, "score")});
    ASSERT_TRUE(page);
    auto* display = dynamic_cast<Shell::CVariableDisplay*>(page->FindSequence("score"));
    ASSERT_NE(nullptr, display);
    ASSERT_NE(nullptr, display->GetText());
    EXPECT_EQ(120, display->GetText()->GetWrapWidth());
    // Narrows each 16-bit unit to a char, which is enough for the ASCII used here. A null string
    // reads as empty.
    auto shown = [&] {
        std::string s;
        for (const unsigned short* p = display->GetText()->GetString(); p && *p; ++p)
            s += static_cast<char>(*p);
        return s;
    };
    // Loading alone shows nothing; the text appears with the first change after it.
    EXPECT_EQ("", shown());
    Shell::Variable::SetIntegerValue("score", 12);
    EXPECT_EQ("12", shown());
    const unsigned short text[] = {'h', 'i', 0};
    Shell::Variable::SetVariableStringValue("score", text);
    EXPECT_EQ("hi", shown());
}

TEST_F(ShellInteractiveTest, AVariableDisplayWithoutItsTextFailsTheRead)
{
    // The frame holds no text object, and the failure reaches the caller as a null page, not as a
    // display without text.
    EXPECT_EQ(nullptr, LoadPage({Frames(1, "variabledisplay", 1)}, {Instance(1, "score")}));
}

} // namespace
