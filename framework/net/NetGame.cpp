/*
 * Runs network play as one state machine whose data sits in a single exchangeable record. Requests
 * from the game, queued exits and lobby polling all end in _changeState, which creates or drops
 * the lobby and games list, hands over the game clock and then takes the matching lobby step.
 * Update deals with queued exits, a lost network and the start timeout, while PerTickUpdate pumps
 * the session, advances turns and polls the lobby. Session packets and messages return through
 * small adapters in the record, which pass them to the pickup manager and the game's hooks. Until
 * Init has made the session, code that needs it tests for null and skips the work.
 */
#include "framework/net/NetGame.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/TimeSync.h"
#include "engine/net/CAvailableGames.h"
#include "engine/net/CLobby.h"
#include "engine/net/CMessageClient.h"
#include "engine/net/CNetLayer.h"
#include "engine/net/CNetSession.h"
#include "engine/net/CPacket.h"
#include "engine/net/CPacketReceiver.h"
#include "engine/net/NetLibrary.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hooks/SIniData.h"
#include "framework/prop/CPickupManager.h"
#include "framework/state/GameClock.h"
#include "framework/state/GameState.h"
#include "platform/Log.h"

#include <cstring>

using Qorv::CallTrace::Record;

namespace {

constexpr float kNetTurnLength = Qorv::TimeSync::kGameTickLength;
constexpr unsigned kNetTicksPerTurn = 5;
const char16_t kUnknownText[1] = {0};

} // namespace

// Named rather than anonymous: NetGame::SMachine holds them.
namespace NetGameDetail {

// Turns game packets that the session executes into calls on the game.
class CNetGamePacketReceiver : public Qorv::CPacketReceiver
{
public:
    void ReceivePacket(const Qorv::CPacket& packet) override
    {
        // The receiver is also registered for kGamePacketType, so packets of that type reach this
        // test and end here without effect.
        if (packet.GetType() != NetGame::kPickupPacketType)
            return;
        // Must come before the GetU16 reads, which rely on both payload fields being present. The
        // size compared includes the header, matching how RequestPickup sizes its packet.
        if (packet.GetSize() < NetGame::kPickupPacketSize)
        {
            Drop("pickup request too short", packet.GetSender(), packet.GetSize());
            return;
        }
        // A machine asks only for its own player; the manager checks the slot.
        const uint16_t player = packet.GetU16(NetGame::kPickupPlayerOffset);
        if (player != packet.GetSender())
        {
            Drop("pickup request for another player", packet.GetSender(), player);
            return;
        }
        CPickupManager* manager = CPickupManager::spInstance;
        // With no manager the request is discarded and is not counted as a drop.
        if (manager)
            manager->OnPickupRequested(packet.GetU16(NetGame::kPickupSlotOffset), player);
    }

private:
    // Counted with the net layer's other drops.
    static void Drop(const char* why, uint16_t sender, uint32_t value)
    {
        Qorv::CNetSession* session = NetGame::GetNetSession();
        if (session && session->GetNetLayer())
            session->GetNetLayer()->Drop(why, sender, value);
    }
};

class CNetGameMessageClient : public Qorv::CMessageClient
{
public:
    // Turns the session's start and player-left messages into game hooks and ignores other kinds.
    // For a departure muValue carries the player id, cut to 16 bits for the hook.
    void ReceiveMessage(Qorv::SMessage* message) override
    {
        if (!message)
            return;
        if (message->muKind == Qorv::SMessage::kGameStarted)
        {
            Record("GameSpecific::OnNetworkGameStart");
            GameSpecific::OnNetworkGameStart();
        }
        else if (message->muKind == Qorv::SMessage::kPlayerLeft)
        {
            Record("GameSpecific::PlayerLeft", static_cast<int>(message->muValue));
            GameSpecific::PlayerLeft(static_cast<unsigned short>(message->muValue));
        }
    }
};

// What the pickup manager sees of the session.
class CNetGamePickupLink : public CPickupManager::INetLink
{
public:
    // Goes through InMultiplayerGame, so the pickup manager also sees a state forced by tests.
    bool IsInGame() const override { return NetGame::InMultiplayerGame(); }
    void RequestPickup(uint32_t slot, uint32_t player) override { NetGame::RequestPickup(slot, player); }
    uint16_t GetSenderID() const override { return NetGame::GetSenderID(); }
    bool IsLocalPlayer(uint32_t player) const override { return NetGame::IsLocalPlayer(static_cast<int>(player)); }
    bool IsPlayerInSession(uint32_t player) const override
    {
        Qorv::CNetSession* session = NetGame::GetNetSession();
        // The range test stands before GetClient so that an id of kMaxPlayers or more is never
        // looked up.
        return session && player < Qorv::CNetSession::kMaxPlayers && session->GetClient(player) != nullptr;
    }
};

} // namespace NetGameDetail

