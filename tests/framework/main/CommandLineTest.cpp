/*
 * Checks how a command line turns into the state of a CCommandLine. Tests build an argv, program
 * name first except where that slot is itself under test, call Parse once on a fresh object and
 * then compare its result and the getters. Accepted lines give kRun, requests for help give kHelp,
 * and bad input gives kError with text on stderr, which is captured around the call so that the
 * wording can be checked. Console options with one dash and host options with two share one pass,
 * so several cases mix them to see which option consumes which word.
 */
#include "framework/main/CCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One accepted command line and the state expected after it. The last two fields have defaults, so
// rows that use no host option can leave them out.
struct SCase
{
    const char* mpName;
    std::vector<const char*> mArgs; // without the program name
    std::string mStream;
    bool mbDisc;
    bool mbTwoPlayer;
    bool mbServer;
    // -1 is what GetFrameLimit reports when no --frames was given.
    long mlFrames = -1;
    bool mbHeadless = false;
};

// A stream name keeps at most 63 characters, so a 70-character name must come back as this string.
const std::string k63(63, 'x');
const std::string k70(70, 'x');
// Opens a quote without closing it; the closing quote arrives in the following argument, "b\"",
// past the point where the name is already full.
const std::string kQuoted70 = "\"" + k70;

// Traces worth knowing: "\"My" then "Level\"" are joined with a space into My Level. In "\"a"
// -server --frames 5, the open quote takes -server into the name, giving "a -server" with IsServer
// false, but stops at --frames, which is then read as an option with the value 5. A bare -stream
// or -ini takes the next word even if it looks like an option. -server also sets two-player mode,
// while -client sets two-player mode alone.
const SCase kCases[] = {
    {"no arguments", {}, "", false, false, false},
    {"quoted name across arguments", {"-stream", "\"My", "Level\"", "-forcedisc"}, "My Level", true, false, false},
    {"quoted name in one argument", {"-stream", "\"Solo\"", "-client"}, "Solo", false, true, false},
    {"plain name", {"-stream", "Town.stream", "-server"}, "Town.stream", false, true, true},
    {"-stream consumes -server", {"-stream", "-server"}, "-server", false, false, false},
    {"unclosed quote consumes the rest",
     {"-stream", "\"a", "-server", "-forcedisc"},
     "a -server -forcedisc",
     false,
     false,
     false},
    {"unclosed quote ends before a host option",
     {"-stream", "\"a", "-server", "--frames", "5", "-client", "--headless"},
     "a -server",
     false,
     true,
     false,
     5,
     true},
    {"-ini consumes its file", {"-ini", "-server", "-client"}, "", false, true, false},
    {"trailing -ini is ignored", {"-client", "-ini"}, "", false, true, false},
    {"trailing -stream is ignored", {"-server", "-stream"}, "", false, true, true},
    {"-client after -server keeps both", {"-server", "-client"}, "", false, true, true},
    {"words without a dash and numbers are ignored", {"stray", "-5", "-0.5", "-"}, "", false, false, false},
    {"long name cut at 63", {"-stream", k70.c_str()}, k63, false, false, false},
    {"long quoted name cut at 63", {"-stream", kQuoted70.c_str(), "b\"", "-client"}, k63, false, true, false},
};

} // namespace

// Runs every row through Parse with stderr captured. Each expectation carries the row's name,
// because a failure inside the loop would otherwise not tell which row it came from.
TEST(CommandLine, ParsesTheConsoleOptions)
{
    for (const SCase& c : kCases)
    {
        // Parse receives argv as main would, so the program name goes in front of the row's
        // arguments.
        std::vector<const char*> argv = {"qorv"};
        argv.insert(argv.end(), c.mArgs.begin(), c.mArgs.end());
        CCommandLine line("/disc");
        testing::internal::CaptureStderr();
        EXPECT_EQ(CCommandLine::kRun, line.Parse(static_cast<int>(argv.size()), argv.data())) << c.mpName;
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.mStream, line.GetStreamName()) << c.mpName;
        EXPECT_EQ(c.mbDisc, line.IsDiscMode()) << c.mpName;
        // The whole output is compared, so an accepted line prints nothing except the disc mode
        // message, and a stray warning fails the row.
        EXPECT_EQ(c.mbDisc ? "Disc Mode.\n" : "", printed) << c.mpName;
        EXPECT_EQ(c.mbTwoPlayer, line.IsTwoPlayer()) << c.mpName;
        EXPECT_EQ(c.mbServer, line.IsServer()) << c.mpName;
        EXPECT_EQ(c.mlFrames, line.GetFrameLimit()) << c.mpName;
        EXPECT_EQ(c.mbHeadless, line.IsHeadless()) << c.mpName;
    }
}

