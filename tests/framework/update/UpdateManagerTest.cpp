/*
 * Exercises two ways of calling per-frame updates. CUpdateManager keeps a bounded list of objects
 * and calls one method on them per pass; its tests change the list from inside a running pass,
 * through an action attached to a logging object, and read the order of calls from the log.
 * CUpdateList instead runs a chosen function over numbered slots that are switched on one by one,
 * and its tests sum floats to see which function reached which slot.
 */
#include "framework/main/Game.h"
#include "framework/update/CUpdateList.h"
#include "framework/update/CUpdateManager.h"
#include "framework/update/CUpdateObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Logs "<name>:<pass>" and runs an optional action from inside its update.
class LoggingUpdater : public CUpdateObject
{
public:
    LoggingUpdater(const char* name, Strings* log) : mpName(name), mpLog(log) {}
    void PreCollideUpdate(float) override { _call("pre"); }
    void PostCollideUpdate(float) override { _call("post"); }
    void PerFrameUpdate(float) override { _call("frame"); }

    std::function<void()> mAction;

private:
    // The call is logged before the action runs, so an object that deactivates itself still shows
    // up in that pass. A null log makes the object silent.
    void _call(const char* pass)
    {
        if (mpLog)
            mpLog->push_back(std::string(mpName) + ":" + pass);
        if (mAction)
            mAction();
    }

    const char* mpName;
    Strings* mpLog;
};

// A manager of its own per test; the game's manager is the current one again afterwards.
class UpdateManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the new manager exists and written back after it is destroyed, so whatever
        // its constructor and destructor do to spCurrent is undone.
        mpSaved = CUpdateManager::spCurrent;
        mpManager = std::make_unique<CUpdateManager>();
    }
    void TearDown() override
    {
        mpManager.reset();
        CUpdateManager::spCurrent = mpSaved;
    }

    CUpdateManager& Manager() { return *mpManager; }
    Strings Pre()
    {
        mLog.clear();
        Manager().PreCollideUpdate(0.1f);
        return mLog;
    }

    CUpdateManager* mpSaved = nullptr;
    std::unique_ptr<CUpdateManager> mpManager;
    Strings mLog;
};

TEST_F(UpdateManagerTest, ActivationListsOnceAtTheFrontAndEachPassCallsItsOwnUpdate)
{
    LoggingUpdater a("a", &mLog), b("b", &mLog), never("never", &mLog);
    Manager().ActivateObject(&a);
    Manager().ActivateObject(&b);
    // A repeated activation changes neither the count nor the place: a stays behind b instead of
    // moving to the front.
    Manager().ActivateObject(&a);
    EXPECT_EQ(2u, Manager().GetListedCount());
    EXPECT_EQ((Strings{"b:pre", "a:pre"}), Pre());
    mLog.clear();
    Manager().PostCollideUpdate(0.1f);
    Manager().PerFrameUpdate(0.1f);
    EXPECT_EQ((Strings{"b:post", "a:post", "b:frame", "a:frame"}), mLog);

    Manager().DeactivateObject(&a);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(a.IsListed());
    EXPECT_EQ((Strings{"b:pre"}), Pre());
    Manager().DeactivateObject(&never); // never activated: only its flag changes
    EXPECT_FALSE(never.IsListed());
    EXPECT_EQ(1u, Manager().GetListedCount());
}

TEST_F(UpdateManagerTest, DeactivationDuringAPassSkipsTheObjectAndTheWalkGoesOn)
{
    LoggingUpdater a("a", &mLog), b("b", &mLog), c("c", &mLog), d("d", &mLog);
    for (LoggingUpdater* u : {&d, &c, &b, &a}) // listed a, b, c, d
        Manager().ActivateObject(u);
    a.mAction = [&] { Manager().DeactivateObject(&a); }; // itself
    b.mAction = [&] { Manager().DeactivateObject(&c); }; // the next object
    // In the first pass a is called and then removes itself, and b removes c just before its turn,
    // so the walk must not follow a link to c. In the second pass b deactivates c again, which has
    // no effect.
    EXPECT_EQ((Strings{"a:pre", "b:pre", "d:pre"}), Pre());
    EXPECT_EQ((Strings{"b:pre", "d:pre"}), Pre());
}

TEST_F(UpdateManagerTest, ObjectActivatedDuringAPassIsFirstCalledInTheNextPass)
{
    LoggingUpdater a("a", &mLog), late("late", &mLog);
    Manager().ActivateObject(&a);
    a.mAction = [&] { Manager().ActivateObject(&late); };
    // New objects go to the front, behind the point the walk has reached, so late is missed now
    // and comes first next time.
    EXPECT_EQ((Strings{"a:pre"}), Pre());
    EXPECT_EQ((Strings{"late:pre", "a:pre"}), Pre());
}