using NetGameDetail::CNetGameMessageClient;
using NetGameDetail::CNetGamePacketReceiver;
using NetGameDetail::CNetGamePickupLink;

namespace {

// Test overrides read by InMultiplayerGame, CanAdvance and GetNumPlayers; the real machine's state
// is left alone. ForceSessionStateForTests fills the fields by position, so their order matters.
struct SForcedSession
{
    bool mbActive = false;
    bool mbInGame = false;
    bool mbCanAdvance = true;
    unsigned muPlayers = 0; // 0 leaves the count to the session
};

SForcedSession& forced()
{
    static SForcedSession sForced;
    return sForced;
}

} // namespace

// Everything that SwapMachine exchanges as a unit; the level request hook and the forced test
// state lie outside and are shared by all machines. The session is given the addresses of the
// clock, receiver and message client held here by value, so a machine must not move and has to
// outlive its session.
struct NetGame::SMachine
{
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    ENetState meState = kStateOffline;
    Qorv::CNetSession* mpSession = nullptr;
    // While this machine is current, this is also the instance CLobby itself holds; SwapMachine
    // keeps the two in step.
    Qorv::CLobby* mpLobby = nullptr;
    Qorv::CAvailableGames* mpGames = nullptr;
    Qorv::TimeSync mNetClock;
    // Not owned. It is the clock GameState held when Init ran or SwapMachine made this machine,
    // and it is put back after a network game.
    Qorv::TimeSync* mpNormalClock = nullptr;
    bool mbQueuedFlush = false;
    bool mbQueuedLeave = false;
    unsigned muMaxPlayers = 4;
    unsigned muMinPlayers = 2;
    // Seconds left for the session to start; negative means no countdown is running.
    float mfStartTimeout = -1.0f;
    char mszLevelStream[kLevelStreamLength + 1] = "current.stream";
    Qorv::LobbyService* mpService = nullptr;
    uint16_t muLocalId = 0;
    CNetGamePacketReceiver mReceiver;
    CNetGameMessageClient mMessageClient;
    CNetGamePickupLink mPickupLink;
    unsigned muExpectedPlayers = 0; // players the session must know before this machine is ready
    bool mbReadySent = false;
    // Set only for machines made by SwapMachine, so DestroyMachine never deletes the static
    // default one.
    bool mbOnHeap = false;
};

namespace {

NetGame::SMachine* spMachine = nullptr;
NetGame::LevelRequestHook spLevelRequestHook = nullptr;

// Falls back to a static offline machine on first use, so queries work even before Init.
NetGame::SMachine& machine()
{
    static NetGame::SMachine sDefault;
    if (!spMachine)
        spMachine = &sDefault;
    return *spMachine;
}

} // namespace

// ---- start-up

void NetGame::SetLevelRequestHook(LevelRequestHook hook)
{
    spLevelRequestHook = hook;
}

// Prepares the net clock before the session that receives its address, and replaces any earlier
// session. It must run while the ordinary clock is in GameState, because that clock is remembered
// as the one to return to.
void NetGame::Init(const char* productId, unsigned int packetTypes)
{
    SMachine& m = machine();
    Qorv::lib_net_init(productId);
    m.meState = kStateOffline;
    m.mNetClock.Init(kNetTurnLength, kNetTicksPerTurn, true);
    m.mNetClock.Reset();
    m.mpNormalClock = GameState::GetTimeSync();
    delete m.mpSession;
    m.mpSession = new Qorv::CNetSession(packetTypes, &m.mNetClock, &m.mMessageClient);
    if (!m.mpSession)
    {
        Qorv::Log::Error("NetGame", "out of memory for the session");
        return;
    }
    m.mpSession->RegisterPacketHandler(kPickupPacketType, &m.mReceiver);
    m.mpSession->RegisterPacketHandler(kGamePacketType, &m.mReceiver);
    CPickupManager::SetNetLink(&m.mPickupLink);
}

