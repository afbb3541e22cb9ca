/*
 * Arms the tank with a generic gun built from the weapon block in the car's parameters. With no
 * block, or one of another kind, it logs an error and returns before a weapon is made, so
 * _installWeapon gets only a matching pair.
 */
#include "game/vehicles/CGameOidAITank.h"

#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/vehicles/CParamBlockAITank.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAITank)
QORV_DEFINE_GETAS(CGameOidAITank, CGameOidAICarArmed)

CGameOidAITank::~CGameOidAITank() = default;

void CGameOidAITank::_arm()
{
    Qorv::CallTrace::Record("CGameOidAITank::_onInit");
    CParamBlockWeapon* params = mpCarParams ? mpCarParams->GetWeaponParams() : nullptr;
    if (!params || !params->GetAs(&CParamBlockWeaponGenericGun::s_ClassInfo))
    {
        Qorv::Log::Error("AI", "%s: a tank's \"Weapon Params\" must be a generic gun block", GetName());
        return;
    }
    _installWeapon(new CWeaponGenericGun(), params);
}
