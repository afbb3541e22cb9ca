/*
 * Holds one actor to a forced target and listens for that target's destruction. SetFocusObject
 * moves the pointer and the registration together, and the destruction callback empties the
 * pointer, so Execute meets null rather than a dead object. A null target ends the override at the
 * next run.
 */
#include "game/ai/P_FocusObject.h"

#include "engine/ai/ProcessParameters.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/actors/CGameOid.h"
#include "game/state/CSharedAvatarManager.h"

P_FocusObject::P_FocusObject()
    : AgentPerceive(GameAIProcess::PerceiveAIProcessParameters().muFirstParameter,
                    GameAIProcess::PerceiveAIProcessParameters().muFrequency)
{}

P_FocusObject::~P_FocusObject()
{
    // Leaves the target's listeners, which would otherwise keep a pointer to a destroyed process.
    SetFocusObject(nullptr);
}

void P_FocusObject::SetFocusObject(CGameOid* object)
{
    if (object == mpFocusObject)
        return;
    if (mpFocusObject)
        mpFocusObject->RemoveListener(this);
    mpFocusObject = object;
    if (object && !object->AddListener(this))
        mpFocusObject = nullptr; // unheard, it could die unnoticed: no target rather than a stale one
}

void P_FocusObject::OnGameObjectDestroyed(CGameObject*)
{
    // With the pointer dropped, a later SetFocusObject makes no RemoveListener call on the dead
    // object.
    mpFocusObject = nullptr;
}

uint32_t P_FocusObject::Execute(Qorv::ProcessParameters& entry, float)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    CGameOidAI* actor = agent ? agent->GetOwner() : nullptr;
    if (!actor)
        return 0;
    if (!mpFocusObject)
    {
        actor->SetOverrideHostile(nullptr, false); // destroys this process
        return 0;
    }
    if (mbFleeFromGorbo)
    {
        CGameOidLocalAvatar* gorbo = CSharedAvatarManager::Instance()->GetGorboAvatar();
        if (gorbo && gorbo->IsActive())
            actor->ForceFleeFromObject(gorbo);
    }
    if (mpFocusObject)
        actor->ForceAttackObject(mpFocusObject);
    actor->UpdateAIState();
    return 0;
}
