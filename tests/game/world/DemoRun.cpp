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
    const std::string text = ReadTextFile(path.string());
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
    return HashName(stopList + '\n' + options + '\n' + inputBytes(inputPath) +
                    (disc.empty() ? "" : '\n' + FileStamps(disc)));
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
    const std::string input = options.find("--input") == std::string::npos ? DemoInputPath() : "";
    const std::string stop = "/" + std::to_string(frames);
    const auto arguments = [&](const std::string& root) {
        std::string checkpoints;
        for (size_t i = 0; i + 1 < stops.size(); ++i)
            checkpoints += (checkpoints.empty() ? " --checkpoints " : ",") + std::to_string(stops[i]);
        if (!checkpoints.empty())
            checkpoints += " --checkpoint-dir " + root;
        return "--headless --frames " + std::to_string(stops.back()) + " " + options +
               (input.empty() ? "" : " --input " + input) +
               (options.find("--disc ") == std::string::npos ? " --disc " + std::string(QorvTest::DemoDisc()) : "") +
               checkpoints;
    };
    const auto arrange = [&](const std::string& root, const std::string& log) { splitRun(root, log, stops); };
    const auto read = [&](const std::string& directory, bool kept) {
        ReadProgramRun(directory + stop, run);
        if (!kept && others)
            for (long other : stops)
                if (other != frames)
                    ReadProgramRun(directory + "/" + std::to_string(other), (*others)[other]);
    };
    run.miStatus = RunProgramCached(runKey(stops, options, input), arguments, arrange, read);
    if (others)
        for (auto& failed : *others)
            failed.second.miStatus = run.miStatus;
    return run;
}

// The stops declared for each set of options.
std::map<std::string, std::vector<long>>& declaredStops()
{
    static std::map<std::string, std::vector<long>> sStops;
    return sStops;
}

} // namespace

void ExpectLikeReference(const char* name, const SShot& shot)
{
    const std::string file = QorvTest::SourcePath(__FILE__);
    const std::string path = file.substr(0, file.find_last_of('/')) + "/images/" + name;
    SShot reference;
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

std::string DemoInputPath()
{
    return (std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() / "../../../data/demo.input")
        .lexically_normal()
        .string();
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

} // namespace QorvTest