// Parsing starts at index 0, not 1: the sole argument here stands where the program name normally
// does and still turns the server on.
TEST(CommandLine, ComparesTheProgramNameToo)
{
    const char* argv[] = {"-server"};
    CCommandLine line("/disc");
    line.Parse(1, argv);
    EXPECT_TRUE(line.IsServer());
}

TEST(CommandLine, ReadsTheHostOptions)
{
    // Eighteen entries, the count passed to Parse below. The console option -server sits between
    // host options to show that the two kinds can be mixed in any order.
    const char* argv[] = {"qorv",    "--disc",     "/data/disc",   "--frames",     "300",           "--headless",
                          "-server", "--save-dir", "/tmp/saves",   "--screenshot", "/tmp/last.png", "--log-level",
                          "debug",   "--wav",      "/tmp/mix.wav", "--draw-all",   "--aspect",      "4:3"};
    CCommandLine line("/default");
    EXPECT_EQ(CCommandLine::kRun, line.Parse(18, argv));
    EXPECT_TRUE(line.IsDrawingAll());
    EXPECT_STREQ("4:3", line.GetAspect());
    EXPECT_STREQ("/tmp/mix.wav", line.GetWavPath());
    EXPECT_STREQ("debug", line.GetLogLevel());
    EXPECT_STREQ("/tmp/last.png", line.GetScreenshotPath());
    EXPECT_STREQ("/data/disc", line.GetDiscDirectory());
    EXPECT_STREQ("/tmp/saves", line.GetSaveDirectory());
    EXPECT_EQ(300, line.GetFrameLimit());
    EXPECT_TRUE(line.IsHeadless());
    EXPECT_TRUE(line.IsServer());

    // With no options the disc directory is the constructor's argument, the frame limit is -1 and
    // the optional strings are null, so callers must test those pointers before use.
    const char* none[] = {"qorv"};
    CCommandLine defaults("/default");
    defaults.Parse(1, none);
    EXPECT_STREQ("/default", defaults.GetDiscDirectory());
    EXPECT_EQ(-1, defaults.GetFrameLimit());
    EXPECT_FALSE(defaults.IsHeadless());
    EXPECT_FALSE(defaults.IsDrawingAll());
    EXPECT_EQ(nullptr, defaults.GetSaveDirectory());
    EXPECT_EQ(nullptr, defaults.GetScreenshotPath());
    EXPECT_EQ(nullptr, defaults.GetWavPath());
    EXPECT_EQ(nullptr, defaults.GetLogLevel());
    EXPECT_EQ(nullptr, defaults.GetAspect());
}