// The service and id are stored as well as passed on, because _changeState attaches them to a
// lobby or games list created later.
void NetGame::SetLobbyService(Qorv::LobbyService* service, uint16_t localId)
{
    SMachine& m = machine();
    m.mpService = service;
    m.muLocalId = localId;
    if (m.mpLobby)
        m.mpLobby->Attach(service, localId);
    if (m.mpGames)
        m.mpGames->Attach(service, localId);
}

// ---- state changes

bool NetGame::_changeState(ENetState state)
{
    SMachine& m = machine();
    const ENetState previous = m.meState;
    // Staying in the same state succeeds without a lobby step or hook, so Flush while offline only
    // clears the queues.
    if (state == previous)
        return true;
    // Relies on the enum order: every state from hosting to loading the level needs a lobby and
    // games list, and existing ones are kept from step to step.
    if (state >= kStateHosting && state <= kStateLoadingLevel)
    {
        if (!m.mpLobby && (m.mpLobby = Qorv::CLobby::Create()) != nullptr)
            m.mpLobby->Attach(m.mpService, m.muLocalId);
        if (!m.mpGames && (m.mpGames = new Qorv::CAvailableGames()) != nullptr)
            m.mpGames->Attach(m.mpService, m.muLocalId);
    }
    else
    {
        // Going offline leaves the matchmaking; entering the game keeps this
        // machine's place for players still loading.
        if (state == kStateOffline && m.mpLobby)
            m.mpLobby->Leave();
        if (m.mpLobby)
            Qorv::CLobby::Destroy();
        m.mpLobby = nullptr;
        delete m.mpGames;
        m.mpGames = nullptr;
    }
    // Without this handover GameClock would keep using mNetClock after the game has been left.
    if (previous == kStateInGame && m.mpNormalClock)
    {
        m.mpNormalClock->Reset();
        m.mpNormalClock->StartClock();
        GameClock::SetTimeSync(m.mpNormalClock);
    }
    if (state == kStateInGame)
    {
        // Cleared first, since a flag left from an earlier game would make _readyWhenConnected
        // return without sending anything.
        m.mbReadySent = false;
        _readyWhenConnected();
        GameClock::SetTimeSync(&m.mNetClock);
        m.mNetClock.StartClock();
        m.mNetClock.PauseClock(); // the session resumes it when the game starts
        m.mfStartTimeout = kStartTimeout;
    }
    // Leaving a game resets the session whatever state follows, but only going offline also
    // disconnects the net layer, so a return to browsing keeps it.
    if ((previous == kStateInGame || state == kStateOffline) && m.mpSession)
        m.mpSession->ResetSession();
    if (state == kStateOffline && m.mpSession && m.mpSession->GetNetLayer())
        m.mpSession->GetNetLayer()->Disconnect();
    // Set before the lobby step because that step may call the level request hook. If the hook
    // finishes loading at once, OnLevelLoadComplete must already find kStateLoadingLevel here.
    m.meState = state;
    const bool stepped = _lobbyStep(previous, state);
    // A refused step leaves the new state in place until the next Update carries out the queued
    // flush. For example, if BecomeParent fails, StartServer returns false while GetState still
    // gives kStateHosting. Going offline cannot be refused, so the flush does not queue another.
    if (!stepped)
    {
        Qorv::Log::Warning("NetGame", "the lobby refused the step into state %d", static_cast<int>(state));
        m.mbQueuedFlush = true;
        Record("GameSpecific::NetworkLost");
        GameSpecific::NetworkLost(0);
    }
    return stepped;
}

