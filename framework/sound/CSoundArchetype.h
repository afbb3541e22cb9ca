#pragma once
// A named description of a sound; conversations play a line as a sound when
// its tag names one of these.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CSoundArchetype : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CSoundArchetype)

    // The registry object of that name when it is a sound archetype, else null.
    static CSoundArchetype* GetArchetype(const char* name);

    unsigned int muCategory = 3; // ESoundCategory; voice unless the data says otherwise
    int miSoundType = 1;         // "Sound Type": 0 fire-and-forget, 1 persistent, 2 looping
};
