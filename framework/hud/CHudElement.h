#pragma once
// A placed HUD element: a named game object that owns an engine HUD element
// on one of the two HUD layers. Initialising adds the element to its layer,
// hidden; enabling shows it and activates the object's updates, disabling
// hides it again. Sprites and texts attach their atoms to it. Derived elements
// override the per-frame and the pre-render updates.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

#include <memory>

namespace Qorv {
class HudElement;
class PropertyList;
} // namespace Qorv

class CHudElement : public CNamedObject, public CUpdateObject
{
public:
    CHudElement();
    ~CHudElement() override; // shuts the HUD element down and takes it off its layer

    QORV_PLACEABLE_CLASS(CHudElement)
    // Once per drawn frame while enabled: runs the pre-render update, which does nothing
    // here and drives derived elements such as script menus.
    void PerFrameUpdate(float runTime) override { PreRenderUpdate(runTime); }
    virtual void PreRenderUpdate(float) {}

    // Pixels, not scaled; moves the engine element at once.
    void SetPosition(float x, float y);

    Qorv::HudElement* GetHudElement() const { return mpHudElement.get(); }
    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    unsigned int GetLayer() const { return static_cast<unsigned int>(miLayer); }

    QORV_CLASS_PROPERTY_LIST(CHudElement)

    // "X Position" and "Y Position" of the record being read, in logical units. A record that
    // leaves one out takes the previous element's value.
    struct SInitData
    {
        float mfX = 0.0f;
        float mfY = 0.0f;
    };
    static SInitData sInitData;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    std::unique_ptr<Qorv::HudElement> mpHudElement;
    float mfX = 0.0f;
    float mfY = 0.0f;
    int miXAlignment = 0;                    // "X Alignment"
    int miYAlignment = 2;                    // "Y Alignment"
    int miLayer = 0;                         // "HUD Layer"
    [[maybe_unused]] bool mbOnLayer = false; // not read until the HUD manager places elements on layers
};
