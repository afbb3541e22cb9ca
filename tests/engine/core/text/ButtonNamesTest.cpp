// Buttons named in display text take the names of the player's device: the
// keys and mouse buttons of the keyboard map, or a game controller's labels.
#include "engine/core/text/ButtonNames.h"
#include "platform/PlatformInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Qorv::ButtonNames::Markup;
namespace Input = Qorv::PlatformInput;

// Expands s into a buffer of the given capacity and checks the terminator and the returned length.
// The buffer is filled with 0xFFFF beforehand, so a zero at out[n] must have been written by
// Expand. ExpandedLength is compared only at 128 units or more, because a smaller buffer may cut
// the text while that length is the uncut one.
std::u16string Named(const std::u16string& s, unsigned capacity = 128)
{
    std::vector<unsigned short> in(s.begin(), s.end());
    in.push_back(0);
    std::vector<unsigned short> out(capacity, 0xFFFF);
    const unsigned n = Qorv::ButtonNames::Expand(in.data(), out.data(), capacity);
    EXPECT_EQ(0, out[n]) << "terminated after what it wrote";
    EXPECT_EQ(n, std::u16string(out.begin(), out.begin() + n).size());
    if (capacity >= 128)
        EXPECT_EQ(n, Qorv::ButtonNames::ExpandedLength(in.data()));
    return std::u16string(out.begin(), out.begin() + n);
}

struct ButtonNamesTest : testing::Test
{
    // The last device is global state. Handing the keyboard back lets the next test begin with a
    // known device, which the serial test needs: it reads the serial before it selects one.
    void TearDown() override { Input::SetLastHostDevice(Input::kHostKeyboardMouse); }
};

} // namespace

TEST_F(ButtonNamesTest, EachButtonIsNamedAsTheKeyboardMapAndAControllerLabelIt)
{
    // Physical index, the keyboard's binding and the controller's label (README "Controls").
    struct SCase
    {
        unsigned miIndex;
        const char* mpKeyboard;
        const char* mpController;
    };
    const SCase kCases[] = {
        {0, "LEFT ARROW", "D-PAD LEFT"},
        {1, "RIGHT ARROW", "D-PAD RIGHT"},
        {2, "DOWN ARROW", "D-PAD DOWN"},
        {3, "UP ARROW", "D-PAD UP"},
        {4, "1", "X"},
        {5, "2", "Y"},
        {6, "LMB", "A"},
        {7, "RMB", "B"},
        {8, "TAB", "BACK"},
        {9, "HOME", "GUIDE"},
        {10, "ESC", "START"},
        {18, "SHIFT", "LB"},
        {19, "SPACE", "RB"},
    };
    for (const SCase& c : kCases)
    {
        // The device is chosen before each lookup, since the same markup gives a different name
        // after a switch.
        Input::SetLastHostDevice(Input::kHostKeyboardMouse);
        EXPECT_STREQ(c.mpKeyboard, Qorv::ButtonNames::NameOf(Markup(c.miIndex))) << c.miIndex;
        Input::SetLastHostDevice(Input::kHostController);
        EXPECT_STREQ(c.mpController, Qorv::ButtonNames::NameOf(Markup(c.miIndex))) << c.miIndex;
    }
    // The axes and sensors between are no buttons; neither is anything past Z.
    EXPECT_STREQ("?", Qorv::ButtonNames::NameOf(Markup(14)));
    EXPECT_FALSE(Qorv::ButtonNames::IsButton(Markup(20)));
    EXPECT_FALSE(Qorv::ButtonNames::IsButton(0xF004)) << "the size and colour markup stay theirs";
}

TEST_F(ButtonNamesTest, TextIsSpeltWithTheNamesAndTheSerialMovesOnlyOnASwitch)
{
    // The button is a single 16-bit unit inside the text, and the expansion puts a name of several
    // letters in its place.
    const std::u16string start = u"Press " + std::u16string(1, char16_t(Markup(10))) + u" to begin.";
    const uint32_t serial = Qorv::ButtonNames::Serial();
    Input::SetLastHostDevice(Input::kHostKeyboardMouse);
    EXPECT_EQ(serial, Qorv::ButtonNames::Serial()) << "the same device again is no switch";
    EXPECT_EQ(u"Press ESC to begin.", Named(start));
    Input::SetLastHostDevice(Input::kHostController);
    EXPECT_NE(serial, Qorv::ButtonNames::Serial());
    EXPECT_EQ(u"Press START to begin.", Named(start));
    // A capacity of 9 holds 8 characters and the terminator: "Press " takes 6, which leaves 2 for
    // the name.
    EXPECT_EQ(u"Press ST", Named(start, 9)) << "cut at the capacity, the name too";
    EXPECT_EQ(u"plain", Named(u"plain"));
    // Null text counts as empty.
    EXPECT_EQ(0u, Qorv::ButtonNames::ExpandedLength(nullptr));
}
