// The debug lobby screen: remote 0 drives the network front, and the status
// line and lists follow its state.
#include "tests/engine/input/InputFixture.h"

#include <filesystem>
#include <string>

#include "engine/2d/Text.h"
#include "engine/input/Controller.h"
#include "engine/net/LobbyService.h"
#include "engine/net/LoopbackNetwork.h"
#include "framework/control/CoreControls.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/net/CLobbyView.h"
#include "framework/net/NetGame.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/windows/DemoFontTestSupport.h"
#include "tests/support/BuildPaths.h"

namespace PI = Qorv::PlatformInput;

namespace {

// Each 16-bit unit is cut down to a char, so a comparison with a plain literal holds for ASCII
// text only. The copy stops at the zero terminator.
std::string ascii(const Qorv::Text* text)
{
    std::string out;
    for (const unsigned short* c = text->GetString(); *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

class LobbyViewTest : public InputFixture
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        InputFixture::SetUp();
        CoreControls::Init();
        // Init runs with no machine current, so it sets up a fresh one and leaves the machine that
        // was there before untouched in mpSaved.
        mpSaved = NetGame::SwapMachine(nullptr);
        NetGame::Init("RAZI00000", 29);
        g_IniData.mbAllowOnePlayerMP = false;
        // The sample must be connected and polled before the view is built, because the view's
        // Init already enables it and starts browsing.
        mpLive = &ConnectRemote(0);
        Poll();
        mpView = new CLobbyView();
        ASSERT_EQ(0u, mpView->Init());
    }
    void TearDown() override
    {
        // The view goes first, while the network machine it shows still exists. The inner
        // SwapMachine then puts the earlier machine back and hands this test's machine to
        // DestroyMachine.
        CGameObject::DestroyObject(mpView);
        CGameObject::PurgeDeadObjects();
        NetGame::Flush();
        NetGame::DestroyMachine(NetGame::SwapMachine(mpSaved));
        g_IniData.mbAllowOnePlayerMP = false;
        QorvTest::ResetGameState();
        InputFixture::TearDown();
    }
    // One update with the given remote buttons held.
    void Hold(uint32_t buttons)
    {
        mpLive->muButtons = static_cast<uint16_t>(buttons);
        Poll();
        Advance(1.0 / 30.0);
        mpView->PreCollideUpdate(1.0f / 30.0f);
    }
    // Ends with an update without buttons, so the next Hold starts from a released remote.
    void Press(uint32_t button)
    {
        Hold(button);
        Hold(0);
    }
    std::string Status() { return ascii(mpView->GetStatus()); }
    int ShownLines()
    {
        int shown = 0;
        for (unsigned i = 0; i < CLobbyView::kListLines; ++i)
            shown += !mpView->GetListLine(i)->IsHidden();
        return shown;
    }

    // The lobby keeps a pointer to its service until the fixture flushes it.
    Qorv::LoopbackNetwork mNetwork;
    // Declared after mNetwork because it takes its address: members are built in this order and
    // destroyed in reverse.
    Qorv::LobbyService mService{&mNetwork};
    NetGame::SMachine* mpSaved = nullptr;
    PI::SRemoteSample* mpLive = nullptr;
    CLobbyView* mpView = nullptr;
};

} // namespace

TEST(LobbyViewStatus, EveryStateHasItsStatusText)
{
    // The texts stand in the order of the ENetState values, since the loop casts the index to the
    // enum. State 8 is one past the last and gives an empty string, not null.
    const char* expected[] = {"Single Player", "Server",  "Browsing", "Joining",
                              "Joined",        "Waiting", "Ready",    "In MP Game"};
    for (int state = 0; state < 8; ++state)
        EXPECT_STREQ(expected[state], CLobbyView::GetStatusText(static_cast<NetGame::ENetState>(state))) << state;
    EXPECT_STREQ("", CLobbyView::GetStatusText(static_cast<NetGame::ENetState>(8)));
}

