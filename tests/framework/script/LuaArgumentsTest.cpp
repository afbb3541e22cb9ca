/*
 * Drives getArguments through a Lua function named probe and checks what it unpacks from real
 * script calls. A test passes tags and a chunk to Unpack; the chunk calls probe, which hands the
 * tags to getArguments and leaves the result pointers in one static SProbe. The test reads them
 * there after the chunk has ended, and has to do so before the next unpacking. The Lua state is
 * started after the object model and shut down before it.
 */
#include "framework/script/LuaArguments.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SProbe
{
    std::vector<const void*> tags;
    void* out[8] = {};
    std::string text; // copy of the first string argument
    int calls = 0;
};

// A lua_CFunction is a plain function pointer without context, so probe and the tests share their
// data through this static.
SProbe& Probe()
{
    static SProbe probe;
    return probe;
}

int probe(lua_State* state)
{
    SProbe& p = Probe();
    // out has eight slots, so a test may give at most eight tags. On a wrong argument getArguments
    // raises a Lua error and does not return, which leaves calls and text as they were.
    getArguments(state, "probe", int(p.tags.size()), int(p.tags.size()), p.tags.data(), p.out);
    ++p.calls;
    for (size_t i = 0; i < p.tags.size(); ++i)
    {
        if (p.tags[i] == LuaArgType_STRING && p.out[i])
        {
            p.text = static_cast<const char*>(p.out[i]);
            break;
        }
    }
    return 0;
}

float F(void* p)
{
    return *static_cast<float*>(p);
}

class LuaArgumentsTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        lua_register(Lua::GetLuaState(), "probe", probe);
        Probe() = SProbe();
        Lua::SetReportErrors(false);
    }
    void TearDown() override
    {
        Lua::SetReportErrors(true);
        Lua::Shutdown();
        ObjectModelTest::TearDown();
    }
    // Unpacks the arguments of the call text with the tags; the status of the chunk.
    int Unpack(std::vector<const void*> tags, const char* call)
    {
        Probe().tags = std::move(tags);
        // Filled with a non-null value, so a null seen afterwards was written by getArguments.
        for (void*& out : Probe().out)
            out = reinterpret_cast<void*>(uintptr_t(1));
        return Lua::LoadBuffer(call, int(std::strlen(call)));
    }
};

TEST_F(LuaArgumentsTest, MissingTrailingArgumentsAreNull)
{
    ASSERT_EQ(Unpack({LuaArgType_FLOAT, LuaArgType_STRING, LuaArgType_INT}, "probe(1)"), 0);
    EXPECT_EQ(F(Probe().out[0]), 1.0f);
    EXPECT_EQ(Probe().out[1], nullptr);
    EXPECT_EQ(Probe().out[2], nullptr);
}

TEST_F(LuaArgumentsTest, ScalarsConvertAsNativeNumbers)
{
    ASSERT_EQ(Unpack({LuaArgType_INT, LuaArgType_INT, LuaArgType_FLOAT, LuaArgType_BOOL, LuaArgType_BOOL,
                      LuaArgType_STRING, LuaArgType_INT},
                     "probe(-2.7, 3.9, 0.1, true, false, 'text', 1e12)"),
              0);
    void** out = Probe().out;
    EXPECT_EQ(*static_cast<int32_t*>(out[0]), -2);
    EXPECT_EQ(*static_cast<int32_t*>(out[1]), 3);
    EXPECT_EQ(F(out[2]), 0.1f);
    EXPECT_EQ(*static_cast<uint8_t*>(out[3]), 1);
    EXPECT_EQ(*static_cast<uint8_t*>(out[4]), 0);
    EXPECT_EQ(Probe().text, "text");
    // 1e12 does not fit into 32 bits and is held at the largest value, 2147483647, instead of
    // wrapping.
    EXPECT_EQ(*static_cast<int32_t*>(out[6]), INT32_MAX);
    // Each scalar takes its own 4-byte slot.
    EXPECT_EQ(static_cast<char*>(out[1]) - static_cast<char*>(out[0]), 4);
    EXPECT_EQ(static_cast<char*>(out[4]) - static_cast<char*>(out[3]), 4);
}

