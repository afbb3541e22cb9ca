/*
 * Keeps one session clock that runs from simulation steps, and answers session questions by
 * forwarding to NetGame. PreLoadStream zeroes the clock before a level and PostCollideUpdate then
 * advances it, deriving tick, remainder and turn from the millisecond total. Named messages go
 * straight to script callbacks through one shared helper.
 */
#include "game/state/NetQex.h"

#include "engine/core/system/TimeSync.h"
#include "engine/net/CNetSession.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/net/NetGame.h"
#include "framework/state/GameState.h"
#include "game/state/CNetId.h"

#include <cstdio>

void CNetQexPacketReceiver::ReceivePacket(const Qorv::CPacket&)
{}

namespace NetQex {
namespace {

CNetQexPacketReceiver sReceiver;
SSessionClock sClock = {};

// The script callback "<prefix><name>" with one argument.
void callNamed(const char* prefix, const char* name, const SScriptArg& arg)
{
    char function[256];
    std::snprintf(function, sizeof function, "%s%s", prefix, name ? name : "");
    CScriptCallSeam::Call(function, &arg, 1);
}

void inform(const char* name, const SScriptArg& arg)
{
    // The test comes before both calls, so a script gets the first and last callbacks as a pair or
    // gets neither.
    if (InMultiplayerGame())
        return;
    callNamed("OnFirstMessage_", name, arg);
    callNamed("OnLastMessage_", name, arg);
}

} // namespace

void Init()
{
    Qorv::CNetSession* session = NetGame::GetNetSession();
    if (!session)
        return;
    for (unsigned int type = kFirstGamePacketType; type < kNumPacketTypes; ++type)
        session->RegisterPacketHandler(type, &sReceiver);
}

unsigned int GetNumPacketTypes()
{
    return kNumPacketTypes;
}

void PreLoadStream()
{
    CNetId::Init();
    // This also clears mbValid, so the clock counts as not yet run until the next
    // PostCollideUpdate.
    sClock = {};
}

void PostLevelLoad()
{
    CNetId::PostInit();
}

void SystemTickUpdate()
{
    if (NetGame::IsResyncing())
        (void)NetGame::GetResyncTime();
}

int GetTickLengthMs()
{
    const Qorv::TimeSync* clock = GameState::GetTimeSync();
    // A largest step of 0.03125 s gives 31 ms, since the fraction is dropped.
    return clock ? static_cast<int>(1000.0f * clock->mfMaxStep) : 0;
}

void PostCollideUpdate(float dt)
{
    // Whole milliseconds toward zero; the sum wraps like the 32-bit counter it is.
    const float step = 1000.0f * dt;
    // The range test keeps the float inside int32_t, where the conversion is defined; a step
    // outside it adds nothing.
    const int32_t ms = step > -2.0e9f && step < 2.0e9f ? static_cast<int32_t>(step) : 0; // and not NaN
    sClock.miMilliseconds =
        static_cast<int32_t>(static_cast<uint32_t>(sClock.miMilliseconds) + static_cast<uint32_t>(ms));
    const int tickLength = GetTickLengthMs();
    // A clock with no step gives no ticks rather than a division by zero.
    sClock.miTick = tickLength > 0 ? sClock.miMilliseconds / tickLength : 0;
    // With 100 ms and a 31 ms tick this gives tick 3 and remainder 7, and two players make it turn
    // 1. With no tick length the remainder is the whole total.
    sClock.miTickRemainder = sClock.miMilliseconds - sClock.miTick * tickLength;
    sClock.muTurn = static_cast<uint32_t>(sClock.miTick) % GetNumPlayers();
    sClock.mbValid = 1;
}

void GameRunUpdate(float)
{}

bool InMultiplayerGame()
{
    return NetGame::InMultiplayerGame();
}

unsigned int GetNumPlayers()
{
    const unsigned int players = NetGame::GetNumPlayers();
    return players ? players : 1;
}

unsigned int GetLocalMachineId()
{
    return NetGame::GetSenderID() & 0xFFFFu;
}

const SSessionClock& GetSessionClock()
{
    return sClock;
}

void InformHostOfNetMessage(const char* name, CGameObject* object)
{
    inform(name, SScriptArg::Object(object));
}

void InformHostOfNetMessage(const char* name, const char* argument)
{
    inform(name, SScriptArg::String(argument ? argument : ""));
}

} // namespace NetQex