TEST_F(UpdateManagerTest, DestroyedObjectLeavesTheListEvenInTheMiddleOfAPass)
{
    auto* doomed = new LoggingUpdater("doomed", &mLog);
    LoggingUpdater killer("killer", &mLog), last("last", &mLog);
    Manager().ActivateObject(&last);
    Manager().ActivateObject(doomed);
    Manager().ActivateObject(&killer); // listed killer, doomed, last
    // Deletes the very object the walk would visit next. The action then clears itself, or a
    // second pass would delete it again.
    killer.mAction = [&] {
        delete doomed;
        killer.mAction = nullptr;
    };
    EXPECT_EQ((Strings{"killer:pre", "last:pre"}), Pre());
    EXPECT_EQ(2u, Manager().GetListedCount());
}

TEST_F(UpdateManagerTest, The1001stActivationIsLoggedAndLeavesTheObjectActiveButUncalled)
{
    std::vector<std::unique_ptr<LoggingUpdater>> objects;
    for (uint32_t i = 0; i < CUpdateManager::kMaxListed; ++i)
    {
        // These objects have no log, so any entry in the log below can come only from extra.
        objects.push_back(std::make_unique<LoggingUpdater>("x", nullptr));
        Manager().ActivateObject(objects.back().get());
    }
    LoggingUpdater extra("extra", &mLog);
    testing::internal::CaptureStderr();
    Manager().ActivateObject(&extra);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("all 1000 update nodes are in use")) << log;
    EXPECT_TRUE(extra.IsActive());
    EXPECT_FALSE(extra.IsListed());
    EXPECT_TRUE(Pre().empty());

    Manager().DeactivateObject(objects.front().get());
    // Freeing a node does not list extra by itself. It has to be activated again, and that must
    // work although it is already flagged active.
    Manager().ActivateObject(&extra);
    EXPECT_TRUE(extra.IsListed());
    EXPECT_EQ((Strings{"extra:pre"}), Pre());
}

void addOne(float dt, void* object)
{
    *static_cast<float*>(object) += dt;
}

// The weights 1 and 10 make the sum show which functions ran and how often.
void addTen(float dt, void* object)
{
    *static_cast<float*>(object) += 10.0f * dt;
}

TEST(UpdateList, CallsTheChosenFunctionOnEnabledSlotsOnly)
{
    CUpdateList::UpdateFunction functions[] = {&addOne, &addTen};
    CUpdateList list(4, functions, 2);
    functions[0] = nullptr; // the list keeps its own copy
    float values[4] = {};
    for (unsigned int slot = 0; slot < 3; ++slot) // slot 3 is never filled
        list.SetObject(slot, &values[slot]);
    list.EnableObject(0, true);
    list.EnableObject(2, true);
    // Enabled but without an object: the update must skip it, as the functions would write through
    // a null pointer.
    list.EnableObject(3, true);
    list.EnableObject(9, true); // past the end: ignored
    list.UpdateAllEnabledObs(1.0f, 0);
    list.UpdateAllEnabledObs(1.0f, 1);
    list.UpdateAllEnabledObs(1.0f, 2); // no such function
    // One call of each function gives 1 + 10 = 11. Slot 1 has an object but was never enabled, so
    // it stays at 0.
    EXPECT_EQ(11.0f, values[0]);
    EXPECT_EQ(0.0f, values[1]);
    EXPECT_EQ(11.0f, values[2]);
    list.EnableObject(0, false);
    list.UpdateAllEnabledObs(1.0f, 0);
    EXPECT_EQ(11.0f, values[0]);
}

TEST(UpdateList, BorrowsTheCallersObjectTable)
{
    float a = 0.0f, b = 0.0f;
    // The table and both floats live on the stack, so the list may use them but must never free
    // them.
    void* objects[2] = {&a, &b};
    CUpdateList::UpdateFunction functions[] = {&addOne};
    CUpdateList list;
    ASSERT_TRUE(list.Init(objects, 2, functions, 1));
    list.EnableObject(1, true);
    list.UpdateAllEnabledObs(2.0f, 0);
    EXPECT_EQ(0.0f, a);
    EXPECT_EQ(2.0f, b);
    list.DeInit();
    EXPECT_EQ(&a, objects[0]); // not freed, untouched
}

} // namespace
