// The lobby pages: an announcement is taken only whole (65 bytes, a level of
// the table, a name that ends in its field), so a broken one is neither
// listed nor joined; a guest loads its own table's level; the games list
// neither wraps nor leaves its games; the start button wants two remotes.
#include "tests/engine/input/InputFixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/net/LobbyAnnouncement.h"
#include "engine/net/LobbyService.h"
#include "engine/net/LoopbackNetwork.h"
#include "framework/control/CoreControls.h"
#include "framework/hooks/SIniData.h"
#include "framework/net/NetGame.h"
#include "game/menus/lobby/CMPStartButton.h"
#include "game/menus/lobby/CShellAvailableGamesList.h"
#include "game/menus/lobby/CShellLobby.h"
#include "game/state/QexIni.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tools/lib/net/LobbyAnnouncementWriter.h"

namespace {

// Builds announcements as raw bytes and follows them to the lobby: first straight into the reader,
// then through a loopback service where other machines host games that this one lists and joins.
// The fixture gives each test a NetGame machine of its own and a lobby with a known level table;
// the list and the start button are driven by shell commands. Games must be announced before
// Browse, whose single tick fills the games list. The start mission name and the ini option are
// globals, so TearDown resets them.
std::vector<uint8_t> announcement(uint8_t level, const char* mission)
{
    return Qorv::Tools::WriteLobbyAnnouncement(level, mission);
}

TEST(LobbyAnnouncement, OnlyAWholeAnnouncementIsRead)
{
    std::vector<uint8_t> unended = announcement(3, "");
    // Fills the whole name field, leaving no terminator; the size stays right, so only the name
    // can be the cause of the refusal.
    std::memset(unended.data() + Qorv::SLobbyAnnouncement::kNameOffset, 'x', Qorv::SLobbyAnnouncement::kNameSize);
    std::vector<uint8_t> longer = announcement(3, "MP_Capture");
    longer.push_back(0);
    std::vector<uint8_t> shorter = announcement(3, "MP_Capture");
    shorter.pop_back();
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
    } cases[] = {
        {"whole", announcement(3, "MP_Capture"), true},
        {"last level", announcement(9, ""), true},
        {"name of 63 characters", announcement(0, std::string(70, 'n').c_str()), true},
        {"64 bytes", shorter, false},
        {"66 bytes", longer, false},
        {"level index 10", announcement(10, "MP_Capture"), false},
        {"no NUL in the name", unended, false},
    };
    for (const auto& c : cases)
    {
        // A fresh reader for each case, so no level or name is left over from the one before.
        Qorv::SLobbyAnnouncement read;
        EXPECT_EQ(c.read, read.Read(c.bytes.data(), static_cast<unsigned>(c.bytes.size()), CShellLobby::kNumLevels))
            << c.name;
        if (c.read)
        {
            EXPECT_EQ(c.bytes[0], read.muLevel) << c.name;
            // The terminator must lie inside the field: the 70 characters given above are cut to
            // 63, which still leaves room for it.
            EXPECT_LT(std::strlen(read.mpMissionName), Qorv::SLobbyAnnouncement::kNameSize) << c.name;
        }
    }
}

// Makes the init step callable, since SetUp builds the lobby directly instead of loading it from a
// shell chunk.
class TestLobby : public CShellLobby
{
public:
    using CShellLobby::_onInit;
};

class ShellLobbyTest : public InputFixture
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        InputFixture::SetUp();
        CoreControls::Init();
        // Sets the current machine aside, so that Init below works on a new one and the old one
        // stays untouched until TearDown.
        mpSaved = NetGame::SwapMachine(nullptr);
        NetGame::Init("RAZI00000", 29);
        g_IniData.mbAllowOnePlayerMP = false;
        // Hosting and joining both write the start mission name, so the whole buffer is kept.
        std::memcpy(macSavedMission, g_szStartMissionName, sizeof macSavedMission);
        mpLobby = new TestLobby;
        mpLobby->_onInit();
        for (int i = 0; i < CShellLobby::kNumLevels; ++i)
            mpLobby->SetLevel(i, ("MP" + std::to_string(i) + ".stream").c_str(), "LEVEL", "");
        // Replaces slot 3 with a stream and mission of its own, so a test can tell whether a value
        // came from this table or from an announcement.
        mpLobby->SetLevel(3, "Versus.stream", "LEVEL_VERSUS", "MP_Own");
    }
    void TearDown() override
    {
        delete mpLobby;
        NetGame::Flush();
        // The inner call runs first: it reinstates the saved machine and hands back the test's
        // own, which is then destroyed while no longer current.
        NetGame::DestroyMachine(NetGame::SwapMachine(mpSaved));
        g_IniData.mbAllowOnePlayerMP = false;
        std::memcpy(g_szStartMissionName, macSavedMission, sizeof macSavedMission);
        QorvTest::ResetGameState();
        InputFixture::TearDown();
    }
    // Hosts a game from another machine of the loopback network, announcing the bytes.
    void Announce(uint16_t host, const std::vector<uint8_t>& bytes)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(mService.Host(host, 4));
        ASSERT_TRUE(mService.SetExtraInfo(host, bytes.data(), static_cast<unsigned>(bytes.size())));
    }
    void Browse()
    {
        // The 0 is this machine's number in the service: the hosting test reads its own
        // announcement back under it. The other hosts use 2 and 3.
        NetGame::SetLobbyService(&mService, 0);
        mpLobby->AvailableGamesPageEnter();
        NetGame::PerTickUpdate(); // refreshes the games list
    }

    Qorv::LoopbackNetwork mNetwork;
    // Declared after the network it points to, so it is destroyed before it. Both outlive
    // TearDown, where NetGame is flushed.
    Qorv::LobbyService mService{&mNetwork};
    NetGame::SMachine* mpSaved = nullptr;
    TestLobby* mpLobby = nullptr;
    char macSavedMission[sizeof g_szStartMissionName] = {};
};

} // namespace

