// The network front: its state machine over the in-process lobby and the
// loopback network, the clock swap, the start time-out, and pickup requests
// carried as packets between two machines of one process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/MessageDialog.h"
#include "engine/core/system/TimeSync.h"
#include "engine/net/CNetLayer.h"
#include "engine/net/CNetSession.h"
#include "engine/net/CPacket.h"
#include "engine/net/LobbyService.h"
#include "engine/net/LoopbackNetwork.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/net/NetGame.h"
#include "framework/prop/CBasePickup.h"
#include "framework/prop/CPickupManager.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/support/ManualClock.h"

namespace {

// One step of the simulated frame loop in seconds, used both as the update time and as the advance
// of the manual clock, so the two stay in step.
constexpr float kNetFrame = 1.0f / 60.0f;

// Steps are compared by their characters, not by pointer. The trace is shared by the whole
// process, so with several machines the result is their sum.
int calls(const char* step)
{
    int count = 0;
    for (unsigned i = 0; i < Qorv::CallTrace::Count(); ++i)
        count += std::string(Qorv::CallTrace::Step(i)) == step;
    return count;
}

// The first argument of the first record of a step, or kNoArg.
int firstArgument(const char* step)
{
    for (unsigned i = 0; i < Qorv::CallTrace::Count(); ++i)
        if (std::string(Qorv::CallTrace::Step(i)) == step)
            return Qorv::CallTrace::Arg(i, 0);
    return Qorv::CallTrace::kNoArg;
}

// A null pointer becomes "(null)", so a test that expects u"" also shows that a real, empty string
// came back.
std::u16string text(const char16_t* value)
{
    return value ? std::u16string(value) : std::u16string(u"(null)");
}

// Records what the manager decides instead of running the pickup's effects.
class RecordingPickup : public CBasePickup
{
public:
    // Counts and a list are kept instead of flags, so that a request or a grant that comes twice
    // shows up as a wrong number.
    void OnPickupRequested() override { ++miRequested; }
    void OnPickup(int player, bool isLocal) override
    {
        maWinners.push_back(player);
        mbLocal = isLocal;
    }
    int miRequested = 0;
    std::vector<int> maWinners;
    bool mbLocal = false;
};

// One machine of the process: its network state, its pickup manager and its
// copy of the shared network generator (each machine of a real game has its own).
struct SMachine
{
    // The three values that On exchanges with the process globals. For the current machine the
    // globals hold the live pickup manager and generator, and this entry can be out of date until
    // the next On.
    NetGame::SMachine* mpNet = nullptr;
    CPickupManager* mpPickups = nullptr;
    Qorv::Random mNetRandom = gNetRandom;
};

struct SDatagram
{
    uint16_t muSource;
    uint16_t muDestination;
    // A copy of the packet, so the test can read it after the filter call has returned.
    std::vector<uint8_t> maBytes;
};

// Installed as a drop filter but used as a tap: it returns false for each packet, so the requests
// it copies still reach the other machine. The size test comes first because bytes[0] needs at
// least one byte.
bool capturePickupRequests(uint16_t source, uint16_t destination, const uint8_t* bytes, uint32_t size, void* context)
{
    if (size > 0 && bytes[0] == NetGame::kPickupPacketType)
        static_cast<std::vector<SDatagram>*>(context)->push_back({source, destination, {bytes, bytes + size}});
    return false;
}

class NetGameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        Qorv::CallTrace::Enable(true);
        mSavedNetRandom = gNetRandom;
        miSavedAnswer = Qorv::MessageDialog::GetLastYesNoResult();
        g_IniData.mbAllowOnePlayerMP = false;
        // The pickup manager and network machine found here are set aside and put back by
        // TearDown. Init then runs with neither in place.
        mpSavedPickups = CPickupManager::spInstance;
        CPickupManager::spInstance = nullptr;
        mpSavedMachine = NetGame::SwapMachine(nullptr);
        NetGame::Init("RAZI00000", 29);
        // This swap restores the earlier machine and returns the one Init just made, which becomes
        // entry 0. The next line makes it current, so the globals and miCurrent agree before the
        // first call to On.
        maMachines.push_back({NetGame::SwapMachine(mpSavedMachine), nullptr, gNetRandom});
        NetGame::SwapMachine(maMachines[0].mpNet);
        miCurrent = 0;
    }
    void TearDown() override
    {
        // Flush and Destroy work on whatever is current, so each machine is switched in first. The
        // machines themselves are destroyed only after the earlier one has been put back, so that
        // none is deleted while current.
        for (size_t i = 0; i < maMachines.size(); ++i)
        {
            On(i);
            NetGame::Flush();
            CPickupManager::Destroy();
        }
        NetGame::SwapMachine(mpSavedMachine);
        for (SMachine& machine : maMachines)
            NetGame::DestroyMachine(machine.mpNet);
        CPickupManager::spInstance = mpSavedPickups;
        gNetRandom = mSavedNetRandom;                // the machines' draws stay with the machines
        Qorv::MessageDialog::Dismiss(miSavedAnswer); // a lost or refused game puts up a message
        g_IniData.mbAllowOnePlayerMP = false;
        Qorv::CallTrace::Enable(false);
        QorvTest::ResetGameState();
    }

    // A machine on the loopback network with its own endpoint and id.
    size_t AddMachine()
    {
        // Switching to the machine that is already current writes its live globals back into its
        // entry. The new machine starts with a copy of the present generator and does not become
        // current; the caller gets its index for On.
        On(miCurrent);
        NetGame::SMachine* current = NetGame::SwapMachine(nullptr);
        NetGame::Init("RAZI00000", 29);
        NetGame::SMachine* fresh = NetGame::SwapMachine(current);
        maMachines.push_back({fresh, nullptr, gNetRandom});
        return maMachines.size() - 1;
    }
    // Saves the globals into the entry being left before loading the new one. This order also
    // makes On(miCurrent) work, where both are the same entry. The index must be that of an
    // existing machine, as it is not checked.
    void On(size_t index)
    {
        SMachine& out = maMachines[miCurrent];
        out.mpPickups = CPickupManager::spInstance;
        out.mNetRandom = gNetRandom;
        miCurrent = index;
        SMachine& in = maMachines[index];
        NetGame::SwapMachine(in.mpNet);
        CPickupManager::spInstance = in.mpPickups;
        gNetRandom = in.mNetRandom;
    }
    // The index of a machine becomes its lobby id, so machine 1 appears as "Player 2". Machines
    // added after this call get no service, so AddMachine has to come first. Machine 0 is current
    // afterwards.
    void UseLobby()
    {
        for (size_t i = 0; i < maMachines.size(); ++i)
        {
            On(i);
            NetGame::SetLobbyService(&mService, static_cast<uint16_t>(i));
        }
        On(0);
    }
    // One frame of the frame loop's network steps on every machine.
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            // The machines run one after another in index order at the same clock time, and the
            // clock moves only when all have had their turn.
            for (size_t i = 0; i < maMachines.size(); ++i)
            {
                On(i);
                NetGame::Update(kNetFrame);
                Qorv::TimeSync& clock = *GameState::GetTimeSync();
                clock._updateTimer();
                // At least one tick runs even when the clock has none pending, as with a paused
                // clock; otherwise the lobby would stand still. With 0 pending one tick runs, with
                // 3 pending three do.
                const unsigned ticks = clock.muPendingTicks ? clock.muPendingTicks : 1;
                if (!clock.mbKeepPendingTicks)
                    clock.muPendingTicks = 0;
                for (unsigned t = 0; t < ticks; ++t)
                {
                    // The network tick comes before the test whether the game may advance. While
                    // it may not, the pickup simulation gets no tick and the rest of this frame's
                    // ticks are left out.
                    NetGame::PerTickUpdate();
                    if (!NetGame::CanAdvance())
                        break;
                    if (CPickupManager::spInstance)
                        CPickupManager::spInstance->GameSimTickUpdate(kNetFrame);
                }
            }
            mClock.Advance(kNetFrame);
        }
        On(0);
    }
    // Where the level load would finish: every machine that asked for one.
    void FinishLevelLoads()
    {
        // Only machines waiting in the loading state are moved on. No real level is loaded here,
        // so the level change request, which belongs to the process, is cancelled once after all
        // machines have seen it.
        for (size_t i = 0; i < maMachines.size(); ++i)
        {
            On(i);
            if (NetGame::GetState() == NetGame::kStateLoadingLevel)
                NetGame::OnLevelLoadComplete();
        }
        ::Game::CancelLevelChangeRequest();
        On(0);
    }
    // Switches to the machine and back again, so a check in the middle of a test does not change
    // which machine the following calls act on.
    NetGame::ENetState StateOf(size_t index)
    {
        const size_t previous = miCurrent;
        On(index);
        const NetGame::ENetState state = NetGame::GetState();
        On(previous);
        return state;
    }
    bool StartedOn(size_t index)
    {
        const size_t previous = miCurrent;
        On(index);
        const bool started = NetGame::GetNetSession()->IsStarted();
        On(previous);
        return started;
    }
    // Host on machine 0, guest on machine 1, both in the game room's level.
    void TwoPlayersInGame()
    {
        // The second machine must exist before UseLobby hands out the service. Each Frames call
        // ends on machine 0, which is why On(1) is repeated before every step of the guest.
        AddMachine();
        UseLobby();
        On(0);
        ASSERT_TRUE(NetGame::StartServer(2, 2));
        On(1);
        ASSERT_TRUE(NetGame::StartBrowsing());
        // The guest's list of games is refreshed by its tick update, so one frame has to pass
        // before the new game can be counted and joined.
        Frames(1);
        On(1);
        ASSERT_EQ(1u, NetGame::GetGamesCount());
        EXPECT_EQ(u"Player 1", text(NetGame::GetGameOwner(0)));
        ASSERT_TRUE(NetGame::RequestJoin(0));
        Frames(1);
        ASSERT_EQ(NetGame::kStateJoined, StateOf(1));
        On(0);
        ASSERT_EQ(2u, NetGame::GetNumPlayers());
        ASSERT_TRUE(NetGame::StartGame());
        Frames(2);
        ASSERT_EQ(NetGame::kStateLoadingLevel, StateOf(0));
        ASSERT_EQ(NetGame::kStateLoadingLevel, StateOf(1));
        FinishLevelLoads();
        // The session needs some frames to agree on its start. The limit of 20 frames, a third of
        // a second, turns a session that never starts into a failed assertion instead of an
        // endless loop.
        for (int i = 0; i < 20 && !(StartedOn(0) && StartedOn(1)); ++i)
            Frames(1);
        ASSERT_TRUE(StartedOn(0) && StartedOn(1));
    }

    QorvTest::ManualClock mClock;
    Qorv::LoopbackNetwork mNetwork;
    Qorv::LobbyService mService{&mNetwork};
    std::vector<SMachine> maMachines;
    size_t miCurrent = 0;
    NetGame::SMachine* mpSavedMachine = nullptr;
    CPickupManager* mpSavedPickups = nullptr;
    Qorv::Random mSavedNetRandom{0};
    int miSavedAnswer = 0;
};

} // namespace

