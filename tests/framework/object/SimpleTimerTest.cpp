/*
 * Drives timers by hand through an update manager that belongs to the test, and checks when their
 * agent runs and whether they survive expiry. A tick first updates the manager, which counts the
 * timers down, then maintains the deferred object lists. Runs are counted by a callback that
 * increments a counter in the fixture. Further tests cover an interpolated float, which needs no
 * manager, and an agent that calls a Lua function, which needs a live Lua state.
 */
#include "framework/event/CSimpleCallbackAgent.h"
#include "framework/object/CFloatControl.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/script/CAgentLuaCall.h"
#include "framework/script/Lua.h"
#include "framework/update/CUpdateManager.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The agent passes its user pointer back untyped; MakeTimer gives it the address of miRuns, so the
// pointer must really be an int.
void countTimerCall(void* counter)
{
    ++*static_cast<int*>(counter);
}

// Timers on a manager of their own, ticked by hand.
class SimpleTimerTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The current manager is remembered before the test's own one is made, so that TearDown
        // can put it back for later tests.
        mpSaved = CUpdateManager::spCurrent;
        mpManager.reset(new CUpdateManager());
    }
    void TearDown() override
    {
        // The base class purges the managed timers first, while the manager that lists them still
        // exists; only then may the manager go.
        ObjectModelTest::TearDown();
        mpManager.reset();
        CUpdateManager::spCurrent = mpSaved;
    }
    CSimpleTimer* MakeTimer()
    {
        auto* timer = new CSimpleTimer();
        timer->Init();
        CGameObject::ManageObject(timer);
        // The timer takes the agent over, so the tests never delete it.
        timer->SetAgent(new CSimpleCallbackAgent(&countTimerCall, &miRuns));
        return timer;
    }
    void Tick(float dt)
    {
        mpManager->PreCollideUpdate(dt);
        // Objects are maintained after the update, as in a frame, so a timer that ended during the
        // update is gone when Tick returns.
        CGameObject::MaintainDefferedLists();
    }

    int miRuns = 0;
    CUpdateManager* mpSaved = nullptr;
    std::unique_ptr<CUpdateManager> mpManager;
};

TEST_F(SimpleTimerTest, ZeroDurationExpiresOnTheNextTick)
{
    CSimpleTimer* timer = MakeTimer();
    timer->Start(0.0f, true, false);
    // Even with no duration, Start does not run the agent itself; that waits for the next update.
    EXPECT_TRUE(timer->IsActive());
    EXPECT_EQ(miRuns, 0);
    Tick(0.1f);
    EXPECT_EQ(miRuns, 1);
    EXPECT_FALSE(timer->IsActive());
}

TEST_F(SimpleTimerTest, KeptTimerStaysAliveAfterExpiry)
{
    CSimpleTimer* timer = MakeTimer();
    const uint32_t handle = timer->GetHandle();
    timer->Start(0.25f, true, false);
    Tick(0.1f);
    EXPECT_NEAR(timer->GetTimeLeft(), 0.15f, 1e-6f);
    EXPECT_NEAR(timer->GetTimeSinceStarted(), 0.1f, 1e-6f);
    // The time left goes 0.25, 0.15, 0.05 and then below zero on the third tick; the fourth shows
    // that an expired timer does not run again.
    Tick(0.1f);
    Tick(0.1f);
    Tick(0.1f);
    EXPECT_EQ(miRuns, 1);
    EXPECT_EQ(CGameObject::FromHandle(handle), timer);
    EXPECT_EQ(timer->GetTimeLeft(), 0.0f);
    // -1 marks a timer that is not running, which keeps it apart from 0, a timer that has just
    // started.
    EXPECT_EQ(timer->GetTimeSinceStarted(), -1.0f);
}

TEST_F(SimpleTimerTest, UnkeptTimerDestroysItselfAtExpiry)
{
    CSimpleTimer* timer = MakeTimer();
    const uint32_t handle = timer->GetHandle();
    timer->Start(0.1f, false, false);
    Tick(0.2f);
    EXPECT_EQ(miRuns, 1);
    // Look the timer up by handle here: the pointer is dangling once the timer has destroyed
    // itself.
    EXPECT_EQ(CGameObject::FromHandle(handle), nullptr);
    EXPECT_EQ(mpManager->GetListedCount(), 0u);
}

TEST_F(SimpleTimerTest, RepeatingTimerRunsOncePerPeriodAndRestarts)
{
    CSimpleTimer* timer = MakeTimer();
    const uint32_t handle = timer->GetHandle();
    timer->Start(0.5f, false, true);
    // Time left 0.25, 0, expired: the overshoot is dropped, so one run per 3 ticks.
    for (int i = 0; i < 6; ++i)
        Tick(0.25f);
    EXPECT_EQ(miRuns, 2);
    EXPECT_EQ(CGameObject::FromHandle(handle), timer);
    // The sixth tick ends the second period and restarts the timer, so its elapsed time is back at
    // exactly 0. The third argument of Start overrides the second, false, which would otherwise
    // end it at the first expiry.
    EXPECT_EQ(timer->GetTimeSinceStarted(), 0.0f);
    Tick(0.25f);
    EXPECT_EQ(timer->GetTimeSinceStarted(), 0.25f);
}

