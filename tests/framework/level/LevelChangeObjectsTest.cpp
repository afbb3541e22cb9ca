/*
 * Checks that a level change destroys managed objects and drops event registrations, by requesting
 * a level, running the game on a manual clock and reading the test object's hook log.
 */
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "framework/event/EventRegistry.h"
#include "framework/main/Game.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

void countLevelCall(Qorv::Event&, void* data)
{
    ++*static_cast<int*>(data);
}

TEST(LevelChangeObjects, AFlushDestroysManagedObjectsAndDropsEventRegistrations)
{
    QorvTest::ManualClock clock;
    QorvTest::StartGameOnce();
    QorvTest::ResetGameState();
    QorvTest::HookLog().clear();
    auto* managed = new QorvTest::TestObject("m");
    CGameObject::ManageObject(managed);
    int calls = 0;
    Qorv::RegisterForEvent(42, &countLevelCall, &calls);

    ::Game::RequestLoadLevel("Next.stream", nullptr, false);
    clock.Advance(0.04);
    testing::internal::CaptureStderr();
    ::Game::Run();
    testing::internal::GetCapturedStderr();
    QorvTest::ResetGameState();

    // Comparing the whole log fixes the order, DeInit before destruction, and also fails if either
    // hook runs twice.
    EXPECT_EQ((std::vector<std::string>{"m:DeInit", "m:destroyed"}), QorvTest::HookLog());
    EXPECT_TRUE(CGameObject::GetManagedList()->IsEmpty());
    EXPECT_EQ(0u, Qorv::GetReceiverCount(42));
    // Sending must be enabled again once the change is over.
    EXPECT_FALSE(Qorv::IsEventSendingDisabled());
    QorvTest::HookLog().clear();
}

} // namespace
