/*
 * Creates properties, binds them to a name and an address, and puts them in a list. Both public
 * calls go through Make, which returns the property only when the list has accepted it.
 */
#include "framework/CPropertyListHelper.h"

#include "engine/core/Property.h"
#include "engine/core/PropertyFactory.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringProperty.h"

#include <cstdio>

namespace {

Qorv::Property* Make(Qorv::PropertyList& list, uint32_t type, const char* name, void* address)
{
    Qorv::Property* property = Qorv::PropertyFactory::CreateProperty(type, false);
    if (!property) {
        std::fprintf(stderr, "CPropertyListHelper: no property of type %u for \"%s\"\n", type, name);
        return nullptr;
    }
    property->SetName(name);
    property->SetAddress(address);
    // A refused property belongs to no list, so it is destroyed here.
    if (!list.AddProperty(property)) {
        std::fprintf(stderr, "CPropertyListHelper: \"%s\" is in the list already\n", name);
        Qorv::PropertyFactory::DestroyProperty(property);
        return nullptr;
    }
    return property;
}

} // namespace

bool CPropertyListHelper::Add(Qorv::PropertyList& list, uint32_t type, const char* name, void* address)
{
    return Make(list, type, name, address) != nullptr;
}

bool CPropertyListHelper::AddString(Qorv::PropertyList& list, const char* name, char* address, unsigned int capacity)
{
    Qorv::Property* property = Make(list, kTypeString, name, address);
    // The capacity can only be set on an accepted property, as Make returns null for the rest.
    if (property)
        static_cast<Qorv::StringProperty*>(property)->SetCapacity(capacity);
    return property != nullptr;
}
