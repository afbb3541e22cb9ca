#include "tests/game/world/DemoRun.h"

#include "platform/gx/PngFile.h"
#include "tests/game/GameBuildPaths.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace QorvTest {

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sizes and times of the files under the directory.
std::string fileStamps(const fs::path& directory)
{
    std::error_code ignored;
    std::string stamp;
    for (const auto& entry : fs::recursive_directory_iterator(directory, ignored))
        if (entry.is_regular_file(ignored))
            stamp += entry.path().string() + ' ' + std::to_string(entry.file_size(ignored)) + ' ' +
                     std::to_string(entry.last_write_time(ignored).time_since_epoch().count()) + '\n';
    return stamp;
}

// What a run's output depends on besides its options: the program and the
// disc as built (sizes and times of their files).
std::string buildStamp()
{
    std::error_code ignored;
    const fs::path program = QorvTest::Program();
    const std::string stamp = program.string() + ' ' + std::to_string(fs::file_size(program, ignored)) + ' ' +
                              std::to_string(fs::last_write_time(program, ignored).time_since_epoch().count()) + '\n' +
                              fileStamps(QorvTest::DemoDisc());
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016zx", std::hash<std::string>()(stamp));
    return hex;
}

// The value of an option ("--input ", "--disc ") in the options, "" when absent.
std::string optionValue(const std::string& options, const std::string& option)
{
    const size_t at = options.find(option);
    if (at == std::string::npos)
        return "";
    const size_t from = at + option.size();
    return options.substr(from, options.find(' ', from) - from);
}

// An input file's bytes and those of the files it includes, in their places.
std::string inputBytes(const fs::path& path, int depth = 0)
{
    const std::string text = readFile(path);
    if (depth >= 8)
        return text;
    std::string bytes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        bytes += line + '\n';
        std::istringstream words(line);
        std::string keyword, file;
        if (words >> keyword >> file && keyword == "include")
            bytes += inputBytes(path.parent_path() / file, depth + 1);
    }
    return bytes;
}

// A run's name in the cache: its stops, its options, its input file's bytes
// (with the files it includes) and the files of a disc the options name
// instead of the demo's.
std::string runKey(const std::vector<long>& stops, const std::string& options, const std::string& input)
{
    const std::string named = optionValue(options, "--input ");
    const std::string inputPath = named.empty() ? input : named;
    const std::string disc = optionValue(options, "--disc ");
    std::string stopList;
    for (long stop : stops)
        stopList += std::to_string(stop) + ',';
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016zx",
                  std::hash<std::string>()(stopList + '\n' + options + '\n' + inputBytes(inputPath) +
                                           (disc.empty() ? "" : '\n' + fileStamps(disc))));
    return hex;
}

void readRun(const std::string& root, SDemoRun& run)
{
    run.mLog = readFile(root + "/log");
    if (!Qorv::Platform::ReadPng((root + "/shot.png").c_str(), run.maRgba, run.muWidth, run.muHeight))
        run.muWidth = run.muHeight = 0;
    run.mbCaptured = ReadWavFile(root + "/capture.wav", run.mWav);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root + "/saves", ignored))
        run.mSaves[entry.path().filename().string()] = readFile(entry.path());
}

std::string checkpointLine(long stop, const char* what)
{
    return "qorv: checkpoint " + std::to_string(stop) + ": " + what + "\n";
}

// Gives each stop of a finished run in root its own directory, root/<stop>,
// with the log a run of that length prints: the run's log up to the stop's
// checkpoint, less the run-end sections of the checkpoints before it, and the
// stop's own run-end section. A checkpoint the run never reached (it ended
// earlier) has what the run's end left.
void splitRun(const std::string& root, const std::string& log, const std::vector<long>& stops)
{
    const std::string last = root + "/" + std::to_string(stops.back());
    std::error_code ignored;
    fs::create_directories(last, ignored);
    for (const char* name : {"shot.png", "capture.wav", "saves"})
        fs::rename(root + "/" + name, last + "/" + name, ignored);
    std::string prefix; // the log so far, without the sections
    size_t at = 0;
    for (size_t i = 0; i + 1 < stops.size(); ++i)
    {
        const std::string stop = root + "/" + std::to_string(stops[i]);
        const size_t begin = log.find(checkpointLine(stops[i], "run end"), at);
        const size_t end = begin == std::string::npos ? begin : log.find(checkpointLine(stops[i], "continuing"), begin);
        if (end == std::string::npos)
        {
            fs::remove_all(stop, ignored);
            fs::copy(last, stop, fs::copy_options::recursive, ignored);
            continue;
        }
        const size_t sectionStart = begin + checkpointLine(stops[i], "run end").size();
        prefix += log.substr(at, begin - at);
        std::ofstream(stop + "/log", std::ios::binary) << prefix << log.substr(sectionStart, end - sectionStart);
        at = end + checkpointLine(stops[i], "continuing").size();
    }
    // The checkpoints that were never reached left no sections: the rest of the log is the last stop's.
    std::ofstream(last + "/log", std::ios::binary) << prefix << log.substr(std::min(at, log.size()));
    for (size_t i = 0; i + 1 < stops.size(); ++i)
    {
        const std::string stop = root + "/" + std::to_string(stops[i]);
        if (!fs::exists(stop + "/log", ignored))
            fs::copy_file(last + "/log", stop + "/log", ignored);
    }
}

