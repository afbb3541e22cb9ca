#pragma once
// The perception of an actor on which a script forced a target: it attacks
// the target at every perception and perceives nothing else (but the mech,
// when told to flee it). Made for one actor by CGameOidAI::SetOverrideHostile,
// which owns it; once the target is destroyed the next run hands the actor
// the shared perception back, which destroys this process.
#include "engine/ai/AgentPerceive.h"
#include "framework/object/CGameObjectListener.h"

class CGameOid;

class P_FocusObject : public Qorv::AgentPerceive, public CGameObjectListener
{
public:
    P_FocusObject();
    ~P_FocusObject() override;
    P_FocusObject(const P_FocusObject&) = delete;
    P_FocusObject& operator=(const P_FocusObject&) = delete;

    // Listens to the new object (null: none) and stops listening to the old one.
    void SetFocusObject(CGameOid* object);
    CGameOid* GetFocusObject() const { return mpFocusObject; }
    void SetFleeFromGorbo(bool flee) { mbFleeFromGorbo = flee; }
    bool GetFleeFromGorbo() const { return mbFleeFromGorbo; }

    // Always 0. May destroy this process (see above): nothing of it is touched after that.
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void OnGameObjectDestroyed(CGameObject* object) override;

private:
    CGameOid* mpFocusObject = nullptr;
    bool mbFleeFromGorbo = false;
};
