// The "qex" rows that act on what only a played level holds (the saucer and
// the mech, camera 0 and the player's camera, the main game mode, local
// player 0, a building and placed locators), or on a lobby or a current
// shell page set, called from script in the demo's second level with one
// player, each beside the effect it has there.
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/system/CallTrace.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "engine/shell/Variable.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraLocatable.h"
#include "framework/camera/CameraManager.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/net/NetGame.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/state/GameState.h"
#include "game/menus/lobby/CShellLobby.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/state/QexIni.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/world/CBuilding.h"
#include "game/world/CLandingPad.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Gives null when no level registry exists, when the name is not in it, or when the object is not
// of class T. GetAs makes that last check, so the cast is reached with a matching class.
template <typename T>
T* levelObjectAs(const char* name)
{
    CNamedObject* object =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
    return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr;
}

// A name that finds no placed object gives back the vector as it was constructed, with no sign
// that the lookup failed.
Qorv::Vector3 placedAt(const char* name)
{
    Qorv::Vector3 pos;
    if (auto* placed = levelObjectAs<CPlacedLocatable>(name))
        placed->GetProvidedPos(pos);
    return pos;
}

// Compares squared lengths, which needs no square root. With within at 0.05 the limit is 0.0025:
// an offset of 0.03 along one axis gives 0.0009 and passes, while 0.06 gives 0.0036 and does not.
// The limit itself is excluded.
bool near(const Qorv::Vector3& a, const Qorv::Vector3& b, float within)
{
    const Qorv::Vector3 off = a - b;
    return Qorv::Dot(off, off) < within * within;
}

// Sets both heights to zero, so two points one above the other count as the same place.
bool nearXZ(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    return near(Qorv::Vector3(a.x, 0.0f, a.z), Qorv::Vector3(b.x, 0.0f, b.z), 0.01f);
}

// Works for any class with a GetProvidedPos that can be called on a const object. The pointer must
// not be null.
template <typename T>
Qorv::Vector3 positionOf(const T* object)
{
    Qorv::Vector3 pos;
    object->GetProvidedPos(pos);
    return pos;
}

// Loads the level afresh for each test and unloads it afterwards, so the saucer, the mech, the
// cameras and the player are the game's own objects and not stand-alone ones. Run calls a qex row
// in the level's script state. The helpers below look the objects up again at each use, so no
// pointer is kept from one level to the next.
class QexRowsInLevel : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
        // Both settings structures are saved whole before two of their fields are changed. The
        // changes must come before the load, because they decide what the level contains.
        mSavedIni = g_IniData;
        mSavedQexIni = g_QexIniData;
        // As the one-player demo plays it: the saucer and the mech come with
        // a game of one, and the saucer pads stand unlocked.
        g_IniData.muNumLocalPlayers = 1;
        g_QexIniData.mbUnlockAllLandingZones = true;
        // What the load writes to stderr is caught and kept in mLog, to be shown if the level or
        // one of its vehicles is missing. The request by itself does not load anything;
        // _doLevelChange carries it out at once, with no game loop.
        testing::internal::CaptureStderr();
        ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
        ::Game::_doLevelChange();
        mLog = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(GameState::IsLevelPresent()) << mLog;
    }
    void TearDown() override
    {
        // The level is unloaded while the settings it was loaded with are still in force, and they
        // are restored afterwards.
        QorvTest::UnloadLevel();
        g_IniData = mSavedIni;
        g_QexIniData = mSavedQexIni;
    }

    // Runs a script line in the level's script state; its error, or empty.
    static std::string Run(const std::string& line)
    {
        // The line is pasted into a function body, so it may hold several statements, and a name
        // it assigns without local becomes a global the test can read. pcall catches an error
        // raised by the row, so RunScript still returns 0 and the message waits in rowError. A
        // nonzero result therefore points to the chunk itself, such as a syntax error.
        const std::string script = "rowOk, rowError = pcall(function() " + line + " end)";
        if (QorvTest::RunScript(script) != 0)
            return "the chunk failed";
        return QorvTest::GlobalText("rowOk") == "true" ? std::string() : QorvTest::GlobalText("rowError");
    }

    SIniData mSavedIni = {};
    SQexIniData mSavedQexIni = {};
    std::string mLog;
};

CGameOidUfo* saucer()
{
    return CSharedAvatarManager::Instance()->GetUfo();
}

CGameOidGorbo* mech()
{
    return CSharedAvatarManager::Instance()->GetGorbo();
}

// Null if there is no camera 0 or if it is of another class, so the rows test the result before
// using it.
CCameraLocatable* cameraZero()
{
    CCamera* camera = CameraManager::GetCamera(0);
    return camera ? static_cast<CCameraLocatable*>(camera->GetAs(&CCameraLocatable::s_ClassInfo)) : nullptr;
}

// Null if there is no local player 0. With a player it is whatever GetZeth gives.
CGameOidZeth* zethZero()
{
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    return player ? player->GetZeth() : nullptr;
}

