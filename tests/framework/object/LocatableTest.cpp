/*
 * Exercises teleporting, listener notices, hand-over to the framework and matrix placement of
 * locatable objects, using CLocator as the concrete type. Listeners append to one shared log, so a
 * test compares the full sequence of notices across all of them. The harder cases change the
 * listener list, or teleport again, while a notice is still being delivered.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CLocatableListener.h"
#include "framework/object/CLocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Logs its name with each notice and tags teleports with the x velocity cut to an integer, so a
// velocity of 3.0 reads "a:teleported 3". The tag tells nested teleports apart. With mpRemove set,
// it also removes that listener from inside the notice.
class RecordingListener : public CLocatableListener
{
public:
    RecordingListener(const char* name, std::vector<std::string>& log) : mpName(name), mLog(log) {}
    void OnLocatableDestroyed(CLocatable*) override { mLog.push_back(std::string(mpName) + ":destroyed"); }
    void OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity) override
    {
        mLog.push_back(std::string(mpName) + ":teleported " + std::to_string(static_cast<int>(velocity.x)));
        if (mpRemove)
            locatable->RemoveLocatableListener(mpRemove);
    }

    const char* mpName;
    // A reference, so several listeners write into one log and their relative order stays visible.
    // The log has to outlive them.
    std::vector<std::string>& mLog;
    CLocatableListener* mpRemove = nullptr;
};

// Teleports the locatable once more from inside its first notice.
class ReteleportingListener : public RecordingListener
{
public:
    using RecordingListener::RecordingListener;
    // Logs before teleporting again, so the entry of the outer notice precedes those of the nested
    // one.
    void OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity) override
    {
        RecordingListener::OnTeleported(locatable, velocity);
        if (mbDone)
            return;
        // Set before the nested call, because that call notifies this listener again. Setting it
        // afterwards would recurse without end.
        mbDone = true;
        locatable->ControlTeleport(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(4.0f, 0.0f, 0.0f));
    }
    bool mbDone = false;
};

class LocatableTest : public QorvTest::ObjectModelTest
{};

using Strings = std::vector<std::string>;

// The first teleport runs without listeners and checks only the position. In the second, a removes
// b before b's turn, so the walk must go on to c without touching b.
TEST_F(LocatableTest, TeleportMovesTheLocatableAndTellsItsListenersInOrder)
{
    Strings log;
    RecordingListener a("a", log), b("b", log), c("c", log);
    CLocator locator; // destroyed before its listeners
    const Qorv::Vector3 velocity(3.0f, 0.0f, 0.0f);
    locator.ControlTeleport(Qorv::Vector3(1.0f, 2.0f, 3.0f), velocity); // no listeners
    Qorv::Vector3 pos;
    locator.GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 3.0f), pos);

    locator.AddLocatableListener(&a);
    locator.AddLocatableListener(&b);
    locator.AddLocatableListener(&c);
    a.mpRemove = &b; // the listener told next is removed during the walk
    // A half turn around the y axis: y is 1 and w is 0, so the rotation can be compared exactly.
    const Qorv::Quat half(0.0f, 1.0f, 0.0f, 0.0f);
    locator.ControlTeleport(Qorv::Vector3(4.0f, 5.0f, 6.0f), half, velocity);
    Qorv::Quat rot;
    locator.GetProvidedRot(rot);
    EXPECT_EQ(1.0f, rot.y);
    EXPECT_EQ((Strings{"a:teleported 3", "c:teleported 3"}), log);
}

// The outer teleport has velocity 3 and the one started by a has velocity 4. The nested walk
// reaches a and b, and b removes c there. Back in the outer walk b is told about 3, and c is never
// told by either walk.
TEST_F(LocatableTest, TeleportFromAListenerTellsEveryoneAndRemovalsReachTheOuterWalk)
{
    Strings log;
    ReteleportingListener a("a", log);
    RecordingListener b("b", log), c("c", log);
    CLocator locator;
    locator.AddLocatableListener(&a);
    locator.AddLocatableListener(&b);
    locator.AddLocatableListener(&c);
    b.mpRemove = &c;
    locator.ControlTeleport(Qorv::Vector3(1.0f, 0.0f, 0.0f), Qorv::Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ((Strings{"a:teleported 3", "a:teleported 4", "b:teleported 4", "b:teleported 3"}), log);
    locator.RemoveLocatableListener(&a);
    locator.RemoveLocatableListener(&b);
}

// The inner scope ends the locator's life before the log is read. Having been removed, a hears
// nothing.
TEST_F(LocatableTest, DestroyedLocatableTellsEachListenerOnce)
{
    Strings log;
    RecordingListener a("a", log), b("b", log);
    {
        CLocator locator;
        locator.AddLocatableListener(&a);
        locator.AddLocatableListener(&b);
        locator.RemoveLocatableListener(&a);
    }
    EXPECT_EQ((Strings{"b:destroyed"}), log);
}

// After DoFireAndForget the framework owns the locator, so the test must not delete it. The object
// is already enabled when the call returns.
TEST_F(LocatableTest, FireAndForgetEnablesTheObjectAndHandsItToTheFramework)
{
    auto* locator = new CLocator();
    CLocatable* locatable = locator;
    locatable->DoFireAndForget();
    EXPECT_TRUE(locator->IsEnabled());
    EXPECT_EQ(CGameObject::kFlagManaged, locator->GetFlags() & CGameObject::kFlagManaged);
    // The flush of the fixture destroys it.
}

TEST_F(LocatableTest, PlacedLocatorTakesPositionAndRotationFromItsPlacementMatrix)
{
    Qorv::Quat turn;
    Qorv::QuatFromAxisAngle(turn, Qorv::Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    // The placement matrix is static and serves as the input of the next placement, so it is
    // filled before StaticPostStuff runs.
    Qorv::QuatToMatrix(CPlacedLocatable::sMatrix, turn);
    for (int column = 0; column < 3; ++column)
        CPlacedLocatable::sMatrix(0, column) *= 2.0f; // scale is discarded
    // Row 3 holds the translation, which becomes the position (7, 8, 9).
    CPlacedLocatable::sMatrix(3, 0) = 7.0f;
    CPlacedLocatable::sMatrix(3, 1) = 8.0f;
    CPlacedLocatable::sMatrix(3, 2) = 9.0f;

    auto* locator = static_cast<CLocator*>(CLocator::CreateOb());
    ASSERT_TRUE(CLocator::StaticPostStuff(locator));
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    locator->GetProvidedPos(pos);
    locator->GetProvidedRot(rot);
    EXPECT_EQ(Qorv::Vector3(7.0f, 8.0f, 9.0f), pos);
    // Compared with a tolerance, because the rotation went through a matrix and had its scale
    // taken out, which costs some rounding.
    EXPECT_NEAR(turn.y, rot.y, 1e-5f);
    EXPECT_NEAR(turn.w, rot.w, 1e-5f);
    EXPECT_EQ(CGameObject::kFlagPlaced, locator->GetFlags() & CGameObject::kFlagPlaced);
}

} // namespace
