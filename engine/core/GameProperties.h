#pragma once
// The asset (512) and instance (513) reference property types.

namespace Qorv {

class Property;
class PropertyDescriptor;

class GameProperties
{
public:
    // Registers both types with the property factory and lets the unique-id
    // registry start the instance linker.
    static void Init();
};

namespace Game {

Property* CreateAssetProperty(bool localStorage);
void DestroyAssetProperty(Property* property);
PropertyDescriptor* CreateAssetPropertyDescriptor();
void DestroyAssetPropertyDescriptor(PropertyDescriptor* descriptor);
Property* CreateInstanceProperty(bool localStorage);
void DestroyInstanceProperty(Property* property);
PropertyDescriptor* CreateInstancePropertyDescriptor();
void DestroyInstancePropertyDescriptor(PropertyDescriptor* descriptor);

} // namespace Game
} // namespace Qorv