TEST_F(QexRowsInLevel, EachRowActsOnWhatTheLevelHolds)
{
    // The checks in the table use these objects without testing them again, so a missing one has
    // to stop the test here.
    ASSERT_NE(nullptr, saucer()) << mLog;
    ASSERT_NE(nullptr, mech()) << mLog;
    ASSERT_NE(nullptr, CGameModeMain::spMain);
    ASSERT_NE(nullptr, zethZero());

    struct SRow
    {
        const char* line;             // the call, with what it is given
        std::function<bool()> before; // what holds before it (may be null)
        std::function<bool()> after;  // its effect
    };
    // The rows run from top to bottom in one level, and some build on earlier ones. Roll is
    // disallowed before it is allowed, so the second row has something to change. The teleport
    // comes before the camera snap, and the saucer is summoned before it is moved to a pad.
    const SRow rows[] = {
        {"qex.enable_ufo_island_boss_cam()", [] { return !saucer()->IsIslandBossCamEnabled(); },
         [] { return saucer()->IsIslandBossCamEnabled(); }},
        {"qex.enable_gorbo_boss_mission_cam()", [] { return !mech()->IsBossCamEnabled(); },
         [] { return mech()->IsBossCamEnabled(); }},
        {"v = qex.can_ufo_be_summoned()", nullptr,
         [] {
             // The script function answers with a number, so the C++ result is turned into 1.0 or
             // 0.0 to compare. Both sides ask for the place where Zeth stands. The test requires
             // them to agree, not a particular answer.
             Qorv::Vector3 pos;
             zethZero()->GetProvidedPos(pos);
             return QorvTest::GlobalNumber("v") == (saucer()->CanBeSummoned(pos) ? 1.0 : 0.0);
         }},
        {"v = qex.can_gorbo_be_summoned()", nullptr,
         [] {
             Qorv::Vector3 pos;
             zethZero()->GetProvidedPos(pos);
             return QorvTest::GlobalNumber("v") == (mech()->CanBeSummoned(pos) ? 1.0 : 0.0);
         }},
        {"qex.set_listener_position_camera()", nullptr,
         [] { return CGameModeMain::spMain->GetListenerMode() == CGameModeMain::kListenerCamera; }},
        {"qex.set_listener_position_igc_camera()", nullptr,
         [] { return CGameModeMain::spMain->GetListenerMode() == CGameModeMain::kListenerIGCCamera; }},
        {"qex.set_listener_position_player()", nullptr,
         [] { return CGameModeMain::spMain->GetListenerMode() == CGameModeMain::kListenerPlayer; }},
        {"qex.set_igc_camera_near_clip(0.25)", nullptr,
         [] { return CameraManager::GetCamera(0) && CameraManager::GetCamera(0)->mData.mfNear == 0.25f; }},
        {"qex.disallow_cutscene_camera_roll()", nullptr, [] { return cameraZero() && !cameraZero()->IsRollAllowed(); }},
        {"qex.allow_cutscene_camera_roll()", nullptr, [] { return cameraZero() && cameraZero()->IsRollAllowed(); }},
        {"qex.kill_gameoid_in_igc('Tower')",
         [] {
             // A tower that had already fallen would pass the check after the row without the row
             // doing anything, so it must be standing first.
             auto* tower = levelObjectAs<CBuilding>("Tower");
             return tower && tower->GetState() == CBuilding::kStateStanding;
         },
         [] { return levelObjectAs<CBuilding>("Tower")->GetState() != CBuilding::kStateStanding; }},
        {"qex.zeth_teleport_to_object('PKView')", nullptr,
         [] { return near(positionOf(zethZero()), placedAt("PKView"), 0.05f); }},
        // Where Zeth now stands: the camera turns in behind it at once.
        {"qex.snap_camera_behind_player()", nullptr,
         [] {
             // The camera is the one the player is using now, not camera 0 by number, and it must
             // be of the avatar class. The yaw is filled in by the same call but not compared; the
             // look-at point decides.
             CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
             CCamera* camera = player->GetCamera(player->GetCurrentCameraType());
             Qorv::Vector3 lookAt;
             float yaw = 0.0f;
             zethZero()->GetCameraLookAtAndYaw(lookAt, yaw);
             return camera && camera->GetAs(&CCameraAvatar::s_ClassInfo) && near(camera->mData.mLookAt, lookAt, 0.01f);
         }},
        // Bone id -1 names no bone: the locator rides the mesh itself, 3 m up.
        {"qex.attach_to_gameoid_bone('ZapView', 'Zeth', -1, 0, 3, 0)", nullptr,
         [] {
             // The offset is added to the position of the mesh, not of Zeth. With the mesh at (10,
             // 2, 5), the locator must be at (10, 5, 5), within 0.01.
             const auto* mesh = zethZero()->GetAnimOb();
             return mesh && near(placedAt("ZapView"), positionOf(mesh) + Qorv::Vector3(0.0f, 3.0f, 0.0f), 0.01f);
         }},
        // The saucer sets off for the pad nearest Zeth: a summon under way.
        {"qex.summon_ufo_to_landing_zone(); v = qex.can_ufo_be_summoned()", nullptr,
         [] {
             // The script asks right after the summon, in the same line, and no frame runs before
             // the check. Both answers therefore describe the same moment.
             return saucer()->GetSummonState() != 0 &&
                    QorvTest::GlobalNumber("v") == (saucer()->CanBeSummoned(positionOf(zethZero())) ? 1.0 : 0.0);
         }},
        {"qex.move_ufo_to_landing_zone('UFOPad3'); v = qex.can_ufo_be_summoned()", nullptr,
         [] {
             // The move is immediate, with no ticks in between. Height is left out of the
             // comparison, so the saucer may hover above the pad.
             return nearXZ(positionOf(saucer()), placedAt("UFOPad3")) &&
                    QorvTest::GlobalNumber("v") == (saucer()->CanBeSummoned(positionOf(zethZero())) ? 1.0 : 0.0);
         }},
        {"qex.summon_gorbo_to_landing_zone()", nullptr, [] { return mech()->GetSummonState() != 0; }},
    };
    for (const SRow& row : rows)
    {
        // An empty std::function tests as false, so rows without a check beforehand go straight to
        // the call.
        if (row.before)
        {
            EXPECT_TRUE(row.before()) << "before " << row.line;
        }
        // EXPECT and not ASSERT, so one failing row is reported with its script line and the rows
        // after it still run.
        EXPECT_EQ("", Run(row.line)) << row.line;
        EXPECT_TRUE(row.after()) << row.line;
    }
}