// Asks the lobby for the action that belongs to the new state. Joining needs none here because
// RequestJoin has already asked, and kStateJoined only records what the lobby reported.
bool NetGame::_lobbyStep(ENetState previous, ENetState state)
{
    SMachine& m = machine();
    Qorv::CLobby* lobby = m.mpLobby;
    switch (state)
    {
        case kStateHosting:
            return lobby && lobby->BecomeParent(m.muMaxPlayers);
        case kStateBrowsing:
            if (!lobby)
                return false;
            if (previous == kStateMovingToGameRoom)
                lobby->Leave();
            return lobby->BecomeChild();
        case kStateMovingToGameRoom:
            return lobby && lobby->MoveToGameRoom();
        case kStateLoadingLevel:
            if (!lobby || !lobby->RebuildNetwork())
                return false;
            // Taken now because entering the game destroys the lobby. With three players the ready
            // packet waits for a client count of 3; without a transport the value is 0 and nothing
            // holds it back.
            m.muExpectedPlayers = lobby->GetTransport() ? lobby->GetNumberOfPlayers() : 0;
            // Has to precede the hook: a level that loads at once would enter the game and destroy
            // the lobby that _connectSession reads.
            _connectSession();
            if (spLevelRequestHook)
                spLevelRequestHook(m.mszLevelStream);
            return true;
        default:
            return true;
    }
}

// The lobby knows who hosts; the session's links start from here.
void NetGame::_connectSession()
{
    // Requires a lobby, which _lobbyStep has just checked. Without a transport the session is left
    // unconnected.
    SMachine& m = machine();
    Qorv::CLobby* lobby = m.mpLobby;
    Qorv::NetTransport* transport = lobby->GetTransport();
    if (!m.mpSession || !transport)
        return;
    if (lobby->IsParent())
        m.mpSession->ConnectAsHost(transport, lobby->GetLocalId());
    else
        m.mpSession->ConnectAsGuest(transport, lobby->GetLocalId(), lobby->GetHostId());
}

// A ready packet reaches only the players this machine already knows, and the
// host starts once everybody it knows is ready: so nobody is ready before the
// session knows every player of the lobby's game.
void NetGame::_readyWhenConnected()
{
    SMachine& m = machine();
    // Tried on entering the game and again from Update until the session starts, with the flag
    // limiting it to one ready packet per game.
    if (m.mbReadySent || !m.mpSession || m.mpSession->GetClientCount() < m.muExpectedPlayers)
        return;
    m.mbReadySent = true;
    m.mpSession->Ready();
}

bool NetGame::StartBrowsing()
{
    return _changeState(kStateBrowsing);
}

// The limits are stored first because _lobbyStep passes muMaxPlayers to the lobby during the
// change; muMinPlayers waits for StartGame.
bool NetGame::StartServer(unsigned maxPlayers, unsigned minPlayers)
{
    SMachine& m = machine();
    m.muMaxPlayers = maxPlayers;
    m.muMinPlayers = minPlayers;
    return _changeState(kStateHosting);
}

// Success means only that the request was made. _pollLobby later moves on to kStateJoined or back
// to browsing. The info listed with the chosen game is handed back along with the request.
bool NetGame::RequestJoin(int index)
{
    SMachine& m = machine();
    if (m.meState != kStateBrowsing || !m.mpGames || index < 0 || static_cast<unsigned>(index) >= m.mpGames->GetCount())
        return false;
    const void* info = nullptr;
    unsigned size = 0;
    m.mpGames->GetExtraInfo(static_cast<unsigned>(index), &info, &size);
    m.mpGames->RequestJoin(static_cast<unsigned>(index), info, size);
    return _changeState(kStateJoining);
}

bool NetGame::StartGame()
{
    SMachine& m = machine();
    if (m.meState != kStateHosting || !m.mpLobby)
        return false;
    // The ini flag waives the whole minimum: with a minimum of 4 and three players present, the
    // game starts only if it is set.
    if (m.mpLobby->GetNumberOfPlayers() < m.muMinPlayers && !g_IniData.mbAllowOnePlayerMP)
        return false;
    if (!m.mpLobby->StartGame())
        return false;
    return _changeState(kStateMovingToGameRoom);
}

// Leaves the work to the next Update, so a caller inside a session callback does not have the
// session reset beneath it.
void NetGame::QueueLeaveGame()
{
    machine().mbQueuedLeave = true;
}

