#pragma once
// Walks a human to an interactable (a bench, a stall) and plays the
// interaction there for the spot's time; a negative time keeps it there until
// something else switches it away. The behaviour claims the spot while it
// holds it, so no other human takes it; a spot that goes away tells it
// (InteractableRemoved) and the behaviour ends at its next step. Any switch
// may leave it, but never one to investigate, and leaving it finishes it;
// a stop after the interaction began asks the human for the transition out
// of the pose.
#include <cstdint>

#include "game/ai/AITimer.h"
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CInteractable;
class CParamBlockBehavior_Interact;

class B_Interact : public B_Base
{
public:
    enum EPhase : uint32_t
    {
        kPhaseWalking = 0,
        kPhaseInteracting = 1,
    };
    static constexpr float kReachSquared = 1.0f; // horizontal

    // No block, no spot: the human's own interactions set one.
    B_Interact();
    // The spot of the prop the block names; none when the name is no prop
    // with an interactable.
    explicit B_Interact(const CParamBlockBehavior_Interact* block);
    ~B_Interact() override;
    B_Interact(const B_Interact&) = delete;
    B_Interact& operator=(const B_Interact&) = delete;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    void Stop(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_Interact"; }
    bool CanSwitchFrom() override { return true; }
    bool CanSwitchFromForInvestigate() override { return false; }
    bool FinishedUponSwitchingFrom() override { return true; }

    // Releases the spot held so far and claims the new one; a spot another
    // behaviour holds is not taken (none is kept).
    void SetInteractable(CInteractable* spot);
    // The spot is going away: forget it without touching it.
    void InteractableRemoved() { mpInteractable = nullptr; }
    CInteractable* GetInteractable() const { return mpInteractable; }
    const CParamBlockBehavior_Interact* GetBlock() const { return mpBlock; } // null when made without one
    int32_t GetInteractableType() const { return miInteractableType; }
    EPhase GetPhase() const { return mePhase; }

private:
    const CParamBlockBehavior_Interact* mpBlock = nullptr;
    EPhase mePhase = kPhaseWalking;
    SAITimer mInteractTimer{0};
    A_MoveSmart mMover;
    CInteractable* mpInteractable = nullptr;
    int32_t miInteractableType = -1;
};
