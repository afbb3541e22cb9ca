/*
 * Checks that input scripts drive the controllers frame by frame and that faulty ones are refused
 * with a useful message. Script text, built by the writer or typed out, goes through
 * LoadScriptText or LoadScript, and Init then restarts the controls on it. Init itself polls once
 * and so uses up frame 0; each later Poll applies the next frame, and the tests read the outcome
 * from the console controllers. A held script is the exception, since its frames wait for a
 * separate start. A refused script leaves the loaded one in place, and the reason stays readable
 * through LastScriptError.
 */
#include "tests/engine/input/InputFixture.h"

#include "engine/input/Controller.h"
#include "tools/lib/text/InputScriptWriter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace Qorv;
using namespace Qorv::Controls;
namespace PI = Qorv::PlatformInput;

namespace {

class ScriptedInputTest : public InputFixture
{
protected:
    // Loads a script and restarts the input system on it: the poll of Init is
    // frame 0.
    void Start(const Tools::InputScriptWriter& script)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The loader's own
        // message is printed to show which line was at fault.
        ASSERT_TRUE(PI::LoadScriptText(script.Text().c_str(), "test.script")) << PI::LastScriptError();
        Init(nullptr);
    }

    // The process id keeps test processes that run at the same time from writing to each other's
    // files.
    static std::string TempPath(const char* name) { return ::testing::TempDir() + "qorv_input_" + std::to_string(::getpid()) + "_" + name; }
};

} // namespace

TEST_F(ScriptedInputTest, ScriptDrivesTheDevicesFrameByFrame)
{
    // The lines are added out of frame order on purpose: without the strict flag the frame numbers
    // decide when each input applies, not the place in the text.
    Tools::InputScriptWriter script;
    script.Comment("press A for two frames, push the stick, plug in a pad");
    script.Add(2, "remote0", "a", 1);
    script.Add(4, "remote0", "a", 0);
    script.Add(3, "remote0", "stick.x", -1.0f);
    script.Add(1, "pad2", "connect", 1);
    script.Add(1, "pad2", "stick.y", 56);
    Start(script);

    const ConsoleController& remote = Physical(0);
    EXPECT_EQ(remote.Status(), kStatusFresh); // remote 0 starts connected with its stick unit
    // An input keeps its value until another line changes it: A is pressed at frame 2 and released
    // at frame 4, so it reads 127 in frames 2 and 3. The stick is never moved back and stays at
    // -127.
    const int expectedA[] = {0, 127, 127, 0, 0};
    const int expectedStick[] = {0, 0, -127, -127, -127};
    for (int frame = 1; frame <= 5; ++frame)
    {
        Poll();
        EXPECT_EQ(remote.Input(6), expectedA[frame - 1]) << "frame " << frame;
        EXPECT_EQ(remote.Input(20), expectedStick[frame - 1]) << "frame " << frame;
    }
    // Pads come after the four remotes, so pad2 is console controller 6. Its stick pushed up by 56
    // reads as full deflection with a negative sign.
    EXPECT_EQ(Physical(6).Status(), kStatusFresh);
    EXPECT_EQ(Physical(6).Input(13), -127);
    // Frame 0 went to Init and frames 1 to 5 to the loop, so the next frame to apply is 6.
    EXPECT_EQ(PI::ScriptFrame(), 6u);
}

