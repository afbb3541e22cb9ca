// The power button works even when the main thread never comes back: the
// program runs a level whose set-up script loops for ever, and SIGTERM (the
// power button) ends it within a couple of seconds, leaving the saves alone.
#include "tests/game/GameBuildPaths.h"
#include "tools/lib/disc/DiscBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A hang guard, not a timing target: the watchdog ends the run in about a second.
constexpr auto kExitBound = std::chrono::seconds(15);
constexpr auto kStartBound = std::chrono::seconds(120);

class CScratch
{
public:
    CScratch()
    {
        char pattern[] = "/tmp/qorv-power-XXXXXX";
        if (::mkdtemp(pattern))
            mRoot = pattern;
    }
    ~CScratch()
    {
        std::error_code ignored;
        if (!mRoot.empty())
            fs::remove_all(mRoot, ignored);
    }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;
    const std::string& Root() const { return mRoot; }

private:
    std::string mRoot;
};

// A start-up level of a game mode and a script module whose set-up never
// returns: it runs the loop for ever.
bool buildStuckDisc(const std::string& root, const char* loop, std::string& error)
{
    fs::create_directories(root + "/src");
    std::ofstream(root + "/src/Stuck.lua") << "function GBL_SetUpLevel()\n"
                                              "    print(\"stuck from here on\")\n"
                                           << loop << "\nend\n";
    std::ofstream(root + "/src/Startup.stream.json") << R"({"assets": [{"id": 1, "type": "LUA", "file": "Stuck.lua"}],
               "objects": [
                 {"id": 2, "class": "CGameModeMain", "name": "GameMode", "lists": []},
                 {"id": 3, "class": "CLuaScriptModule", "name": "Script",
                  "lists": [{"name": "CLuaScriptModule",
                             "properties": [{"name": "Script", "type": "asset", "value": 1}]}]}]})";
    return Qorv::Tools::DiscBuilder::Build(root + "/src", root + "/disc", error);
}

struct SChild
{
    pid_t mPid = -1;
    int miOutput = -1; // standard output and error
    std::string mText;

    // Reads what is there, waiting at most the time; false at the end of the output.
    bool Read(int timeoutMs)
    {
        pollfd ready{miOutput, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return true;
        char buffer[4096];
        const ssize_t count = ::read(miOutput, buffer, sizeof(buffer));
        if (count > 0)
            mText.append(buffer, static_cast<size_t>(count));
        return count > 0 || (count < 0 && errno == EINTR);
    }
};

bool start(SChild& child, const std::vector<std::string>& arguments)
{
    int pipes[2];
    if (::pipe(pipes) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&child.mPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipes[1]);
    child.miOutput = pipes[0];
    return spawned == 0;
}

} // namespace

// Two SIGTERMs end a run stuck in `while true do end` at once (well before
// the script's instruction budget would). One SIGTERM: the main thread never
// sees the request, so the watchdog ends the run; its loop spends its time in
// a native pattern search, which no instruction budget stops in time. A save
// already on the storage stays as it was.
TEST(PowerButton, SigtermEndsARunStuckInAnEndlessScript)
{
    struct
    {
        const char* mpLoop;
        int miSignals;
        const char* mpReason;
    } cases[] = {
        {"while true do end", 2, "a second power request: ending the program now"},
        {"local s = string.rep(\"a\", 3000) while true do string.find(s, \".-.-b\") end", 1,
         "the main thread made no progress after the power or reset button: ending the program now"},
    };
    for (const auto& c : cases)
    {
        CScratch scratch;
        ASSERT_FALSE(scratch.Root().empty());
        std::string error;
        ASSERT_TRUE(buildStuckDisc(scratch.Root(), c.mpLoop, error)) << error;
        const std::string saves = scratch.Root() + "/saves";
        fs::create_directories(saves);
        std::ofstream(saves + "/Slot0") << "a saved game";

        SChild child;
        // The script's "stuck from here on" is a print: a debug line.
        ASSERT_TRUE(start(child, {QorvTest::Program(), "--headless", "--log-level", "debug", "--disc",
                                  scratch.Root() + "/disc", "--save-dir", saves}));
        const auto started = Clock::now();
        while (child.mText.find("stuck from here on") == std::string::npos && Clock::now() - started < kStartBound &&
               child.Read(200))
        {}
        if (child.mText.find("stuck from here on") == std::string::npos)
        {
            ::kill(child.mPid, SIGKILL);
            ::waitpid(child.mPid, nullptr, 0);
            ::close(child.miOutput);
            FAIL() << "the script never started: " << child.mText;
        }

        const auto pressed = Clock::now();
        for (int n = 0; n < c.miSignals; ++n)
        {
            if (n > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(child.mPid, SIGTERM);
        }
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(child.mPid, &status, WNOHANG)) == 0 && Clock::now() - pressed < kExitBound)
            child.Read(50);
        if (ended == 0)
        {
            ::kill(child.mPid, SIGKILL);
            ::waitpid(child.mPid, &status, 0);
        }
        for (const auto drained = Clock::now(); Clock::now() - drained < std::chrono::seconds(2) && child.Read(100);)
        {}
        ::close(child.miOutput);
        ASSERT_NE(0, ended) << c.miSignals << " signals: still running " << child.mText;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << child.mText;
        EXPECT_NE(std::string::npos, child.mText.find(c.mpReason)) << child.mText;
        std::ifstream slot(saves + "/Slot0");
        EXPECT_EQ("a saved game", std::string(std::istreambuf_iterator<char>(slot), {}));
    }
}
