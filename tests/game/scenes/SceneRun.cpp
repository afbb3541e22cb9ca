/*
 * Plays scenes through the program and turns what each run leaves behind into something a test can
 * check. SceneRun and SceneRunUncached both go through runScene, which hands RunProgramCached a
 * key and three callbacks; the reading one fills the SSceneRun from the run's directory and the
 * scene's input file. The other functions work on that result: they match log lines, cut out parts
 * of pictures or sound, and classify pixels by colour. Bad requests, such as an unknown mark, are
 * reported as test failures and not thrown.
 */
#include "tests/game/scenes/SceneRun.h"

#include "tests/game/GameBuildPaths.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>
#include <utility>

namespace QorvTest {

namespace {

namespace fs = std::filesystem;

// A double, so that WavBetweenMarks divides without truncating and rounds once, at the end.
constexpr double kFramesPerSecond = 30.0;

std::string inputPath(const std::string& name)
{
    return std::string(QorvTest::SceneInputs()) + "/" + name + ".input";
}

// The "frame mark name" lines of the scene's input file.
std::map<std::string, long> markFrames(const std::string& name)
{
    std::map<std::string, long> marks;
    std::istringstream lines(ReadTextFile(inputPath(name)));
    for (std::string line; std::getline(lines, line);)
    {
        // Without a '#', find gives npos and the whole line is kept; a line that is only a comment
        // becomes empty and fails the read below.
        std::istringstream words(line.substr(0, line.find('#')));
        long frame = 0;
        std::string keyword, mark;
        // "240 mark cloaking" stores 240 under "cloaking". Lines with another keyword or no
        // leading number are skipped, and a name given twice keeps its last frame.
        if (words >> frame >> keyword >> mark && keyword == "mark")
            marks[mark] = frame;
    }
    return marks;
}

// The run's files, and each "shot.NAME.png" as mark NAME's picture.
void readScene(const std::string& name, const std::string& directory, SSceneRun& run)
{
    ReadProgramRun(directory, run);
    run.mMarkFrames = markFrames(name);
    // With an error code, a directory that cannot be opened gives an empty loop instead of an
    // exception; Mark then reports the missing picture.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored))
    {
        const std::string file = entry.path().filename().string();
        // The 9 is "shot." (5) plus ".png" (4), so NAME has at least one character:
        // "shot.solo.png" has 13, and substr(5, 4) gives "solo".
        if (file.size() > 9 && file.rfind("shot.", 0) == 0 && file.compare(file.size() - 4, 4, ".png") == 0)
            run.mMarks[file.substr(5, file.size() - 9)].Read(entry.path().string());
    }
}

// The debug level: a scene's checks read what each sound played (its "pan"
// line) and the run-end listing.
const std::string kSceneLogLevel = "--log-level debug";

SSceneRun runScene(const std::string& name, const std::string& options, bool cached)
{
    // The read callback fills this by reference, so it has to outlive the RunProgramCached call.
    SSceneRun run;
    const auto arguments = [&](const std::string&) {
        return "--headless --scene " + name + " --disc " + QorvTest::DemoDisc() + " --scene-dir " +
               QorvTest::SceneInputs() + " " + kSceneLogLevel + (options.empty() ? "" : " " + options);
    };
    const auto arrange = [](const std::string& root, const std::string& log) {
        std::ofstream(root + "/log", std::ios::binary) << log;
    };
    const auto read = [&](const std::string& directory, bool) { readScene(name, directory, run); };
    // The input file's text is part of the key, so an edited scene is not answered with an older
    // run. An argument added to the command that can change the outcome belongs here too.
    const std::string key = HashName("scene " + name + '\n' + kSceneLogLevel + '\n' + ReadTextFile(inputPath(name)) +
                                     (options.empty() ? "" : "options " + options + '\n'));
    run.miStatus = RunProgramCached(key, arguments, arrange, read, cached);
    return run;
}

// The expected line as a pattern: its text exact, each "{value~tolerance}" a
// number whose value and tolerance are kept in order.
std::regex linePattern(const std::string& line, std::vector<std::pair<double, double>>& numbers)
{
    static const std::regex kNumber(R"(\{(-?[0-9.]+)~([0-9.]+)\})");
    static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
    std::string pattern;
    size_t at = 0;
    for (std::sregex_iterator it(line.begin(), line.end(), kNumber), end; it != end; ++it)
    {
        const std::string text = line.substr(at, size_t(it->position()) - at);
        // "$&" stands for the matched character, so each special one gets a backslash. The number
        // is the only capturing group, the fraction's being (?:...), which keeps group i + 1 in
        // step with numbers[i]. "a: {1.3~0.1} m" thus gives one group and the pair (1.3, 0.1).
        pattern += std::regex_replace(text, kSpecial, R"(\$&)") + "(-?[0-9]+(?:\\.[0-9]+)?)";
        numbers.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
        at = size_t(it->position() + it->length());
    }
    pattern += std::regex_replace(line.substr(at), kSpecial, R"(\$&)");
    return std::regex(pattern);
}

} // namespace

const SShot& SSceneRun::Mark(const std::string& name) const
{
    // Static, so the reference returned after a failure stays valid while the test runs on.
    static const SShot kNone;
    const auto found = mMarks.find(name);
    if (found != mMarks.end())
        return found->second;
    ADD_FAILURE() << "no picture of the mark \"" << name << "\"";
    return kNone;
}

const SSceneRun& SceneRun(const std::string& name, const std::string& options)
{
    // Inserting into a std::map leaves references to its other entries valid, so callers may hold
    // a run while more scenes are added. A failed run is kept as well and not tried again in this
    // process.
    static std::map<std::string, SSceneRun> sRuns;
    const std::string key = name + '\n' + options;
    const auto found = sRuns.find(key);
    if (found != sRuns.end())
        return found->second;
    return sRuns.emplace(key, runScene(name, options, true)).first->second;
}

SSceneRun SceneRunUncached(const std::string& name, const std::string& options)
{
    return runScene(name, options, false);
}

void ExpectInOrderNear(const std::string& log, const std::vector<std::string>& lines)
{
    std::istringstream in(log);
    std::vector<std::string> logLines;
    for (std::string line; std::getline(in, line);)
        logLines.push_back(line);
    // Carried from one expected line to the next: the search resumes after the last match, so a
    // log line serves only once.
    size_t next = 0;
    for (const std::string& line : lines)
    {
        std::vector<std::pair<double, double>> numbers;
        const std::regex pattern = linePattern(line, numbers);
        bool found = false;
        for (; next < logLines.size() && !found; ++next)
        {
            std::smatch match;
            if (!std::regex_match(logLines[next], match, pattern))
                continue;
            found = true;
            // A line whose text fits but whose number is off does not end the search; later lines
            // are still tried. For {1.5~0.1}, 1.25 is 0.25 away and is passed over.
            for (size_t i = 0; i < numbers.size() && found; ++i)
                found = std::fabs(std::stod(match[i + 1]) - numbers[i].first) <= numbers[i].second;
        }
        // This leaves only this function: the remaining lines go unchecked, but the calling test
        // continues.
        ASSERT_TRUE(found) << "\"" << line << "\" missing, out of order or out of tolerance in\n" << log;
    }
}

SViewRect MenuPage(const SShot& shot)
{
    // On a wide screen the page is drawn narrowed about the frame's middle.
    const unsigned int width = unsigned(float(shot.muWidth) * shot.Squeeze());
    // A picture 1280 wide with a squeeze of 0.75 has a page 960 wide starting at column 160.
    return {(shot.muWidth - width) / 2, 0, width, shot.muHeight};
}

bool IsAsphalt(uint8_t r, uint8_t g, uint8_t b)
{
    // The bytes are promoted to int, so the differences may be negative before abs. The small
    // limits keep it near grey: (80, 75, 88) passes.
    return r > 50 && r < 110 && std::abs(r - g) < 12 && std::abs(g - b) < 14;
}

bool IsLampRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r > 200 && g < 90 && b < 90;
}

