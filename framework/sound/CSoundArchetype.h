#pragma once
// A named description of a sound; conversations play a line as a sound when
// its tag names one of these.
#include "framework/object/CNamedObject.h"

class CSoundArchetype : public CNamedObject
{
public:
    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;

    // The registry object of that name when it is a sound archetype, else null.
    static CSoundArchetype* GetArchetype(const char* name);

    unsigned int muCategory = 3; // ESoundCategory; voice unless the data says otherwise
    int miSoundType = 1;         // "Sound Type": 0 fire-and-forget, 1 persistent, 2 looping

    static CRuntimeTypeInfo s_ClassInfo;
};
