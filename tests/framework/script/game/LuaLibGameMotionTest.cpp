// The "game" script functions that place, turn and move locatables, called
// from script against the real motion manager.
#include "tests/framework/motion/MotionTestSupport.h"
#include "tests/support/MotionExpect.h"

#include "engine/core/math/QuatMath.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"

#include <lua.hpp>

#include "tests/framework/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using Qorv::Quat;
using Qorv::Vector3;

namespace {

// Places, turns and moves two named locators from Lua and checks where they end up after a counted
// number of 30 Hz ticks. Script runs the Lua text, Run from the motion fixture steps the motion,
// and Pos and Rot read the placement back. Most motion functions attach a controller to the object
// that works tick by tick, so a test has to run ticks before it looks, while teleports and direct
// rotations show at once. Completion functions leave the object's name in a global, which reads as
// "nil" until they are called.
class LuaLibGameMotionTest : public QorvTest::MotionTest
{
protected:
    // The locators are created last because they go into the object registry, which the motion
    // fixture has to provide first.
    void SetUp() override
    {
        MotionTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        mpBox = Locator("Box");
        mpPeg = Locator("Peg");
    }
    // The script state is closed first, while the motion fixture is still up.
    void TearDown() override
    {
        Lua::Shutdown();
        MotionTest::TearDown();
    }
    // Names the object before adding it to the registry, since scripts find it by that name. The
    // fixture keeps the plain pointer for reading and has no delete of its own.
    static CLocator* Locator(const char* name)
    {
        auto* locator = new CLocator();
        locator->SetName(name);
        CObjectRegistry::spCurrentManager->AddObject(locator);
        CGameObject::ManageObject(locator);
        return locator;
    }
    static int Script(const std::string& text) { return QorvTest::RunScript(text); }
    static double Number(const char* name) { return QorvTest::GlobalNumber(name); }
    static std::string Text(const char* name) { return QorvTest::GlobalText(name); }
    static Vector3 Pos(CLocatable* object)
    {
        Vector3 pos;
        object->GetProvidedPos(pos);
        return pos;
    }
    static Quat Rot(CLocatable* object)
    {
        Quat rot;
        object->GetProvidedRot(rot);
        return rot;
    }

