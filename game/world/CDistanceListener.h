#pragma once
// Watches the distance between two actors: runs one agent when they come
// within range and another when they part again (exactly at the range nothing
// changes). It starts outside, so actors already in range fire the enter
// agent on the first tick. It marks itself for death as soon as either actor
// is destroyed; scripts make it ("create_distance_listener"). Main thread only.
#include "engine/core/system/Agent.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "game/state/CGameObjectListenerHelper.h"

class CGameOid;

class CDistanceListener : public CGameObject, public CUpdateObject
{
public:
    // Owns both agents (either may be null); activates itself at once.
    CDistanceListener(CGameOid* a, CGameOid* b, float range, Qorv::Agent* onEnter, Qorv::Agent* onLeave);
    ~CDistanceListener() override;
    CDistanceListener(const CDistanceListener&) = delete;
    CDistanceListener& operator=(const CDistanceListener&) = delete;

    QORV_RUNTIME_CLASS(CDistanceListener)

    void DeInit() override;
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    bool IsOutside() const { return mbOutside; }

private:
    Qorv::Agent* mpOnEnter;
    Qorv::Agent* mpOnLeave;
    float mfRangeSq;
    CGameObjectListenerHelper<CGameOid> mA;
    CGameObjectListenerHelper<CGameOid> mB;
    bool mbOutside = true;
};
