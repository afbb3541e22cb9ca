#pragma once
// A placed marker that offers an interactable spot at its position, facing its
// yaw, while it is enabled. Disabling removes the spot (and frees its user);
// enabling again makes a fresh, free one.
#include <cstdint>
#include <memory>

#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"
#include "game/props/CInteractable.h"

class CInteractableLocator : public CLocator
{
public:
    CInteractableLocator() = default;

    QORV_PLACEABLE_CLASS(CInteractableLocator)
    QORV_CLASS_PROPERTY_LIST(CInteractableLocator)
    ~CInteractableLocator() override;

    CInteractable* GetInteractable() const { return mpInteractable.get(); }

    int32_t miInteractableType = 0;
    float mfInteractableTime = 0.0f;
    bool mbStartingOnly = false;
    bool mbDisableISectSphere = false;

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    std::unique_ptr<CInteractable> mpInteractable;
};
