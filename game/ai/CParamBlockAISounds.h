#pragma once
// The base of the AI actors' voice-line blocks. It has no properties: level
// data places its subclasses, and an actor takes one through
// SetAISoundsParamBlock. Its class identity lets an archetype check that what
// it names is a voice-line block at all.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockAISounds : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockAISounds)
    ~CParamBlockAISounds() override;
};
