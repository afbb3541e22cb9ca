/*
 * Compares the squared distance between two actors on each pre-collide update and runs an agent
 * when it crosses the range. The constructor joins the current update manager and DeInit leaves
 * it, while the destructor frees the agents. mbOutside holds the last side seen, so an agent runs
 * once per crossing.
 */
#include "game/world/CDistanceListener.h"

#include "engine/core/math/Vector3.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"
#include "game/actors/CGameOid.h"

QORV_DEFINE_RUNTIME_CLASS(CDistanceListener)
QORV_DEFINE_GETAS(CDistanceListener, CGameObject)

CDistanceListener::CDistanceListener(CGameOid* a, CGameOid* b, float range, Qorv::Agent* onEnter, Qorv::Agent* onLeave)
    : mpOnEnter(onEnter), mpOnLeave(onLeave), mfRangeSq(range * range)
{
    mA.SetPointer(a);
    mB.SetPointer(b);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

CDistanceListener::~CDistanceListener()
{
    delete mpOnEnter;
    delete mpOnLeave;
}

void CDistanceListener::DeInit()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    CGameObject::DeInit();
}

void CDistanceListener::PreCollideUpdate(float)
{
    CGameOid* a = mA.GetPointer();
    CGameOid* b = mB.GetPointer();
    if (!a || !b)
    {
        // Leaving the update list first keeps this from running again before the object is
        // destroyed.
        if (CUpdateManager::spCurrent)
            CUpdateManager::spCurrent->DeactivateObject(this);
        CGameObject::MarkObjectForDeath(this);
        return;
    }
    Qorv::Vector3 pa;
    Qorv::Vector3 pb;
    a->GetProvidedPos(pa);
    b->GetProvidedPos(pb);
    const float dx = pa.x - pb.x;
    const float dy = pa.y - pb.y;
    const float dz = pa.z - pb.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // With range 10 the limit is 100: offsets 6, 8, 0 give exactly 100, which passes neither test
    // and keeps the state.
    if (mbOutside && d2 < mfRangeSq)
    {
        mbOutside = false;
        if (mpOnEnter)
            mpOnEnter->Do(nullptr);
    }
    else if (!mbOutside && d2 > mfRangeSq)
    {
        mbOutside = true;
        if (mpOnLeave)
            mpOnLeave->Do(nullptr);
    }
}
