/*
 * Keeps an interaction spot in the spatial grid for as long as it lives, and tells the behaviour
 * using it when it ends.
 */
#include "game/props/CInteractable.h"

#include "framework/physics/CSpacialManager.h"

CInteractable::RemovalHook CInteractable::spRemovalHook = nullptr;

CInteractable::CInteractable(const Qorv::Vector3& position, float yaw, int32_t type, float time, bool startingOnly,
                             bool disableISectSphere)
    : mPosition(position), mfYaw(yaw), miType(type), mfTime(time)
{
    muFlags = static_cast<uint8_t>((startingOnly ? kFlagStartingOnly : 0) |
                                   (disableISectSphere ? kFlagDisableISectSphere : 0));
    if (CSpacialManager* grid = CSpacialManager::Instance())
    {
        mpSpatialRecord = grid->AddObject(this, CSpacialManager::kInteractable, Qorv::Vector3(0.0f, 0.0f, 0.0f));
        // The record is added first and then moved to the spot's position.
        if (mpSpatialRecord)
            grid->UpdateObject(mpSpatialRecord, mPosition);
    }
}

CInteractable::~CInteractable()
{
    // The grid may already be gone at shutdown.
    if (mpSpatialRecord && CSpacialManager::Instance())
        CSpacialManager::Instance()->RemoveObject(mpSpatialRecord);
    mpSpatialRecord = nullptr;
    // The user must not keep a pointer to freed memory.
    if (B_Interact* user = mpActiveBehavior)
    {
        // Cleared before the hook runs, so the spot already reads as free there.
        mpActiveBehavior = nullptr;
        if (spRemovalHook)
            spRemovalHook(user);
    }
}