void NetGame::Flush()
{
    SMachine& m = machine();
    m.mbQueuedFlush = false;
    // A leave still queued would make the next Update start browsing right after going offline.
    m.mbQueuedLeave = false;
    _changeState(kStateOffline);
}

void NetGame::OnLevelLoadComplete()
{
    SMachine& m = machine();
    // A network level enters the game, where the clock stays paused until the session starts; any
    // other level starts the current clock directly.
    if (m.meState == kStateLoadingLevel)
        _changeState(kStateInGame);
    else if (GameState::GetTimeSync())
        GameState::GetTimeSync()->StartClock();
}

void NetGame::SetPause(bool paused)
{
    SMachine& m = machine();
    if (m.meState == kStateInGame && m.mpSession)
        m.mpSession->SetPause(paused);
}

// Must be called before the level is requested, since the hook receives the name at that moment.
// Null gives an empty name.
void NetGame::SetLevelStream(const char* name)
{
    SMachine& m = machine();
    std::strncpy(m.mszLevelStream, name ? name : "", kLevelStreamLength);
    // strncpy writes no terminator when the name fills the limit, so a 70-character name keeps its
    // first 63 and ends here.
    m.mszLevelStream[kLevelStreamLength] = '\0';
}

const char* NetGame::GetLevelStream()
{
    return machine().mszLevelStream;
}

// Only sends the request; the pickup takes effect when the session executes the packet and
// ReceivePacket hands it to the manager. The player must be this machine's own id, or receivers
// drop it. Both numbers travel as 16 bits, so slot 65537 would arrive as 1.
void NetGame::RequestPickup(unsigned slot, unsigned player)
{
    SMachine& m = machine();
    if (!m.mpSession)
        return;
    Qorv::CPacket packet(kPickupPacketType, kPickupPacketSize - Qorv::CPacket::kHeaderSize);
    packet.SetDestination(Qorv::CPacket::kEveryPlayer);
    packet.SetFlags(Qorv::CPacket::kFlagAtTurn);
    packet.SetU16(kPickupPlayerOffset, static_cast<uint16_t>(player));
    packet.SetU16(kPickupSlotOffset, static_cast<uint16_t>(slot));
    if (!m.mpSession->Send(packet, Qorv::kPacketReliable, 0))
        Qorv::Log::Warning("NetGame", "the pickup request for slot %u could not be sent", slot);
}

// ---- frame and tick

void NetGame::Update(float dt)
{
    SMachine& m = machine();
    if (m.mbQueuedFlush)
    {
        m.mbQueuedFlush = false;
        _changeState(kStateOffline);
    }
    else if (m.mbQueuedLeave)
    {
        m.mbQueuedLeave = false;
        // The session is told first, because the state change below resets it when a game was
        // running.
        if (m.mpSession)
            m.mpSession->LeaveGame();
        _changeState(kStateBrowsing);
    }
    else
    {
        if (m.mpLobby)
            m.mpLobby->Update();
        Qorv::CNetLayer* layer = m.mpSession ? m.mpSession->GetNetLayer() : nullptr;
        int code = 0;
        if (m.meState != kStateOffline && layer && (layer->NetworkIsInErrorState(&code) || !layer->NetworkIsPresent()))
        {
            Qorv::Log::Warning("NetGame", "the network is lost (code %d)", code);
            // Goes offline before the hook runs, so the hook sees kStateOffline and a state it
            // requests is not overwritten here.
            _changeState(kStateOffline);
            Record("GameSpecific::NetworkLost");
            GameSpecific::NetworkLost(code);
        }
        else if (m.meState == kStateInGame && m.mpSession && !m.mpSession->IsStarted())
        {
            _readyWhenConnected();
            _countDownStart(dt);
        }
    }
    // Runs after the state handling and in every state, offline included.
    if (m.mpSession)
        m.mpSession->Update();
}