TEST_F(LuaArgumentsTest, NilBoolsAreFalseAndIntsTruncateTowardZeroWithNaNTheMostNegative)
{
    ASSERT_EQ(Unpack({LuaArgType_BOOL, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT},
                     "probe(nil, 2.9, -2.9, 0/0, 1e30, -1e30)"),
              0);
    void** out = Probe().out;
    ASSERT_NE(out[0], nullptr) << "a nil that was passed is a value, not a missing argument";
    EXPECT_EQ(*static_cast<uint8_t*>(out[0]), 0);
    EXPECT_EQ(*static_cast<int32_t*>(out[1]), 2);
    EXPECT_EQ(*static_cast<int32_t*>(out[2]), -2);
    EXPECT_EQ(*static_cast<int32_t*>(out[3]), INT32_MIN);
    EXPECT_EQ(*static_cast<int32_t*>(out[4]), INT32_MAX);
    EXPECT_EQ(*static_cast<int32_t*>(out[5]), INT32_MIN);
}

TEST_F(LuaArgumentsTest, VectorStartsOnTheNext16ByteBoundaryAndEndsWithZero)
{
    ASSERT_EQ(Unpack({LuaArgType_FLOAT, LuaArgType_VECTOR, LuaArgType_TABLE}, "probe(9, {1, 2, 3}, {4, '5'})"), 0);
    void** out = Probe().out;
    EXPECT_EQ(F(out[0]), 9.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out[1]) % 16, 0u);
    // The float ends 4 bytes into the buffer; the vector skips 12 more to reach the next multiple
    // of 16.
    EXPECT_EQ(static_cast<char*>(out[1]) - static_cast<char*>(out[0]), 16);
    const float* v = static_cast<float*>(out[1]);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{1, 2, 3, 0}));
    const float* t = static_cast<float*>(out[2]);
    // Three numbers and the closing zero take four floats, and the table starts right behind them.
    EXPECT_EQ(t, v + 4);
    EXPECT_EQ(std::vector<float>(t, t + 2), (std::vector<float>{4, 5}));
}

TEST_F(LuaArgumentsTest, EmptyTablesUnpackAsNull)
{
    ASSERT_EQ(Unpack({LuaArgType_TABLE, LuaArgType_VECTOR}, "probe({}, {})"), 0);
    EXPECT_EQ(Probe().out[0], nullptr);
    EXPECT_EQ(Probe().out[1], nullptr);
}

TEST_F(LuaArgumentsTest, WrongTypesAreScriptErrors)
{
    struct SCase
    {
        const void* tag;
        const char* call;
    };
    // Lua itself would turn 5 into a string, but a STRING argument refuses it, and a BOOL takes
    // neither 1 nor 'true'. Inside a table a numeric string such as '5' passes, as the vector test
    // shows, while 'x' does not. For an object nil is an error, unlike a null handle.
    const SCase cases[] = {
        {LuaArgType_STRING, "probe(5)"},        {LuaArgType_FLOAT, "probe('x')"},
        {LuaArgType_INT, "probe({})"},          {LuaArgType_BOOL, "probe(1)"},
        {LuaArgType_BOOL, "probe('true')"},     {LuaArgType_TABLE, "probe(1)"},
        {LuaArgType_TABLE, "probe({1, 'x'})"},  {LuaArgType_VECTOR, "probe({1, {}})"},
        {&CObGroup::s_ClassInfo, "probe(nil)"}, {&CObGroup::s_ClassInfo, "probe({})"},
    };
    for (const SCase& c : cases)
    {
        const int calls = Probe().calls;
        EXPECT_EQ(Unpack({c.tag}, c.call), LUA_ERRRUN) << c.call;
        EXPECT_EQ(Probe().calls, calls) << c.call << " went on after the error";
        EXPECT_EQ(lua_gettop(Lua::GetLuaState()), 0);
    }
}

