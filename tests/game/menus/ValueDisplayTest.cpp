// The shell's number and string displays: their own copy of the frame's
// "..._text" with the wrap width, the variable named like the display bound
// in the global context and then a player's, the text changed by the write
// itself, the whole of any number, copies, and a frame without its text.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/shell/Variable.h"
#include "game/menus/CNumberDisplay.h"
#include "game/menus/CStringDisplay.h"
#include "game/menus/ShellSequenceCreator.h"
#include "tests/engine/shell/ShellTestFixture.h"
#include "tests/support/LogCapture.h"

#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace Qorv::Tools::ShellData;
namespace Shell = Qorv::Shell;

std::vector<unsigned short> Wide(const char* text)
{
    std::vector<unsigned short> w;
    for (const char* p = text; *p; ++p)
        w.push_back(static_cast<unsigned char>(*p));
    w.push_back(0);
    return w;
}

class ValueDisplayTest : public QorvTest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Shell::ObjectFactory::RegisterSequenceType("string_display", 75, CreateShellSequence<CStringDisplay>));
        ASSERT_TRUE(Shell::ObjectFactory::RegisterSequenceType("number_display", 76, CreateShellSequence<CNumberDisplay>));
    }
    void TearDown() override
    {
        mpChunk.reset();
        ShellTest::TearDown();
    }
    // A page holding one display of the kind named `name`, its frame with the
    // given text (none when textTag is null) and "wrapwidth" 180.
    template <class Display>
    Display* LoadDisplay(const char* kind, const char* name, const char* textTag)
    {
        SFrame frame;
        frame.hasVariables = true;
        frame.variables = {{"movietype", kind}, {"wrapwidth", "180"}};
        if (textTag)
            frame.objects.push_back(SObject::Text(textTag, 0.0f, 0.0f));
        SFrame page;
        page.objects = {SObject::Sequence(1, name, 320.0f, 40.0f)};
        SChunk source;
        source.bankName = "Displays";
        source.frameArrays = {{1, {frame}}, {0, {page}}};
        source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
        mpChunk = Load(source);
        if (!mpChunk || mpChunk->Init("Main") != 1)
            return nullptr;
        return dynamic_cast<Display*>(mpChunk->GetCurrentPage()->FindSequence(name));
    }
    // The text the display draws this frame (empty when it draws none).
    unsigned QueuedAfterRender(Shell::Sequence& display)
    {
        Shell::Manager::Clear();
        display.Render(Shell::DrawInfo());
        return Shell::Manager::GetQueuedTexts();
    }

    std::unique_ptr<Shell::Chunk> mpChunk;
};

// The write that changes the variable changes the text: the frame that sets
// "hint_state" draws the new word. The text is the display's own copy with
// the wrap width; a variable holding a number shows an empty string.
TEST_F(ValueDisplayTest, AStringDisplayShowsItsVariableFromTheWriteThatChangesIt)
{
    CStringDisplay* display = LoadDisplay<CStringDisplay>("string_display", "hint_state", "string_display_text");
    ASSERT_NE(nullptr, display);
    ASSERT_NE(nullptr, display->GetText());
    EXPECT_NE(display->GetFrameArray()->GetFrame(1)->FindObject("string_display_text"), display->GetText());
    EXPECT_EQ(180, display->GetWrapWidth());
    EXPECT_EQ(180, display->GetText()->GetWrapWidth());
    EXPECT_EQ(-1, display->GetVariable().GetContextId()) << "global";

    const std::vector<unsigned short> word = Wide("completed");
    ASSERT_EQ(1, Shell::Variable::SetVariableStringValue("hint_state", word.data()));
    EXPECT_EQ("completed", QorvTest::NarrowText(display->GetText()->GetString()));
    EXPECT_EQ(1u, QueuedAfterRender(*display));

    ASSERT_EQ(1, Shell::Variable::SetIntegerValue("hint_state", 3));
    ASSERT_NE(nullptr, display->GetText()->GetString()) << "empty, not the tag's table text";
    EXPECT_EQ("", QorvTest::NarrowText(display->GetText()->GetString()));
}

// The whole number in decimal, also where it needs more than eight characters.
TEST_F(ValueDisplayTest, ANumberDisplayShowsTheWholeNumber)
{
    CNumberDisplay* display = LoadDisplay<CNumberDisplay>("number_display", "score", "number_display_text");
    ASSERT_NE(nullptr, display);
    ASSERT_NE(nullptr, display->GetText());
    struct SCase
    {
        int value;
        const char* shown;
    };
    const SCase cases[] = {{0, "0"}, {-42, "-42"}, {12345678, "12345678"}, {INT_MAX, "2147483647"},
                           {INT_MIN, "-2147483648"}};
    for (const SCase& c : cases)
    {
        ASSERT_EQ(1, Shell::Variable::SetIntegerValue("score", c.value));
        EXPECT_EQ(c.shown, QorvTest::NarrowText(display->GetText()->GetString())) << c.value;
    }
}

// A player's context takes the display from the global value: the global
// write no longer reaches it, the player's does. A copy keeps the wrap width
// and binds its own handle.
TEST_F(ValueDisplayTest, APlayersContextRebindsTheDisplayAndACopyKeepsTheWrapWidth)
{
    CNumberDisplay* display = LoadDisplay<CNumberDisplay>("number_display", "score", "number_display_text");
    ASSERT_NE(nullptr, display);
    Shell::Variable::SetIntegerValue("score", 5);
    display->SetLocalContextID(1);
    EXPECT_EQ(1, display->GetVariable().GetContextId());
    EXPECT_EQ(0, Shell::Variable::SetIntegerValue("score", 6)) << "the global value went with its only handle";
    Shell::VariableData* local = Shell::VariableData::Find("score", 1);
    ASSERT_NE(nullptr, local);
    local->SetIntegerValue(77);
    EXPECT_EQ("77", QorvTest::NarrowText(display->GetText()->GetString()));

    std::unique_ptr<Shell::Object> copy(display->Clone());
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(1, copy->Init());
    auto* copied = dynamic_cast<CNumberDisplay*>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(180, copied->GetWrapWidth());
    ASSERT_NE(nullptr, copied->GetText());
    EXPECT_NE(display->GetText(), copied->GetText());
    Shell::Variable::SetIntegerValue("score", 8);
    EXPECT_EQ("8", QorvTest::NarrowText(copied->GetText()->GetString()));
    EXPECT_EQ("77", QorvTest::NarrowText(display->GetText()->GetString()));
    copy.reset();
}

// A frame without the kind's text loads, says so and draws nothing; the
// variable still binds, and writing it is harmless.
TEST_F(ValueDisplayTest, AFrameWithoutItsTextLeavesTheDisplayBlank)
{
    QorvTest::LogCapture log;
    CStringDisplay* display = LoadDisplay<CStringDisplay>("string_display", "hint_state", "number_display_text");
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(nullptr, display->GetText());
    EXPECT_EQ(std::vector<std::string>{"Shell: display hint_state has no text \"string_display_text\" and shows nothing"},
              log.Texts(Qorv::Log::kWarning));
    const std::vector<unsigned short> word = Wide("timed");
    EXPECT_EQ(1, Shell::Variable::SetVariableStringValue("hint_state", word.data()));
    EXPECT_EQ(0u, QueuedAfterRender(*display));
}

} // namespace