TEST_F(SimpleTimerTest, PausedTimerKeepsItsTimeLeft)
{
    CSimpleTimer* timer = MakeTimer();
    timer->Start(1.0f, true, false);
    Tick(0.25f);
    timer->Pause(true);
    Tick(0.5f);
    // Only the first 0.25 counts, since the 0.5 tick falls in the pause: 1 - 0.25 = 0.75, and 0.25
    // after the next 0.5.
    EXPECT_NEAR(timer->GetTimeLeft(), 0.75f, 1e-6f);
    timer->Pause(false);
    Tick(0.5f);
    EXPECT_NEAR(timer->GetTimeLeft(), 0.25f, 1e-6f);
    // Starting again clears the pause.
    timer->Pause(true);
    timer->Start(2.0f, true, false);
    EXPECT_FALSE(timer->IsPaused());
}

TEST_F(SimpleTimerTest, DestroyedTimerLeavesTheManagerAndFreesItsAgent)
{
    CSimpleTimer* timer = MakeTimer();
    timer->Start(1.0f, true, true);
    EXPECT_EQ(mpManager->GetListedCount(), 1u);
    CGameObject::DestroyObject(timer);
    // The manager drops the timer at once, without waiting for a tick, so the tick of 2 seconds,
    // longer than the duration, runs nothing.
    EXPECT_EQ(mpManager->GetListedCount(), 0u);
    Tick(2.0f);
    EXPECT_EQ(miRuns, 0);
}

TEST(FloatInterpTest, ChangesAtOnceOrOverTheKeptDuration)
{
    CFloatInterp interp;
    interp.ChangeToValue(5.0f, 0.0f);
    EXPECT_EQ(interp.GetValue(), 5.0f);
    EXPECT_FALSE(interp.IsChanging());

    interp.ChangeToValue(1.0f, 2.0f);
    EXPECT_TRUE(interp.IsChanging());
    // A timed change starts from the present value, which moves only with Advance.
    EXPECT_EQ(interp.GetValue(), 5.0f);
    interp.Advance(2.0f);
    EXPECT_EQ(interp.GetValue(), 1.0f);

    // A negative duration keeps the earlier 2 seconds.
    interp.ChangeToValue(5.0f, -1.0f);
    EXPECT_TRUE(interp.IsChanging());
    EXPECT_EQ(interp.GetDuration(), 2.0f);
    interp.Advance(0.5f);
    // A quarter of the 2 seconds has passed on the way from 1 to 5: 1 + 4 * 0.25 = 2.
    EXPECT_FLOAT_EQ(interp.GetValue(), 2.0f);
    // Advancing past the end stops at the target instead of overshooting.
    interp.Advance(5.0f);
    EXPECT_EQ(interp.GetValue(), 5.0f);
    EXPECT_FALSE(interp.IsChanging());

    CFloatControl control;
    control.ChangeValue(3.0f, 0.0f);
    EXPECT_EQ(control.GetValue(), 3.0f);
}

class AgentLuaCallTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts)); }
    void TearDown() override { Lua::Shutdown(); }
};

TEST_F(AgentLuaCallTest, CopiesItsTextsAndCallsTheFunction)
{
    const char* script = "function done(a) got = a end";
    ASSERT_EQ(Lua::LoadBuffer(script, int(std::string(script).size())), 0);
    std::string argument = "first";
    std::string longName(80, 'f');
    CAgentLuaCall agent("done", argument.c_str());
    CAgentLuaCall longAgent(longName.c_str(), nullptr);
    // Overwriting the caller's string shows that the agent holds a copy; a kept pointer would pass
    // the changed or freed text.
    argument.assign("changed after the agent was made");
    agent.Do(nullptr);
    lua_getglobal(Lua::GetLuaState(), "got");
    EXPECT_STREQ(lua_tostring(Lua::GetLuaState(), -1), "first");
    lua_pop(Lua::GetLuaState(), 1);
    // Function names are cut to 63 characters, so the 80 letters given come back shortened.
    EXPECT_EQ(std::string(longAgent.GetFunction()), longName.substr(0, 63));
    longAgent.Do(nullptr); // no such function: nothing happens
    // Both calls, the failed one included, must leave the Lua stack as they found it.
    EXPECT_EQ(lua_gettop(Lua::GetLuaState()), 0);
}

} // namespace
