/*
 * Copies the list's name into a fixed field that is always terminated, then links the registrant
 * into the chain once its members are set.
 */
#include "engine/core/property/PropertyListRegistrant.h"

#include <cstring>

#include "engine/core/property/PropertyListRegistrar.h"

namespace Qorv {

PropertyListRegistrant::PropertyListRegistrant(const char* name, InitFn init, PropertyList* list, const void* owner)
    : mpInit(init), mpList(list), mpOwner(owner)
{
    std::strncpy(macName, name ? name : "", sizeof(macName) - 1);
    macName[sizeof(macName) - 1] = '\0';
    PropertyListRegistrar::_RegisterRegistrant(this);
}

} // namespace Qorv
