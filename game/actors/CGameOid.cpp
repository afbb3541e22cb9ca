/*
 * Gives actors their shared death sequence, type lookup, bone attachment of visuals and the
 * registry that lists them. Die first hands the actor to the scoring hook, then sends its
 * Destroyed event and runs the script callback a receiver may have named. The damage switch and
 * the hook are static, so one setting holds for every actor. The registry is a plain array whose
 * entries fill the first guNumGameOids slots and are read by count and index.
 */
#include "game/actors/CGameOid.h"

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisual.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOid)
EventDefinition CGameOid::sDestroyedEvent("Destroyed", CGameOid::s_ClassInfo);

bool CGameOid::sbDamageAllowed = true;
CGameOid::DeathReportHook CGameOid::spDeathReportHook = nullptr;

CGameOid* gGameOidPtrList[CGameOid::kRegistryCapacity];
uint32_t guNumGameOids = 0;
bool guGameOidsInited = false;

CGameOid::CGameOid() = default;

CGameOid::~CGameOid()
{
    Qorv::UnregisterAllReceiversForEvent(GetDestroyedEventID());
}

void* CGameOid::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    return CPlacedLocatable::GetAs(classInfo);
}

CGameOid* CGameOid::FromBodyOwner(CRigidBodyOwner* owner)
{
    // GetAs returns void*, so the cast is right only if it yields the address of the CGameOid
    // part, as CGameOid::GetAs does.
    return owner ? static_cast<CGameOid*>(owner->GetAs(&s_ClassInfo)) : nullptr;
}

void CGameOid::GetTrackingPos(Qorv::Vector3& out) const
{
    out = mPosition;
}

void CGameOid::GetTargetPoint(Qorv::Vector3& out, ETargetPointType) const
{
    out = mPosition;
}

void CGameOid::Die(EInflictorType inflictor)
{
    _sendDeathReport(inflictor);
    _destroyedCallback();
}

void CGameOid::_sendDeathReport(EInflictorType inflictor)
{
    if (spDeathReportHook)
        spDeathReportHook(this, inflictor);
}

void CGameOid::_destroyedCallback()
{
    CGameEvent event(static_cast<CGameObject*>(this), GetDestroyedEventID());
    // A receiver may fill this in while the event is sent; null afterwards means there is no
    // script to call.
    const char* callback = nullptr;
    Qorv::SendEvent(GetDestroyedEventID(), event, &callback);
    if (callback)
    {
        const SScriptArg args[] = {SScriptArg::Object(static_cast<CGameObject*>(this))};
        CScriptCallSeam::Call(callback, args, 1);
    }
}

void CGameOid::MoveVisualToBone(CVisual* visual, const CMesh* mesh, int boneId, const Qorv::Matrix4& offset)
{
    if (!visual || !mesh)
        return;
    const int index = mesh->GetBoneIndex(boneId);
    if (index == -1)
        return;
    Qorv::Matrix4 bone = Qorv::Matrix4::IDENTITY;
    mesh->GetBoneMatrix(index, bone);
    Qorv::Matrix4 placed;
    // The offset stands before the bone in the product; matrix products do not commute, so
    // swapping them would place the visual elsewhere.
    Qorv::MatrixMult(placed, offset, bone);
    Qorv::Vector3 translation;
    Qorv::Vector3 scale;
    Qorv::Quat rotation;
    Qorv::MatrixBreakdown(translation, scale, rotation, placed);
    visual->SetControlPosRot(translation, rotation);
}

bool AddGameOid(CGameOid* oid)
{
    if (!guGameOidsInited)
    {
        for (CGameOid*& entry : gGameOidPtrList)
            entry = nullptr;
        guNumGameOids = 0;
        guGameOidsInited = true;
    }
    if (guNumGameOids >= CGameOid::kRegistryCapacity)
    {
        Qorv::Log::Warning("CGameOid", "\"%s\": the actor registry is full (%u); not registered",
                           oid ? oid->GetName() : "", static_cast<unsigned>(CGameOid::kRegistryCapacity));
        return false;
    }
    // With 511 entries the actor takes slot 511 and the registry is full. Duplicates are not
    // looked for: an actor added twice needs two removals.
    gGameOidPtrList[guNumGameOids++] = oid;
    return true;
}

void RemoveGameOid(CGameOid* oid)
{
    for (uint32_t i = 0; i < guNumGameOids; ++i)
    {
        if (gGameOidPtrList[i] != oid)
            continue;
        // Removing B from A, B, C, D leaves A, D, C. Order is not kept, and a caller removing
        // while it walks upward must look at the same index again.
        --guNumGameOids;
        gGameOidPtrList[i] = gGameOidPtrList[guNumGameOids];
        gGameOidPtrList[guNumGameOids] = nullptr;
        return;
    }
}

uint32_t GetGameOidCount()
{
    return guNumGameOids;
}

CGameOid* GetGameOid(uint32_t index)
{
    return index < guNumGameOids ? gGameOidPtrList[index] : nullptr;
}
