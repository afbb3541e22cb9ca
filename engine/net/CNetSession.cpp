/*
 * Runs the turn protocol between the player links and the shared clock. Control packets arrive
 * through ReceivePacket and change the client table and the per-player bit masks; everything sent
 * leaves through Send, which numbers one copy per client. A connect call leads to hello and
 * enumeration, Ready on each machine lets the host start the game, and from then on AdvanceTurn
 * closes turns while the links confirm them. muCurrentTurn is the turn being sent and
 * muFirstBufferedTurn the oldest one not yet executed; AdvanceTurn lets them drift at most kDepth
 * apart. Both are bytes and wrap, so they are compared by their difference.
 */
#include "engine/net/CNetSession.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/system/TimeSync.h"
#include "engine/net/CClient.h"
#include "engine/net/CMessageClient.h"
#include "engine/net/CNetLayer.h"
#include "platform/Log.h"

#include <new>

namespace Qorv {

namespace {

Memory::Token& sessionToken()
{
    static Memory::Token token(Memory::kScope, "Net", Memory::kCategoryNone, 0);
    return token;
}

} // namespace

CNetSession::CNetSession(unsigned numPacketTypes, TimeSync* clock, CMessageClient* client)
    : mpMessageClient(client), mpClock(clock)
{
    // The table must reach the session's own type, 1, whatever the caller asks for: 0 or 1 types
    // give 2 slots, 10 stay 10.
    muReceiverCount = numPacketTypes > kSessionPacketType ? numPacketTypes : kSessionPacketType + 1;
    mapReceivers =
        static_cast<CPacketReceiver**>(Memory::Malloc(sizeof(CPacketReceiver*) * muReceiverCount, &sessionToken()));
    // A count of 0 keeps the loop below off the null table.
    if (!mapReceivers)
        muReceiverCount = 0;
    for (unsigned i = 0; i < muReceiverCount; ++i)
        mapReceivers[i] = nullptr;
    if (mapReceivers)
        mapReceivers[kSessionPacketType] = this;
    void* layer = Memory::Malloc(sizeof(CNetLayer), &sessionToken());
    if (layer)
        mpLayer = new (layer) CNetLayer(this, mapReceivers, muReceiverCount, kMaxPlayers);
    if (!mapReceivers || !mpLayer)
        Log::Error("CNetSession", "out of memory for the receiver table or the net layer");
    else
        mpLayer->Init(false, false);
}

CNetSession::~CNetSession()
{
    // The clients go before the layer they send through.
    for (std::unique_ptr<CClient>& client : mapClients)
        client.reset();
    if (mpLayer)
    {
        // The layer was built by placement new in a Memory::Malloc block, so it is destroyed by
        // hand and then freed; a plain delete would not match. The receiver table goes last
        // because the layer was given a pointer to it.
        mpLayer->~CNetLayer();
        Memory::Free(mpLayer);
    }
    Memory::Free(mapReceivers);
}

void CNetSession::RegisterPacketHandler(unsigned type, CPacketReceiver* receiver)
{
    if (mpLayer)
        mpLayer->RegisterPacketHandler(type, receiver);
}

void CNetSession::ConnectAsHost(NetTransport* transport, uint16_t localId)
{
    mbHost = true;
    // The host is its own host, so its hello comes back to _onHello and its own client is made the
    // same way as a guest's.
    muHostId = localId;
    _sayHello(transport, localId, localId);
}

void CNetSession::ConnectAsGuest(NetTransport* transport, uint16_t localId, uint16_t hostId)
{
    mbHost = false;
    muHostId = hostId;
    _sayHello(transport, localId, hostId);
}

void CNetSession::_sayHello(NetTransport* transport, uint16_t localId, uint16_t hostId)
{
    if (!mpLayer)
        return;
    // Ids serve as indices into mapClients and as bit numbers in the masks, so they must be below
    // kMaxPlayers.
    if (localId >= kMaxPlayers || hostId >= kMaxPlayers)
    {
        Log::Warning("CNetSession", "player %u or host %u beyond the %u players", localId, hostId, kMaxPlayers);
        return;
    }
    mpLayer->SetTransport(transport);
    mpLayer->SetLocalId(localId);
    // Neither side has a link yet: the hello travels outside any sequence.
    CPacket hello(kSessionPacketType, kControlPayload);
    hello.SetDestination(hostId);
    hello.SetSender(localId);
    hello.SetDelivery(kPacketUnreliable);
    hello.SetByte(kControlCodeOffset, kCodeHello);
    // This bypasses the session's Send, which refuses a destination that has no client.
    mpLayer->Send(hello, false);
}

bool CNetSession::Send(CPacket& packet, EPacketSend mode, unsigned excludeMask)
{
    if (!mpLayer)
        return false;
    uint16_t flags = packet.GetFlags();
    // Before the start no turn is executed, so a packet meant for a turn would wait for one; these
    // flags have it handed over at once instead.
    if ((flags & CPacket::kFlagAtTurn) && !mbStarted)
        flags |= CPacket::kFlagHoldUntilReady | CPacket::kFlagHandOverAtOnce;
    packet.SetFlags(flags);
    packet.SetTurn(muCurrentTurn);
    packet.SetSender(mpLayer->GetLocalId());
    packet.SetDelivery(mode);
    const uint16_t destination = packet.GetDestination();
    if (destination != CPacket::kEveryPlayer && (destination >= kMaxPlayers || !mapClients[destination]))
    {
        Log::Warning("CNetSession", "no player %u to send to", destination);
        return false;
    }
    for (unsigned id = 0; id < kMaxPlayers; ++id)
    {
        CClient* client = mapClients[id].get();
        // For a broadcast, an excludeMask of 5 (bits 0 and 2) leaves players 1 and 3.
        const bool wanted = destination == CPacket::kEveryPlayer ? !(excludeMask & (1u << id)) : destination == id;
        if (!client || !wanted)
            continue;
        CPacket copy = packet;
        copy.SetDestination(static_cast<uint16_t>(id));
        const uint16_t sequence = client->GetNextSequence();
        // Each link counts its own sequence, so the number is set on the copy. Unreliable packets
        // use up no number, as the peer would see a gap and hold back what follows.
        copy.SetSequence(mode == kPacketReliable ? sequence : CPacket::kNoSequence);
        if (mode == kPacketReliable)
            client->SetNextSequence(static_cast<uint16_t>(sequence + 1));
        if (!client->GetLink().Send(copy))
        {
            client->SetNextSequence(sequence);
            return false;
        }
    }
    return true;
}

bool CNetSession::_sendControl(uint8_t code, uint8_t argument, uint16_t flags, uint16_t destination)
{
    CPacket packet(kSessionPacketType, kControlPayload);
    packet.SetDestination(destination);
    packet.SetFlags(flags);
    packet.SetByte(kControlCodeOffset, code);
    packet.SetByte(kControlArgumentOffset, argument);
    return Send(packet, kPacketReliable, 0);
}

// Every client includes this machine's own, so its ready, pause and turn confirmations come back
// through ReceivePacket and are counted like anyone else's.
bool CNetSession::_broadcastControl(uint8_t code, uint8_t argument, uint16_t flags)
{
    return _sendControl(code, argument, flags, CPacket::kEveryPlayer);
}

void CNetSession::_tell(uint8_t kind, uint32_t value)
{
    if (!mpMessageClient)
        return;
    SMessage message;
    message.muKind = kind;
    message.muValue = value;
    // The message lives on this stack frame, so the receiver must copy what it wants to keep after
    // the call.
    mpMessageClient->ReceiveMessage(&message);
}

// One bit per player that has a client: players 0 and 2 give 5.
unsigned CNetSession::_presentMask() const
{
    unsigned mask = 0;
    for (unsigned id = 0; id < kMaxPlayers; ++id)
        if (mapClients[id])
            mask |= 1u << id;
    return mask;
}

CClient* CNetSession::_createClient(uint16_t id)
{
    // Resends start after a third of the longest frame step of the clock.
    const unsigned resendBase =
        mpClock ? static_cast<unsigned>(1000.0f * mpClock->mfTickLength * static_cast<float>(mpClock->muTicksPerTurn))
                : 0;
    // resendBase is one turn in milliseconds: ticks of 0.05 s, four to a turn, give 200. Without a
    // clock it is 0.
    CClient* client = new CClient(mpLayer, id, mapReceivers, kDepth, resendBase);
    if (!client)
    {
        Log::Error("CNetSession", "out of memory for the client of player %u", id);
        return nullptr;
    }
    client->SetIds(mpLayer->GetLocalId(), id);
    mapClients[id].reset(client);
    ++muClientCount;
    if (id == mpLayer->GetLocalId())
        mpLocalClient = client;
    return client;
}

// ---- receiving

void CNetSession::_drop(const char* why, uint16_t sender, uint32_t value)
{
    if (mpLayer)
        mpLayer->Drop(why, sender, value);
}

void CNetSession::ReceivePacket(const CPacket& packet)
{
    const uint16_t sender = packet.GetSender();
    // Checked before the bytes are read and before the sender is used as an index or shift count
    // in the handlers below.
    if (packet.GetSize() < CPacket::kHeaderSize + kControlPayload || sender >= kMaxPlayers)
    {
        _drop("control packet too short or from beyond the players", sender, packet.GetSize());
        return;
    }
    const uint8_t argument = packet.GetByte(kControlArgumentOffset);
    switch (packet.GetByte(kControlCodeOffset))
    {
        case kCodeHello:
            _onHello(sender);
            break;
        case kCodeEnumeratePlayer:
            _onEnumerate(sender, argument);
            break;
        case kCodeReady:
            _onReady(sender);
            break;
        case kCodeStartGame:
            if (sender == muHostId)
                _onStart();
            else
                _drop("start of the game from a player who is not the host", sender, muHostId);
            break;
        case kCodePlayerLeft:
            _tell(SMessage::kPlayerLeft, sender);
            break;
        case kCodeTurnComplete:
            _onTurnComplete(sender, argument);
            break;
        case kCodePause:
            _onPause(sender, true);
            break;
        case kCodeResume:
            _onPause(sender, false);
            break;
        default:
            break; // turn-sent markers, transport codes and unknown codes
    }
}

void CNetSession::_onHello(uint16_t sender)
{
    // A repeated hello finds the client already there and changes nothing.
    if (!mbHost || mapClients[sender] || !_createClient(sender))
        return;
    _tell(SMessage::kPlayerJoined, sender);
    // The newcomer already has a client, so this reaches it too. If player 2 joins 0 and 1, all
    // three hear of 2 here, and the loop then tells only player 2 about 0 and 1.
    if (!_broadcastControl(kCodeEnumeratePlayer, static_cast<uint8_t>(sender), 0))
        return;
    for (unsigned id = 0; id < kMaxPlayers; ++id)
    {
        if (id != sender && mapClients[id] && !_sendControl(kCodeEnumeratePlayer, static_cast<uint8_t>(id), 0, sender))
            return;
    }
}

void CNetSession::_onEnumerate(uint16_t sender, uint16_t player)
{
    if (sender != muHostId)
    {
        _drop("enumeration from a player who is not the host", sender, player);
        return;
    }
    if (player >= kMaxPlayers)
    {
        _drop("enumerated player beyond the four", sender, player);
        return;
    }
    // Set before the early return, because on the host _onHello has already made the client and
    // the flag would otherwise stay false there.
    mbEnumerated = true;
    if (mapClients[player])
        return;
    _tell(SMessage::kPlayerJoined, player);
    _createClient(player);
}

void CNetSession::_onReady(uint16_t sender)
{
    if (!mbHost || mbStarted)
        return;
    muReadyMask |= 1u << sender;
    // With players 0, 1 and 2 expected (7), ready bits arriving in that order give 1, 3 and then
    // 7, which starts the game. In a new session the expected mask is 0 until the host itself
    // calls Ready, so early guests cannot match it; the host's own ready packet brings on the
    // check again.
    if (muReadyMask == muExpectedMask)
        _broadcastControl(kCodeStartGame, 0, CPacket::kFlagHoldUntilReady);
}

void CNetSession::_onStart()
{
    // A second start must not start the running clock again.
    if (mbStarted)
        return;
    mbStarted = true;
    if (mpClock)
        mpClock->StartClock();
    _tell(SMessage::kGameStarted, 0);
}

void CNetSession::_onTurnComplete(uint16_t sender, uint8_t turn)
{
    // The byte subtraction handles wrapping: with first buffered turn 254, turn 0 gives index 2
    // and is kept, while the already executed turn 253 gives 255 and is ignored.
    const uint8_t index = static_cast<uint8_t>(turn - muFirstBufferedTurn);
    if (index <= kDepth)
        maTurnComplete[index] |= 1u << sender;
}

void CNetSession::_onPause(uint16_t sender, bool pause)
{
    if (pause)
        muPauseMask |= 1u << sender;
    else
        muPauseMask &= ~(1u << sender);
    const unsigned local = 1u << (mpLayer->GetLocalId() % kMaxPlayers);
    // Bit 0 means this player paused, bit 1 that someone else did. For local player 0, a pause
    // mask of 5 gives 3 and a mask of 4 gives 2.
    const uint32_t state = ((muPauseMask & local) ? 1u : 0u) | ((muPauseMask & ~local) ? 2u : 0u);
    _tell(SMessage::kPauseState, state);
    // Only pausing acts at once. Resuming is left to _updateResyncAndPause, so that a resume
    // packet cannot restart the clock during a resync.
    if (muPauseMask && mpClock)
        mpClock->PauseClock();
}

// ---- turns

void CNetSession::_receiveAndUpdateLinks()
{
    if (!mpLayer)
        return;
    // Arrivals are taken in first, then the links hand them over, and only then is the turn
    // polled, so a turn completed by this pass can be confirmed in the same pass.
    mpLayer->Receive();
    for (const std::unique_ptr<CClient>& client : mapClients)
        if (client)
            client->GetLink().Update();
    if (mbStarted && !mbTurnCompleteSent)
        _pollTurnComplete();
}

// Does not end a resync or resume the clock; that happens only in the per-frame Update.
void CNetSession::Pump()
{
    _receiveAndUpdateLinks();
}

void CNetSession::Update()
{
    _receiveAndUpdateLinks();
    _updateResyncAndPause();
}

void CNetSession::_pollTurnComplete()
{
    for (const std::unique_ptr<CClient>& client : mapClients)
        if (client && !client->GetLink().IsTurnReady(muFirstBufferedTurn))
            return;
    // If a link is full the flag stays false and the next pass tries again. A player who then gets
    // the confirmation twice only sets the same bit again.
    if (_broadcastControl(kCodeTurnComplete, muFirstBufferedTurn, 0))
        mbTurnCompleteSent = true;
}

// Runs the packets sent kDepth turns ago: with current turn 7 and first buffered turn 5, those
// tagged 5. Links are walked by player id, the same order on every machine, which the simulation
// needs to stay in step.
void CNetSession::_executeBufferedTurn()
{
    for (const std::unique_ptr<CClient>& client : mapClients)
        if (client)
            client->GetLink().ProcessPacketsForTurn(muCurrentTurn);
    // The confirmations move down together with muFirstBufferedTurn, since slot i stands for that
    // turn plus i: masks 7, 3, 0 become 3, 0, 0.
    for (unsigned i = 0; i < kDepth; ++i)
        maTurnComplete[i] = maTurnComplete[i + 1];
    maTurnComplete[kDepth] = 0;
    ++muFirstBufferedTurn;
    mbTurnCompleteSent = false;
}

void CNetSession::_consumeTick()
{
    // A tick-driven clock is consumed one tick per simulated tick; the turn
    // ends when its ticks are used up.
    if (!mpClock || !mpClock->mbKeepPendingTicks)
        return;
    if (mpClock->muPendingTicks)
        --mpClock->muPendingTicks;
    mpClock->mfTurnTime += mpClock->mfTickLength;
    // With four ticks to a turn, the fourth call resets the tick count and raises muTurn, which
    // the next AdvanceTurn notices as the end of the turn.
    if (++mpClock->muTickInTurn >= mpClock->muTicksPerTurn)
    {
        mpClock->muTickInTurn = 0;
        mpClock->mfTurnTime = 0.0f;
        ++mpClock->muTurn;
    }
}

bool CNetSession::AdvanceTurn()
{
    if (!mbStarted || !mpClock)
        return false;
    // The clock's turn is cut to a byte to match muCurrentTurn: clock turn 256 equals current turn
    // 0.
    if ((mpClock->muTurn & 0xFF) != muCurrentTurn)
    {
        // Sent before the increment, because Send tags packets with muCurrentTurn; this makes the
        // marker the last packet of the closing turn.
        _broadcastControl(kCodeTurnSent, muCurrentTurn, CPacket::kFlagAtTurn);
        ++muCurrentTurn;
    }
    const bool twoAhead = static_cast<uint8_t>(muCurrentTurn - muFirstBufferedTurn) == kDepth;
    if (twoAhead && maTurnComplete[0] != muExpectedMask)
    {
        // Entered once per wait; later calls must not restart the stopwatch that GetResyncTime
        // reads.
        if (!mbResyncing)
        {
            mbResyncing = true;
            mpClock->PauseClock();
            mpClock->SyncClockToTurn(muCurrentTurn);
            mResyncWatch.Clear();
            mResyncWatch.Start();
        }
        // Returning before _consumeTick leaves the tick unused, so a tick-driven clock cannot move
        // on to another turn while players are missing.
        return false;
    }
    _consumeTick();
    // Executing lowers the distance from 2 to 1, so nothing more runs until the clock's next turn.
    // At the start, turn 0 is executed once the current turn reaches 2.
    if (!twoAhead)
        return false;
    _executeBufferedTurn();
    return true;
}

void CNetSession::_updateResyncAndPause()
{
    if (!mpClock)
        return;
    // A resync comes before pausing: the awaited turn is executed as soon as its last confirmation
    // is in, and a player's pause is applied again on the next call.
    if (mbResyncing)
    {
        if (maTurnComplete[0] != muExpectedMask)
            return;
        _executeBufferedTurn();
        mpClock->ResumeClock();
        mbResyncing = false;
        mResyncWatch.Stop();
        mResyncWatch.Clear();
        return;
    }
    if (muPauseMask)
        mpClock->PauseClock();
    else if (mpClock->mbPaused)
        mpClock->ResumeClock();
}

// ---- game state

void CNetSession::Ready()
{
    // Fixes who must be ready and who must confirm each turn, so every player needs a client by
    // now. It has to be set before this machine's ready packet comes back to _onReady.
    muExpectedMask = _presentMask();
    _broadcastControl(kCodeReady, 0, CPacket::kFlagHoldUntilReady);
    if (mpLayer)
        mpLayer->SetReady(true);
}

void CNetSession::SetPause(bool pause)
{
    const unsigned local = mpLayer ? 1u << (mpLayer->GetLocalId() % kMaxPlayers) : 0;
    // The local bit is set only when the pause broadcast returns through _onPause, so asking for a
    // state already in force sends nothing.
    const bool paused = (muPauseMask & local) != 0;
    if (pause && !paused)
        _broadcastControl(kCodePause, 0, 0);
    else if (!pause && paused)
        _broadcastControl(kCodeResume, 0, 0);
}

void CNetSession::LeaveGame()
{
    if (mpLayer)
        mpLayer->SetReady(false);
    muReadyMask = 0;
    if (mbStarted)
    {
        if (mpClock)
            mpClock->StopClock();
        mbStarted = false;
    }
    muPauseMask = 0;
    // The clients are kept here, since the farewell travels over their links.
    _broadcastControl(kCodePlayerLeft, 0, 0);
}

// Must not run from a packet handler, because it deletes the links that may be handing over that
// packet. The farewell and the flush come first, while the links still exist.
void CNetSession::ResetSession()
{
    LeaveGame();
    if (mpLayer)
    {
        mpLayer->Flush();
        // A count of 1 is just this machine's own client.
        if (muClientCount > 1)
            mpLayer->Disconnect();
    }
    for (std::unique_ptr<CClient>& client : mapClients)
        client.reset();
    muClientCount = 0;
    // This pointed at one of the clients just deleted.
    mpLocalClient = nullptr;
    mbHost = mbEnumerated = mbStarted = mbResyncing = mbTurnCompleteSent = false;
    muHostId = 0;
    muExpectedMask = 0;
    for (unsigned& mask : maTurnComplete)
        mask = 0;
    mResyncWatch.Stop();
    mResyncWatch.Clear();
    // AdvanceTurn compares the clock's turn with muCurrentTurn, so the turn counters and the clock
    // are reset together.
    muCurrentTurn = muFirstBufferedTurn = 0;
    if (mpClock)
    {
        mpClock->StopClock();
        mpClock->Reset();
    }
}

// Being noexcept, a null result makes the new expression skip the constructor and yield null, so
// callers must test for it.
void* CNetSession::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &sessionToken(), 16);
}

void CNetSession::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