TEST_F(LuaArgumentsTest, ArraysBeyondTheBufferAreScriptErrors)
{
    // 64 floats fill the buffer exactly; one more, or a second array, does not fit.
    ASSERT_EQ(Unpack({LuaArgType_TABLE}, "t = {} for i = 1, 64 do t[i] = i end probe(t)"), 0);
    EXPECT_EQ(static_cast<float*>(Probe().out[0])[63], 64.0f);
    EXPECT_EQ(Unpack({LuaArgType_TABLE}, "t[65] = 65 probe(t)"), LUA_ERRRUN);
    // Each array would fit alone, but together they need 80 floats where the buffer has 64.
    EXPECT_EQ(Unpack({LuaArgType_TABLE, LuaArgType_TABLE}, "u = {} for i = 1, 40 do u[i] = i end probe(u, u)"),
              LUA_ERRRUN);
    // The float takes one place, and alignment moves the vector to place 4. Its 60 numbers then
    // end exactly at 64, and the closing zero is one too many.
    EXPECT_EQ(Unpack({LuaArgType_FLOAT, LuaArgType_VECTOR}, "v = {} for i = 1, 60 do v[i] = i end probe(1, v)"),
              LUA_ERRRUN);
}

TEST_F(LuaArgumentsTest, ObjectsByHandleOrByName)
{
    CObGroup* group = CObGroup::CreateObjectGroup("grp");
    ASSERT_NE(group, nullptr);
    lua_State* state = Lua::GetLuaState();
    GameLua::PushObHandle(group);
    lua_setglobal(state, "h");
    GameLua::PushObHandle(nullptr);
    lua_setglobal(state, "none");

    struct SCase
    {
        const void* tag;
        const char* call;
        void* expected;
    };
    // The expected pointers are cast to the class of the tag before they become void*, since a
    // base may lie at another address than the whole object. An unknown name, or one of an object
    // of another class, gives null and not an error.
    const SCase cases[] = {
        {&CObGroup::s_ClassInfo, "probe(h)", group},
        {&CObGroup::s_ClassInfo, "probe('grp')", group},
        {&CNamedObject::s_ClassInfo, "probe('grp')", static_cast<CNamedObject*>(group)},
        {&CGroup::s_ClassInfo, "probe(h)", static_cast<CGroup*>(group)},
        {&CSimpleTimer::s_ClassInfo, "probe('grp')", nullptr}, // a name of another class
        {&CObGroup::s_ClassInfo, "probe('nobody')", nullptr},
        {&CObGroup::s_ClassInfo, "probe(12)", nullptr},
        {&CObGroup::s_ClassInfo, "probe(none)", nullptr},
    };
    for (const SCase& c : cases)
    {
        ASSERT_EQ(Unpack({c.tag}, c.call), 0) << c.call;
        EXPECT_EQ(Probe().out[0], c.expected) << c.call;
    }
}

TEST_F(LuaArgumentsTest, AHandleOfADestroyedObjectUnpacksAsNull)
{
    auto* timer = new CSimpleTimer();
    ASSERT_NE(timer, nullptr);
    timer->Init();
    GameLua::PushObHandle(timer);
    lua_setglobal(Lua::GetLuaState(), "h");
    CGameObject::DestroyObject(timer);
    // A new object may reuse the memory; the old handle must still not reach it.
    auto* other = new CSimpleTimer();
    other->Init();
    // The result must be null even if a live object of the right class now stands at the same
    // address, so the address alone cannot decide whether a handle is valid.
    ASSERT_EQ(Unpack({&CSimpleTimer::s_ClassInfo}, "probe(h)"), 0);
    EXPECT_EQ(Probe().out[0], nullptr);
    CGameObject::DestroyObject(other);
}

TEST_F(LuaArgumentsTest, ObjectsReachScriptsAsHandlesThatComeBack)
{
    CObGroup* group = CObGroup::CreateObjectGroup("back");
    // This chunk defines f without calling probe, so the tags can be set after it. 29 is the
    // length of the text without its terminating zero.
    ASSERT_EQ(Lua::LoadBuffer("function f(g, s) probe(g) end", 29), 0);
    Probe().tags = {&CObGroup::s_ClassInfo};
    EXPECT_EQ(GameLua::CallFunction("f", group, "x"), 0);
    // The tags were set without Unpack, so out held the nulls from SetUp before the call, and a
    // match with group shows that it was written.
    EXPECT_EQ(Probe().out[0], group);
}

} // namespace
