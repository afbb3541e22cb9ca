#include "game/ai/behaviors/B_Interact.h"

#include "game/props/CInteractable.h"

void B_Interact::SetInteractable(CInteractable* spot)
{
    if (mpInteractable == spot)
        return;
    if (mpInteractable && mpInteractable->GetActiveBehavior() == this)
        mpInteractable->SetActiveBehavior(nullptr);
    mpInteractable = spot;
    if (spot)
        spot->SetActiveBehavior(this);
}
