#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/system/CallTrace.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CTriggerZone.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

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

namespace {

CPlacedLocatable* gorboNamedPlacement(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* named = registry ? registry->GetObjectByName(name) : nullptr;
    return named ? static_cast<CPlacedLocatable*>(named->GetAs(&CPlacedLocatable::s_ClassInfo)) : nullptr;
}

} // namespace

CGameOidGorbo::~CGameOidGorbo()
{
    _destroyActionZone();
}

uint32_t CGameOidGorbo::_onInit()
{
    CNamedObject* block = CGameModeMain::GetGorboParamBlock();
    mpParams = block ? static_cast<CParamBlockGorbo*>(block->GetAs(&CParamBlockGorbo::s_ClassInfo)) : nullptr;
    if (CPlacedLocatable* start = gorboNamedPlacement("LOC_GorboStartPos"))
    {
        start->GetProvidedPos(mPosition);
        Qorv::Quat rot;
        start->GetProvidedRot(rot);
        mfYaw = Qorv::muGetYawFromQuat(rot);
    }
    Qorv::Vector3 at;
    CalcEnterExitTriggerPosition(at);
    const float radius = mpParams ? mpParams->mfEntryZoneRadius : 0.0f;
    _makeActionZone(at, radius);
    _initHeatBeam();
    return 0;
}

void CGameOidGorbo::_initHeatBeam()
{
    mpHeatBeam.reset();
    CParamBlockWeaponHeatBeamEyes* block = mpParams ? mpParams->GetHeatBeamParams() : nullptr;
    if (!block)
        return;
    mpHeatBeam.reset(new CWeaponHeatBeamEyes());
    if (!mpHeatBeam->Initialize(this, block, false))
    {
        Qorv::Log::Error("Gorbo", "the heat beam did not take its block");
        mpHeatBeam.reset();
        return;
    }
    mpHeatBeam->SetAttackingAvatar(CPlayer::kAvatarModeGorbo);
    mpHeatBeam->SwitchTo(false);
    Qorv::Log::Info("Gorbo", "heat beam made from \"Heat Beam Params\"");
}

void CGameOidGorbo::PreCollideUpdate(float dt)
{
    if (!mpHeatBeam)
        return;
    const CLocalPlayer* player = IsActive() ? GetLocalPlayer() : nullptr;
    const bool held =
        player && ProtoControls::CheckAction(player->GetLocalPlayerIndex(), ProtoControls::ACTION_GORBO_ATTACK_HELD);
    if (held)
        mpHeatBeam->TriggerPress();
    else
        mpHeatBeam->TriggerRelease();
    mpHeatBeam->UpdatePosition();
    mpHeatBeam->SetAimDirection(Qorv::Vector3(std::sin(mfYaw), 0.0f, std::cos(mfYaw)));
    mpHeatBeam->Update(dt, nullptr);
}

void CGameOidGorbo::_onEnable()
{
    CGameOidLocalAvatar::_onEnable();
    if (mpEntryZone)
        mpEntryZone->Enable();
}

void CGameOidGorbo::_onDisable()
{
    if (mpEntryZone)
        mpEntryZone->Disable();
    CGameOidLocalAvatar::_onDisable();
}

void CGameOidGorbo::_onActivate()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_onActivate");
    mbHatchOpening = false;
}

void CGameOidGorbo::OpenHatch()
{
    Qorv::CallTrace::Record("CGameOidGorbo::OpenHatch");
    if (mbHatchOpening || IsActive())
        return;
    mbHatchOpening = true;
    muHatchOpenedAt = CGameTimer::suGameTimerLowerOrderMilliseconds;
}

bool CGameOidGorbo::IsHatchOpen() const
{
    return mbHatchOpening && CGameTimer::suGameTimerLowerOrderMilliseconds != muHatchOpenedAt;
}

void CGameOidGorbo::_pointInFrame(const Qorv::Vector3& offset, Qorv::Vector3& out) const
{
    const Qorv::Vector3 forward(std::sin(mfYaw), 0.0f, std::cos(mfYaw));
    const Qorv::Vector3 side(forward.z, 0.0f, -forward.x);
    out = mPosition + side * offset.x + Qorv::Vector3(0.0f, offset.y, 0.0f) + forward * offset.z;
}

void CGameOidGorbo::GetEntryFlyToPoint(Qorv::Vector3& out) const
{
    _pointInFrame(mpParams ? mpParams->mEntryFlyToOffsetFromHatch : Qorv::Vector3(), out);
}

void CGameOidGorbo::GetHatchEntryPoint(Qorv::Vector3& out) const
{
    _pointInFrame(mpParams ? mpParams->mExitPointOffsetFromHatch : Qorv::Vector3(), out);
}

void CGameOidGorbo::CalcEnterExitTriggerPosition(Qorv::Vector3& out) const
{
    _pointInFrame(mpParams ? mpParams->mEntryZoneOffset : Qorv::Vector3(), out);
}

bool CGameOidGorbo::CanBeSummoned(const Qorv::Vector3& pos) const
{
    CLandingPad* pad = CLandingPad::FindClosestGorboLandingPad(pos);
    if (!pad || !CSharedAvatarManager::Instance()->IsSwitchToGorboAllowed())
        return false;
    Qorv::Vector3 padPos;
    pad->GetProvidedPos(padPos);
    const Qorv::Vector3 d = mPosition - padPos;
    return Qorv::Dot(d, d) >= kSummonMinRadius * kSummonMinRadius;
}

void CGameOidGorbo::Summon(const Qorv::Vector3& pos)
{
    Qorv::CallTrace::Record("CGameOidGorbo::Summon");
    if (IsActive())
        return;
    CLandingPad* pad = CLandingPad::FindClosestGorboLandingPad(pos);
    if (!pad)
        return;
    pad->Activate(true);
    SetEMPEffect(0.0f);
    mfCharge = mfMaxCharge;
    Qorv::Quat padRot;
    pad->GetProvidedPos(mPosition);
    pad->GetProvidedRot(padRot);
    mfYaw = Qorv::muGetYawFromQuat(padRot);
    mbHatchOpening = false;
    if (mpEntryZone)
    {
        Qorv::Vector3 at;
        CalcEnterExitTriggerPosition(at);
        mpEntryZone->SetControlPos(at);
    }
    pad->Deactivate(0.0f); // it has landed
    Qorv::Log::Info("Gorbo", "summoned to %s", pad->GetName());
}
