#pragma once
// Registers the engine's property types with the factory (float, int, bool,
// enum, vector, matrix, string: ids 0 to 6) and declares their per-type
// creators. Runs once during start-up, after PropertyFactory::Init.

namespace Qorv {

class Property;
class PropertyDescriptor;
class Status;

class CoreProperties
{
public:
    // Registers ids 0 to 6; a second call registers nothing. Reports success when given a status.
    static void Init(Status* status = nullptr);
};

Property* CreateFloatProperty(bool localStorage);
void DestroyFloatProperty(Property* property);
PropertyDescriptor* CreateFloatPropertyDescriptor();
void DestroyFloatPropertyDescriptor(PropertyDescriptor* descriptor);

Property* CreateIntProperty(bool localStorage);
void DestroyIntProperty(Property* property);
PropertyDescriptor* CreateIntPropertyDescriptor();
void DestroyIntPropertyDescriptor(PropertyDescriptor* descriptor);

Property* CreateBoolProperty(bool localStorage);
void DestroyBoolProperty(Property* property);
PropertyDescriptor* CreateBoolPropertyDescriptor();
void DestroyBoolPropertyDescriptor(PropertyDescriptor* descriptor);

Property* CreateEnumProperty(bool localStorage);
void DestroyEnumProperty(Property* property);
PropertyDescriptor* CreateEnumPropertyDescriptor();
void DestroyEnumPropertyDescriptor(PropertyDescriptor* descriptor);

Property* CreateVectorProperty(bool localStorage);
void DestroyVectorProperty(Property* property);
PropertyDescriptor* CreateVectorPropertyDescriptor();
void DestroyVectorPropertyDescriptor(PropertyDescriptor* descriptor);

Property* CreateMatrixProperty(bool localStorage);
void DestroyMatrixProperty(Property* property);
PropertyDescriptor* CreateMatrixPropertyDescriptor();
void DestroyMatrixPropertyDescriptor(PropertyDescriptor* descriptor);

Property* CreateStringProperty(bool localStorage);
void DestroyStringProperty(Property* property);
PropertyDescriptor* CreateStringPropertyDescriptor();
void DestroyStringPropertyDescriptor(PropertyDescriptor* descriptor);

} // namespace Qorv
