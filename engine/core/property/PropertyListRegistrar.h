#pragma once
// The chain of property-list registrants, built before main by static
// registrants, and the start-up step that fills every class's list once all
// property types exist.

namespace Qorv {

class PropertyListRegistrant;

class PropertyListRegistrar
{
public:
    // Runs every registrant's list initialiser, newest registrant first. Call once, after the
    // property types are registered; later calls do nothing.
    static void Init();
    // The newest registrant, or null.
    static PropertyListRegistrant* GetRegistrationList();

private:
    friend class PropertyListRegistrant;
    static void _RegisterRegistrant(PropertyListRegistrant* registrant);
};

} // namespace Qorv