// "pad3" is the fourth pad port: console controller 7, the one the debug
// control reads in its own configuration.
TEST_F(ScriptedInputTest, Pad3DrivesTheFourthPadPortsButtonsAndStick)
{
    // The last row with kButtonNegated turns the vertical axis round, because the console
    // controller reports up as negative.
    const ButtonTranslation table[] = {
        {7, 0, kButtonDigital}, {5, 8, kButtonDigital},   {4, 9, kButtonDigital},
        {12, 14, kButtonAxis},  {13, 15, kButtonNegated}, {0, 0, kButtonEnd},
    };
    Tools::InputScriptWriter script;
    script.Add(1, "pad3", "connect", 1);
    script.Add(1, "pad3", "a", 1);
    script.Add(1, "pad3", "stick.x", 56);
    script.Add(2, "pad3", "stick.y", 56);
    script.Add(2, "pad3", "stick.x", 0);
    script.Add(2, "pad3", "a", 0);
    script.Add(2, "pad3", "r", 1);
    script.Add(2, "pad3", "z", 1);
    // Half of the full deflection of 56: 28 * 127 / 56 is 63.5, cut to 63, and the negated axis
    // gives -63.
    script.Add(3, "pad3", "stick.y", -28);
    script.Add(4, "pad3", "connect", 0);
    Start(script);
    // The table is bound after Start, since the Init inside it would have emptied the
    // configuration again.
    config_init(2, table);
    Controller pad;
    pad.SetConfiguration(2);
    // The call reports failure because nothing is plugged in yet, but the choice is kept: the same
    // Controller reads the pad once frame 1 connects it.
    EXPECT_FALSE(pad.SetConsoleController(7)); // not plugged in before frame 1

    // In the last frame r and z are still set in the script, yet a disconnected pad must read zero
    // for each value.
    const struct
    {
        int status, a, r, z, x, y;
    } frames[] = {
        {kStatusFresh, 127, 0, 0, 127, 0},
        {kStatusFresh, 0, 127, 127, 0, 127}, // up is positive once negated
        {kStatusFresh, 0, 127, 127, 0, -63},
        {kStatusDisconnected, 0, 0, 0, 0, 0},
    };
    for (size_t n = 0; n < std::size(frames); ++n)
    {
        Poll();
        // The Controller takes its values from the console controller, so it is updated after the
        // poll has refreshed that one.
        pad.Update();
        const auto& want = frames[n];
        SCOPED_TRACE("frame " + std::to_string(n + 1));
        EXPECT_EQ(pad.Status(), want.status);
        EXPECT_EQ(pad.Value(0), want.a);
        EXPECT_EQ(pad.Value(8), want.r);
        EXPECT_EQ(pad.Value(9), want.z);
        EXPECT_EQ(pad.Value(14), want.x);
        EXPECT_EQ(pad.Value(15), want.y);
        // Remote 0 is left out because it starts connected, and 7 is the pad under test. The
        // others must not have picked up its input.
        for (int other = 1; other < 7; ++other)
        {
            EXPECT_NE(Physical(other).Status(), kStatusFresh) << "controller " << other;
        }
    }
}

TEST_F(ScriptedInputTest, ScriptCoversConnectionsErrorsSamplesAndTheStickUnit)
{
    Tools::InputScriptWriter script;
    script.Add(1, "remote1", "connect", 1);
    script.Add(1, "remote1", "unit", 0);
    script.Add(1, "remote1", "pointer.x", 0.2f);
    // Closes the sample built so far, so that the frame delivers two samples: one pointing at 0.2
    // and one at 0.4. The order of lines within a frame therefore matters.
    script.Add(1, "remote1", "sample", 0);
    script.Add(1, "remote1", "pointer.x", 0.4f);
    script.Add(1, "remote1", "c", 1);
    script.Add(2, "remote1", "error", -4);
    script.Add(2, "remote1", "pointer.x", 0.0f);
    script.Add(3, "remote1", "connect", 0);
    Start(script);

    Poll();
    const ConsoleController& remote = Physical(1);
    EXPECT_EQ(remote.Status(), kStatusFresh);
    // The two samples are averaged: (0.2 + 0.4) / 2 = 0.3, and 0.3 * 32767 is 9830 after cutting
    // the fraction.
    EXPECT_EQ(remote.Input(14), 9830);
    // The script does press c, but that button sits on the stick unit, which was taken off in the
    // same frame.
    EXPECT_EQ(remote.Input(18), 0); // no stick unit
    Poll();
    // A read error keeps the last good values: the pointer still reads 9830 although the script
    // has moved it to 0. A disconnection, checked next, has its own status.
    EXPECT_EQ(remote.Status(), kStatusHeld);
    EXPECT_EQ(remote.Input(14), 9830);
    Poll();
    EXPECT_EQ(remote.Status(), kStatusDisconnected);
}

TEST_F(ScriptedInputTest, ScriptFileIsLoadedAndNamed)
{
    Tools::InputScriptWriter script;
    // The press is at frame 0, so the poll inside Init is enough to show it and the test needs
    // none of its own.
    script.Add(0, "remote0", "home", 1);
    const std::string path = TempPath("input.txt");
    ASSERT_TRUE(script.WriteFile(path));
    ASSERT_TRUE(PI::LoadScript(path.c_str())) << PI::LastScriptError();
    EXPECT_EQ(std::string(PI::ScriptName()), path);
    // Loading switches from the manual backend to the scripted one by itself. The fixture's
    // TearDown puts the earlier backend back.
    EXPECT_EQ(PI::GetBackend(), PI::kBackendScripted);
    Init(nullptr);
    EXPECT_EQ(Physical(0).Input(9), 127);
    std::remove(path.c_str());

    // The file has just been removed, so the same path now fails at opening.
    EXPECT_FALSE(PI::LoadScript(path.c_str()));
    EXPECT_NE(std::string(PI::LastScriptError()).find("cannot open"), std::string::npos);
    EXPECT_EQ(std::string(PI::ScriptName()), path); // the loaded script stays
}

