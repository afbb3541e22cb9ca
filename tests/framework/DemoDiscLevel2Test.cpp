// The demo disc's second level, run through the frame loop with a manual
// clock: its scripted walker passes through the trigger zone and onto the
// pickup, the zone reports the enter and the leave to the level script and
// the pickup is granted through "GBL_OnPickup"; its animated decoration
// advances with the drawn frames.
#include "GameTestSupport.h"

#include "engine/core/FileIO.h"
#include "engine/core/Vector3.h"
#include "engine/gfx/AnimNode.h"
#include "engine/gfx/AnimTree.h"
#include "framework/CBasePickup.h"
#include "framework/CDecorationAnimated.h"
#include "framework/CUpdateManager.h"
#include "framework/CLocatable.h"
#include "framework/CObjectRegistry.h"
#include "framework/CPlacedLocatable.h"
#include "framework/CTriggerZone.h"
#include "framework/Game.h"
#include "framework/VideoManager.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// In seconds, equal to GetGameFrameLength() in TestGame.cpp, so one Advance() is worth one
// simulation tick.
constexpr double kTick = 0.0333667;

// Keeps the lines that begin with "Lua: " and cuts off those five characters: "Lua: abc" gives
// "abc", while engine messages are dropped. Searching back from position 0 can match only at the
// start of the line.
std::vector<std::string> scriptLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Lua: ", 0) == 0)
            lines.push_back(line.substr(5));
    return lines;
}

// Gives null both without a registry and for a name no longer in it. Callers cast the result down
// unchecked, so the name has to belong to an object of the class they cast to.
CNamedObject* find(const char* name)
{
    return CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
}

class DemoDiscLevel2Test : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        VideoManager::Flush();
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QORV_DEMO_DISC));
    }
    void TearDown() override
    {
        // Requesting another stream and changing level at once takes the demo level down, so its
        // objects do not reach the next test. What the change logs is captured and thrown away,
        // and the level flag is then cleared by hand.
        Game::RequestLoadLevel("none.stream", nullptr, false);
        testing::internal::CaptureStderr();
        Game::_doLevelChange();
        testing::internal::GetCapturedStderr();
        QorvTest::ResetGameState();
        Game::sbLevelPresent = false;
    }

    QorvTest::ManualClock mClock;
};

TEST_F(DemoDiscLevel2Test, TheWalkerPassesThroughTheZoneAndIsGrantedThePickup)
{
    testing::internal::CaptureStderr();
    Game::RequestLoadLevel("Level2.stream", nullptr, false);
    Game::_doLevelChange();
    // The log is fetched here only on failure. On success the capture stays open, so the frames
    // below add their script lines to those of the load.
    ASSERT_TRUE(Game::IsLevelPresent()) << testing::internal::GetCapturedStderr();
    auto* gate = static_cast<CTriggerZone*>(find("Gate"));
    ASSERT_NE(nullptr, gate);
    EXPECT_NE(nullptr, find("Coin"));
    ASSERT_NE(nullptr, find("Walker"));
    // Ten ticks are about a third of a second, in which the walker has to enter and leave the
    // zone, take the coin and reach x = 8.
    for (int frame = 0; frame < 10; ++frame)
    {
        mClock.Advance(kTick);
        Game::Run();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // The whole list is compared, so an extra, missing or reordered script line fails too. The tab
    // is what Lua's print puts between its arguments.
    const std::vector<std::string> expected = {
        "Level2.stream: GBL_SetUpLevel, sin 90 =\t1",
        "Level2.stream: Walker entered Gate, 1 inside",
        "Level2.stream: player 0 picked up pickup Coin",
        "Level2.stream: Walker left Gate, 0 inside",
    };
    EXPECT_EQ(expected, scriptLines(log)) << log;
    EXPECT_EQ(0u, gate->GetOccupantCount());
    EXPECT_EQ(nullptr, find("Coin")) << "a granted pickup is removed after its tick";
    Qorv::Vector3 pos;
    // The registry hands out a CNamedObject, so the cast goes to CPlacedLocatable first and from
    // there to CLocatable, through which the position is asked for.
    static_cast<CLocatable*>(static_cast<CPlacedLocatable*>(find("Walker")))->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(8, 0, 0), pos);
}

TEST_F(DemoDiscLevel2Test, TheBeaconAnimatesOncePerDrawnFrame)
{
    testing::internal::CaptureStderr();
    Game::RequestLoadLevel("Level2.stream", nullptr, false);
    Game::_doLevelChange();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(Game::IsLevelPresent()) << log;
    auto* beacon = static_cast<CDecorationAnimated*>(find("Beacon"));
    ASSERT_NE(nullptr, beacon) << log;
    ASSERT_NE(nullptr, beacon->GetAnimTree());
    EXPECT_TRUE(beacon->IsEnabled());
    ASSERT_NE(nullptr, Game::GetUpdateManager());
    // No frame has run since the load, so the animation is still at 0 and one pass leaves its time
    // at exactly the step, 0.005.
    Game::GetUpdateManager()->PerFrameUpdate(0.005f); // the frame loop's pass before drawing
    EXPECT_FLOAT_EQ(0.005f, beacon->GetAnimTree()->GetRootNode()->GetTime());
}

} // namespace