// Counts down the wait for the session's start. From 15 seconds with steps of 0.5, the thirtieth
// call reaches 0 and fires the hook. The state stays kStateInGame, leaving the reaction to the
// game.
void NetGame::_countDownStart(float dt)
{
    SMachine& m = machine();
    if (m.mfStartTimeout < 0.0f)
        return;
    m.mfStartTimeout -= dt;
    if (m.mfStartTimeout > 0.0f)
        return;
    // Disarmed before the hook, so one wait reports at most one timeout.
    m.mfStartTimeout = -1.0f;
    Record("GameSpecific::NetworkGameTimeout");
    GameSpecific::NetworkGameTimeout();
}

void NetGame::PerTickUpdate()
{
    SMachine& m = machine();
    if (m.mpSession)
        m.mpSession->Pump();
    if (m.meState == kStateInGame && m.mpSession)
        m.mpSession->AdvanceTurn();
    else
    {
        Qorv::TimeSync* clock = GameState::GetTimeSync();
        // Outside a network game no turn is advanced, so each tick takes one pending tick off the
        // clock, and the test stops the count at zero.
        if (clock && clock->mbKeepPendingTicks && clock->muPendingTicks)
            --clock->muPendingTicks;
    }
    _pollLobby();
}

// What the lobby says moves the joining and the game-room states on.
void NetGame::_pollLobby()
{
    // Makes at most one transition per call, and the local lobby pointer is not used after it, as
    // a change may destroy the lobby. Hosting has no case because StartGame moves it on.
    SMachine& m = machine();
    Qorv::CLobby* lobby = m.mpLobby;
    if (!lobby)
        return;
    switch (m.meState)
    {
        case kStateBrowsing:
            if (m.mpGames)
                m.mpGames->Populate();
            break;
        case kStateJoining:
            if (lobby->GetState() == Qorv::CLobby::kStateJoined)
                _changeState(kStateJoined);
            else if (lobby->GetState() == Qorv::CLobby::kStateConnectionLost)
            {
                // Reply 2 is passed on as a full game, anything else as a plain failure.
                const bool full = lobby->GetReply() == 2;
                Record("GameSpecific::JoinFailed", full ? 1 : 0);
                // Here the hook runs before the change, so it still sees kStateJoining, and a
                // state it sets is replaced by browsing.
                GameSpecific::JoinFailed(full);
                _changeState(kStateBrowsing);
            }
            break;
        case kStateJoined:
        case kStateMovingToGameRoom:
            // Loss is tested first, so a broken lobby never advances. Guests enter the game room
            // through ReadyToStart, the host through StartGame, and both then wait for all
            // players.
            if (lobby->GetState() == Qorv::CLobby::kStateConnectionLost)
            {
                Record("GameSpecific::NetworkGameLost");
                GameSpecific::NetworkGameLost();
                _changeState(kStateBrowsing);
            }
            else if (m.meState == kStateJoined && lobby->ReadyToStart())
                _changeState(kStateMovingToGameRoom);
            else if (m.meState == kStateMovingToGameRoom && lobby->AllPlayersInGameRoom())
                _changeState(kStateLoadingLevel);
            break;
        default:
            break;
    }
}

// ---- queries

NetGame::ENetState NetGame::GetState()
{
    return machine().meState;
}

Qorv::CNetSession* NetGame::GetNetSession()
{
    return machine().mpSession;
}

bool NetGame::InMultiplayerGame()
{
    if (forced().mbActive)
        return forced().mbInGame;
    return machine().meState == kStateInGame;
}

bool NetGame::IsLocalPlayer(int id)
{
    SMachine& m = machine();
    // Offline, every id counts as local; online without a net layer, none does.
    if (m.meState == kStateOffline)
        return true;
    Qorv::CNetLayer* layer = m.mpSession ? m.mpSession->GetNetLayer() : nullptr;
    return layer && id == layer->GetLocalId();
}

uint16_t NetGame::GetSenderID()
{
    SMachine& m = machine();
    Qorv::CNetLayer* layer = m.mpSession ? m.mpSession->GetNetLayer() : nullptr;
    return m.meState == kStateOffline || !layer ? 0 : layer->GetLocalId();
}

unsigned NetGame::GetGamesCount()
{
    SMachine& m = machine();
    // The list outlives browsing, but its count is reported only in that state.
    return m.meState == kStateBrowsing && m.mpGames ? m.mpGames->GetCount() : 0;
}

