/*
 * Takes a human to a spot, starts the interaction within reach and reports itself done when the
 * spot's time runs out. The behaviour and the spot point at each other: SetInteractable makes and
 * breaks that link, and the removal hook clears the behaviour's side when the spot goes first.
 * mePhase moves from walking to interacting once per start, and decides both what Execute does and
 * whether Stop has a pose to undo. The search for a free spot is defined here as well.
 */
#include "game/ai/behaviors/B_Interact.h"

#include "engine/ai/ProcessParameters.h"
#include "engine/core/containers/FixedArray.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Interact.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CInteractable.h"
#include "platform/Log.h"

namespace {

// A spot that goes away tells the behaviour holding it.
void interactableRemoved(B_Interact* user)
{
    user->InteractableRemoved();
}

// Installs the hook during static initialisation; the comma expression only gives the call a value
// to initialise the bool with.
[[maybe_unused]] const bool sbInteractableRemovalHook = (CInteractable::SetRemovalHook(&interactableRemoved), true);

} // namespace

// The search asks the AI's archetype what it can perform, so it lives with the AI.
CInteractable* CInteractable::FindNearbyFreeInteractable(const Qorv::Vector3& position, float radius,
                                                         bool excludeStartingOnly,
                                                         const CAnimObjectAIArchetype* archetype)
{
    CSpacialManager* grid = CSpacialManager::Instance();
    if (!grid)
        return nullptr;
    Qorv::FixedArray<void*, kMaxSearchResults> found;
    grid->FindObjects(found, CSpacialManager::kInteractable, position, Qorv::Vector3(radius, kSearchHalfHeight, radius),
                      nullptr, nullptr);
    // The first spot that passes every test wins, in the order the grid returned them, which need
    // not be the nearest. A null archetype skips the type test.
    for (int32_t i = 0; i < found.GetCount(); ++i)
    {
        CInteractable* spot = static_cast<CInteractable*>(found[i]);
        if (excludeStartingOnly && spot->IsStartingOnly())
            continue;
        if (!spot->IsFree())
            continue;
        if (archetype && !archetype->CanInteractWithType(spot->miType))
            continue;
        return spot;
    }
    return nullptr;
}

B_Interact::B_Interact() : B_Base(GameAIProcess::DefaultAIProcessParameters())
{}

B_Interact::B_Interact(const CParamBlockBehavior_Interact* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{
    CNamedObject* named = block && CObjectRegistry::spCurrentManager
                              ? CObjectRegistry::spCurrentManager->GetObjectByName(block->macInteractTargetName)
                              : nullptr;
    auto* prop = named ? static_cast<CGameOidProp*>(named->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    // A spot already in use is refused by SetInteractable, which leaves none held, and the first
    // Execute then ends the behaviour.
    if (CInteractable* spot = prop ? prop->GetInteractable() : nullptr)
        SetInteractable(spot);
}

B_Interact::~B_Interact()
{
    // Gives up the claim, so the spot does not keep a pointer to a destroyed behaviour.
    SetInteractable(nullptr);
}

void B_Interact::SetInteractable(CInteractable* spot)
{
    if (mpInteractable == spot)
        return;
    // The claim is cleared only if it is still this behaviour's own, so another user's is left
    // standing.
    if (mpInteractable && mpInteractable->GetActiveBehavior() == this)
        mpInteractable->SetActiveBehavior(nullptr);
    mpInteractable = nullptr;
    // A spot tells only its one user when it goes: a second holder would be left pointing at freed memory.
    if (!spot || !spot->IsFree())
        return;
    mpInteractable = spot;
    // The type is kept apart from the pointer, so Stop can still ask for the right transition
    // after the spot has gone.
    miInteractableType = spot->GetType();
    spot->SetActiveBehavior(this);
}

void B_Interact::Start(Qorv::ProcessParameters&)
{
    mePhase = kPhaseWalking;
}

void B_Interact::Stop(Qorv::ProcessParameters& entry)
{
    // A human still on its way has no pose to get up from.
    if (mePhase != kPhaseInteracting)
        return;
    if (CGameOidAIHuman* human = B_Flee::HumanOf(entry))
        human->AIDesireTransitionFromInteraction(miInteractableType);
}

uint32_t B_Interact::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAIHuman* human = B_Flee::HumanOf(entry);
    if (!human)
        return 0;
    if (!mpInteractable)
    {
        human->BehaviorDone(this);
        return 0;
    }
    const Qorv::Vector3& spot = mpInteractable->GetPosition();
    const float time = mpInteractable->GetTime();
    if (mePhase == kPhaseWalking)
    {
        Qorv::Vector3 at;
        human->GetProvidedPos(at);
        const float dx = spot.x - at.x;
        const float dz = spot.z - at.z;
        // Height is left out: dx = 0.5 and dz = 0.5 give 0.5, which is within reach whatever the
        // difference in y.
        if (dx * dx + dz * dz <= kReachSquared)
        {
            mePhase = kPhaseInteracting;
            Qorv::Log::Debug("AIHuman", "%s interacts with %s", human->GetName(), mpInteractable->GetOwnerName());
            human->AIDesireInteract(mpInteractable);
            // A negative time leaves the timer alone, and the same test below keeps its expiry
            // from being read.
            if (time >= 0.0f)
            {
                mInteractTimer.muDuration = SAITimer::SecondsToMs(time);
                mInteractTimer.Restart();
            }
        }
    }
    // The phase is tested again because it may have changed just above: on the step of arrival the
    // human must not get a move request after the interaction request.
    if (mePhase == kPhaseWalking)
        mMover.Execute(human, CGameOidAI::kMovingWalk0, spot);
    else if (time >= 0.0f && mInteractTimer.HasExpired())
        human->BehaviorDone(this);
    return 0;
}