    CLocator* mpBox = nullptr;
    CLocator* mpPeg = nullptr;
};

TEST_F(LuaLibGameMotionTest, AMoveReachesItsDestinationAndThenCallsTheScriptWithTheObjectsName)
{
    // The way from the origin to (3, 0, 4) is 5 units, so a speed of 10 takes 0.5 seconds, or 15
    // ticks. Ten ticks are too few to arrive, and twenty are enough.
    ASSERT_EQ(0, Script("function done(name) finished = name end game.move_to_pos('Box', 3, 0, 4, 10, 'done')"));
    Run(10, QorvTest::kTick30Hz);
    EXPECT_EQ("nil", Text("finished"));
    EXPECT_LT(Pos(mpBox).x, 3.0f);
    Run(10, QorvTest::kTick30Hz);
    QorvTest::ExpectNearVector(Pos(mpBox), Vector3(3.0f, 0.0f, 4.0f), 1e-3f);
    EXPECT_EQ("Box", Text("finished"));
    // A finished move must remove its controller, or it would go on holding the object in place.
    EXPECT_EQ(nullptr, MotionManager::FindPositionalMotionController(mpBox));
}

TEST_F(LuaLibGameMotionTest, AMoveInTimeTakesThatTimeAndATimeOfZeroArrivesAtOnce)
{
    // Six units in two seconds is 0.1 per tick, so 30 ticks lead to the middle at 3. The tolerance
    // of 0.05 is half a tick's way and would show a move that is one tick off.
    ASSERT_EQ(0, Script("game.move_to_pos_in_time('Box', 0, 0, 6, 2)"));
    Run(30, QorvTest::kTick30Hz);
    QorvTest::ExpectNearVector(Pos(mpBox), Vector3(0.0f, 0.0f, 3.0f), 0.05f);
    // Makes 61 ticks in all, one more than the 60 that two seconds need, so rounding in the summed
    // time can't leave the move unfinished.
    Run(31, QorvTest::kTick30Hz);
    QorvTest::ExpectNearVector(Pos(mpBox), Vector3(0.0f, 0.0f, 6.0f), 1e-3f);

    // A time of zero must not end in a division by zero: one tick is enough to arrive and to call
    // the script.
    ASSERT_EQ(0, Script("function done(name) finished = name end "
                        "game.move_to_pos_in_time('Peg', 100, 0, 0, 0, 'done')"));
    Run(1, QorvTest::kTick30Hz);
    QorvTest::ExpectNearVector(Pos(mpPeg), Vector3(100.0f, 0.0f, 0.0f), 1e-3f);
    EXPECT_EQ("Peg", Text("finished"));
}

TEST_F(LuaLibGameMotionTest, ARotationReachesTheSameGoalAsSettingItAndCallsTheScript)
{
    // Peg is set directly to the goal and serves as the reference, so the test needs no quaternion
    // of its own and also shows that both functions read the angles in the same order.
    ASSERT_EQ(0, Script("game.set_object_rot('Peg', 90, 20, 10)"));
    ASSERT_EQ(0, Script("function turned(name) done = name end game.move_to_rotation('Box', 90, 20, 10, 1, 'turned')"));
    // Fifteen ticks are half of the one second, so Box must still be clearly short of the goal.
    // The next twenty go past the end.
    Run(15, QorvTest::kTick30Hz);
    EXPECT_EQ("nil", Text("done"));
    EXPECT_GT(QorvTest::QuatAngle(Rot(mpBox), Rot(mpPeg)), 0.1f);
    Run(20, QorvTest::kTick30Hz);
    EXPECT_EQ("Box", Text("done"));
    EXPECT_NEAR(0.0f, QorvTest::QuatAngle(Rot(mpBox), Rot(mpPeg)), 1e-3f);
}

TEST_F(LuaLibGameMotionTest, EulerRotationsComeBackPitchFirstThenHeadingThenRoll)
{
    // Setting takes heading, pitch, roll, but reading gives pitch, heading, roll. A heading of 30
    // therefore comes back in b, and a script has to swap the first two values before it can set
    // what it has read.
    ASSERT_EQ(0, Script("game.set_object_rot('Box', 30, 0, 0) a, b, c = game.get_object_rot('Box') "
                        "x, y, z, turns = game.object_get_rotation('Box')"));
    // Heading turns about y.
    EXPECT_NEAR(0.0, Number("x"), 1e-4);
    EXPECT_NEAR(1.0, Number("y"), 1e-4);
    EXPECT_NEAR(0.0, Number("z"), 1e-4);
    EXPECT_NEAR(30.0 / 360.0, Number("turns"), 1e-4);
    EXPECT_NEAR(0.0, Number("a"), 1e-3);
    EXPECT_NEAR(30.0, Number("b"), 1e-3);
    EXPECT_NEAR(0.0, Number("c"), 1e-3);

    // Pitch alone confirms the order from the other side: the second argument comes back as the
    // first result.
    ASSERT_EQ(0, Script("game.set_object_rot('Box', 0, 20, 0) a, b, c = game.get_object_rot('Box')"));
    EXPECT_NEAR(20.0, Number("a"), 1e-3);
    EXPECT_NEAR(0.0, Number("b"), 1e-3);
}

TEST_F(LuaLibGameMotionTest, AxisAngleRotationsAreInTurnsAndRotateTurnsAboutTheObjectsOwnAxes)
{
    // The setter takes the turns before the axis, and the getter returns them after it. The axis
    // of length 2 comes back with length 1, and 0.25 turns are 90 degrees.
    ASSERT_EQ(0, Script("game.object_set_rotation('Box', 0.25, 0, 2, 0) "
                        "x, y, z, turns = game.object_get_rotation('Box')"));
    EXPECT_NEAR(0.0, Number("x"), 1e-4);
    EXPECT_NEAR(1.0, Number("y"), 1e-4);
    EXPECT_NEAR(0.0, Number("z"), 1e-4);
    EXPECT_NEAR(0.25, Number("turns"), 1e-4);

    // A zero axis is z; the half turn is applied in the object's frame.
    const Quat before = Rot(mpBox);
    ASSERT_EQ(0, Script("game.object_rotate('Box', 0.5, 0, 0, 0)"));
    Quat half;
    // Box already has a quarter turn about y, so turning about its own z differs from turning
    // about the world's z. That makes the order of the product below matter.
    Qorv::QuatFromAxisAngle(half, Vector3(0.0f, 0.0f, 1.0f), 3.14159265f);
    EXPECT_NEAR(0.0f, QorvTest::QuatAngle(Rot(mpBox), before * half), 1e-3f);
}

TEST_F(LuaLibGameMotionTest, TeleportsAndDistancesUseTheCurrentPlacement)
{
    // The position is read into px, py, pz before Box is sent back to the origin, where the
    // distances are easy to work out.
    ASSERT_EQ(0, Script("game.teleport_to_pos('Peg', 3, 7, 4) game.set_object_rot('Peg', 45, 0, 0) "
                        "game.teleport_to_object('Box', 'Peg') "
                        "px, py, pz = game.get_object_pos('Box') "
                        "game.teleport_to_pos('Box', 0, 0, 0) "
                        "d = game.dist_between_objects('Box', 'Peg') "
                        "dxz = game.dist_between_objects_xz('Box', 'Peg') "
                        "none = game.dist_between_objects('Box', 'Nobody') "
                        "nx, ny, nz = game.get_object_pos('Nobody')"));
    EXPECT_NEAR(3.0, Number("px"), 1e-4);
    EXPECT_NEAR(7.0, Number("py"), 1e-4);
    EXPECT_NEAR(4.0, Number("pz"), 1e-4);
    // Box took Peg's rotation along with its position, and the later teleport to the origin left
    // that rotation alone.
    EXPECT_NEAR(0.0f, QorvTest::QuatAngle(Rot(mpBox), Rot(mpPeg)), 1e-4f);
    // The full distance is the root of 9 + 49 + 16 = 74. Without the height it is the root of 9 +
    // 16, which is 5.
    EXPECT_NEAR(std::sqrt(74.0), Number("d"), 1e-4);
    EXPECT_NEAR(5.0, Number("dxz"), 1e-4);
    // A missing object gives zeros instead of an error, the same number as for two objects in one
    // place.
    EXPECT_EQ(0.0, Number("none"));
    EXPECT_EQ("0", Text("nx"));
}

TEST_F(LuaLibGameMotionTest, StoppingMotionTakesRotationBeforePosition)
{
    struct Case
    {
        const char* stop;
        bool positionLeft;
        bool rotationLeft;
    };
    // The first flag is for rotation and the second for position, and a flag left out means stop.
    // So a single 0 keeps the rotation and still ends the move. Zero counts as false here,
    // although in Lua itself it is true. The last case stops nothing: a rotation about a zero axis
    // is ignored and leaves the running one in place.
    const Case cases[] = {
        {"game.stop_object_motion('Box')", false, false},          {"game.stop_object_motion('Box', 0)", false, true},
        {"game.stop_object_motion('Box', 1, 0)", true, false},     {"game.stop_object_motion('Box', 0, 0)", true, true},
        {"game.control_rotation('Box', 0, 0, 0, 90)", true, true},
    };
    for (const Case& c : cases)
    {
        // At a speed of 1 the 50 units take 50 seconds, so a controller that is gone after one
        // tick was stopped and did not simply arrive.
        ASSERT_EQ(0, Script("game.move_to_pos('Box', 50, 0, 0, 1) game.control_rotation('Box', 0, 1, 0, 90)"));
        ASSERT_NE(nullptr, MotionManager::FindRotationalMotionController(mpBox));
        // Remembered before the call so that a surviving rotation can be told from a new one put
        // in its place.
        CMotionController* rotation = MotionManager::FindRotationalMotionController(mpBox);
        ASSERT_EQ(0, Script(c.stop)) << c.stop;
        Run(1, QorvTest::kTick30Hz);
        EXPECT_EQ(c.positionLeft, MotionManager::FindPositionalMotionController(mpBox) != nullptr) << c.stop;
        EXPECT_EQ(c.rotationLeft, MotionManager::FindRotationalMotionController(mpBox) != nullptr) << c.stop;
        if (c.rotationLeft)
        {
            EXPECT_EQ(rotation, MotionManager::FindRotationalMotionController(mpBox)) << c.stop;
        }
        // Clears whatever the case left running, so the next one starts with no controllers.
        ASSERT_EQ(0, Script("game.stop_object_motion('Box')"));
    }
}

TEST_F(LuaLibGameMotionTest, MissingAndWrongTypedArgumentsAreScriptErrors)
{
    // Several calls are wrong only in their last argument, such as 'z' for a coordinate or 5 for a
    // script name, so the arguments before it are good.
    const char* calls[] = {
        "game.teleport_to_pos('Box', 1, 2)",
        "game.teleport_to_pos('Box', 1, 2, 'z')",
        "game.teleport_to_object('Box')",
        "game.set_object_rot('Box', 1, 2)",
        "game.object_set_rotation('Box', 0.25, 0, 1)",
        "game.object_get_rotation()",
        "game.get_object_pos(true)",
        "game.stop_object_motion()",
        "game.move_to_pos('Box', 1, 2, 3)",
        "game.move_to_pos('Box', 1, 2, 3, 4, 5)",
        "game.move_to_pos_in_time('Box', 1, 2, 3)",
        "game.move_to_pos_damped('Box', 1, 2, 3, 1, 0.25, 0.25, 0.25)",
        "game.move_to_rotation('Box', 1, 2, 3)",
        "game.arc_to_pos('Box', 1, 2, 3, 4)",
        "game.wait('Box')",
        "game.wait('Box', 'long')",
        "game.control_rotation('Box', 0, 1, 0)",
        "game.track_closest_point_on_line('Box', 'Peg', 0, 0, 0, 1, 1)",
        "game.spline_follow_set_reverse('Box')",
        "game.cutscene_attach_to_transform('Box')",
    };
    for (const char* call : calls)
        EXPECT_NE(0, Script(call)) << call;
    // Box is still at the origin with no controller, so the calls that failed late did not place
    // or attach it first.
    QorvTest::ExpectNearVector(Pos(mpBox), Vector3(0.0f, 0.0f, 0.0f), 1e-3f);
    EXPECT_EQ(nullptr, MotionManager::FindPositionalMotionController(mpBox));
    EXPECT_EQ(nullptr, MotionManager::FindRotationalMotionController(mpBox));
}

TEST_F(LuaLibGameMotionTest, ObjectsThatAreMissingOrOfAnotherClassAttachNothing)
{
    // Some calls name two existing objects of which one has the wrong class, such as the locator
    // Peg as a speed control. The last call has one good leader and one missing, and it must not
    // attach Box to the good one alone.
    const char* calls[] = {
        "game.move_to_pos('Nobody', 1, 2, 3, 4)",
        "game.attach_to_object('Box', 'Nobody')",
        "game.attach_to_bone('Box', 'Peg')",
        "game.move_to_pos_speed_control('Box', 1, 2, 3, 'Peg')",
        "game.spline_follow_set_path_time('Box', 3)",
        "game.cutscene_attach_to_transform('Box', 0)",
        "game.attach_to_objects_addpos('Box', 'Peg', 'Nobody')",
    };
    for (const char* call : calls)
        EXPECT_EQ(0, Script(call)) << call;
    // A locator is no trigger zone, so the count is a plain 0 and not an error.
    ASSERT_EQ(0, Script("n = game.trigger_zone_count_objects('Box')"));
    EXPECT_EQ(0.0, Number("n"));
    EXPECT_EQ(nullptr, MotionManager::FindPositionalMotionController(mpBox));
    EXPECT_EQ(nullptr, MotionManager::FindRotationalMotionController(mpBox));
}

TEST_F(LuaLibGameMotionTest, AttachedObjectsFollowTheirLeaderAndAWaitHoldsThenCalls)
{
    // The offset is added to the leader's position: (1, 2, 3) and (0, 5, 0) give (1, 7, 3). After
    // Peg moves, Box follows on the next tick.
    ASSERT_EQ(0, Script("game.teleport_to_pos('Peg', 1, 2, 3) game.attach_to_object_offset('Box', 'Peg', 0, 5, 0)"));
    Run(1, QorvTest::kTick30Hz);
    QorvTest::ExpectNearVector(Pos(mpBox), Vector3(1.0f, 7.0f, 3.0f), 1e-3f);
    ASSERT_EQ(0, Script("game.teleport_to_pos('Peg', -1, 0, 0)"));
    Run(1, QorvTest::kTick30Hz);
    QorvTest::ExpectNearVector(Pos(mpBox), Vector3(-1.0f, 5.0f, 0.0f), 1e-3f);

    // The wait takes the place of the attachment. Peg's jump to (9, 9, 9) would otherwise pull Box
    // to (9, 14, 9), but it stays where it was. Half a second is 15 ticks, so the script has not
    // run after 10 and has run after 20.
    ASSERT_EQ(0, Script("function held(name) done = name end game.wait('Box', 0.5, 'held')"));
    ASSERT_EQ(0, Script("game.teleport_to_pos('Peg', 9, 9, 9)"));
    Run(10, QorvTest::kTick30Hz);
    QorvTest::ExpectNearVector(Pos(mpBox), Vector3(-1.0f, 5.0f, 0.0f), 1e-3f);
    EXPECT_EQ("nil", Text("done"));
    Run(10, QorvTest::kTick30Hz);
    EXPECT_EQ("Box", Text("done"));
}

TEST_F(LuaLibGameMotionTest, SplineFollowerSwitchesReachTheFollower)
{
    // Registered by hand in the same steps as Locator uses, because that helper only makes plain
    // locators.
    auto* rail = new CSplineFollow();
    rail->SetName("Rail");
    CObjectRegistry::spCurrentManager->AddObject(rail);
    CGameObject::ManageObject(rail);
    // The rotation switch is a number and anything but zero turns it on. The 0.5 would read as off
    // if it were cut to a whole number first.
    ASSERT_EQ(0, Script("game.spline_follow_set_path_time('Rail', 4.5) "
                        "game.spline_follow_set_providing_rotation('Rail', 0.5)"));
    EXPECT_FLOAT_EQ(4.5f, rail->GetPathTime());
    EXPECT_TRUE(rail->IsProvidingOrientation());
    ASSERT_EQ(0, Script("game.spline_follow_set_providing_rotation('Rail', 0)"));
    EXPECT_FALSE(rail->IsProvidingOrientation());
}

} // namespace