// Holds an exclusive lock on a file while it lives: processes that need the
// same run wait for the one that makes it.
class CRunLock
{
public:
    explicit CRunLock(const std::string& path) : miFile(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (miFile >= 0)
            while (::flock(miFile, LOCK_EX) != 0 && errno == EINTR)
            {}
    }
    ~CRunLock()
    {
        if (miFile >= 0)
            ::close(miFile); // releases the lock
    }
    CRunLock(const CRunLock&) = delete;
    CRunLock& operator=(const CRunLock&) = delete;

private:
    int miFile;
};

// The stop `frames` of one run of the program to the last of stops, the
// others checkpoints, or of a run that another test process of this build
// made with the same program, disc, stops, options and input: the two
// shuffled orders, the repeat and every suite run alone share one run each.
// A finished run is renamed into the cache whole, so a reader never sees half
// of one; processes that miss together wait, on the entry's lock, for the one
// that runs it. A failed run is not kept: each stop has its status, and the
// log and files it left; others, when given, takes the other stops of one.
SDemoRun runStop(long frames, const std::string& options, const std::vector<long>& stops,
                 std::map<long, SDemoRun>* others = nullptr)
{
    SDemoRun run;
    const std::string cache = QorvTest::DemoRuns();
    const std::string stamp = buildStamp();
    const std::string input = options.find("--input") == std::string::npos ? DemoInputPath() : "";
    const std::string entry = cache + "/" + stamp + "-" + runKey(stops, options, input);
    const std::string stop = "/" + std::to_string(frames);
    std::error_code ignored;
    fs::create_directories(cache, ignored);
    const CRunLock lock(entry + ".lock");
    if (fs::is_directory(entry, ignored))
    {
        run.miStatus = 0;
        readRun(entry + stop, run);
        return run;
    }
    std::string pattern = cache + "/tmp-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return run;
    const std::string root = pattern;
    std::string checkpoints;
    for (size_t i = 0; i + 1 < stops.size(); ++i)
        checkpoints += (checkpoints.empty() ? " --checkpoints " : ",") + std::to_string(stops[i]);
    if (!checkpoints.empty())
        checkpoints += " --checkpoint-dir " + root;
    const std::string command =
        std::string(QorvTest::Program()) + " --headless --frames " + std::to_string(stops.back()) + " " + options +
        (input.empty() ? "" : " --input " + input) +
        (options.find("--disc ") == std::string::npos ? " --disc " + std::string(QorvTest::DemoDisc()) : "") +
        " --save-dir " + root + "/saves --screenshot " + root + "/shot.png --wav " + root + "/capture.wav" +
        checkpoints + " 2>&1";
    std::string log;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            log.append(buffer, read);
        const int status = ::pclose(pipe);
        run.miStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    splitRun(root, log, stops);
    std::ofstream(root + "/command", std::ios::binary) << command << '\n'; // what made the entry
    if (run.miStatus == 0)
    {
        // Runs of an older program or disc go; other processes' unfinished runs stay.
        for (const auto& old : fs::directory_iterator(cache, ignored))
        {
            const std::string name = old.path().filename().string();
            if (name.rfind("tmp-", 0) != 0 && name.rfind(stamp + "-", 0) != 0)
                fs::remove_all(old.path(), ignored);
        }
        fs::rename(root, entry, ignored);
    }
    const bool kept = fs::is_directory(entry, ignored);
    readRun((kept ? entry : root) + stop, run);
    if (!kept && others)
        for (long other : stops)
            if (other != frames)
            {
                SDemoRun& failed = (*others)[other];
                failed.miStatus = run.miStatus;
                readRun(root + "/" + std::to_string(other), failed);
            }
    fs::remove_all(root, ignored);
    return run;
}

// The stops declared for each set of options.
std::map<std::string, std::vector<long>>& declaredStops()
{
    static std::map<std::string, std::vector<long>> sStops;
    return sStops;
}

} // namespace