TEST_F(NetGameTest, StartGameNeedsHostingAndEnoughPlayersUnlessOnePlayerGamesAreAllowed)
{
    UseLobby();
    EXPECT_FALSE(NetGame::StartGame());
    EXPECT_TRUE(NetGame::StartBrowsing());
    EXPECT_FALSE(NetGame::StartGame());
    EXPECT_EQ(NetGame::kStateBrowsing, NetGame::GetState());

    EXPECT_TRUE(NetGame::StartServer(4, 2));
    EXPECT_EQ(1u, NetGame::GetNumPlayers());
    EXPECT_FALSE(NetGame::StartGame());
    EXPECT_EQ(NetGame::kStateHosting, NetGame::GetState());

    // The flag is read when StartGame is called: the same hosted game that was refused two lines
    // earlier now starts without being hosted again.
    g_IniData.mbAllowOnePlayerMP = true;
    EXPECT_TRUE(NetGame::StartGame());
    EXPECT_EQ(NetGame::kStateMovingToGameRoom, NetGame::GetState());
}

TEST_F(NetGameTest, AHostAloneRunsOnTheNetworkClockAndLeavingBringsBackTheRunningNormalClock)
{
    UseLobby();
    g_IniData.mbAllowOnePlayerMP = true;
    ASSERT_TRUE(NetGame::StartServer(4, 2));
    ASSERT_TRUE(NetGame::StartGame());
    Frames(1);
    ASSERT_EQ(NetGame::kStateLoadingLevel, NetGame::GetState());
    // Entering the loading state queues the level stream with the multiplayer mark set. This is
    // looked at before FinishLevelLoads, which cancels the request.
    EXPECT_TRUE(::Game::IsLevelQueuedForLoad());
    EXPECT_STREQ("current.stream", GameState::GetCurrentStreamFilename());
    EXPECT_TRUE(::Game::IsLevelChangeMultiplayer());

    FinishLevelLoads();
    ASSERT_EQ(NetGame::kStateInGame, NetGame::GetState());
    EXPECT_TRUE(NetGame::InMultiplayerGame());
    Qorv::TimeSync* netClock = GameState::GetTimeSync();
    EXPECT_NE(&GameState::GetGameClock(), netClock);
    EXPECT_TRUE(netClock->mbPaused) << "paused until the session starts";
    // The network clock is paused on entering the game and runs once the session has started,
    // which the host reaches alone within these frames.
    Frames(3);
    EXPECT_TRUE(NetGame::GetNetSession()->IsStarted());
    EXPECT_FALSE(netClock->mbPaused);
    EXPECT_EQ(1, calls("GameSpecific::OnNetworkGameStart"));
    EXPECT_EQ(1u, NetGame::GetNumPlayers());
    EXPECT_TRUE(NetGame::IsLocalPlayer(0));
    EXPECT_FALSE(NetGame::IsLocalPlayer(1));

    // The normal clock is stopped by hand, so that the mbRunning check at the end can only pass if
    // leaving the game started it again.
    GameState::GetGameClock().StopClock();
    NetGame::QueueLeaveGame();
    EXPECT_EQ(NetGame::kStateInGame, NetGame::GetState()) << "leaving waits for the next update";
    NetGame::Update(kNetFrame);
    EXPECT_EQ(NetGame::kStateBrowsing, NetGame::GetState());
    EXPECT_FALSE(NetGame::InMultiplayerGame());
    EXPECT_EQ(&GameState::GetGameClock(), GameState::GetTimeSync());
    EXPECT_TRUE(GameState::GetGameClock().mbRunning);
    EXPECT_FALSE(GameState::GetGameClock().mbPaused);
    EXPECT_FALSE(NetGame::GetNetSession()->IsStarted());
}

