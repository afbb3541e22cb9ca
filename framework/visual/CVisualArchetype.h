#pragma once
// A named kind of visual read from the level: it makes visuals of one kind
// (MakeVisual) and carries their distance-fade and distance-cull settings.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/FadeObjectParams.h"

class CLocatable;
class CVisual;
class CVisualObject;

class CVisualArchetype : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CVisualArchetype)
    ~CVisualArchetype() override;

    virtual CLocatable* MakeLocatable(); // MakeVisual: a visual is a locatable
    // A new disabled visual; null when none could be made.
    virtual CVisual* MakeVisual() const = 0;

    // A new visual object that owns a new visual; neither placed, linked nor
    // initialised. Null when no visual could be made.
    CVisualObject* MakeVisualObject();
    const FadeObjectParams& GetFadeParams() const { return mFadeParams; }

    // The object registered under the name, or null; no type check.
    static CNamedObject* GetArchetype(const char* name);

    // The three flags of the archetype being loaded.
    static bool sbUseObjectSizeRatio; // "Use Object Size Ratio"
    static bool sbDisableFade;        // "Disable Fade"
    static bool sbDisableCull;        // "Disable Cull"
    static float sfFadeDistance;      // "Fade Distance"
    static float sfCullDistance;      // "Cull Distance"
    QORV_CLASS_PROPERTY_LIST(CVisualArchetype)

    FadeObjectParams mFadeParams;

protected:
    uint32_t _onPostStuff() override;
};
