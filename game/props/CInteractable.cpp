#include "game/props/CInteractable.h"

#include "engine/core/containers/FixedArray.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/behaviors/B_Interact.h"
#include "game/ai/CAnimObjectAIArchetype.h"

CInteractable::CInteractable(const Qorv::Vector3& position, float yaw, int32_t type, float time, bool startingOnly,
                             bool disableISectSphere)
    : mPosition(position), mfYaw(yaw), miType(type), mfTime(time)
{
    muFlags = static_cast<uint8_t>((startingOnly ? kFlagStartingOnly : 0) |
                                   (disableISectSphere ? kFlagDisableISectSphere : 0));
    if (CSpacialManager* grid = CSpacialManager::Instance())
    {
        mpSpatialRecord = grid->AddObject(this, CSpacialManager::kInteractable, Qorv::Vector3(0.0f, 0.0f, 0.0f));
        if (mpSpatialRecord)
            grid->UpdateObject(mpSpatialRecord, mPosition);
    }
}

CInteractable::~CInteractable()
{
    if (mpSpatialRecord && CSpacialManager::Instance())
        CSpacialManager::Instance()->RemoveObject(mpSpatialRecord);
    mpSpatialRecord = nullptr;
    // The user must not keep a pointer to freed memory.
    if (B_Interact* user = mpActiveBehavior)
    {
        mpActiveBehavior = nullptr;
        user->InteractableRemoved();
    }
}

CInteractable* CInteractable::FindNearbyFreeInteractable(const Qorv::Vector3& position, float radius,
                                                         bool excludeStartingOnly,
                                                         const CAnimObjectAIArchetype* archetype)
{
    CSpacialManager* grid = CSpacialManager::Instance();
    if (!grid)
        return nullptr;
    Qorv::FixedArray<void*, kMaxSearchResults> found;
    grid->FindObjects(found, CSpacialManager::kInteractable, position,
                      Qorv::Vector3(radius, kSearchHalfHeight, radius), nullptr, nullptr);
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
