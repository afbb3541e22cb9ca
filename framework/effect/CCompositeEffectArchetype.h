#pragma once
// An effect archetype that plays the effects of the archetypes attached to it
// in the level data together: its definition holds their components, shared
// by reference count, in the order of the attachment list. Attached objects
// that are not effect archetypes are ignored; an attached composite or an
// attached archetype without components fails the link.
#include <cstdint>

#include "framework/effect/CEffectArchetype.h"
#include "framework/object/PlaceableClass.h"

class CCompositeEffectArchetype : public CEffectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CCompositeEffectArchetype)
    ~CCompositeEffectArchetype() override;

protected:
    // Names the definition and takes its id; -1 when the visual step fails.
    uint32_t _onPostStuff() override;
    // Gathers the attached archetypes' components; 0 or -1.
    uint32_t _onLink() override;
};
