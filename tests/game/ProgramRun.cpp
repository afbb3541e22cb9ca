/*
 * Runs the game program under a time limit, keeps successful runs in a cache on disk, and reads
 * their logs and pictures for the tests. RunProgramCached drives it: it locks the entry for a key,
 * hands a finished entry to the caller's reader, or else makes the run in a temporary directory
 * and renames that into place. Entry names start with a stamp of the program and disc, so a
 * rebuild leads to new entries. The other functions work on what a run left behind.
 */
#include "tests/game/ProgramRun.h"

#include "platform/gx/PngFile.h"
#include "tests/game/GameBuildPaths.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/file.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace QorvTest {

namespace {

namespace fs = std::filesystem;

// What a run's output depends on besides its options: the program and the
// disc as built (sizes and times of their files).
std::string buildStamp()
{
    // The overloads that take an error code do not throw, so a missing file still yields a stamp.
    std::error_code ignored;
    const fs::path program = QorvTest::Program();
    return HashName(program.string() + ' ' + std::to_string(fs::file_size(program, ignored)) + ' ' +
                    std::to_string(fs::last_write_time(program, ignored).time_since_epoch().count()) + '\n' +
                    FileStamps(QorvTest::DemoDisc()));
}

// Holds an exclusive lock on a file while it lives: processes that need the
// same run wait for the one that makes it.
class CRunLock
{
public:
    // O_CLOEXEC keeps the descriptor out of the program started under the lock. A flock lock
    // belongs to the open file, so a child that inherited it could hold the lock after this object
    // has closed its own. If the open fails, miFile is negative and the run goes on without a
    // lock.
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
    // A copy would close the same descriptor a second time.
    CRunLock(const CRunLock&) = delete;
    CRunLock& operator=(const CRunLock&) = delete;

private:
    int miFile;
};

// How long one run of the program may take (QORV_RUN_LIMIT seconds): a run
// that hangs ends the test with a line saying so, not the whole test program.
unsigned long runLimitSeconds()
{
    const char* text = std::getenv("QORV_RUN_LIMIT");
    // Text that does not start with a number parses as 0 and gets the default, like an unset
    // variable; "30" gives 30.
    const unsigned long seconds = text ? std::strtoul(text, nullptr, 10) : 0;
    return seconds > 0 ? seconds : 900;
}

// Runs the command under the time limit; its output and exit status. A run
// the limit stopped, or a signal killed, says so at the end of its output.
int runCommand(const std::string& command, std::string& log)
{
    const unsigned long limit = runLimitSeconds();
    // coreutils' timeout: 124 when the limit stopped the run.
    constexpr int kTimedOut = 124;
    // With -k 10 a program that ignores the first signal is killed 10 seconds later; such a run is
    // reported below as killed by signal 9, not as timed out. popen uses a shell, which is what
    // makes a 2>&1 in the command work.
    FILE* pipe = ::popen(("timeout -k 10 " + std::to_string(limit) + " " + command).c_str(), "r");
    if (!pipe)
    {
        log += "qorv test: cannot start the program\n";
        return -1;
    }
    char buffer[4096];
    // Reads to the end of the output before pclose, so the program never writes into a closed
    // pipe.
    for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        log.append(buffer, read);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kTimedOut)
    {
        log += "qorv test: the run timed out after " + std::to_string(limit) + " s (QORV_RUN_LIMIT)\n";
        return kTimedOut;
    }
    // A shell reports death by signal n as status 128 + n: 139 is logged as signal 11. The first
    // test covers the case where the shell's own process was the one killed.
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) >= 128))
        log += "qorv test: the run was killed by signal " +
               std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status) - 128) + "\n";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool SShot::Read(const std::string& path)
{
    if (Qorv::Platform::ReadPng(path.c_str(), maRgba, muWidth, muHeight))
    {
        // A wide screen's picture is the 4:3 frame widened: the checks read the frame itself.
        muShownWidth = muWidth;
        // At 1280 x 720 the frame is 960 wide, so the picture is narrowed from 1280 to 960 and
        // muShownWidth stays 1280. At 640 x 480 the widths agree and nothing changes.
        const unsigned int frameWidth = muHeight * 4 / 3;
        if (muWidth > frameWidth)
        {
            maRgba = Qorv::Platform::NarrowColumns(maRgba, muWidth, muHeight, frameWidth);
            muWidth = frameWidth;
        }
        return true;
    }
    // Also drops a picture from an earlier Read into the same object.
    maRgba.clear();
    muWidth = muHeight = muShownWidth = 0;
    return false;
}

SViewRect SProgramRun::View(unsigned int n) const
{
    return ViewFromLog(mLog, n);
}