TEST_F(NetGameTest, ASessionThatNeverStartsTimesOutOnceFifteenSecondsAfterEnteringTheGame)
{
    // Without a lobby service the lobby agrees to everything and the session
    // has no transport, so it never starts.
    g_IniData.mbAllowOnePlayerMP = true;
    ASSERT_TRUE(NetGame::StartServer(4, 2));
    ASSERT_TRUE(NetGame::StartGame());
    NetGame::PerTickUpdate();
    FinishLevelLoads();
    ASSERT_EQ(NetGame::kStateInGame, NetGame::GetState());

    // 29 updates of 0.5 s make 14.5 s, just under the limit, and the thirtieth reaches 15 s.
    // Halves add up exactly in floating point, so the edge is sharp.
    for (int i = 0; i < 29; ++i)
        NetGame::Update(0.5f);
    EXPECT_EQ(0, calls("GameSpecific::NetworkGameTimeout")) << "14.5 s";
    NetGame::Update(0.5f);
    EXPECT_EQ(1, calls("GameSpecific::NetworkGameTimeout"));
    // Another 20 s pass, more than a second full time-out, so a timer that started over would be
    // reported twice.
    for (int i = 0; i < 40; ++i)
        NetGame::Update(0.5f);
    EXPECT_EQ(1, calls("GameSpecific::NetworkGameTimeout")); // how to react is the game's choice
}