// With an empty list the entry stays -1 whichever way it is stepped, and joining with -1 selected
// leaves the state at browsing.
TEST_F(ShellLobbyTest, WithNoGamesNothingIsChosenAndJoiningDoesNothing)
{
    Browse();
    CShellAvailableGamesList list;
    list.ExecuteCommand("GAINFOCUS", 0, nullptr);
    for (const char* move : {"DOWN", "UP", "UP"})
    {
        list.ExecuteCommand(move, 0, nullptr);
        EXPECT_EQ(-1, list.GetCurrentEntry()) << move;
    }
    list.ExecuteCommand("LOSEFOCUS", 0, nullptr);
    EXPECT_EQ(-1, mpLobby->GetSelectedGame());
    mpLobby->OnClientChooseJoin();
    EXPECT_EQ(NetGame::kStateBrowsing, NetGame::GetState());
}

TEST_F(ShellLobbyTest, AGuestJoinsTheAnnouncedLevelOfItsOwnTableAndNeverABrokenAnnouncement)
{
    std::vector<uint8_t> broken = announcement(3, "MP_Theirs");
    broken.push_back(0); // 66 bytes
    Announce(2, broken);
    Announce(3, announcement(3, "MP_Theirs"));
    Browse();
    // NetGame counts both games; leaving out the broken one is the lobby's doing.
    ASSERT_EQ(2u, NetGame::GetGamesCount());
    EXPECT_EQ(1, mpLobby->GetShownGameCount()) << "the broken game is not listed";

    CShellAvailableGamesList list;
    list.ExecuteCommand("DOWN", 0, nullptr);
    list.ExecuteCommand("DOWN", 0, nullptr);
    EXPECT_EQ(0, list.GetCurrentEntry()) << "DOWN on the last game stays";
    list.ExecuteCommand("UP", 0, nullptr);
    EXPECT_EQ(0, list.GetCurrentEntry());
    list.ExecuteCommand("LOSEFOCUS", 0, nullptr);
    // The selected game is an index into NetGame's two games, not into the shown list, where the
    // good game is entry 0. So 1 - chosen is the broken one: 1 gives 0, and 0 gives 1.
    const int chosen = mpLobby->GetSelectedGame();
    // Must stop here on -1, as 1 - chosen would then be 2, past both games.
    ASSERT_GE(chosen, 0);

    // The broken game, chosen anyway, is refused.
    mpLobby->SetSelectedGame(1 - chosen);
    mpLobby->OnClientChooseJoin();
    EXPECT_EQ(NetGame::kStateBrowsing, NetGame::GetState());

    mpLobby->SetSelectedGame(chosen);
    mpLobby->OnClientChooseJoin();
    EXPECT_EQ(NetGame::kStateJoining, NetGame::GetState());
    // The announcement carries only the level index 3, so the stream comes from the guest's table,
    // but the mission is the host's and not the table's MP_Own.
    EXPECT_STREQ("Versus.stream", NetGame::GetLevelStream());
    EXPECT_STREQ("MP_Theirs", g_szStartMissionName);
}

TEST_F(ShellLobbyTest, TheHostAnnouncesTheChosenLevel)
{
    // The lobby takes the chosen level from this global variable. The handle has to stay alive
    // through the call, since the value goes with its last handle.
    Qorv::Shell::Variable select;
    select.Register("level_select", -1);
    select.SetIntegerValue(3);
    NetGame::SetLobbyService(&mService, 0);
    mpLobby->OnServerChooseLevel();
    EXPECT_EQ(NetGame::kStateHosting, NetGame::GetState());
    EXPECT_STREQ("Versus.stream", NetGame::GetLevelStream());
    EXPECT_STREQ("MP_Own", g_szStartMissionName);
    const void* info = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(mService.GetExtraInfo(0, &info, &size));
    Qorv::SLobbyAnnouncement read;
    // Read back with the same check a guest applies, so what the host sends is known to be
    // joinable.
    ASSERT_TRUE(read.Read(info, size, CShellLobby::kNumLevels));
    EXPECT_EQ(3u, read.muLevel);
    EXPECT_STREQ("MP_Own", read.mpMissionName);
}

// The frame combines two states: 1 and 2 are ready without and with focus, 3 and 4 are not ready
// without and with focus.
TEST_F(ShellLobbyTest, TheStartButtonWantsTwoRemotesOrTheIniOption)
{
    ConnectRemote(0);
    Poll();
    CMPStartButton button;
    EXPECT_EQ(3, button.GetDesiredFrame());
    button.ExecuteCommand("GAINFOCUS", 0, nullptr);
    EXPECT_EQ(4, button.GetDesiredFrame());
    EXPECT_EQ(0, button.ExecuteCommand("ACCEPT", 0, nullptr)) << "swallowed";
    g_IniData.mbAllowOnePlayerMP = true;
    // The option is looked at on each call: the frame goes from 4 to 2 with no command in between.
    EXPECT_EQ(2, button.GetDesiredFrame());
    // Switched off again so that the next 2 can only come from the second remote.
    g_IniData.mbAllowOnePlayerMP = false;
    ConnectRemote(1);
    Poll();
    EXPECT_EQ(2, button.GetDesiredFrame());
    button.ExecuteCommand("LOSEFOCUS", 0, nullptr);
    EXPECT_EQ(1, button.GetDesiredFrame());
}