TEST_F(LobbyViewTest, TheButtonsBrowseHostAndStartAndTheStatusLineFollows)
{
    EXPECT_TRUE(mpView->IsEnabled());
    EXPECT_EQ(NetGame::kStateBrowsing, NetGame::GetState()) << "enabling starts browsing";
    Hold(0);
    EXPECT_EQ("Browsing", Status());
    EXPECT_EQ("Games:", ascii(mpView->GetTitle()));
    EXPECT_EQ(0, ShownLines());

    Press(PI::kRemoteB);
    EXPECT_EQ(NetGame::kStateHosting, NetGame::GetState());
    EXPECT_EQ("Server", Status());
    EXPECT_EQ("Players:", ascii(mpView->GetTitle()));

    // The button stays down for two updates and the game still does not start with one player. It
    // is then released, so that the hold after the flag is set counts as a new press.
    Hold(PI::kRemoteA);
    Hold(PI::kRemoteA);
    EXPECT_EQ(NetGame::kStateHosting, NetGame::GetState()) << "one player is not enough";
    Hold(0);
    g_IniData.mbAllowOnePlayerMP = true;
    Hold(PI::kRemoteA);
    EXPECT_EQ(NetGame::kStateMovingToGameRoom, NetGame::GetState());
    EXPECT_EQ("Waiting", Status());

    // The tick update takes the machine from the move to the game room on to the level load, shown
    // as "Ready". The test then reports the load as complete itself.
    NetGame::PerTickUpdate();
    Hold(0);
    EXPECT_EQ("Ready", Status());
    NetGame::OnLevelLoadComplete();
    Hold(PI::kRemote2);
    EXPECT_EQ("In MP Game", Status()) << "buttons are ignored in the game";
    NetGame::Flush();
    Hold(0);
    EXPECT_EQ("Single Player", Status());
    Hold(PI::kRemote2);
    EXPECT_EQ("Browsing", Status());
}

TEST_F(LobbyViewTest, BrowsingListsTheGamesAndAJoinListsThePlayers)
{
    // Id 2 hosts and this machine takes id 0. Names are the id plus one, so the host reads "Player
    // 3" and the local player "Player 1".
    mService.Host(2, 4);
    NetGame::SetLobbyService(&mService, 0);
    NetGame::PerTickUpdate(); // refreshes the games list
    Hold(0);
    ASSERT_EQ(1, ShownLines());
    EXPECT_EQ("Player 3", ascii(mpView->GetListLine(0)));

    // The press only sends the request. The next tick update settles it, so "Joining" can be seen
    // in between.
    Press(PI::kRemoteA);
    EXPECT_EQ(NetGame::kStateJoining, NetGame::GetState());
    EXPECT_EQ("Joining", Status());
    NetGame::PerTickUpdate();
    Hold(0);
    EXPECT_EQ("Joined", Status());
    EXPECT_EQ("Players:", ascii(mpView->GetTitle()));
    ASSERT_EQ(2, ShownLines());
    EXPECT_EQ("Player 1", ascii(mpView->GetListLine(0)));
    EXPECT_EQ("Player 3", ascii(mpView->GetListLine(1)));
}

// The view's texts find the disc's font by name, and it draws every character they show.
TEST_F(LobbyViewTest, TheTextsFindTheDiscFontByName)
{
    if (!std::filesystem::exists(std::string(QorvTest::DemoDisc()) + "/FONTS/GENERIC/DemoFont.met"))
        GTEST_SKIP() << "this build makes no demo disc (the race checks)";
    QorvTest::ScopedFonts fonts;
    const Qorv::SpriteBank* font = QorvTest::LoadDemoFont(QorvTest::DemoDisc());
    ASSERT_NE(nullptr, font);
    // The fixture's view was initialised before this font was loaded, so it is replaced. The font
    // name has to be set before Init, and storing the new view in mpView leaves its destruction to
    // TearDown.
    CGameObject::DestroyObject(mpView);
    CGameObject::PurgeDeadObjects();
    mpView = new CLobbyView();
    mpView->SetFontName("DemoFont");
    ASSERT_EQ(0u, mpView->Init());
    Hold(0);
    const Qorv::Text* texts[] = {mpView->GetTitle(), mpView->GetStatus(), mpView->GetListLine(0)};
    for (const Qorv::Text* text : texts)
    {
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(font, text->GetSpriteBank());
        EXPECT_TRUE(QorvTest::FontCovers(font, text->GetString())) << ascii(text);
    }
    // Without this check an empty title could pass the loop above with no character tested.
    EXPECT_FALSE(ascii(mpView->GetTitle()).empty());
}