void ExpectLikeReference(const char* name, const SDemoRun& shot)
{
    const std::string file = QorvTest::SourcePath(__FILE__);
    const std::string path = file.substr(0, file.find_last_of('/')) + "/images/" + name;
    SDemoRun reference;
    if (std::getenv("QORV_UPDATE_REFERENCE_IMAGES") ||
        !Qorv::Platform::ReadPng(path.c_str(), reference.maRgba, reference.muWidth, reference.muHeight))
    {
        ASSERT_TRUE(Qorv::Platform::WritePng(path.c_str(), shot.maRgba.data(), shot.muWidth, shot.muHeight));
        ADD_FAILURE() << "wrote the reference image " << path << "; check it and run again";
        return;
    }
    ASSERT_EQ(shot.muWidth, reference.muWidth);
    ASSERT_EQ(shot.muHeight, reference.muHeight);
    constexpr int kTolerance = 24;
    size_t different = 0;
    for (unsigned int y = 0; y < shot.muHeight; ++y)
        for (unsigned int x = 0; x < shot.muWidth; ++x)
        {
            const uint8_t* a = shot.Pixel(x, y);
            const uint8_t* b = reference.Pixel(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(int(a[c]) - int(b[c])) > kTolerance;
            different += differs ? 1 : 0;
        }
    EXPECT_LE(different, size_t(shot.muWidth) * shot.muHeight / 200) << name;
}

SViewRect SDemoRun::View(unsigned int n) const
{
    return ViewFromLog(mLog, n);
}

bool IsAlienViolet(const uint8_t* rgb)
{
    return rgb[2] >= 50 && rgb[2] > rgb[0] + 20 && rgb[0] > rgb[1] + 8 && rgb[2] > 2 * rgb[1];
}

unsigned int AlienVioletIn(const SDemoRun& shot, const SViewRect& view)
{
    return shot.Count(view, [](uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t rgb[3] = {r, g, b};
        return IsAlienViolet(rgb);
    });
}

SViewRect ViewFromLog(const std::string& log, unsigned int n)
{
    SViewRect rect;
    const size_t layout = log.rfind("GameSpecific: layout ");
    if (layout == std::string::npos)
        return rect;
    const std::string line = log.substr(layout, log.find('\n', layout) - layout);
    const std::regex view("view " + std::to_string(n) + " \\((\\d+), (\\d+), (\\d+), (\\d+)\\)");
    std::smatch match;
    if (std::regex_search(line, match, view))
    {
        rect.x = unsigned(std::stoul(match[1]));
        rect.y = unsigned(std::stoul(match[2]));
        rect.w = unsigned(std::stoul(match[3]));
        rect.h = unsigned(std::stoul(match[4]));
    }
    return rect;
}

std::string DemoInputPath()
{
    return (std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() / "../../../data/demo.input")
        .lexically_normal()
        .string();
}

std::string DemoSoloInputPath()
{
    return (std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() / "../../../data/demo_solo.input")
        .lexically_normal()
        .string();
}

std::string DemoSoloOptions()
{
    return "--input " + DemoSoloInputPath();
}

const SDemoRun& DemoRun(long frames, const std::string& options)
{
    static std::map<std::pair<long, std::string>, SDemoRun> sRuns;
    const auto key = std::make_pair(frames, options);
    auto found = sRuns.find(key);
    if (found != sRuns.end())
        return found->second;
    // A failed shared run is not cached: its other stops are kept here, so
    // it runs once per process, not once per stop.
    const auto declared = declaredStops().find(options);
    std::vector<long> stops = {frames};
    if (declared != declaredStops().end() &&
        std::binary_search(declared->second.begin(), declared->second.end(), frames))
        stops = declared->second;
    std::map<long, SDemoRun> failed;
    SDemoRun run = runStop(frames, options, stops, &failed);
    for (auto& other : failed)
        sRuns.emplace(std::make_pair(other.first, options), std::move(other.second));
    return sRuns.emplace(key, std::move(run)).first->second;
}

bool RegisterDemoStops(const std::string& options, std::initializer_list<long> stops)
{
    std::vector<long>& declared = declaredStops()[options];
    declared.insert(declared.end(), stops.begin(), stops.end());
    std::sort(declared.begin(), declared.end());
    declared.erase(std::unique(declared.begin(), declared.end()), declared.end());
    return true;
}

SDemoRun DemoRunAmong(long frames, const std::string& options, const std::vector<long>& stops)
{
    std::vector<long> sorted = stops;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (!std::binary_search(sorted.begin(), sorted.end(), frames))
    {
        ADD_FAILURE() << frames << " is not among the stops";
        return SDemoRun();
    }
    return runStop(frames, options, sorted);
}

std::vector<std::string> ReadmeRunLines(long frames, const std::string& input)
{
    std::ifstream in(QorvTest::SourcePath("data/scenes/README.md"));
    const std::string command =
        "    $ build/debug/app/qorv --headless --frames " + std::to_string(frames) + " --input " + input;
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line))
    {
        if (line == command)
        {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (line.rfind("    ", 0) != 0)
            break;
        lines.push_back(line.substr(4));
    }
    return lines;
}

size_t CountInLog(const std::string& log, const std::string& text)
{
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t from = 0;
    for (const std::string& line : lines)
    {
        const size_t at = log.find(line + "\n", from);
        ASSERT_NE(std::string::npos, at) << "\"" << line << "\" missing or out of order in\n" << log;
        from = at + line.size();
    }
}

} // namespace QorvTest
