#include "engine/core/property/PropertyListRegistrar.h"

#include "engine/core/property/PropertyListRegistrant.h"

namespace Qorv {

namespace {

// Constant-initialised, so registrants from any translation unit find it ready.
PropertyListRegistrant* spHead = nullptr;
bool sbInitialised = false;

} // namespace

void PropertyListRegistrar::_RegisterRegistrant(PropertyListRegistrant* registrant)
{
    registrant->SetNextRegistrant(spHead);
    spHead = registrant;
}

PropertyListRegistrant* PropertyListRegistrar::GetRegistrationList()
{
    return spHead;
}

void PropertyListRegistrar::Init()
{
    // A second run would build every list's properties again.
    if (sbInitialised)
        return;
    sbInitialised = true;
    for (PropertyListRegistrant* registrant = spHead; registrant; registrant = registrant->GetNextRegistrant())
    {
        if (registrant->GetInitFunction())
            registrant->GetInitFunction()();
    }
}

} // namespace Qorv
