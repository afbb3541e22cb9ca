// Every row of the "qex" table and the "game" table's camera rows, called
// from script: a value of the wrong kind at each argument the row reads is a
// script error naming the row and the argument; then the row called with a
// value of the right kind at each is no argument error (a row may still end
// with an error of its own, naming it, when what it needs is not there), and
// nothing crashes either way (the sanitizers watch). What each row's call
// does is checked in the family's own tests, and for the rows that need a
// saucer, a mech, a camera, a lobby or a shell page set, in a played level
// (LuaLibQexRowsLevelTest.cpp).
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/update/CUpdateManager.h"
#include "game/script/LuaLibQex.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Arguments a row may read, at most.
constexpr int kQexRowsMaxArguments = 12;

class QexRowsTest : public QorvTest::VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        mpSavedUpdates = CUpdateManager::spCurrent;
        mpUpdates = new CUpdateManager();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    void TearDown() override
    {
        Lua::Shutdown();
        VisualTest::TearDown();
        delete mpUpdates;
        CUpdateManager::spCurrent = mpSavedUpdates;
    }

    // The names of the global table's functions, sorted.
    static std::vector<std::string> Functions(const char* table)
    {
        std::vector<std::string> names;
        lua_State* state = Lua::GetLuaState();
        lua_getglobal(state, table);
        lua_pushnil(state);
        while (lua_next(state, -2))
        {
            if (lua_type(state, -2) == LUA_TSTRING && lua_iscfunction(state, -1))
                names.push_back(lua_tostring(state, -2));
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Calls table.name with the arguments (script expressions) and then
    // `nils` nils; the script error's text, or empty when there is none.
    std::string Call(const std::string& table, const std::string& name, const std::vector<std::string>& args, int nils)
    {
        std::string list;
        for (const std::string& arg : args)
            list += (list.empty() ? "" : ", ") + arg;
        for (int i = 0; i < nils; ++i)
            list += list.empty() ? "nil" : ", nil";
        const std::string script =
            "qexRowOk, qexRowError = pcall(function() " + table + "." + name + "(" + list + ") end)";
        if (QorvTest::RunScript(script) != 0)
            Fault(table + "." + name, "the chunk failed: " + script);
        if (QorvTest::GlobalText("qexRowOk") == "true")
            return std::string();
        return QorvTest::GlobalText("qexRowError");
    }

    // Whether a script error is the row's own: it starts with its name.
    static bool Names(const std::string& error, const std::string& name)
    {
        return error.find(": " + name + ": ") != std::string::npos ||
               error.find(" to '" + name + "'") != std::string::npos;
    }

    // Whether a script error is about argument n (1 first) of the row.
    static bool AboutArgument(const std::string& error, const std::string& name, int n)
    {
        const std::string number = std::to_string(n);
        return error.find("bad argument #" + number + " to '" + name + "'") != std::string::npos ||
               error.find(name + ": argument " + number + " ") != std::string::npos ||
               error.find(" of argument " + number + " is not") != std::string::npos;
    }

    void Fault(const std::string& row, const std::string& what) { mFaults.push_back(row + ": " + what); }

    // Every row: each argument it reads refuses a function (no kind takes
    // one), naming the row and the argument, and takes one of a number, a
    // text, a boolean or a table of numbers; a call with those is no
    // argument error. Records how many arguments each row reads.
    void CheckRows(const std::string& table, const std::vector<std::string>& names)
    {
        const char* const kinds[] = {"1", "'x'", "true", "{1, 2, 3}"};
        for (const std::string& name : names)
        {
            const std::string row = table + "." + name;
            std::vector<std::string> good;
            bool readable = true;
            for (int i = 0; i < kQexRowsMaxArguments && readable; ++i)
            {
                std::vector<std::string> wrong = good;
                wrong.push_back("print");
                const std::string error = Call(table, name, wrong, kQexRowsMaxArguments - i - 1);
                if (!AboutArgument(error, name, i + 1))
                {
                    // The row reads no argument here, or stops before it
                    // with its own error: what it needs is not in this
                    // level (a saucer, a lobby, camera 0 ...).
                    if (!error.empty() && !Names(error, name))
                        Fault(row, "a wrong kind at argument " + std::to_string(i + 1) + " gives " + error);
                    break;
                }
                const char* right = nullptr;
                for (const char* kind : kinds)
                {
                    std::vector<std::string> args = good;
                    args.push_back(kind);
                    if (!AboutArgument(Call(table, name, args, kQexRowsMaxArguments - i - 1), name, i + 1))
                    {
                        right = kind;
                        break;
                    }
                }
                if (!right)
                {
                    Fault(row, "argument " + std::to_string(i + 1) + " takes no kind");
                    readable = false;
                }
                else
                    good.push_back(right);
            }
            const std::string error = Call(table, name, good, 0);
            for (int n = 1; n <= static_cast<int>(good.size()); ++n)
                if (AboutArgument(error, name, n))
                    Fault(row, "well formed, still " + error);
            if (!error.empty() && !Names(error, name))
                Fault(row, "well formed, an error not its own: " + error);
            mArguments[row] = good.size();
        }
    }

    // The rows change what the process keeps (forced behaviours, the mood,
    // the player count ...): they run in a child process, which prints each
    // fault and exits with their count, so that this one stays as it was.
    void CheckRowsApart()
    {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_NE(-1, child);
        if (child == 0)
        {
            CheckRows("qex", Functions("qex"));
            // The camera rows of "game" that do nothing still read their arguments.
            CheckRows("game", {"set_camera_mode", "handoff_camera_mode", "get_lookatcamera_camobj",
                               "get_lookatcamera_targobj", "get_camera_fov", "set_camera_fov"});
            const std::pair<const char*, size_t> counts[] = {{"game.set_camera_mode", 1},
                                                             {"game.handoff_camera_mode", 3},
                                                             {"game.set_camera_fov", 2},
                                                             {"game.get_camera_fov", 0}};
            for (const auto& count : counts)
                if (mArguments[count.first] != count.second)
                    Fault(count.first, "reads " + std::to_string(mArguments[count.first]) + " argument(s), not " +
                                           std::to_string(count.second));
            for (const std::string& fault : mFaults)
                std::fprintf(stderr, "qex rows: %s\n", fault.c_str());
            std::fflush(nullptr);
            ::_exit(mFaults.size() < 100 ? static_cast<int>(mFaults.size()) : 100);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << "the rows crashed the child (signal " << WTERMSIG(status) << ")";
        EXPECT_EQ(0, WEXITSTATUS(status)) << "faults, listed above";
    }

    std::map<std::string, size_t> mArguments;
    std::vector<std::string> mFaults;
    CUpdateManager* mpUpdates = nullptr;
    CUpdateManager* mpSavedUpdates = nullptr;
};

TEST_F(QexRowsTest, EveryRowRefusesTheWrongKindByNameAndTakesTheRightOne)
{
    EXPECT_GE(Functions("qex").size(), 261u) << "the table holds every row";
    CheckRowsApart();
}

} // namespace
