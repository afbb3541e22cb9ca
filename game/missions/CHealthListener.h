#pragma once
// Tells a mission script when an actor's health crosses a value: one agent
// runs when the health falls below it, the other when it rises above it again
// (a health equal to the value changes nothing, and each crossing fires once).
// It starts above, so an actor already below fires on the first tick. Once the
// actor is destroyed it marks itself for death without running anything.
// Scripts make it ("set_gameoid_health_callback"); the running mission kills
// it when it ends. Main thread only.
#include "engine/core/system/Agent.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CGameOid;

class CHealthListener : public CGameObject, public CUpdateObject, public CGameObjectListener
{
public:
    // Owns both agents (either may be null); listens to the actor and
    // activates itself at once.
    CHealthListener(CGameOid* actor, float threshold, Qorv::Agent* below, Qorv::Agent* above);
    // Leaves the actor's listeners when it still exists; deletes the agents.
    ~CHealthListener() override;
    CHealthListener(const CHealthListener&) = delete;
    CHealthListener& operator=(const CHealthListener&) = delete;

    static CRuntimeTypeInfo s_ClassInfo;
    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;

    void DeInit() override;
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}
    void OnGameObjectDestroyed(CGameObject* object) override;

    CGameOid* GetActor() const { return mpActor; }
    float GetThreshold() const { return mfThreshold; }
    bool IsAbove() const { return mbAbove; }

private:
    Qorv::Agent* mpBelow;
    Qorv::Agent* mpAbove;
    float mfThreshold;
    CGameOid* mpActor;
    bool mbAbove = true;
};