// The lobby's steps, each taken by its row; and a shell variable chooses
// between a command and its alternative in the current page set.
TEST_F(QexRowsInLevel, TheLobbyRowsTakeTheirStepsAndAShellVariableChoosesTheCommand)
{
    std::unique_ptr<CShellLobby> lobby(new CShellLobby);
    // Gives the lobby a level to host. The last step below must carry this stream and mission name
    // into the net game and the start-mission name.
    lobby->SetLevel(0, "Versus.stream", "LEVEL_VERSUS", "MP_Capture");
    // Hosting overwrites the start-mission name, which the fixture does not save, so the test
    // keeps its own copy.
    char savedMission[sizeof g_szStartMissionName];
    std::memcpy(savedMission, g_szStartMissionName, sizeof savedMission);
    // The order matters, because each state is checked straight after its call. Joining with no
    // game chosen must leave the state offline, so it comes before browsing changes that.
    const std::pair<const char*, NetGame::ENetState> steps[] = {
        {"qex.lobby_on_exit()", NetGame::kStateOffline},
        {"qex.lobby_on_client_choose_join()", NetGame::kStateOffline}, // no game chosen
        {"qex.lobby_available_games_page_enter()", NetGame::kStateBrowsing},
        {"qex.lobby_on_server_choose_level()", NetGame::kStateHosting},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ("", Run(step.first));
        EXPECT_EQ(step.second, NetGame::GetState()) << step.first;
    }
    EXPECT_STREQ("Versus.stream", NetGame::GetLevelStream());
    EXPECT_STREQ("MP_Capture", g_szStartMissionName);
    // The level stream is read before this, while the net game is still hosting. The lobby is
    // destroyed after the net game has been flushed.
    NetGame::Flush();
    std::memcpy(g_szStartMissionName, savedMission, sizeof savedMission);
    lobby.reset();

    Qorv::Shell::Chunk chunk;
    ASSERT_TRUE(QorvTest::MakeTwoPageChunk(chunk, "Main", "Options"));
    Qorv::Shell::ShellState::SetCurrentChunk(&chunk);
    Qorv::Shell::Variable picked;
    // The variable is registered in the page set's own context, and that page set has been made
    // current, which is where the row looks the name up.
    ASSERT_TRUE(picked.Register("QexPicked", chunk.GetLocalContextID()));
    // Positive means above zero: 1 picks the first command, while 0 and -2 both pick the
    // alternative.
    const std::pair<int, const char*> choices[] = {{1, "yes"}, {0, "no"}, {-2, "no"}};
    for (const auto& choice : choices)
    {
        picked.SetIntegerValue(choice.first);
        // shellRan is set back to 'none' each time, so a result left from the previous choice
        // cannot pass for a new one. The commands are themselves script text, which is why one
        // kind of quote sits inside the other.
        EXPECT_EQ("", Run("shellRan = 'none'; qex.shell_command_if_positive('QexPicked', \"shellRan = 'yes'\", "
                          "\"shellRan = 'no'\")"));
        EXPECT_EQ(choice.second, QorvTest::GlobalText("shellRan")) << choice.first;
    }
    // With 0 the first command is passed over, and without a third argument there is nothing else
    // to run. That must not be an error.
    picked.SetIntegerValue(0);
    EXPECT_EQ("", Run("shellRan = 'none'; qex.shell_command_if_positive('QexPicked', \"shellRan = 'yes'\")"));
    EXPECT_EQ("none", QorvTest::GlobalText("shellRan")) << "no alternative";
    // The chunk is a local of this test, so the variable leaves its context and the shell lets go
    // of the pointer before the chunk goes out of scope.
    picked.Unregister();
    Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
}

} // namespace