// An include takes another file's inputs in its line's place, cut at its
// frame; files are named relative to the including file's folder, and a
// nested include's cut is within its includer's.
TEST_F(ScriptedInputTest, IncludeTakesAnotherFilesInputsThroughAFrame)
{
    namespace fs = std::filesystem;
    const fs::path root = TempPath("include");
    fs::create_directories(root / "sub");
    Tools::InputScriptWriter inner; // sub/inner.input
    // The stick goes left inside the cut and would go right at frame 4. If the outer cut did not
    // reach the nested file, the stick would change sign there.
    inner.Add(2, "remote0", "stick.x", -1.0f);
    inner.Add(4, "remote0", "stick.x", 1.0f); // past the outer cut
    ASSERT_TRUE(inner.WriteFile((root / "sub/inner.input").string()));
    Tools::InputScriptWriter base; // sub/base.input
    base.Add(1, "remote0", "a", 1);
    // No frame is given, so this include sets no limit of its own and only the one in main.input
    // applies.
    base.Include("inner.input");
    base.Add(3, "remote0", "a", 0);
    base.Add(3, "remote0", "b", 1);
    base.Add(5, "remote0", "b", 0); // past the cut
    ASSERT_TRUE(base.WriteFile((root / "sub/base.input").string()));
    Tools::InputScriptWriter main;
    main.Include("sub/base.input", 3);
    main.Add(3, "remote0", "a", 1); // after the include's frame 3 in file order: it wins
    main.Add(4, "remote0", "a", 0);
    const std::string path = (root / "main.input").string();
    ASSERT_TRUE(main.WriteFile(path));
    ASSERT_TRUE(PI::LoadScript(path.c_str())) << PI::LastScriptError();
    Init(nullptr);

    const ConsoleController& remote = Physical(0);
    // At frame 3 the base file releases A, but main.input presses it later in file order, so it
    // still reads 127. From frame 4 on the stick stays at -127 and at frame 5 B stays down,
    // because the lines that would change them lie past the cut at 3.
    const struct
    {
        int a, b, stick;
    } frames[] = {{127, 0, 0}, {127, 0, -127}, {127, 127, -127}, {0, 127, -127}, {0, 127, -127}, {0, 127, -127}};
    for (size_t n = 0; n < std::size(frames); ++n)
    {
        Poll();
        SCOPED_TRACE("frame " + std::to_string(n + 1));
        EXPECT_EQ(remote.Input(6), frames[n].a);
        EXPECT_EQ(remote.Input(7), frames[n].b);
        EXPECT_EQ(remote.Input(20), frames[n].stick);
    }
    fs::remove_all(root);
}

