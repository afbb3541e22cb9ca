// The game's session side: network ids, the session clock and named events
// for the host's scripts; and the debug camera placement.
#include "game/state/NetQex.h"
#include "engine/core/system/TimeSync.h"
#include "framework/camera/CCameraDebug.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/net/NetGame.h"
#include "framework/state/GameState.h"
#include "game/actors/CGameOid.h"
#include "game/state/CNetId.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests that change the forced session state, the global clock pointer or the script caller belong
// on this fixture, because those are static and would otherwise carry over into the next test.
class NetQexTest : public testing::Test
{
protected:
    void SetUp() override { mpSavedClock = GameState::GetTimeSync(); }
    void TearDown() override
    {
        // Putting the clock back matters most after the clock test, which installs a TimeSync
        // living on its own stack; the global pointer would dangle once that test returned.
        NetGame::ClearForcedSessionState();
        GameState::SetTimeSync(mpSavedClock);
        CScriptCallSeam::SetCaller(nullptr);
        CNetId::PostInit();
    }
    static void Players(unsigned int players, bool inGame = false)
    {
        NetGame::ForceSessionStateForTests(inGame, true, players);
    }

    Qorv::TimeSync* mpSavedClock = nullptr;
};

std::vector<std::string>& calls()
{
    // The list is static because recordCall is a free function with no context argument. It
    // outlives each test, so a test clears it before counting on its contents.
    static std::vector<std::string> sCalls;
    return sCalls;
}

int recordCall(const char* name, const SScriptArg* args, int count)
{
    std::string call = name;
    // Each argument is appended in its own brackets, so a string gives ('arg') and a null object
    // gives (null). The string branch needs a non-null mpString, since std::string cannot be built
    // from null.
    for (int i = 0; i < count; ++i)
        call += args[i].meType == SScriptArg::kString ? "('" + std::string(args[i].mpString) + "')"
                                                      : (args[i].mpObject ? "(object)" : "(null)");
    calls().push_back(call);
    return CScriptCallSeam::kStatusOk;
}

} // namespace

TEST_F(NetQexTest, InitTimeIdsTakeCreatorsInTurnUntilARunTimeIdEndsThePhase)
{
    Players(2);
    NetQex::PreLoadStream();
    // The top byte is the creator and the low 24 bits a counter shared by all creators. With two
    // players the creator alternates while the counter keeps climbing: 0/0, 1/1, 0/2.
    EXPECT_EQ(0x00000000u, CNetId::GenerateInitTimeCreatorAssigned());
    EXPECT_EQ(0x01000001u, CNetId::GenerateInitTimeCreatorAssigned());
    EXPECT_EQ(0x00000002u, CNetId::GenerateInitTimeCreatorAssigned());
    // The run-time id carries on from the same counter, at 3, and asking for it closes the
    // init-time phase, so the next init-time request yields kUnassigned.
    EXPECT_EQ(0x00000003u, CNetId::GenerateRunTime()); // machine 0 offline
    EXPECT_EQ(CNetId::kUnassigned, CNetId::GenerateInitTimeCreatorAssigned());

    Players(1);
    NetQex::PreLoadStream();
    // With one player the creator byte stays 0, so the whole id equals the counter, which
    // PreLoadStream has restarted from 0.
    for (uint32_t counter = 0; counter < 3; ++counter)
        EXPECT_EQ(counter, CNetId::GenerateInitTimeCreatorAssigned());
    NetQex::PostLevelLoad();
    EXPECT_EQ(CNetId::kUnassigned, CNetId::GenerateInitTimeCreatorAssigned());
}

TEST_F(NetQexTest, OnlyIdsMadeHereAreLocal)
{
    EXPECT_FALSE(CNetId().CreatorIsLocal());
    EXPECT_TRUE(CNetId(0x00000007u).CreatorIsLocal());
    EXPECT_FALSE(CNetId(0x01000007u).CreatorIsLocal());
    EXPECT_FALSE(CNetId(0xFF000000u).CreatorIsLocal());
}

TEST_F(NetQexTest, TheSessionClockCountsWholeMillisecondsInTicksOfTheLargestStep)
{
    Qorv::TimeSync clock;
    clock.Init(Qorv::TimeSync::kGameTickLength, 8, false);
    GameState::SetTimeSync(&clock);
    // Truncation comes after the multiplication: eight steps of the already truncated 33 ms would
    // give 264, not 266.
    EXPECT_EQ(266, NetQex::GetTickLengthMs());
    Players(2);
    NetQex::PreLoadStream();
    EXPECT_EQ(0u, NetQex::GetSessionClock().mbValid);
    for (int i = 0; i < 9; ++i)
        NetQex::PostCollideUpdate(Qorv::TimeSync::kGameTickLength);
    const NetQex::SSessionClock& session = NetQex::GetSessionClock();
    // Each update is truncated before it is added, so nine give 9 * 33 = 297. That splits into one
    // 266 ms tick and a remainder of 31.
    EXPECT_EQ(297, session.miMilliseconds); // 33 ms a tick, truncated
    EXPECT_EQ(1, session.miTick);
    EXPECT_EQ(31, session.miTickRemainder);
    EXPECT_EQ(1u, session.muTurn);
    EXPECT_EQ(1u, session.mbValid);
    NetQex::PreLoadStream();
    EXPECT_EQ(0, NetQex::GetSessionClock().miMilliseconds);
    GameState::SetTimeSync(nullptr); // no clock: no ticks, no division
    NetQex::PostCollideUpdate(0.5f);
    // With no tick length to divide by, the full 500 ms stays in the remainder.
    EXPECT_EQ(500, NetQex::GetSessionClock().miTickRemainder);
}

TEST_F(NetQexTest, NamedEventsReachTheHostsScriptsOnlyOutsideASessionGame)
{
    CScriptCallSeam::SetCaller(recordCall);
    calls().clear();
    // The cast picks the string overload over the CGameOid one. A null string reaches the script
    // as an empty one, hence the expected ('').
    NetQex::InformHostOfNetMessage("Boom", static_cast<const char*>(nullptr));
    NetQex::InformHostOfNetMessage("Hit", "arg");
    NetQex::InformHostOfNetMessage("Spawn", static_cast<CGameOid*>(nullptr));
    EXPECT_EQ((std::vector<std::string>{"OnFirstMessage_Boom('')", "OnLastMessage_Boom('')",
                                        "OnFirstMessage_Hit('arg')", "OnLastMessage_Hit('arg')",
                                        "OnFirstMessage_Spawn(null)", "OnLastMessage_Spawn(null)"}),
              calls());
    calls().clear();
    Players(2, true);
    NetQex::InformHostOfNetMessage("Boom", "arg");
    EXPECT_TRUE(calls().empty());
}

TEST(CameraDebug, PlacingTakesTheSecondPointAsTheEye)
{
    CCameraDebug::ClearPlacement();
    CCameraDebug camera;
    camera.Manage(0.1f);
    EXPECT_FALSE(CCameraDebug::IsPlaced());
    // The points share x = 1, so only y and z can reveal a swap of target and eye.
    const Qorv::Vector3 target(1.0f, 1.0f, 0.0f), eye(1.0f, 6.0f, 10.0f);
    CCameraDebug::SetLookAtPos(target, eye);
    camera.Manage(0.1f);
    EXPECT_TRUE(CCameraDebug::IsPlaced());
    EXPECT_EQ(eye.y, camera.mData.mPosition.y);
    EXPECT_EQ(target.y, camera.mData.mLookAt.y);
    EXPECT_EQ(eye.z, CCameraDebug::GetPlacedData().mPosition.z);
    CCameraDebug::ClearPlacement();
}
