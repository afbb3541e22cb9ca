#include "game/missions/mp/MPReferee.h"

#include <lua.hpp>

#include "game/missions/mp/CMPBeacon.h"

namespace {

const luaL_Reg kFunctions[] = {{nullptr, nullptr}};

} // namespace

void MPReferee::Init()
{
    Qorv::CallTrace::Record("MPReferee::Init");
}

void MPReferee::Shutdown()
{
    Qorv::CallTrace::Record("MPReferee::Shutdown");
}

void MPReferee::OnLevelFlush()
{
    Qorv::CallTrace::Record("MPReferee::OnLevelFlush");
    CMPBeacon::OnLevelFlush();
}

void MPReferee::GameRunUpdate(float)
{
    Qorv::CallTrace::Record("MPReferee::GameRunUpdate");
}

void MPReferee::ReportGameOidDying(CGameOid*, EInflictorType)
{
    Qorv::CallTrace::Record("MPReferee::ReportGameOidDying");
}

void MPReferee::ReportMPBeaconChangedOwnership(const CMPBeacon*, int, int) {}

int MPReferee::GetPlayerOutcome(int)
{
    return 0;
}

float MPReferee::GetPlayerScore(int)
{
    return 0.0f;
}

bool MPReferee::IsRoundRunning()
{
    return false;
}

const luaL_Reg* MPReferee::GetFunctions()
{
    return kFunctions;
}