TEST_F(ScriptedInputTest, BadIncludesAreRefusedNamingTheFileAndLine)
{
    namespace fs = std::filesystem;
    const fs::path root = TempPath("bad_include");
    fs::create_directories(root / "folder");
    // The files are written as raw text because the faulty lines are what is being tested. The
    // lambda returns nothing, which ASSERT_NE needs in order to leave it early.
    const auto write = [&](const char* name, const std::string& text) {
        const std::string path = (root / name).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    };
    write("good.input", "1 remote0 a 1\n");
    write("broken.input", "1 remote0 a 1\n2 remote0 a 7\n");
    write("self.input", "include self.input through 9\n");
    write("ping.input", "include pong.input\n");
    write("pong.input", "0 remote0 a 1\ninclude ping.input\n");
    for (int n = 0; n < 9; ++n) // chain0 includes chain1, ... chain8 includes chain9
        write(("chain" + std::to_string(n) + ".input").c_str(), "include chain" + std::to_string(n + 1) + ".input\n");
    // The end of the chain is a valid file, so the depth limit is the only reason left for a
    // refusal. Counting from the main text, chain0 to chain7 are eight levels; the include of
    // chain8 inside chain7 would be the ninth and is refused.
    write("chain9.input", "0 remote0 a 1\n");
    // The messages are searched for as parts of the whole error, so the temporary folder in front
    // of a file name does not matter. A folder and a device file are both refused as not regular,
    // and reading /dev/zero would never come to an end.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"# a comment\ninclude\n", "main.input:2: expected: include file [through frame]"},
        {"include good.input through\n", "expected: include file"},
        {"include good.input until 3\n", "expected: include file"},
        {"include good.input through 3 more\n", "expected: include file"},
        {"include good.input through -3\n", "bad frame"},
        {"include good.input through soon\n", "bad frame"},
        {"include missing.input\n", "main.input:1: cannot open the file"},
        {"include folder\n", "not a regular file"},
        {"include /dev/zero\n", "not a regular file"},
        {"0 remote0 a 1\ninclude broken.input\n", "broken.input:2: value must be 0 or 1"},
        {"include self.input\n", "self.input:1: the file includes itself"},
        {"include ping.input\n", "pong.input:2: the file includes itself"},
        {"include chain0.input\n", "chain7.input:1: includes nested too deep"},
    };
    // A good script is loaded first so that each refusal can be seen to leave it in place.
    ASSERT_TRUE(PI::LoadScriptText("0 remote0 a 1\n", "good"));
    // The name supplies the folder against which the includes are resolved. main.input itself is
    // never written, since its text is passed in directly.
    const std::string name = (root / "main.input").string();
    for (const auto& c : cases)
    {
        EXPECT_FALSE(PI::LoadScriptText(c.text, name.c_str())) << c.text;
        EXPECT_NE(std::string(PI::LastScriptError()).find(c.message), std::string::npos)
            << c.text << " gave " << PI::LastScriptError();
        EXPECT_STREQ(PI::ScriptName(), "good");
    }
    fs::remove_all(root);
}

TEST_F(ScriptedInputTest, MalformedScriptsAreRefusedWithTheLine)
{
    // The faults cover the line's shape, the frame, the device, the input name and the value.
    // Remote sticks and pointers take finite numbers from -1 to 1, while pad sticks take whole
    // numbers from -128 to 127, so 1.5 fails for both but with different messages.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"0 remote0 a\n", ":1:"},
        {"# fine\n0 remote0 a 1 extra\n", ":2:"},
        {"x remote0 a 1\n", "bad frame"},
        {"-1 remote0 a 1\n", "bad frame"},
        {"99999999999 remote0 a 1\n", "bad frame"},
        {"0 remote4 a 1\n", "unknown device"},
        {"0 keyboard a 1\n", "unknown device"},
        {"0 pad0 home 1\n", "unknown input"},
        {"0 remote0 a 2\n", "0 or 1"},
        {"0 remote0 a one\n", "bad value"},
        {"0 remote0 stick.x nan\n", "finite"},
        {"0 remote0 accel.x inf\n", "finite"},
        {"0 remote0 a 1\n1 remote0 stick.x 1.5\n", "bad:2: value must be -1 to 1"},
        {"0 remote0 stick.y -1.01\n", "-1 to 1"},
        {"0 remote0 pointer.x 2\n", "-1 to 1"},
        {"0 remote0 pointer.y -inf\n", "finite"},
        {"0 pad0 cstick.y -129\n", "-128 to 127"},
        {"0 pad0 stick.x 200\n", "-128 to 127"},
        {"0 pad0 stick.x 1.5\n", "-128 to 127"},
        {"0 remote0 battery 5\n", "battery"},
    };
    ASSERT_TRUE(PI::LoadScriptText("0 remote0 a 1\n", "good"));
    for (const auto& c : cases)
    {
        EXPECT_FALSE(PI::LoadScriptText(c.text, "bad")) << c.text;
        EXPECT_NE(std::string(PI::LastScriptError()).find(c.message), std::string::npos)
            << c.text << " gave " << PI::LastScriptError();
        // Checked after each case, so that a partly read script can't have replaced the good one.
        EXPECT_STREQ(PI::ScriptName(), "good");
    }
}