bool IsLampGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return g > 200 && r < 120 && b < 160;
}

bool IsMenuWhite(uint8_t r, uint8_t g, uint8_t b)
{
    return r > 200 && g > 200 && b > 200;
}

bool IsMenuAmber(uint8_t r, uint8_t g, uint8_t b)
{
    return r > 220 && g >= 150 && g <= 215 && b < 90;
}

bool IsMenuRowBlue(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 130 && b >= r + 70 && b >= g + 50;
}

bool IsScrollTrackSlate(uint8_t r, uint8_t g, uint8_t b)
{
    // The last condition rejects neutral greys: (90, 90, 90) fails, since blue would have to reach
    // 105.
    return r >= 50 && r <= 95 && g >= 50 && g <= 95 && b >= 80 && b <= 125 && b >= r + 15;
}

SViewRect ScrollBarColumn(const SShot& shot)
{
    return MenuPage(shot).Percent(92, 28, 3, 31);
}

SShot Crop(const SShot& shot, const SViewRect& area)
{
    SShot part;
    if (area.x + area.w > shot.muWidth || area.y + area.h > shot.muHeight)
    {
        ADD_FAILURE() << "the rectangle " << area.x << "," << area.y << " " << area.w << "x" << area.h << " leaves the "
                      << shot.muWidth << "x" << shot.muHeight << " picture";
        return part;
    }
    part.muWidth = area.w;
    part.muHeight = area.h;
    // Widened before multiplying, four bytes to a pixel.
    part.maRgba.reserve(size_t(area.w) * area.h * 4);
    for (unsigned int y = area.y; y < area.y + area.h; ++y)
        part.maRgba.insert(part.maRgba.end(), shot.Pixel(area.x, y), shot.Pixel(area.x, y) + size_t(area.w) * 4);
    return part;
}

