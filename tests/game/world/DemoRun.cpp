#include "tests/game/world/DemoRun.h"

#include "platform/gx/PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sys/wait.h>
#include <system_error>
#include <utility>

namespace QorvTest {

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a run's output depends on besides its options: the program and the
// disc as built (sizes and times of their files).
std::string buildStamp()
{
    std::error_code ignored;
    std::string stamp;
    auto add = [&](const fs::path& path) {
        stamp += path.string() + ' ' + std::to_string(fs::file_size(path, ignored)) + ' ' +
                 std::to_string(fs::last_write_time(path, ignored).time_since_epoch().count()) + '\n';
    };
    add(QORV_PROGRAM);
    for (const auto& entry : fs::recursive_directory_iterator(QORV_DEMO_DISC, ignored))
        if (entry.is_regular_file(ignored))
            add(entry.path());
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016zx", std::hash<std::string>()(stamp));
    return hex;
}

// A run's name in the cache: its length, its options and its input file's bytes.
std::string runKey(long frames, const std::string& options, const std::string& input)
{
    const size_t at = options.find("--input ");
    const std::string inputPath =
        at == std::string::npos ? input : options.substr(at + 8, options.find(' ', at + 8) - (at + 8));
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016zx",
                  std::hash<std::string>()(std::to_string(frames) + '\n' + options + '\n' + readFile(inputPath)));
    return hex;
}

void readRun(const std::string& root, SDemoRun& run)
{
    if (!Qorv::Platform::ReadPng((root + "/shot.png").c_str(), run.maRgba, run.muWidth, run.muHeight))
        run.muWidth = run.muHeight = 0;
    run.mbCaptured = ReadWavFile(root + "/capture.wav", run.mWav);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root + "/saves", ignored))
        run.mSaves[entry.path().filename().string()] = readFile(entry.path());
}

// Runs the program, or takes a run that another test process of this build
// made with the same program, disc, length, options and input: the two
// shuffled orders, the repeat and every suite run alone share one run each.
// A finished run is renamed into the cache whole, so a reader never sees half
// of one; two processes that miss together both run, and one rename wins.
SDemoRun runDemo(long frames, const std::string& options)
{
    SDemoRun run;
    const std::string cache = QORV_DEMO_RUNS;
    const std::string stamp = buildStamp();
    const std::string input = options.find("--input") == std::string::npos ? DemoInputPath() : "";
    const std::string entry = cache + "/" + stamp + "-" + runKey(frames, options, input);
    std::error_code ignored;
    if (fs::is_directory(entry, ignored))
    {
        run.mLog = readFile(entry + "/log");
        run.miStatus = 0;
        readRun(entry, run);
        return run;
    }
    fs::create_directories(cache, ignored);
    std::string pattern = cache + "/tmp-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return run;
    const std::string root = pattern;
    const std::string command = std::string(QORV_PROGRAM) + " --headless --frames " + std::to_string(frames) + " " +
                                options + (input.empty() ? "" : " --input " + input) +
                                " --disc " QORV_DEMO_DISC " --save-dir " + root + "/saves --screenshot " + root +
                                "/shot.png --wav " + root + "/capture.wav 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            run.mLog.append(buffer, read);
        const int status = ::pclose(pipe);
        run.miStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    readRun(root, run);
    if (run.miStatus == 0)
    {
        // Runs of an older program or disc go; other processes' unfinished runs stay.
        for (const auto& old : fs::directory_iterator(cache, ignored))
        {
            const std::string name = old.path().filename().string();
            if (name.rfind("tmp-", 0) != 0 && name.rfind(stamp + "-", 0) != 0)
                fs::remove_all(old.path(), ignored);
        }
        std::ofstream(root + "/log", std::ios::binary) << run.mLog;
        fs::rename(root, entry, ignored);
    }
    fs::remove_all(root, ignored);
    return run;
}

} // namespace

void ExpectLikeReference(const char* name, const SDemoRun& shot)
{
    const std::string file = __FILE__;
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
    return (std::filesystem::path(__FILE__).parent_path() / "../../../data/demo.input").lexically_normal().string();
}

std::string DemoSoloInputPath()
{
    return (std::filesystem::path(__FILE__).parent_path() / "../../../data/demo_solo.input")
        .lexically_normal()
        .string();
}

const SDemoRun& DemoRun(long frames, const std::string& options)
{
    static std::map<std::pair<long, std::string>, SDemoRun> sRuns;
    const auto key = std::make_pair(frames, options);
    auto found = sRuns.find(key);
    if (found == sRuns.end())
        found = sRuns.emplace(key, runDemo(frames, options)).first;
    return found->second;
}

std::vector<std::string> ReadmeRunLines(long frames, const std::string& input)
{
    std::ifstream in(std::filesystem::path(QORV_FUZZ_SEEDS).parent_path().parent_path() / "README.md");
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
