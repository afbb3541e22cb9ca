/*
 * Finds archetypes by name in the object registry and makes objects from them. MakeObject takes
 * the bare object from _makeObject, attaches the archetype, gives a named object a generated name
 * and then runs Init.
 */
#include "framework/object/CObjectArchetype.h"

#include "framework/object/CLocatable.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CObjectArchetype)
QORV_SHARED_DEFINITION(CObjectArchetype)
QORV_DEFINE_GETAS(CObjectArchetype, CNamedObject)
uint32_t CObjectArchetype::suObjectCounter = 0;

CObjectArchetype::~CObjectArchetype() = default;

uint32_t CObjectArchetype::_onPostStuff()
{
    return CNamedObject::_onPostStuff();
}

CObjectArchetype* CObjectArchetype::GetArchetype(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    // Without a current registry the result is null, as for an unknown name.
    CNamedObject* object = registry ? registry->GetObjectByName(name) : nullptr;
    // A name that finds an object of another class finds no archetype.
    return object ? static_cast<CObjectArchetype*>(object->GetAs(&s_ClassInfo)) : nullptr;
}

CGameObject* CObjectArchetype::MakeObject()
{
    CGameObject* object = _makeObject();
    if (!object)
        return nullptr;
    // Archetype and name are set before Init, so the object's initialisation can already use them.
    object->SetArchetype(*this);
    // The counter is shared by all archetypes and rises for named objects: archetype "Crate" at
    // count 10 gives "@Crate_a".
    if (auto* named = static_cast<CNamedObject*>(object->GetAs(&CNamedObject::s_ClassInfo)))
        named->GenerateName(GetName(), suObjectCounter++);
    if (object->Init() != 0)
    {
        Qorv::Log::Error("CObjectArchetype", "%s: the new object failed to initialise", GetName());
        // The failed object is not returned to the caller, so it is deleted here.
        delete object;
        return nullptr;
    }
    return object;
}

CLocatable* CObjectArchetype::MakeLocatable()
{
    CGameObject* object = MakeObject();
    return object ? static_cast<CLocatable*>(object->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
}