// A scene's input is strict: its lines come in frame order (the long run's
// files keep "any order"). Marks name moments once each, in any mode.
TEST_F(ScriptedInputTest, SceneInputFaultsAreRefusedWithTheFileLineAndReason)
{
    // The two order cases need the strict flag, and a mark counts in that order like an input
    // line. Faults in the marks themselves are refused with and without the flag, as the repeated
    // name shows.
    const struct
    {
        const char* text;
        unsigned int flags;
        const char* message;
    } cases[] = {
        {"5 remote0 a 1\n4 remote0 a 0\n", PI::kScriptStrict, "bad:2: frame 4 comes before frame 5"},
        {"5 mark here\n4 remote0 a 0\n", PI::kScriptStrict, "bad:2: frame 4 comes before frame 5"},
        {"5 remote0 a 1\n6 mark\n", 0, "bad:2: expected: frame mark name"},
        {"6 mark a b\n", 0, "bad:1: expected: frame mark name"},
        {"6 mark sh/ot\n", 0, "bad:1: a mark's name is letters, digits"},
        {"6 mark up\n9 mark up\n", 0, "bad:2: the mark \"up\" is named twice"},
        {"6 mark up\n9 mark up\n", PI::kScriptStrict, "bad:2: the mark \"up\" is named twice"},
        {"6 remote0 jump 1\n", PI::kScriptStrict, "bad:1: unknown input"},
        {"6 remote9 a 1\n", PI::kScriptStrict, "bad:1: unknown device"},
        {"6\n", PI::kScriptStrict, "bad:1: expected: frame device input value"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(PI::LoadScriptText(c.text, "bad", c.flags)) << c.text;
        EXPECT_NE(std::string(PI::LastScriptError()).find(c.message), std::string::npos)
            << c.text << " gave " << PI::LastScriptError();
    }
    // Out of order is fine outside a scene, and equal frames are in order.
    EXPECT_TRUE(PI::LoadScriptText("5 remote0 a 1\n4 remote0 a 0\n", "long run")) << PI::LastScriptError();
    // Strict order means not going backwards: three lines at frame 5 are accepted, with a mark
    // among them.
    EXPECT_TRUE(PI::LoadScriptText("5 remote0 a 1\n5 mark m\n5 remote0 a 0\n", "scene", PI::kScriptStrict))
        << PI::LastScriptError();
}

TEST_F(ScriptedInputTest, MarksAreListedInFrameOrderWithTheirFrames)
{
    // The marks are written late first, and one line ends in a comment, which must not become part
    // of the name or count as an extra word.
    ASSERT_TRUE(PI::LoadScriptText("9 mark late\n0 remote0 a 1\n3 mark early-1 # a comment\n", "marks"))
        << PI::LastScriptError();
    ASSERT_EQ(2u, PI::ScriptMarkCount());
    uint32_t frame = 0;
    EXPECT_STREQ("early-1", PI::ScriptMark(0, frame));
    EXPECT_EQ(3u, frame);
    EXPECT_STREQ("late", PI::ScriptMark(1, frame));
    EXPECT_EQ(9u, frame);
    // An index past the last mark gives null, which lets a caller walk the list without asking for
    // the count.
    EXPECT_EQ(nullptr, PI::ScriptMark(2, frame));
    // A new script drops them.
    ASSERT_TRUE(PI::LoadScriptText("0 remote0 a 1\n", "none"));
    EXPECT_EQ(0u, PI::ScriptMarkCount());
}

// "frame random restart seed" lines are listed in frame order with their
// seeds, cut with the rest of an include; a malformed one stops the load
// with the file, the line and the reason, like any other line.
TEST_F(ScriptedInputTest, RandomRestartsAreListedInFrameOrderAndBadOnesRefusedWithTheLine)
{
    namespace fs = std::filesystem;
    const fs::path root = TempPath("restarts");
    fs::create_directories(root);
    Tools::InputScriptWriter inner;
    // The include is cut at frame 6, so the restart at frame 4 is kept and the one at frame 9 is
    // dropped.
    inner.RandomRestart(4, 7);
    inner.RandomRestart(9, 8); // past the include's cut
    ASSERT_TRUE(inner.WriteFile((root / "inner.input").string()));
    Tools::InputScriptWriter main;
    // The largest seed that fits in 32 bits, at the latest frame but written first. The list must
    // come back sorted by frame with the seed unharmed.
    main.RandomRestart(5000, 4294967295u);
    main.Add(0, "remote0", "a", 1);
    main.Include("inner.input", 6);
    main.RandomRestart(0, 0);
    const std::string path = (root / "main.input").string();
    ASSERT_TRUE(main.WriteFile(path));
    ASSERT_TRUE(PI::LoadScript(path.c_str())) << PI::LastScriptError();
    const struct
    {
        uint32_t frame, seed;
    } expected[] = {{0, 0}, {4, 7}, {5000, 4294967295u}};
    ASSERT_EQ(std::size(expected), PI::ScriptRandomRestartCount());
    for (unsigned int i = 0; i < std::size(expected); ++i)
    {
        // Both start at 1 because the first expected entry is 0, 0: values left untouched by the
        // call would fail the check.
        uint32_t frame = 1, seed = 1;
        ASSERT_TRUE(PI::ScriptRandomRestart(i, frame, seed));
        EXPECT_EQ(expected[i].frame, frame) << i;
        EXPECT_EQ(expected[i].seed, seed) << i;
    }
    uint32_t frame = 0, seed = 0;
    EXPECT_FALSE(PI::ScriptRandomRestart(3, frame, seed));
    fs::remove_all(root);

    // A seed is plain decimal digits up to 4294967295. One more is refused, as are a number far
    // too long for any integer type, a sign, a hexadecimal prefix and a fraction. In strict mode a
    // restart also has to keep the frame order, here against a mark.
    const struct
    {
        const char* text;
        unsigned int flags;
        const char* message;
    } cases[] = {
        {"# seeds\n5 random restart\n", 0, "bad:2: expected: frame random restart seed"},
        {"5 random restart 1 2\n", 0, "bad:1: expected: frame random restart seed"},
        {"5 random reset 1\n", 0, "bad:1: expected: frame random restart seed"},
        {"5 random\n", 0, "bad:1: expected: frame random restart seed"},
        {"5 random restart 4294967296\n", 0, "bad:1: bad seed"},
        {"5 random restart 99999999999999999999999\n", 0, "bad:1: bad seed"},
        {"5 random restart -1\n", 0, "bad:1: bad seed"},
        {"5 random restart +1\n", 0, "bad:1: bad seed"},
        {"5 random restart 0x10\n", 0, "bad:1: bad seed"},
        {"5 random restart 1.5\n", 0, "bad:1: bad seed"},
        {"5 random restart seed\n", 0, "bad:1: bad seed"},
        {"x random restart 1\n", 0, "bad:1: bad frame"},
        {"6 mark m\n5 random restart 1\n", PI::kScriptStrict, "bad:2: frame 5 comes before frame 6"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(PI::LoadScriptText(c.text, "bad", c.flags)) << c.text;
        EXPECT_NE(std::string(PI::LastScriptError()).find(c.message), std::string::npos)
            << c.text << " gave " << PI::LastScriptError();
    }
    // A new script drops them.
    ASSERT_TRUE(PI::LoadScriptText("0 remote0 a 1\n", "none"));
    EXPECT_EQ(0u, PI::ScriptRandomRestartCount());
}

// A held script applies nothing until it is started; its frame 0 is then
// the next poll, whatever the polls before it counted.
TEST_F(ScriptedInputTest, AHeldScriptStartsItsFrameZeroAtTheNextPoll)
{
    // The script presses A at frame 0, so if any of the polls while it is held counted as a frame,
    // the checks in the first loop would see 127.
    ASSERT_TRUE(PI::LoadScriptText("0 remote0 a 1\n2 remote0 a 0\n", "scene", PI::kScriptStrict | PI::kScriptHeld))
        << PI::LastScriptError();
    Init(nullptr);
    const ConsoleController& remote = Physical(0);
    for (int frame = 0; frame < 4; ++frame)
    {
        Poll();
        EXPECT_EQ(0, remote.Input(6)) << "held, poll " << frame;
    }
    // Five polls have passed by now, one in Init and four in the loop. None of them may be taken
    // off the script's frames.
    PI::ScriptStartAtNextPoll();
    // Unlike after Start, the first poll here is frame 0 itself and not frame 1, so the index is
    // the frame: A is down in 0 and 1 and released at 2.
    const int expectedA[] = {127, 127, 0, 0};
    for (int frame = 0; frame < 4; ++frame)
    {
        Poll();
        EXPECT_EQ(expectedA[frame], remote.Input(6)) << "scene frame " << frame;
    }
}

TEST_F(ScriptedInputTest, HostBackendStartsWithTheKeyboardRemote)
{
    // The backend is changed before Init, so that the restart reads the host's devices and not
    // those of the manual backend from SetUp.
    PI::SelectBackend(PI::kBackendHost);
    Init(nullptr);
    EXPECT_EQ(Physical(0).Status(), kStatusFresh);
    EXPECT_EQ(Physical(1).Status(), kStatusDisconnected);
    // There is no script on the host backend, which is reported as a null name and not as an empty
    // one.
    EXPECT_EQ(PI::ScriptName(), nullptr);
}