SWavData WavBetweenMarks(const SSceneRun& run, const std::string& from, const std::string& to)
{
    SWavData part;
    part.muRate = run.mWav.muRate;
    part.muChannels = run.mWav.muChannels;
    const auto first = run.mMarkFrames.find(from);
    const auto last = run.mMarkFrames.find(to);
    // The same frame for both marks is allowed and gives an empty part.
    if (first == run.mMarkFrames.end() || last == run.mMarkFrames.end() || first->second > last->second)
    {
        ADD_FAILURE() << "no marks \"" << from << "\" then \"" << to << "\"";
        return part;
    }
    // At 32000 Hz, marks at frames 240 and 270 give 256000 and 288000, one second of sound.
    const size_t begin = size_t(std::llround(first->second * run.mWav.muRate / kFramesPerSecond));
    const size_t end = size_t(std::llround(last->second * run.mWav.muRate / kFramesPerSecond));
    if (end > run.mWav.Frames())
    {
        ADD_FAILURE() << "the capture ends at frame " << run.mWav.Frames() << ", before the mark \"" << to << "\"";
        return part;
    }
    // Samples of the channels are interleaved, so frame positions are multiplied by the channel
    // count.
    part.maSamples.assign(run.mWav.maSamples.begin() + std::ptrdiff_t(begin * part.muChannels),
                          run.mWav.maSamples.begin() + std::ptrdiff_t(end * part.muChannels));
    return part;
}

SGlyphSpan HudGlyphs(const SShot& shot, unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1)
{
    SGlyphSpan span;
    // The + 1 bounds keep the shadow pixel inside the picture, so its last row and column are
    // never counted.
    for (unsigned int y = y0; y < y1 && y + 1 < shot.muHeight; ++y)
        for (unsigned int x = x0; x < x1 && x + 1 < shot.muWidth; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            const uint8_t* shadow = shot.Pixel(x + 1, y + 1);
            // The glyph's darkest channel must reach 230 and the shadow's brightest stay below 80.
            if (std::min({p[0], p[1], p[2]}) < 230 || std::max({shadow[0], shadow[1], shadow[2]}) >= 80)
                continue;
            ++span.count;
            // The span starts inverted (x0 at the maximum, x1 at 0), so the first hit sets both.
            // With a count of 0 the columns mean nothing; x1 is inclusive, so hits at 12 and 40
            // span 29 columns.
            span.x0 = std::min(span.x0, x);
            span.x1 = std::max(span.x1, x);
        }
    return span;
}

} // namespace QorvTest
