#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>

#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidGorbo)
QORV_DEFINE_GETAS(CGameOidGorbo, CGameOidLocalAvatar)

void CGameOidGorbo::AddCharge(float amount, bool scripted)
{
    Qorv::CallTrace::Record("CGameOidGorbo::AddCharge", static_cast<int>(amount), scripted ? 1 : 0);
    mfCharge = std::min(mfCharge + amount, mfMaxCharge);
}

void CGameOidGorbo::ForceInstantRespawn()
{
    Qorv::CallTrace::Record("CGameOidGorbo::ForceInstantRespawn");
}
