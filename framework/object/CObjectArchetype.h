#pragma once
// A named template placed in the level data from which live objects are made
// at run time. Concrete archetypes supply _makeObject; MakeObject names the
// new object "@<archetype>_<counter in hex>" and initialises it.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CLocatable;

class CObjectArchetype : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CObjectArchetype)
    ~CObjectArchetype() override;

    // An instance seen as a locatable; null when none was made or it is no locatable.
    virtual CLocatable* MakeLocatable();

    // The archetype registered under name; null when absent or the object is no archetype.
    static CObjectArchetype* GetArchetype(const char* name);

    // A new initialised instance, not placed, managed or registered; null when the
    // archetype makes nothing or the instance fails to initialise (it is then deleted).
    CGameObject* MakeObject();

    // Advanced once for every named instance made by any archetype; never reset.
    static uint32_t suObjectCounter;

protected:
    uint32_t _onPostStuff() override;
    // A bare instance of the archetype's object class; null in the base class.
    virtual CGameObject* _makeObject() { return nullptr; }
};