// A single-dash word that is no console option is refused, naming the option
// it resembles: a host option typed with one dash must not run the whole game
// as if nothing were asked. Console options stay case-sensitive.
TEST(CommandLine, RefusesAnUnknownSingleDashWordNamingTheOptionItResembles)
{
    // Resemblance is looser than equality: -screenshots still leads to --screenshot, and -SERVER
    // to -server by ignoring case. Words that resemble nothing, such as -xyzzy, get the message
    // without a suggestion.
    const struct
    {
        const char* word;
        const char* message; // the end of the line
    } cases[] = {
        {"-frames", "\"-frames\": did you mean --frames? (--help lists the options)\n"},
        {"-headless", "\"-headless\": did you mean --headless? (--help lists the options)\n"},
        {"-save-dir", "\"-save-dir\": did you mean --save-dir? (--help lists the options)\n"},
        {"-screenshots", "\"-screenshots\": did you mean --screenshot? (--help lists the options)\n"},
        {"-SERVER", "\"-SERVER\": did you mean -server? (--help lists the options)\n"},
        {"-ForceDisc", "\"-ForceDisc\": did you mean -forcedisc? (--help lists the options)\n"},
        {"-xyzzy", "\"-xyzzy\" (--help lists the options)\n"},
        {"-x", "\"-x\" (--help lists the options)\n"},
    };
    for (const auto& c : cases)
    {
        // The "5" is what a user would type after -frames. The word before it must stop the parse
        // with an error, not be skipped together with its value.
        const char* argv[] = {"qorv", c.word, "5"};
        CCommandLine line("/disc");
        testing::internal::CaptureStderr();
        EXPECT_EQ(CCommandLine::kError, line.Parse(3, argv)) << c.word;
        const std::string printed = testing::internal::GetCapturedStderr();
        // One newline means one message, so the refusal is not followed by a second complaint
        // about the same line.
        EXPECT_EQ(1, std::count(printed.begin(), printed.end(), '\n')) << printed;
        EXPECT_NE(std::string::npos, printed.find(std::string("unknown option ") + c.message)) << printed;
    }
    // These two are the single-dash words that ask for help instead of being refused, and they do
    // so even after valid options.
    for (const char* help : {"-h", "-help"})
    {
        const char* argv[] = {"qorv", "--frames", "5", help};
        CCommandLine line("/disc");
        EXPECT_EQ(CCommandLine::kHelp, line.Parse(4, argv)) << help;
    }
}

TEST(CommandLine, RejectsBadHostOptionValuesAndAnswersHelp)
{
    // Covers a missing value at the end of the line, values that are not wholly a non-negative
    // number ("5x", "-1"), values outside a fixed set ("16:10", "loud"), and unknown double-dash
    // words. "--Headless" fails because host options are case-sensitive.
    const std::vector<std::vector<const char*>> bad = {
        {"qorv", "--frames"},
        {"qorv", "--frames", "ten"},
        {"qorv", "--frames", "-1"},
        {"qorv", "--frames", "5x"},
        {"qorv", "--disc"},
        {"qorv", "--save-dir"},
        {"qorv", "--screenshot"},
        {"qorv", "--log-level"},
        {"qorv", "--wav"},
        {"qorv", "--headless", "--bogus-option"},
        {"qorv", "--Headless"},
        {"qorv", "--scene-list"},
        {"qorv", "--aspect"},
        {"qorv", "--aspect", "16:10"},
        {"qorv", "--log-level", "loud"},
    };
    for (const auto& args : bad)
    {
        CCommandLine line("/disc");
        testing::internal::CaptureStderr();
        EXPECT_EQ(CCommandLine::kError, line.Parse(static_cast<int>(args.size()), args.data())) << args.back();
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    }
    const char* help[] = {"qorv", "-server", "--help"};
    CCommandLine line("/disc");
    EXPECT_EQ(CCommandLine::kHelp, line.Parse(3, help));
}

// The list keeps the order typed, and its last entry, 1200, lies below the limit of 3000. Without
// the option the list is empty and the directory is null.
TEST(CommandLine, ReadsCheckpointsAscendingBelowTheFrameLimit)
{
    const char* argv[] = {"qorv", "--checkpoints", "60,90,1200", "--checkpoint-dir", "/tmp/stops", "--frames", "3000"};
    CCommandLine line("/disc");
    ASSERT_EQ(CCommandLine::kRun, line.Parse(7, argv));
    EXPECT_EQ((std::vector<long>{60, 90, 1200}), line.GetCheckpoints());
    EXPECT_STREQ("/tmp/stops", line.GetCheckpointDirectory());

    const char* none[] = {"qorv", "--frames", "10"};
    CCommandLine defaults("/disc");
    ASSERT_EQ(CCommandLine::kRun, defaults.Parse(3, none));
    EXPECT_TRUE(defaults.GetCheckpoints().empty());
    EXPECT_EQ(nullptr, defaults.GetCheckpointDirectory());
}