TEST_F(NetGameTest, TheLevelStreamKeepsSixtyThreeCharacters)
{
    EXPECT_STREQ("current.stream", NetGame::GetLevelStream());
    // A name of 100 characters is cut to its first 63 instead of being refused. A null name is
    // stored as the empty string.
    const std::string name(100, 'x');
    NetGame::SetLevelStream(name.c_str());
    EXPECT_EQ(name.substr(0, 63), NetGame::GetLevelStream());
    NetGame::SetLevelStream(nullptr);
    EXPECT_STREQ("", NetGame::GetLevelStream());
}

TEST_F(NetGameTest, TwoMachinesJoinThroughTheLobbyAndStartTheSessionTogether)
{
    TwoPlayersInGame();
    for (size_t i = 0; i < 2; ++i)
    {
        On(i);
        EXPECT_EQ(NetGame::kStateInGame, NetGame::GetState());
        EXPECT_EQ(2u, NetGame::GetNumPlayers());
        EXPECT_EQ(i, NetGame::GetSenderID());
        EXPECT_TRUE(NetGame::IsLocalPlayer(static_cast<int>(i)));
        EXPECT_FALSE(NetGame::IsLocalPlayer(static_cast<int>(1 - i)));
    }
    // Both machines write to the same trace, so two calls stand for one start on each.
    EXPECT_EQ(2, calls("GameSpecific::OnNetworkGameStart"));
}

