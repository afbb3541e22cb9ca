#pragma once
// The archetype of effects: it owns one engine effect definition, which the
// concrete archetypes fill from their properties, and makes CEffect visuals
// that start instances of it. Read from the level stream like every
// archetype; its own properties are "Is Instanciable" (all instances of the
// first component share one particle system) and "Emitter Sound".
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CVisualArchetype.h"

namespace Qorv {
class EffectDefinition;
}

class CSoundArchetype;

class CEffectArchetype : public CVisualArchetype
{
public:
    CEffectArchetype();
    QORV_RUNTIME_CLASS(CEffectArchetype)
    ~CEffectArchetype() override;

    // A new disabled CEffect of this archetype; null when none could be allocated.
    CVisual* MakeVisual() const override;

    Qorv::EffectDefinition* GetEffectDefinition() const { return mpEffectDefinition; }
    int GetEffectId() const { return miEffectId; }
    // Names the definition after the archetype and takes its engine id; the
    // concrete archetypes call it once the definition is filled.
    void RegisterDefinitionName();

    QORV_CLASS_PROPERTY_LIST(CEffectArchetype)

    Qorv::Vector3 mOffset;                     // "Offset" of the simple archetypes
    bool mbIsInstanciable = false;             // "Is Instanciable"
    CSoundArchetype* mpEmitterSound = nullptr; // "Emitter Sound"
    float mfRandomScaleLow = 0.0f;             // "Random Scale Range (Low)"
    float mfRandomScaleHigh = 0.0f;            // "Random Scale Range (High)"

protected:
    // Copies "Is Instanciable" into the first component; fails (-1) when the
    // emitter sound is a fire-and-forget sound.
    uint32_t _onLink() override;

    Qorv::EffectDefinition* mpEffectDefinition = nullptr; // owned: freed by the destructor
    int miEffectId = 0;
};
