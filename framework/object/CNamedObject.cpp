/*
 * Keeps an object's name and its registry entry in step. Loading writes "Start Enabled" into one
 * byte shared by all objects; _onPostStuff then takes the current stream name, registers the
 * object and turns that byte into the object's own flag. SetName moves an existing entry, and the
 * destructor takes the object out of the registry.
 */
#include "framework/object/CNamedObject.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/types/BoolProperty.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <cstdio>
#include <cstring>

namespace {

Qorv::PropertyList sNamedObjectList;

} // namespace

QORV_DEFINE_RUNTIME_CLASS(CNamedObject)
QORV_DEFINE_GETAS(CNamedObject, CGameObject)
QORV_REGISTER_PROPERTY_LIST_OF(CNamedObject, sNamedObjectList)
bool CNamedObject::sbStartEnabled = false;

void CNamedObject::InitPropertyList()
{
    sNamedObjectList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Start Enabled", &sbStartEnabled);
}

CNamedObject::CNamedObject()
{
    std::strcpy(macName, "NONAME");
}

CNamedObject::~CNamedObject()
{
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->RemoveObject(this);
}

// The registry keys on this very field: a registered object is re-registered
// under its new name, else its entry would sit in the wrong bucket.
void CNamedObject::SetName(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    const bool registered = registry && registry->GetObjectByName(macName) == this;
    if (registered)
        registry->RemoveObject(this);
    std::strncpy(macName, name ? name : "", kNameLength);
    // strncpy writes no terminator when the source has 31 characters or more.
    macName[kNameLength] = '\0';
    if (registered)
        registry->AddObject(this);
}

void CNamedObject::GenerateName(const char* base, unsigned int n)
{
    char suffix[16];
    const int suffixLength = std::snprintf(suffix, sizeof(suffix), "_%x", n);
    // Base "Door" with n = 26 gives "@Door_1a". That suffix has 3 characters, which leaves a
    // buffer of 29, so 28 characters including the "@", and at most 31 in all.
    char name[kNameLength + 1];
    // "@" + base, cut to leave room for the suffix.
    std::snprintf(name, sizeof(name) - static_cast<size_t>(suffixLength), "@%s", base ? base : "");
    std::strcat(name, suffix);
    SetName(name);
}

uint32_t CNamedObject::_onPostStuff()
{
    const uint32_t result = CGameObject::_onPostStuff();
    if (result != 0)
        return result;
    // The name is set first, because the registry files the object under it.
    SetName(CObjectStreamLink::GetCurrentName());
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(this);
    // Must be read during this object's own load, since the next object loaded uses the same byte.
    if (sbStartEnabled)
        _setFlags(kFlagUserEnable);
    return 0;
}

uint32_t CNamedObject::_onInit()
{
    return CGameObject::_onInit();
}