TEST_F(NetGameTest, LobbyNamesAndGamesOutOfRangeAreTheEmptyUnknownText)
{
    AddMachine();
    UseLobby();
    On(0);
    ASSERT_TRUE(NetGame::StartServer(4, 2));
    On(1);
    ASSERT_TRUE(NetGame::StartBrowsing());
    Frames(1);
    On(1);
    // One game is listed, so index 1 is the first past the end; -1 covers the other side. The
    // player names are tested the same way with 5 and -1.
    EXPECT_EQ(u"", text(NetGame::GetGameOwner(1)));
    EXPECT_EQ(u"", text(NetGame::GetGameOwner(-1)));
    ASSERT_TRUE(NetGame::RequestJoin(0));
    EXPECT_FALSE(NetGame::RequestJoin(0)) << "only while browsing";
    Frames(1);
    On(0);
    EXPECT_EQ(u"Player 1", text(NetGame::GetPlayerName(0)));
    EXPECT_EQ(u"Player 2", text(NetGame::GetPlayerName(1)));
    EXPECT_EQ(u"", text(NetGame::GetPlayerName(5)));
    EXPECT_EQ(u"", text(NetGame::GetPlayerName(-1)));
}

TEST_F(NetGameTest, AJoinToAFullGameFailsAsFullAndAGuestLosesTheGameWhenTheHostGoesOffline)
{
    AddMachine();
    AddMachine();
    UseLobby();
    On(0);
    ASSERT_TRUE(NetGame::StartServer(2, 2));
    for (size_t guest = 1; guest <= 2; ++guest)
    {
        On(guest);
        ASSERT_TRUE(NetGame::StartBrowsing());
    }
    Frames(1);
    On(1);
    // A frame runs between the two requests, so guest 1 takes the second and last place before
    // guest 2 asks.
    ASSERT_TRUE(NetGame::RequestJoin(0));
    Frames(1);
    On(2);
    // The request itself is accepted. The refusal arrives in the following frame through
    // JoinFailed, and guest 2 is back to browsing.
    ASSERT_TRUE(NetGame::RequestJoin(0));
    Frames(1);
    EXPECT_EQ(1, calls("GameSpecific::JoinFailed"));
    EXPECT_EQ(1, firstArgument("GameSpecific::JoinFailed")) << "refused because the game is full";
    EXPECT_EQ(NetGame::kStateBrowsing, StateOf(2));
    EXPECT_EQ(NetGame::kStateJoined, StateOf(1));

    On(0);
    // Flush takes only the current machine, the host, offline. The guest finds out in its own
    // update during the next frame.
    NetGame::Flush();
    Frames(1);
    EXPECT_EQ(1, calls("GameSpecific::NetworkGameLost"));
    EXPECT_EQ(NetGame::kStateBrowsing, StateOf(1));
}

