// The program's scene options: "--scene list" prints the disc's scenes, and
// every way a scene cannot be played ends the program with one line that
// names what is missing and a non-zero status. The faults that need a disc
// of their own play on a copy of the demo disc with a scene list written for
// them and a start-up level whose script has one function more.
#include "tests/game/GameBuildPaths.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/SourcePath.h"
#include "tools/lib/disc/DiscBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Result of one program run. Run fills it and returns it by value, so a test can check the status,
// the standard output and the standard error separately.
struct SSceneCommand
{
    // Stays -1 when the pipe cannot be opened or the shell behind it does not exit normally, so
    // that case cannot pass for the 0, 1 or 2 the tests expect.
    int miStatus = -1;
    std::string mOut; // standard output
    std::string mErr; // standard error
};

// Reads the file byte for byte, without newline translation. A file that cannot be opened gives an
// empty string and no failure, so a caller that needs content has to check for it.
std::string readSceneFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of standard error that are errors ("<channel>: error: ...").
std::vector<std::string> sceneErrorLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A line counts when the marker stands anywhere in it, and the order of the text is kept. A
    // last line without a newline is taken too, as getline still returns it.
    for (std::string line; std::getline(in, line);)
        if (line.find(": error: ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Gives each test a temporary folder of its own. The saves, the captured standard error, the
// copied disc and the scene inputs all go below it, so the tests do not see each other's files and
// one removal cleans up.
class GameMainScene : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the six X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qorv-scene-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        mRoot = pattern;
    }
    void TearDown() override
    {
        // With an error_code, remove_all reports a failure there instead of throwing, so a failed
        // clean-up does not fail the test.
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    // environment: "NAME=value" words or "env -u NAME" before the program;
    // withSaves false leaves out the run's own --save-dir.
    SSceneCommand Run(const std::string& arguments, const std::string& environment = "", bool withSaves = true) const
    {
        // The arguments are pasted into a shell command without quotes, which lets one string
        // carry several options. A path or value containing spaces would be split into several
        // words.
        SSceneCommand run;
        // In the test's own folder, so that a file written by mistake is found there.
        const std::string command = "cd " + mRoot + " && " + environment + " " + std::string(QorvTest::Program()) +
                                    " " + arguments + (withSaves ? " --save-dir " + mRoot + "/saves" : "") + " 2>" +
                                    mRoot + "/stderr";
        // popen hands over standard output only. Standard error goes to a file through the
        // redirection, which keeps the two apart where a pipe for both would mix them.
        if (FILE* pipe = ::popen(command.c_str(), "r"))
        {
            char buffer[4096];
            // The output is read to its end before pclose, so a program that prints more than the
            // pipe holds is not left blocked or cut off. The appended length is what fread
            // returned, since the buffer has no terminator.
            for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
                run.mOut.append(buffer, read);
            const int status = ::pclose(pipe);
            // This is the status of the shell, which passes on that of the program. A program
            // ended by a signal therefore usually shows up as a number above 128 and not as -1.
            run.miStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Read only after pclose has waited for the shell, when the file is complete.
        run.mErr = readSceneFile(mRoot + "/stderr");
        return run;
    }

    // A copy of the demo disc with this scene list, its start-up level's
    // script given the extra Lua text, and the scenes' input files.
    std::string MakeDisc(const std::string& sceneList, const std::string& extraLua) const
    {
        // The copy makes the disc folder, and existing files are not overwritten. A second call in
        // one test would throw, so a test calls this once and puts all its scenes into one list.
        const std::string disc = mRoot + "/disc";
        fs::copy(QorvTest::DemoDisc(), disc, fs::copy_options::recursive);
        // Replaces the copied scene list. The unnamed stream is closed at the end of the
        // statement, so the text is on disk before the program starts.
        std::ofstream(disc + "/scenes.ini", std::ios::binary) << sceneList;
        const fs::path sources = fs::path(QorvTest::SourcePath("data/disc/Startup.stream.json")).parent_path();
        std::string json = readSceneFile(sources / "Startup.stream.json");
        // The exact text is searched for, including the single space after the colon. If the
        // source JSON is laid out differently, this string has to follow it.
        const std::string reference = "\"file\": \"scripts/Startup.lua\"";
        const size_t at = json.find(reference);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the function is left by hand. Going on would call replace with npos, which
        // throws.
        EXPECT_NE(std::string::npos, at);
        if (at == std::string::npos)
            return disc;
        // The script's file reference becomes inline source, because the extra functions exist
        // only in the test. The script and its addition are escaped together, as they form one
        // JSON string.
        json.replace(at, reference.size(),
                     "\"source\": \"" + jsonText(readSceneFile(sources / "scripts/Startup.lua") + extraLua) + "\"");
        std::vector<uint8_t> stream;
        std::string error;
        EXPECT_TRUE(Qorv::Tools::DiscBuilder::BuildStream(json, sources.string(), stream, error)) << error;
        std::ofstream(disc + "/Startup.stream", std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
        fs::create_directories(mRoot + "/scenes");
        // Input files are named after their scenes. The scene "noinput" is left out here on
        // purpose, as its missing file is the fault under test, and "noini" gets its file from the
        // test itself.
        for (const char* name : {"nofunction", "raises", "fine"})
            std::ofstream(mRoot + "/scenes/" + name + ".input") << "0 remote0 pointer.valid 2\n";
        return disc;
    }

    // Escapes text for use inside a JSON string: a quote or backslash gets a backslash before it,
    // and a newline or tab becomes two characters. For example, a"b becomes a\"b. Other control
    // characters pass unchanged, so the text must not contain them.
    static std::string jsonText(const std::string& text)
    {
        std::string out;
        for (const char c : text)
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else
                out += (c == '"' || c == '\\' ? std::string("\\") : std::string()) + c;
        return out;
    }

    // Absolute path without a slash at the end, so paths are made by adding "/name". It is the
    // working directory of the runs as well.
    std::string mRoot;
};

// Takes the expected names from the scene list in the source tree and compares them with the
// printed rows by position, so a lost, added or reordered scene fails.
TEST_F(GameMainScene, ListPrintsEveryScenesNameLevelLengthAndLineOnePerLine)
{
    const SSceneCommand run = Run("--scene list --disc " + std::string(QorvTest::DemoDisc()));
    ASSERT_EQ(0, run.miStatus) << run.mErr;
    std::istringstream in(readSceneFile(QorvTest::SourcePath("data/disc/scenes.ini")));
    std::vector<std::string> names;
    // A section header gives a name: in "[jetpack]" the bracket closes at index 8, so substr(1, 7)
    // yields "jetpack". The length check skips an empty "[]".
    for (std::string line; std::getline(in, line);)
        if (line.size() > 2 && line[0] == '[')
            names.push_back(line.substr(1, line.find(']') - 1));
    ASSERT_FALSE(names.empty());
    std::istringstream out(run.mOut);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    // Has to be fatal, since the loops below index the rows by the names' positions and read
    // lines[0].
    ASSERT_EQ(names.size(), lines.size()) << run.mOut;
    // rfind with position 0 tests for a prefix. The added space makes the whole name match, so a
    // row for "jumping" would not pass for "jump".
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(0u, lines[i].rfind(names[i] + " ", 0)) << lines[i];
    // Aligned columns: every row's level and length start where the first row's do.
    const size_t level = lines[0].find_first_not_of(' ', names[0].size());
    // This is the column where the frame number ends, so comparing it checks that the numbers are
    // aligned on the right whatever their digits.
    const size_t length = lines[0].find(" frames");
    for (const std::string& line : lines)
    {
        EXPECT_EQ(' ', line[level - 1]) << line;
        EXPECT_NE(' ', line[level]) << line;
        EXPECT_EQ(length, line.find(" frames")) << line;
    }
    EXPECT_NE(std::string::npos, run.mOut.find("Level2.stream")) << run.mOut;
    EXPECT_NE(std::string::npos, run.mOut.find("300 frames  Zeth jumps")) << run.mOut;
}

TEST_F(GameMainScene, AnUnknownSceneOrAnUnknownOptionIsOneLineNamingItAndStatusTwo)
{
    const struct
    {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"--headless --scene jetpak", "qorv: error: unknown scene \"jetpak\" (--scene list lists them)"},
        {"--headless --scene-name jetpack", "qorv: error: unknown option \"--scene-name\" (--help lists the options)"},
        {"--headless --scene jetpack --input x.input",
         "qorv: error: --scene plays the scene's own input file: give --scene or --input, not both"},
    };
    // The demo disc is added to each case, so the option under test is the one thing wrong with
    // the command line.
    for (const auto& c : cases)
    {
        const SSceneCommand run = Run(c.arguments + " --disc " + QorvTest::DemoDisc());
        EXPECT_EQ(2, run.miStatus) << c.arguments << "\n" << run.mErr;
        // Comparing whole vectors demands exactly one error line with exactly this text; a second
        // error would fail the test as well.
        EXPECT_EQ(std::vector<std::string>{c.line}, sceneErrorLines(run.mErr)) << c.arguments << "\n" << run.mErr;
    }
}

TEST_F(GameMainScene, SceneFaultsEndTheRunWithOneLineNamingWhatIsMissing)
{
    // Each scene but "fine" is short of something: "nofunction" has no Lua function, "raises" has
    // one that throws, "noinput" has no input file and "noini" names an ini file that does not
    // exist. They share one level, so the differences come from the scenes.
    const std::string disc = MakeDisc("[nofunction]\nlevel = Startup.stream\nframes = 30\n"
                                      "[raises]\nlevel = Startup.stream\nframes = 30\n"
                                      "[noinput]\nlevel = Startup.stream\nframes = 30\n"
                                      "[noini]\nlevel = Startup.stream\nini = missing.ini\nframes = 30\n"
                                      "[fine]\nlevel = Startup.stream\nframes = 30\n",
                                      "\nfunction Scene_raises()\n    error(\"the crate is not placed\")\nend\n"
                                      "function Scene_fine()\nend\n"
                                      "function Scene_noini()\nend\n");
    // The file has to exist, or the run would stop at the missing input before it got to the
    // missing ini file.
    std::ofstream(mRoot + "/scenes/noini.input") << "\n";
    const std::string options = " --headless --disc " + disc + " --scene-dir " + mRoot + "/scenes";
    const struct
    {
        const char* scene;
        int status;
        const char* line;
    } cases[] = {
        {"nofunction", 1, "qorv: error: the level script of \"Startup.stream\" has no function \"Scene_nofunction\""},
        {"raises", 1, "in Scene_raises: "},
        {"noinput", 2, "noinput.input: cannot open the file"},
        {"noini", 1, "qorv: error: scene \"noini\": its ini file \"missing.ini\" could not be read"},
    };
    // The missing input file gives status 2, like the command-line faults in the other tests. The
    // faults of the script and the ini file give status 1.
    for (const auto& c : cases)
    {
        const SSceneCommand run = Run(std::string("--scene ") + c.scene + options);
        EXPECT_EQ(c.status, run.miStatus) << c.scene << "\n" << run.mErr;
        const std::vector<std::string> errors = sceneErrorLines(run.mErr);
        // Fatal because back() on an empty vector is undefined. The last error line is the one
        // compared, so earlier ones are allowed here.
        ASSERT_FALSE(errors.empty()) << c.scene << "\n" << run.mErr;
        EXPECT_NE(std::string::npos, errors.back().find(c.line)) << c.scene << "\n" << run.mErr;
        // The start line must be absent, which shows that the fault was found before the scene was
        // announced as running.
        EXPECT_EQ(std::string::npos, run.mErr.find("qorv: scene " + std::string(c.scene) + " starts")) << run.mErr;
    }
    const SSceneCommand raised = Run("--scene raises" + options);
    EXPECT_NE(std::string::npos, raised.mErr.find("the crate is not placed")) << raised.mErr;

    // The same disc plays a scene whose function is there.
    const SSceneCommand fine = Run("--scene fine" + options);
    // The control case: the rebuilt disc works, so the failures above come from the scenes' own
    // faults. The run gets no --frames option; the 30 frames come from the scene's entry.
    EXPECT_EQ(0, fine.miStatus) << fine.mErr;
    EXPECT_NE(std::string::npos, fine.mErr.find("qorv: scene fine starts\n")) << fine.mErr;
    EXPECT_NE(std::string::npos, fine.mErr.find("qorv: scene fine ended after 30 frames\n")) << fine.mErr;
    EXPECT_TRUE(sceneErrorLines(fine.mErr).empty()) << fine.mErr;
}

// A bad option or path is one line and status 2, before the first frame: a
// forgotten value never swallows the next option, a folder that cannot take
// the run's picture or saves is found before the run, not after it, a host
// option typed with one dash is named as meant, and a window without a
// display is not played headless behind the player's back.
TEST_F(GameMainScene, EachBadOptionOrPathIsOneLineAndStatusTwoBeforeAnyFrame)
{
    const std::string disc = " --disc " + std::string(QorvTest::DemoDisc());
    // The empty folder serves two cases, as a folder where a file name is wanted and as a disc
    // without a start-up level. The plain file below stands where a save folder is wanted, and as
    // the parent of one.
    fs::create_directories(mRoot + "/empty");
    std::ofstream(mRoot + "/file") << "not a folder\n";
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY";
    const struct
    {
        std::string arguments;
        std::string line;
        std::string environment = "";
        // False for the cases that give their own --save-dir; otherwise Run would add a second one
        // to the same command.
        bool withSaves = true;
    } cases[] = {
        {"--headless -frames 5" + disc, "unknown option \"-frames\": did you mean --frames?"},
        {"-headles -frames 5" + disc, "unknown option \"-headles\": did you mean --headless?"},
        {"--headless --frames 5 -SERVER" + disc, "unknown option \"-SERVER\": did you mean -server?"},
        {"--headless --log-level loud --frames 5" + disc, "--log-level takes error, warning, info or debug"},
        {"--headless --screenshot " + mRoot + " --frames 5" + disc, "--screenshot: \"" + mRoot + "\" is a folder"},
        {"--headless --wav " + mRoot + "/empty --frames 5" + disc, "--wav: \"" + mRoot + "/empty\" is a folder"},
        {"--headless --frames 5 --disc " + mRoot + "/empty", "holds no disc (no Startup.stream in it)"},
        {"--headless --frames 5 --save-dir " + mRoot + "/file" + disc,
         "--save-dir: \"" + mRoot + "/file\" is not a folder", "", false},
        {"--headless --frames 5 --save-dir " + mRoot + "/file/saves" + disc, "--save-dir: cannot make the folder", "",
         false},
        {"--frames 5" + disc, "no display (DISPLAY and WAYLAND_DISPLAY are unset): --headless plays without a window",
         noDisplay},
        {"--scene jetpack" + disc, "no display", noDisplay},
        {"--frames 5" + disc, "cannot open the display", "env -u WAYLAND_DISPLAY DISPLAY=:97"},
        {"--headless --screenshot --frames 5" + disc, "--screenshot needs a value, not the option \"--frames\""},
        {"--headless --input --frames 5" + disc, "--input needs a value, not the option \"--frames\""},
        {"--headless --screenshot /missing/x.png --frames 5" + disc, "--screenshot: cannot write into the folder"},
        {"--headless --wav /missing/x.wav --frames 5" + disc, "--wav: cannot write into the folder"},
        {"--headless --input /missing --frames 5" + disc, "/missing: cannot open the file"},
        {"--headless --frames 5 --disc /missing", "--disc: \"/missing\" is not a directory"},
        {"--headless --scene list --disc /missing", "--disc: \"/missing\" is not a directory"},
    };
    for (const auto& c : cases)
    {
        const SSceneCommand run = Run(c.arguments, c.environment, c.withSaves);
        EXPECT_EQ(2, run.miStatus) << c.arguments << "\n" << run.mErr;
        const std::vector<std::string> errors = sceneErrorLines(run.mErr);
        ASSERT_EQ(1u, errors.size()) << c.arguments << "\n" << run.mErr;
        // The first line of standard error has to be the error itself, so no notice or warning may
        // come before it.
        EXPECT_EQ(errors[0], run.mErr.substr(0, run.mErr.find('\n'))) << "the one line is all: " << run.mErr;
        EXPECT_NE(std::string::npos, errors[0].find(c.line)) << c.arguments << "\n" << run.mErr;
        EXPECT_EQ(std::string::npos, errors[0].find(":0:")) << errors[0];
        EXPECT_EQ(std::string::npos, run.mErr.find("Video:")) << "the game started: " << run.mErr;
        // Had an option taken "--frames" as its file name, the file would have landed here,
        // because Run changes into this folder first.
        EXPECT_FALSE(fs::exists(mRoot + "/--frames")) << c.arguments;
    }
}

// -h and -help are --help: the options on standard output, status 0, no game.
TEST_F(GameMainScene, DashHAndDashHelpPrintTheOptions)
{
    for (const char* option : {"-h", "-help", "--help"})
    {
        // Without a display, and with the --save-dir that Run adds, the help must still win over
        // the start-up checks.
        const SSceneCommand run = Run(option, "env -u DISPLAY -u WAYLAND_DISPLAY");
        EXPECT_EQ(0, run.miStatus) << option << "\n" << run.mErr;
        EXPECT_EQ(0u, run.mOut.rfind("usage: qorv", 0)) << option << "\n" << run.mOut;
        EXPECT_NE(std::string::npos, run.mOut.find("--save-dir DIR")) << option;
        EXPECT_EQ("", run.mErr) << option;
    }
}

// The scenes' README table (data/scenes/README.md, "The scenes", where the
// README sends a player) names every scene the disc lists, and no other.
TEST_F(GameMainScene, TheScenesReadmeNamesEveryScene)
{
    const SSceneCommand run = Run("--scene list --disc " + std::string(QorvTest::DemoDisc()));
    ASSERT_EQ(0, run.miStatus) << run.mErr;
    std::vector<std::string> listed;
    std::istringstream out(run.mOut);
    // The name ends at the first space of the row. A row without a space would be taken whole.
    for (std::string line; std::getline(out, line);)
        listed.push_back(line.substr(0, line.find(' ')));
    std::vector<std::string> documented;
    std::istringstream readme(readSceneFile(QorvTest::SourcePath("data/scenes/README.md")));
    bool inScenes = false;
    for (std::string line; std::getline(readme, line);)
    {
        // A second-level heading switches the section on or off, so tables under other headings
        // are ignored. A "### " heading does not match and leaves the state as it is. In a row
        // starting "| `jetpack`" the name starts at index 3 and the closing backtick is at 10,
        // which gives 7 characters.
        if (line.rfind("## ", 0) == 0)
            inScenes = line == "## The scenes";
        else if (inScenes && line.rfind("| `", 0) == 0)
            documented.push_back(line.substr(3, line.find('`', 3) - 3));
    }
    // Both lists are sorted because the README may use another order than the disc. They stay
    // vectors, so a scene documented twice is still a difference.
    std::sort(listed.begin(), listed.end());
    std::sort(documented.begin(), documented.end());
    EXPECT_EQ(listed, documented);
}

} // namespace