SViewRect ViewFromLog(const std::string& log, unsigned int n)
{
    SViewRect rect;
    const size_t layout = log.rfind("GameSpecific: layout ");
    if (layout == std::string::npos)
        return rect;
    // When the log ends without a newline, the oversized length is cut by substr and the rest of
    // the log is taken.
    const std::string line = log.substr(layout, log.find('\n', layout) - layout);
    // The space and bracket after the number keep view 1 from matching view 10.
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

bool IsAlienViolet(const uint8_t* rgb)
{
    // (90, 40, 130) passes: 130 is at least 50, above 110 and above 80, and 90 is above 48. A grey
    // fails because blue must exceed red by more than 20.
    return rgb[2] >= 50 && rgb[2] > rgb[0] + 20 && rgb[0] > rgb[1] + 8 && rgb[2] > 2 * rgb[1];
}

unsigned int AlienVioletIn(const SShot& shot, const SViewRect& view)
{
    return shot.Count(view, [](uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t rgb[3] = {r, g, b};
        return IsAlienViolet(rgb);
    });
}

size_t CountInLog(const std::string& log, const std::string& text)
{
    size_t n = 0;
    // Moves on by one character, so overlapping matches count: "aa" stands twice in "aaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

std::string WithoutRunDirectory(const std::string& log)
{
    // Matches the six characters mkdtemp fills in. A cached log needs this too, since the run was
    // made before its directory was renamed.
    static const std::regex kRunDirectory("/tmp-[A-Za-z0-9]{6}/");
    return std::regex_replace(log, kRunDirectory, "/RUN/");
}

void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t from = 0;
    for (const std::string& line : lines)
    {
        // The newline ties the text to the end of a log line, though it may begin in the middle of
        // one. The next search starts at that newline, so a line listed twice must appear twice.
        const size_t at = log.find(line + "\n", from);
        ASSERT_NE(std::string::npos, at) << "\"" << line << "\" missing or out of order in\n" << log;
        from = at + line.size();
    }
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileStamps(const std::string& directory)
{
    std::error_code ignored;
    std::string stamp;
    for (const auto& entry : fs::recursive_directory_iterator(directory, ignored))
        if (entry.is_regular_file(ignored))
            stamp += entry.path().string() + ' ' + std::to_string(entry.file_size(ignored)) + ' ' +
                     std::to_string(entry.last_write_time(ignored).time_since_epoch().count()) + '\n';
    return stamp;
}

std::string HashName(const std::string& text)
{
    // Sixteen hex digits and the terminator; the zero padding keeps short hashes at the same
    // width.
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016zx", std::hash<std::string>()(text));
    return hex;
}

// Missing files are not errors here: they leave an empty log, an empty shot or mbCaptured false.
// The exit status is left for the caller to set.
void ReadProgramRun(const std::string& directory, SProgramRun& run)
{
    run.mLog = ReadTextFile(directory + "/log");
    run.Read(directory + "/shot.png");
    run.mbCaptured = ReadWavFile(directory + "/capture.wav", run.mWav);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory + "/saves", ignored))
        run.mSaves[entry.path().filename().string()] = ReadTextFile(entry.path().string());
}

int RunProgramCached(const std::string& key, const std::function<std::string(const std::string& root)>& arguments,
                     const std::function<void(const std::string& root, const std::string& log)>& arrange,
                     const std::function<void(const std::string& directory, bool kept)>& read, bool cached)
{
    const std::string cache = QorvTest::DemoRuns();
    const std::string stamp = buildStamp();
    const std::string entry = cache + "/" + stamp + "-" + key;
    std::error_code ignored;
    fs::create_directories(cache, ignored);
    // Taken before looking for the entry, so a process that waited finds the run the other one
    // made. It is held until the function returns, through the reading as well.
    const CRunLock lock(entry + ".lock");
    if (cached && fs::is_directory(entry, ignored))
    {
        read(entry, true);
        return 0;
    }
    // Created inside the cache so that the later rename stays on one file system. If this fails,
    // neither arrange nor read is called.
    std::string pattern = cache + "/tmp-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return -1;
    const std::string root = pattern;
    const std::string command = std::string(QorvTest::Program()) + " " + arguments(root) + " --save-dir " + root +
                                "/saves --screenshot " + root + "/shot.png --wav " + root + "/capture.wav 2>&1";
    std::string log;
    const int status = runCommand(command, log);
    // Comes before the rename, so what arrange writes into root, such as the log file
    // ReadProgramRun looks for, becomes part of the entry.
    arrange(root, log);
    std::ofstream(root + "/command", std::ios::binary) << command << '\n'; // what made the entry
    if (status == 0 && cached)
    {
        // Runs of an older program or disc go; other processes' unfinished runs stay.
        for (const auto& old : fs::directory_iterator(cache, ignored))
        {
            const std::string name = old.path().filename().string();
            // rfind at position 0 tests for a prefix. Lock files of the current stamp share it and
            // stay.
            if (name.rfind("tmp-", 0) != 0 && name.rfind(stamp + "-", 0) != 0)
                fs::remove_all(old.path(), ignored);
        }
        fs::rename(root, entry, ignored);
    }
    // Asks the disk because the rename's error is ignored: if it failed, the run is read from root
    // as one not kept.
    const bool kept = cached && fs::is_directory(entry, ignored);
    read(kept ? entry : root, kept);
    // Does nothing after a successful rename. Otherwise the directory goes now, so read must have
    // taken what it needs from a run that was not kept.
    fs::remove_all(root, ignored);
    return status;
}

} // namespace QorvTest
