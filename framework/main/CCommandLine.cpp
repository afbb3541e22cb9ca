/*
 * Turns the argument array into settings held by the object, stopping at the first argument that
 * asks for help or is wrong. Parse walks the arguments in order, handles the single-dash words
 * itself and hands the rest to _takeHostOption, which moves the index past an option's value.
 * Options that restrict one another are checked after the walk, so their order on the command line
 * does not matter. Text values other than the stream name are kept as pointers into the argument
 * array, which must therefore outlive the object.
 */
#include "framework/main/CCommandLine.h"

#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Appends as much of text as fits, keeping the terminator.
void appendCut(char* name, unsigned int capacity, const char* text)
{
    const size_t used = std::strlen(name);
    // Keeps the count given to strncat above zero: with a capacity of 64, 62 characters used leave
    // room for one more, and 63 leave none.
    if (used + 1 >= capacity)
        return;
    std::strncat(name, text, capacity - 1 - used);
}

bool endsWithQuote(const char* text)
{
    // The length test keeps an empty string from reading the character before its start.
    const size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '"';
}

bool isHostOption(const char* text)
{
    // A string shorter than two characters fails at its terminator, so nothing past it is read. A
    // bare "--" counts as a host option.
    return text[0] == '-' && text[1] == '-';
}

// The host options, without their dashes: what a single-dash word is compared with.
const char* const kHostOptionNames[] = {
    "disc",       "frames", "headless",  "draw-all",    "no-shadows",     "aspect", "input",     "save-dir",
    "screenshot", "wav",    "log-level", "checkpoints", "checkpoint-dir", "scene",  "scene-dir", "help"};
// Stored without the dash, because Parse compares arg + 1 with them and resembledOption puts the
// dash back.
const char* const kConsoleOptionNames[] = {"stream", "ini", "forcedisc", "server", "client"};

// "-5", "-0.5": a number, which a console option's value may be.
bool isNumber(const char* text)
{
    // strtod leaves end at text when it converts nothing; otherwise end must reach the terminator,
    // so "-5x" is not a number. Forms such as "-inf" are accepted too.
    char* end = nullptr;
    std::strtod(text, &end);
    return end != text && *end == '\0';
}

std::string lowered(const char* text)
{
    // tolower does not accept negative values other than EOF, so each byte goes through unsigned
    // char first.
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insert, remove, change a character) from one text to the other.
size_t editDistance(const std::string& a, const std::string& b)
{
    // One row of the distance table is kept and rewritten for each character of a. It starts as
    // the cost of building each prefix of b from nothing: 0, 1, 2 and so on.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        // Holds the previous row's value one column to the left, which is already overwritten in
        // row by the time it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            const size_t above = row[j];
            // The cheapest of dropping a's character, inserting b's, or pairing the two, which is
            // free when they match. "frame" against "frames" ends at 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The option a mistyped single-dash word most likely meant ("-frames" ->
// "--frames", "-SERVER" -> "-server"); "" when none is close.
std::string resembledOption(const char* word)
{
    // Lowered first, as the names are in lower case and each capital would otherwise count as an
    // edit.
    const std::string typed = lowered(word);
    for (const char* name : kConsoleOptionNames)
        if (typed == name)
            return std::string("-") + name;
    const size_t limit = typed.size() < 4 ? 1 : 2; // a short word is close to too much
    std::string best;
    // Starts one past the limit so that the strict comparisons below accept distances up to the
    // limit. "wax" has a limit of 1 and is one edit from "wav", so it gives "--wav". On a tie the
    // earlier name stays, which puts host options ahead of console ones.
    size_t bestDistance = limit + 1;
    for (const char* name : kHostOptionNames)
    {
        const size_t distance = editDistance(typed, name);
        if (distance < bestDistance)
        {
            best = std::string("--") + name;
            bestDistance = distance;
        }
    }
    for (const char* name : kConsoleOptionNames)
    {
        const size_t distance = editDistance(typed, name);
        if (distance < bestDistance)
        {
            best = std::string("-") + name;
            bestDistance = distance;
        }
    }
    return best;
}

// The comparison is exact, case included. Parse needs it for a known name that its own branches
// passed over: "-ini" or "-stream" as the last argument has no value to take, and goes on to be
// ignored instead of being reported as unknown.
bool isConsoleOption(const char* word)
{
    for (const char* name : kConsoleOptionNames)
        if (std::strcmp(word, name) == 0)
            return true;
    return false;
}

// A name cut at the capacity may have lost its closing quote, so the last character goes only when
// it is a quote.
void dropTrailingQuote(char* name)
{
    const size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '"')
        name[length - 1] = '\0';
}

} // namespace