TEST(CommandLine, RejectsABadCheckpointListWithItsReason)
{
    // Each row pairs the arguments with a fragment of the message, so an error raised for the
    // wrong reason fails too. Equal neighbours count as not ascending, and entries must be plain
    // digits: a sign, a space or an empty entry is reported as a bad separator. A checkpoint equal
    // to the limit is refused, as 100 is with --frames 100. The limit may come before or after the
    // list, so the two can be compared only once both are known.
    struct
    {
        std::vector<const char*> mArgs;
        const char* mpReason;
    } const cases[] = {
        {{"--checkpoints", "90,60"}, "ascending"},
        {{"--checkpoints", "60,60"}, "ascending"},
        {{"--checkpoints", "0,60"}, "above 0"},
        {{"--checkpoints", "60,-5"}, "separated by commas"},
        {{"--checkpoints", "60,,90"}, "separated by commas"},
        {{"--checkpoints", "60,"}, "separated by commas"},
        {{"--checkpoints", " 60"}, "separated by commas"},
        {{"--checkpoints", "+60"}, "separated by commas"},
        {{"--checkpoints", "6x"}, "separated by commas"},
        {{"--checkpoints", ""}, "separated by commas"},
        {{"--checkpoints"}, "needs a value"},
        {{"--checkpoints", "60,100", "--frames", "100"}, "not below --frames 100"},
        {{"--frames", "50", "--checkpoints", "60"}, "not below --frames 50"},
        {{"--checkpoints", "60", "--frames", "100"}, "needs --checkpoint-dir"},
        {{"--checkpoint-dir"}, "needs a value"},
    };
    for (const auto& c : cases)
    {
        std::vector<const char*> argv = {"qorv", "--checkpoint-dir", "/tmp/stops"};
        // The directory is supplied up front so that its absence does not hide the error a row is
        // about. The two rows concerned with the directory itself drop back to the program name
        // alone.
        if (std::string(c.mpReason) == "needs --checkpoint-dir" || std::string(c.mArgs[0]) == "--checkpoint-dir")
            argv.resize(1);
        argv.insert(argv.end(), c.mArgs.begin(), c.mArgs.end());
        CCommandLine line("/disc");
        testing::internal::CaptureStderr();
        EXPECT_EQ(CCommandLine::kError, line.Parse(static_cast<int>(argv.size()), argv.data())) << c.mArgs.back();
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, printed.find(c.mpReason)) << c.mArgs.back() << ": " << printed;
    }
}

// The second constructor argument is the default scene directory, which --scene-dir replaces. The
// scene name stays null when none is asked for.
TEST(CommandLine, ReadsTheSceneAndItsDirectoryAndRefusesItWithAnInputFile)
{
    const char* argv[] = {"qorv", "--scene", "jetpack", "--frames", "50", "--scene-dir", "/tmp/scenes"};
    CCommandLine line("/disc", "/built/scenes");
    ASSERT_EQ(CCommandLine::kRun, line.Parse(7, argv));
    EXPECT_STREQ("jetpack", line.GetSceneName());
    EXPECT_STREQ("/tmp/scenes", line.GetSceneDirectory());
    EXPECT_EQ(50, line.GetFrameLimit());

    const char* none[] = {"qorv"};
    CCommandLine defaults("/disc", "/built/scenes");
    ASSERT_EQ(CCommandLine::kRun, defaults.Parse(1, none));
    EXPECT_EQ(nullptr, defaults.GetSceneName());
    EXPECT_STREQ("/built/scenes", defaults.GetSceneDirectory());

    // The scene and input file exclude each other in either order, and even the name "list" does
    // not lift that rule.
    const std::vector<std::vector<const char*>> bad = {
        {"qorv", "--scene", "jetpack", "--input", "demo.input"},
        {"qorv", "--input", "demo.input", "--scene", "list"},
        {"qorv", "--scene"},
        {"qorv", "--scene-dir"},
    };
    for (const auto& args : bad)
    {
        CCommandLine refused("/disc");
        testing::internal::CaptureStderr();
        EXPECT_EQ(CCommandLine::kError, refused.Parse(static_cast<int>(args.size()), args.data())) << args.back();
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(error.begin(), error.end(), '\n')) << error;
    }
}