const char16_t* NetGame::GetGameOwner(int index)
{
    SMachine& m = machine();
    if (!m.mpGames || index < 0 || static_cast<unsigned>(index) >= m.mpGames->GetCount())
        return kUnknownText;
    return m.mpGames->GetGameOwner(static_cast<unsigned>(index));
}

// Names come from the lobby, so once the game has begun and the lobby is gone, the empty text is
// returned.
const char16_t* NetGame::GetPlayerName(int index)
{
    SMachine& m = machine();
    if (!m.mpLobby || index < 0 || static_cast<unsigned>(index) >= m.mpLobby->GetNumberOfPlayers())
        return kUnknownText;
    return m.mpLobby->GetNickname(static_cast<unsigned>(index));
}

bool NetGame::GetExtraInfo(int index, const void** info, unsigned* size)
{
    SMachine& m = machine();
    if (!m.mpGames || index < 0)
    {
        if (info)
            *info = nullptr;
        if (size)
            *size = 0;
        return false;
    }
    return m.mpGames->GetExtraInfo(static_cast<unsigned>(index), info, size);
}

// Ignored unless hosting, so call it after StartServer.
void NetGame::SetExtraInfo(const void* info, unsigned size)
{
    SMachine& m = machine();
    if (m.meState == kStateHosting && m.mpLobby)
        m.mpLobby->SetExtraHelloInfo(info, size);
}

unsigned NetGame::GetNumPlayers()
{
    if (forced().mbActive && forced().muPlayers)
        return forced().muPlayers;
    SMachine& m = machine();
    // From the level load on the session is the source, and its count may trail the lobby's while
    // links are still forming. With neither source the answer is 1, the local player.
    if ((m.meState == kStateLoadingLevel || m.meState == kStateInGame) && m.mpSession)
        return m.mpSession->GetClientCount();
    if (m.mpLobby)
        return m.mpLobby->GetNumberOfPlayers();
    return 1;
}

bool NetGame::CanAdvance()
{
    if (forced().mbActive)
        return forced().mbCanAdvance;
    return !IsResyncing();
}

bool NetGame::IsResyncing()
{
    SMachine& m = machine();
    return m.mpSession && m.mpSession->IsResyncing();
}

float NetGame::GetResyncTime()
{
    SMachine& m = machine();
    return m.mpSession ? m.mpSession->GetResyncTime() : 0.0f;
}

// ---- second machines and test stand-ins

NetGame::SMachine* NetGame::SwapMachine(SMachine* next)
{
    // The previous machine is parked, not destroyed; the caller must swap it back or pass it to
    // DestroyMachine. A fresh one needs Init before it has a session.
    SMachine* previous = &machine();
    if (!next)
    {
        next = new SMachine();
        if (!next)
            return nullptr;
        next->mbOnHeap = true;
        next->mpNormalClock = GameState::GetTimeSync();
    }
    // Installs the next machine's lobby in CLobby and stores the one it replaces with the machine
    // being parked.
    previous->mpLobby = Qorv::CLobby::ExchangeInstance(next->mpLobby);
    if (next->meState == kStateInGame)
        GameState::SetTimeSync(&next->mNetClock);
    else if (next->mpNormalClock)
        GameState::SetTimeSync(next->mpNormalClock);
    spMachine = next;
    return previous;
}

void NetGame::DestroyMachine(SMachine* dead)
{
    if (!dead || dead == spMachine || !dead->mbOnHeap)
        return;
    // The manager would otherwise keep a pointer into the deleted machine, so the current
    // machine's link takes over.
    if (CPickupManager::GetNetLink() == &dead->mPickupLink)
        CPickupManager::SetNetLink(&machine().mPickupLink);
    delete dead->mpSession;
    delete dead->mpGames;
    // Deleted directly because CLobby::Destroy acts on the installed lobby, which belongs to the
    // current machine.
    delete dead->mpLobby;
    delete dead;
}

void NetGame::ForceSessionStateForTests(bool inGame, bool canAdvance, unsigned players)
{
    forced() = {true, inGame, canAdvance, players};
}

void NetGame::ClearForcedSessionState()
{
    forced() = SForcedSession();
}