// Both pointers are kept, not copied, and stay in force unless --disc or --scene-dir replaces
// them.
CCommandLine::CCommandLine(const char* defaultDiscDirectory, const char* defaultSceneDirectory)
    : mpDiscDirectory(defaultDiscDirectory), mpSceneDirectory(defaultSceneDirectory)
{}

CCommandLine::EResult CCommandLine::Parse(int argc, const char* const* argv)
{
    // Leaving kRun ends the loop, so only the first problem is reported, and a help request hides
    // errors in later arguments. An option given twice keeps its last value.
    EResult result = kRun;
    for (int i = 0; i < argc && result == kRun; ++i)
    {
        const char* arg = argv[i];
        // Serving implies two players, while "-client" sets the two-player flag alone. With both
        // given, in either order, this side serves.
        if (std::strcmp(arg, "-server") == 0)
            mbTwoPlayer = mbServer = true;
        else if (std::strcmp(arg, "-client") == 0)
            mbTwoPlayer = true;
        else if (std::strcmp(arg, "-stream") == 0 && i + 1 < argc)
            i = _takeStreamName(argc, argv, i + 1);
        else if (std::strcmp(arg, "-ini") == 0 && i + 1 < argc)
            ++i; // the ini file is read later, by the game's scripts
        else if (std::strcmp(arg, "-forcedisc") == 0)
        {
            mbDiscMode = true;
            std::fputs("Disc Mode.\n", stderr);
        }
        else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "-help") == 0)
            result = kHelp;
        else if (arg[0] == '-' && arg[1] != '-' && arg[1] != '\0' && !isNumber(arg) && !isConsoleOption(arg + 1))
        {
            // A host option typed with one dash would otherwise run the whole game as if nothing were asked.
            const std::string meant = resembledOption(arg + 1);
            // An empty suggestion means that no name was within the edit limit, so the message
            // offers none.
            if (meant.empty())
                Qorv::Log::Error("qorv", "unknown option \"%s\" (--help lists the options)", arg);
            else
                Qorv::Log::Error("qorv", "unknown option \"%s\": did you mean %s? (--help lists the options)", arg,
                                 meant.c_str());
            result = kError;
        }
        else
            _takeHostOption(argc, argv, i, result);
    }
    // Skipped after help or an error, when later options may not have been read. The first failing
    // check keeps the second from running, so one message is printed.
    if (result == kRun && (!_checkCheckpoints() || !_checkScene()))
        result = kError;
    return result;
}

// A name that starts with a double quote runs over the following arguments,
// joined with blanks, up to the argument that ends with the closing quote. A
// quote left open ends before the first host option, which is still parsed.
// Returns the index of the last argument consumed.
int CCommandLine::_takeStreamName(int argc, const char* const* argv, int next)
{
    // Includes the terminator: 64 bytes hold up to 63 characters, and a longer name is cut.
    const unsigned int capacity = sizeof(mszStreamName);
    // A second "-stream" replaces the earlier name; without this the appends below would add to
    // it.
    mszStreamName[0] = '\0';
    const char* first = argv[next];
    if (first[0] != '"')
    {
        appendCut(mszStreamName, capacity, first);
        return next;
    }
    appendCut(mszStreamName, capacity, first + 1);
    // Tested past the opening quote, so that an argument made of a lone quote does not close
    // itself. The arguments "my and level" (a quote at each outer end) give the name: my level.
    bool closed = endsWithQuote(first + 1);
    // Only words with two dashes stop the name; a word with one dash inside an open quote becomes
    // part of it.
    while (!closed && next + 1 < argc && !isHostOption(argv[next + 1]))
    {
        ++next;
        appendCut(mszStreamName, capacity, " ");
        appendCut(mszStreamName, capacity, argv[next]);
        // Judged from the argument and not from the stored name, whose end may have been cut off.
        closed = endsWithQuote(argv[next]);
    }
    if (closed)
        dropTrailingQuote(mszStreamName);
    return next;
}

