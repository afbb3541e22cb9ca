#pragma once
// The AI behaviour that walks to an interactable, claims it and plays the
// interaction. A least body: the claim and its release, which the spots rely on.
class CInteractable;

class B_Interact
{
public:
    B_Interact() = default;
    ~B_Interact() { SetInteractable(nullptr); }
    B_Interact(const B_Interact&) = delete;
    B_Interact& operator=(const B_Interact&) = delete;

    // Releases the spot held so far and claims the new one (null: none).
    void SetInteractable(CInteractable* spot);
    // The spot is going away: forget it without touching it.
    void InteractableRemoved() { mpInteractable = nullptr; }
    CInteractable* GetInteractable() const { return mpInteractable; }

private:
    CInteractable* mpInteractable = nullptr;
};
