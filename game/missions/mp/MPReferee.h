#pragma once
// The two-player referee. A least body: its calls go to the call trace.
#include <cstdint>

#include "engine/core/system/CallTrace.h"

class CGameOid;
enum EInflictorType : int32_t;

class MPReferee
{
public:
    static void Init() { Qorv::CallTrace::Record("MPReferee::Init"); }
    static void Shutdown() { Qorv::CallTrace::Record("MPReferee::Shutdown"); }
    static void OnLevelFlush() { Qorv::CallTrace::Record("MPReferee::OnLevelFlush"); }
    static void SystemTickUpdate() { Qorv::CallTrace::Record("MPReferee::SystemTickUpdate"); }
    static void PostCollideUpdate(float) { Qorv::CallTrace::Record("MPReferee::PostCollideUpdate"); }
    static void GameRunUpdate(float) { Qorv::CallTrace::Record("MPReferee::GameRunUpdate"); }
    static void ReportGameOidDying(CGameOid*, EInflictorType)
    {
        Qorv::CallTrace::Record("MPReferee::ReportGameOidDying");
    }
};