// Returns true when the argument was used or ignored, and false together with kError in result.
// Parse looks at result alone, so a new failure path must set it. On return index stands on the
// last argument used.
bool CCommandLine::_takeHostOption(int argc, const char* const* argv, int& index, EResult& result)
{
    const char* arg = argv[index];
    if (std::strcmp(arg, "--headless") == 0)
    {
        mbHeadless = true;
        return true;
    }
    if (std::strcmp(arg, "--draw-all") == 0)
    {
        mbDrawAll = true;
        return true;
    }
    if (std::strcmp(arg, "--no-shadows") == 0)
    {
        mbNoShadows = true;
        return true;
    }
    if (std::strcmp(arg, "--help") == 0)
    {
        result = kHelp;
        return true;
    }
    // The member that will receive the value's pointer. It stays null for --frames and
    // --checkpoints, whose values are parsed as numbers, so that all options with a value share
    // the two checks for a missing one.
    const char** pathTarget = nullptr;
    if (std::strcmp(arg, "--disc") == 0)
        pathTarget = &mpDiscDirectory;
    else if (std::strcmp(arg, "--input") == 0)
        pathTarget = &mpInputScript;
    else if (std::strcmp(arg, "--save-dir") == 0)
        pathTarget = &mpSaveDirectory;
    else if (std::strcmp(arg, "--screenshot") == 0)
        pathTarget = &mpScreenshotPath;
    else if (std::strcmp(arg, "--wav") == 0)
        pathTarget = &mpWavPath;
    else if (std::strcmp(arg, "--log-level") == 0)
        pathTarget = &mpLogLevel;
    else if (std::strcmp(arg, "--checkpoint-dir") == 0)
        pathTarget = &mpCheckpointDirectory;
    else if (std::strcmp(arg, "--scene") == 0)
        pathTarget = &mpSceneName;
    else if (std::strcmp(arg, "--scene-dir") == 0)
        pathTarget = &mpSceneDirectory;
    else if (std::strcmp(arg, "--aspect") == 0)
        pathTarget = &mpAspect;
    else if (std::strcmp(arg, "--frames") != 0 && std::strcmp(arg, "--checkpoints") != 0)
    {
        if (!isHostOption(arg))
            return true; // console options the program does not know are ignored
        // A mistyped host option must not run the whole game as if nothing were asked.
        Qorv::Log::Error("qorv", "unknown option \"%s\" (--help lists the options)", arg);
        result = kError;
        return false;
    }
    if (index + 1 >= argc)
    {
        Qorv::Log::Error("qorv", "%s needs a value", arg);
        result = kError;
        return false;
    }
    // Moving the caller's index here makes Parse go on after the value. A value with one dash
    // passes the next test, so "--frames -5" is refused later by the number check.
    const char* value = argv[++index];
    // A forgotten value must not swallow the next option (a PNG named "--frames").
    if (isHostOption(value))
    {
        Qorv::Log::Error("qorv", "%s needs a value, not the option \"%s\"", arg, value);
        result = kError;
        return false;
    }
    // The target's address tells which option is being read, so the option's name need not be
    // compared again.
    if (pathTarget == &mpAspect && std::strcmp(value, "16:9") != 0 && std::strcmp(value, "4:3") != 0)
    {
        Qorv::Log::Error("qorv", "--aspect takes 16:9 or 4:3, not \"%s\"", value);
        result = kError;
        return false;
    }
    // Only receives ParseLevel's output; what is kept is the text itself.
    Qorv::Log::ELevel level;
    if (pathTarget == &mpLogLevel && !Qorv::Log::ParseLevel(value, level))
    {
        Qorv::Log::Error("qorv", "--log-level takes error, warning, info or debug, not \"%s\"", value);
        result = kError;
        return false;
    }
    if (pathTarget)
    {
        *pathTarget = value;
        return true;
    }
    if (std::strcmp(arg, "--checkpoints") == 0)
    {
        if (_takeCheckpoints(value))
            return true;
        result = kError;
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    const long frames = std::strtol(value, &end, 10);
    // end == value catches text without a number, and a character left over catches "12x". Zero is
    // accepted as a limit; negative values are refused, since -1 stands for no limit.
    if (errno != 0 || end == value || *end != '\0' || frames < 0)
    {
        Qorv::Log::Error("qorv", "--frames takes a whole number of frames, not \"%s\"", value);
        result = kError;
        return false;
    }
    miFrameLimit = frames;
    return true;
}

// A comma-separated list of frame counts, each above 0 and above the one before.
bool CCommandLine::_takeCheckpoints(const char* value)
{
    // A repeated --checkpoints replaces the earlier list, which would otherwise break the
    // ascending order.
    maCheckpoints.clear();
    const char* at = value;
    for (;;)
    {
        // For "30,60" the first pass reads 30 and stops at the comma, and the second reads 60 and
        // stops at the terminator, which ends the list.
        char* end = nullptr;
        errno = 0;
        const long frames = std::strtol(at, &end, 10);
        // strtol would skip blanks and take a sign: only digits count.
        const bool digits = *at >= '0' && *at <= '9';
        if (!digits || errno != 0 || end == at || (*end != ',' && *end != '\0'))
        {
            Qorv::Log::Error("qorv", "--checkpoints takes frame counts separated by commas, not \"%s\"", value);
            return false;
        }
        // Equal counts are refused as well, so "30,30" fails. _checkCheckpoints relies on this
        // order.
        if (frames <= 0 || (!maCheckpoints.empty() && frames <= maCheckpoints.back()))
        {
            Qorv::Log::Error("qorv", "--checkpoints takes ascending frame counts above 0, not \"%s\"", value);
            return false;
        }
        maCheckpoints.push_back(frames);
        if (*end == '\0')
            return true;
        // After a trailing comma this points at the terminator, which is not a digit, so "30," is
        // refused on the next pass.
        at = end + 1;
    }
}

// What the options say only together: checks made once every option is read.
bool CCommandLine::_checkCheckpoints() const
{
    if (maCheckpoints.empty())
        return true;
    if (!mpCheckpointDirectory)
    {
        Qorv::Log::Error("qorv", "--checkpoints needs --checkpoint-dir");
        return false;
    }
    // The list ascends, so its last entry is the largest and the only one to compare. With
    // --frames 60, checkpoint 59 passes and 60 does not; a limit of -1 skips the test.
    if (miFrameLimit >= 0 && maCheckpoints.back() >= miFrameLimit)
    {
        Qorv::Log::Error("qorv", "--checkpoints: checkpoint %ld is not below --frames %ld", maCheckpoints.back(),
                         miFrameLimit);
        return false;
    }
    return true;
}

// A scene plays its own input file; another would fight it.
bool CCommandLine::_checkScene() const
{
    if (mpSceneName && mpInputScript)
    {
        Qorv::Log::Error("qorv", "--scene plays the scene's own input file: give --scene or --input, not both");
        return false;
    }
    return true;
}

// This text is separate from the name tables and from the comparisons that parse the options, so a
// new option has to be added in each place. One absent from the tables would still parse but would
// not be suggested for a mistyped word.
void CCommandLine::PrintUsage(std::FILE* out)
{
    std::fputs("usage: qorv [console options] [host options]\n"
               "  -stream NAME       stream name (a name in double quotes may span several arguments)\n"
               "  -ini FILE          ini file name\n"
               "  -forcedisc         run from the disc device\n"
               "  -server            two-player session, this side serves\n"
               "  -client            two-player session, this side joins\n"
               "  --disc DIR         disc directory (default: the demo disc built with the program)\n"
               "  --frames N         stop after N frames\n"
               "  --headless         no window and no sound device (needed where there is no display)\n"
               "  --draw-all         headless, draw every frame (by default only the frames whose picture is written,\n"
               "                     and the few before each, are drawn; the rest of each frame runs all the same)\n"
               "  --no-shadows       draw no projected shadows (to compare pictures with and without them)\n"
               "  --aspect RATIO     the screen's shape, 16:9 or 4:3 (default: $QORV_ASPECT, else the settings file)\n"
               "  --input FILE       play a scripted input file instead of the host devices\n"
               "  --save-dir DIR     save folder (default: $XDG_DATA_HOME/qorv/<product code>, else the same under\n"
               "                     ~/.local/share; for a scene, an empty folder of its own, removed at exit)\n"
               "  --screenshot FILE  write the last frame as a PNG file at exit\n"
               "  --wav FILE         also write the sound as a 32 kHz 16-bit stereo WAV file\n"
               "  --log-level LEVEL  debug output down to error, warning, info or debug (default: info, or $QORV_LOG)\n"
               "  --checkpoints N1,N2,...\n"
               "                     also leave, at each of these frame counts (ascending, below --frames), what a\n"
               "                     run of that many frames would leave, in the --checkpoint-dir\n"
               "  --checkpoint-dir DIR\n"
               "                     where checkpoint N leaves N/shot.png, N/capture.wav (with --wav) and N/saves/\n"
               "  --scene NAME       play the scene NAME of the disc instead of the whole game (--frames, when\n"
               "                     given, overrides its length); \"--scene list\" lists the disc's scenes\n"
               "  --scene-dir DIR    where the scenes' input files are (default: the ones built with the program)\n"
               "  -h, -help, --help  print the options\n",
               out);
}
