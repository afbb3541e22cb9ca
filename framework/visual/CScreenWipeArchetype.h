#pragma once
// Template of screen wipes: a texture stretched over the frame buffer whose
// texture coordinates zoom about the centre (linearly or eased by an
// exponent) or pan over a set time, shown as a sprite of a placed HUD element.
#include "framework/hud/CHudRef.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class PropertyList;
class Raster;
} // namespace Qorv

class CHudElement;
class CLocatable;

class CScreenWipeArchetype : public CObjectArchetype
{
public:
    enum EWipeType : int32_t
    {
        kWipeZoomLinear = 0,
        kWipeZoomEaseIn = 1,
        kWipeZoomEaseOut = 2,
        kWipePan = 3
    };

    ~CScreenWipeArchetype() override;

    QORV_PLACEABLE_CLASS(CScreenWipeArchetype)
    QORV_CLASS_PROPERTY_LIST(CScreenWipeArchetype)

    CLocatable* MakeLocatable() override { return nullptr; } // a wipe is no locatable

    void SetElement(CHudElement* element) { mElement.Set(element); }
    CHudElement* GetElement() const { return mElement.Get(); } // null when unset or gone

    int32_t meWipeType = kWipeZoomLinear; // "Wipe Type"
    float mfWipeTime = 0.0f;              // "Wipe Time", seconds
    float mfScaleBegin = 0.0f;            // "UV Scalar Begin"
    float mfScaleEnd = 0.0f;              // "UV Scalar End"
    float mfExponent = 0.0f;              // "Exponential Factor"
    float mfOffsetStartX = 0.0f;          // "UV Offset Start X"
    float mfOffsetStartY = 0.0f;          // "UV Offset Start Y"
    float mfOffsetEndX = 0.0f;            // "UV Offset End X"
    float mfOffsetEndY = 0.0f;            // "UV Offset End Y"
    Qorv::Raster* mpRaster = nullptr;     // "Texture"
    uint32_t muLayer = 0;                 // "Layer": the low 16 bits are the sprite's draw layer

protected:
    // Fails without a texture or an element.
    uint32_t _onLink() override;
    CGameObject* _makeObject() override;

private:
    void* mpElementRef = nullptr; // "Attach To Element", as read
    CHudRef<CHudElement> mElement;
};