TEST_F(NetGameTest, PickupRequestsTravelAsPacketsAndBothMachinesGrantTheSameWinner)
{
    TwoPlayersInGame();
    std::vector<SDatagram> sent;
    mNetwork.SetDropFilter(capturePickupRequests, &sent);
    std::vector<RecordingPickup*> pickups;
    for (size_t i = 0; i < 2; ++i)
    {
        On(i);
        CPickupManager::Create();
        pickups.push_back(new RecordingPickup());
        CPickupManager::spInstance->RegisterPickup(pickups.back());
    }
    // Both machines have to draw the winner from the same random state, as they would in a real
    // game, or their grants could differ.
    const Qorv::Random shared = gNetRandom;
    for (size_t i = 0; i < 2; ++i)
    {
        // Written into the entry while the other machine is current, because the On that follows
        // loads it into gNetRandom. After On the value would not be picked up.
        maMachines[i].mNetRandom = shared;
        On(i);
        // Both touch the pickup in the same tick; each asks with its own id.
        EXPECT_TRUE(CPickupManager::spInstance->RequestPickup(pickups[i], NetGame::GetSenderID()));
    }
    // Stops at the first frame in which machine 0 has a winner. Machine 1 has had its turn in that
    // frame too, so its grant must be there as well.
    for (int i = 0; i < 30 && pickups[0]->maWinners.empty(); ++i)
        Frames(1);

    ASSERT_FALSE(sent.empty());
    const std::vector<uint8_t>& bytes = sent[0].maBytes;
    // 16 bytes of header and 4 of payload. Two-byte fields have the high byte first: the size 20
    // is stored as 0 and 20, and 0 << 8 | 20 gives 20 again.
    ASSERT_EQ(20u, bytes.size());
    EXPECT_EQ(3, bytes[0]);                                  // packet type
    EXPECT_EQ(20, bytes[12] << 8 | bytes[13]);               // size
    EXPECT_EQ(1, (bytes[10] << 8 | bytes[11]) & 1);          // executed at its turn
    EXPECT_EQ(sent[0].muSource, bytes[16] << 8 | bytes[17]); // the requesting player
    EXPECT_EQ(pickups[0]->GetManagerSlot(), bytes[18] << 8 | bytes[19]);

    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(1, pickups[i]->miRequested) << "machine " << i;
        ASSERT_EQ(1u, pickups[i]->maWinners.size()) << "machine " << i;
    }
    EXPECT_EQ(pickups[0]->maWinners[0], pickups[1]->maWinners[0]);
    // The winner is the local player on exactly one of the two machines, so the flags must differ
    // although the winning id is the same.
    EXPECT_NE(pickups[0]->mbLocal, pickups[1]->mbLocal);
    for (size_t i = 0; i < 2; ++i)
    {
        // Each pickup is deleted while the manager it is registered with is the current one, and
        // before TearDown destroys that manager.
        On(i);
        delete pickups[i];
    }
}

TEST_F(NetGameTest, ShortOrForgedPickupRequestsFromAPeerAreDropped)
{
    TwoPlayersInGame();
    CPickupManager::Create();
    RecordingPickup* pickup = new RecordingPickup();
    CPickupManager::spInstance->RegisterPickup(pickup);
    Qorv::CNetLayer* layer = NetGame::GetNetSession()->GetNetLayer();
    const uint16_t slot = static_cast<uint16_t>(pickup->GetManagerSlot());
    // Run in this order against one slot whose request count adds up. The three refused packets
    // must leave it at 0, and the proper one, last, brings it to 1. Machine 0 is current, so
    // sender 1 is the guest.
    const struct
    {
        uint32_t payload;
        uint16_t sender;
        uint16_t player;
        uint16_t slot;
        uint32_t requests;
    } cases[] = {
        {2, 1, 1, slot, 0}, // no slot field
        {4, 1, 0, slot, 0}, // player 1 asks for player 0
        {4, 1, 1, 300, 0},  // beyond the slot table
        {4, 1, 1, slot, 1}, // a proper request
    };
    for (const auto& c : cases)
    {
        Qorv::CPacket packet(NetGame::kPickupPacketType, c.payload);
        packet.SetSender(c.sender);
        packet.SetU16(16, c.player);
        packet.SetU16(18, c.slot);
        // Hands the packet straight to the layer as if it had arrived, so the test can choose a
        // sender and a length that RequestPickup would not produce.
        layer->Dispatch(packet);
        EXPECT_EQ(c.requests, CPickupManager::spInstance->GetSlot(slot).muRequestCount)
            << "payload " << c.payload << " sender " << c.sender << " player " << c.player << " slot " << c.slot;
    }
    delete pickup;
}
