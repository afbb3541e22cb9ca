/*
 * Hands out object ids with the creator in the top byte, from one counter shared by both
 * generators. Init opens the phase for init-time ids; PostInit or a run-time id closes it, and the
 * counter runs on across that change.
 */
#include "game/state/CNetId.h"

#include "game/state/NetQex.h"

bool CNetId::sbInitPhase = false;
uint32_t CNetId::suNextCreator = 0;
uint32_t CNetId::suNextCounter = 0;

namespace {

constexpr uint32_t kCounterMask = 0xFFFFFFu;

} // namespace

void CNetId::Init()
{
    sbInitPhase = true;
    suNextCreator = 0;
    suNextCounter = 0;
}

void CNetId::PostInit()
{
    sbInitPhase = false;
}

uint32_t CNetId::GenerateInitTimeCreatorAssigned()
{
    if (!sbInitPhase)
        return kUnassigned;
    // With two players the first three ids are 0x00000000, 0x01000001 and 0x00000002.
    const uint32_t id = (suNextCreator << 24) | (suNextCounter & kCounterMask);
    ++suNextCounter;
    suNextCreator = (suNextCreator + 1) % NetQex::GetNumPlayers();
    return id;
}

uint32_t CNetId::GenerateRunTime()
{
    sbInitPhase = false;
    const uint32_t id = (NetQex::GetLocalMachineId() << 24) | (suNextCounter & kCounterMask);
    ++suNextCounter;
    return id;
}

bool CNetId::CreatorIsLocal() const
{
    // The creator byte read as signed: the unassigned id's -1 matches no machine.
    const int32_t creator = static_cast<int32_t>(muId) >> 24;
    return creator == static_cast<int32_t>(NetQex::GetLocalMachineId());
}
