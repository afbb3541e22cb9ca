/*
 * Supplies the create and destroy functions of seven property types and registers them with
 * PropertyFactory from one table. Each type brings a pair for its properties, a pair for its
 * descriptors and a function for skipping a value. CoreProperties::Init walks the table on its
 * first call, and from then on the factory holds the function pointers. A file-wide flag is the
 * only shared state; the create and destroy functions do not depend on it.
 */
#include "engine/core/property/CoreProperties.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/property/RangePropertyDescriptor.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/BoolPropertyDescriptor.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/EnumPropertyDescriptor.h"
#include "engine/core/property/types/MatrixProperty.h"
#include "engine/core/property/types/MatrixPropertyDescriptor.h"
#include "engine/core/property/types/StringPropertyDescriptor.h"
#include "engine/core/property/types/StringPropertyLocalStorage.h"
#include "engine/core/property/types/VectorProperty.h"
#include "engine/core/property/types/VectorPropertyDescriptor.h"
#include "engine/core/system/Status.h"

namespace Qorv {

namespace {
// Nothing here sets this back to false, so the table is registered at most once per process. It is
// a plain bool without a lock, so the first call to Init must not overlap another.
bool sbRegistered = false;
}

// The flag chooses between two classes of the same type, and both come back as a Property pointer.
// The caller owns the object and gives it back through DestroyFloatProperty; the other create
// functions below work the same way.
Property* CreateFloatProperty(bool localStorage)
{
    if (localStorage)
        return new FloatPropertyLocalStorage();
    return new FloatProperty();
}

void DestroyFloatProperty(Property* property)
{
    // The object may be of either class, so deleting it through the base pointer needs a virtual
    // destructor in Property. Null does nothing.
    delete property;
}

// Takes no flag, unlike the property's creator: one descriptor class serves both property classes.
PropertyDescriptor* CreateFloatPropertyDescriptor()
{
    return new FloatPropertyDescriptor();
}

void DestroyFloatPropertyDescriptor(PropertyDescriptor* descriptor)
{
    // Needs a virtual destructor in PropertyDescriptor, for the same reason as in
    // DestroyFloatProperty.
    delete descriptor;
}

Property* CreateIntProperty(bool localStorage)
{
    if (localStorage)
        return new IntPropertyLocalStorage();
    return new IntProperty();
}

void DestroyIntProperty(Property* property)
{
    delete property;
}

PropertyDescriptor* CreateIntPropertyDescriptor()
{
    return new IntPropertyDescriptor();
}

void DestroyIntPropertyDescriptor(PropertyDescriptor* descriptor)
{
    delete descriptor;
}

Property* CreateBoolProperty(bool localStorage)
{
    if (localStorage)
        return new BoolPropertyLocalStorage();
    return new BoolProperty();
}

void DestroyBoolProperty(Property* property)
{
    delete property;
}

PropertyDescriptor* CreateBoolPropertyDescriptor()
{
    return new BoolPropertyDescriptor();
}

void DestroyBoolPropertyDescriptor(PropertyDescriptor* descriptor)
{
    delete descriptor;
}

Property* CreateEnumProperty(bool localStorage)
{
    if (localStorage)
        return new EnumPropertyLocalStorage();
    return new EnumProperty();
}

void DestroyEnumProperty(Property* property)
{
    delete property;
}

// The descriptor is built without arguments, so an enumeration's value names have to reach it
// afterwards.
PropertyDescriptor* CreateEnumPropertyDescriptor()
{
    return new EnumPropertyDescriptor();
}

void DestroyEnumPropertyDescriptor(PropertyDescriptor* descriptor)
{
    delete descriptor;
}

Property* CreateVectorProperty(bool localStorage)
{
    if (localStorage)
        return new VectorPropertyLocalStorage();
    return new VectorProperty();
}

void DestroyVectorProperty(Property* property)
{
    delete property;
}

PropertyDescriptor* CreateVectorPropertyDescriptor()
{
    return new VectorPropertyDescriptor();
}

void DestroyVectorPropertyDescriptor(PropertyDescriptor* descriptor)
{
    delete descriptor;
}

Property* CreateMatrixProperty(bool localStorage)
{
    if (localStorage)
        return new MatrixPropertyLocalStorage();
    return new MatrixProperty();
}

void DestroyMatrixProperty(Property* property)
{
    delete property;
}

PropertyDescriptor* CreateMatrixPropertyDescriptor()
{
    return new MatrixPropertyDescriptor();
}

void DestroyMatrixPropertyDescriptor(PropertyDescriptor* descriptor)
{
    delete descriptor;
}

// Both string classes leave through DestroyStringProperty, so whatever either one owns has to be
// released by its destructor.
Property* CreateStringProperty(bool localStorage)
{
    if (localStorage)
        return new StringPropertyLocalStorage();
    return new StringProperty();
}

void DestroyStringProperty(Property* property)
{
    delete property;
}

PropertyDescriptor* CreateStringPropertyDescriptor()
{
    return new StringPropertyDescriptor();
}

void DestroyStringPropertyDescriptor(PropertyDescriptor* descriptor)
{
    // Only for descriptors made with new, such as those of CreateStringPropertyDescriptor.
    delete descriptor;
}

// Status is written on every call, also on a later one that registers nothing. With the default
// argument CopyTo receives null, so it has to accept that.
void CoreProperties::Init(Status* status)
{
    // One table row: the arguments of RegisterPropertyType in the order the call below passes
    // them.
    struct SType
    {
        uint32_t muId;
        const char* mpName;
        PropertyFactory::CreatePropertyFn mpCreate;
        PropertyFactory::DestroyPropertyFn mpDestroy;
        PropertyFactory::CreateDescriptorFn mpCreateDescriptor;
        PropertyFactory::DestroyDescriptorFn mpDestroyDescriptor;
        PropertyFactory::SkipValueFn mpSkip;
    };
    using namespace PropertyStream;
    // Rows are filled by position, so a change to the order of SType's fields must be made in
    // every row. SkipFixed takes 4 for float, int, bool and enum, 12 for the vector and 48 for the
    // matrix; a string's length varies, so its row uses SkipText.
    static const SType kTypes[] = {
        {FloatProperty::kTypeId, "QORV_PROPTYPE_FLOAT", CreateFloatProperty, DestroyFloatProperty,
         CreateFloatPropertyDescriptor, DestroyFloatPropertyDescriptor, SkipFixed<4>},
        {IntProperty::kTypeId, "QORV_PROPTYPE_INT", CreateIntProperty, DestroyIntProperty, CreateIntPropertyDescriptor,
         DestroyIntPropertyDescriptor, SkipFixed<4>},
        {BoolProperty::kTypeId, "QORV_PROPTYPE_BOOL", CreateBoolProperty, DestroyBoolProperty,
         CreateBoolPropertyDescriptor, DestroyBoolPropertyDescriptor, SkipFixed<4>},
        {EnumProperty::kTypeId, "QORV_PROPTYPE_ENUM", CreateEnumProperty, DestroyEnumProperty,
         CreateEnumPropertyDescriptor, DestroyEnumPropertyDescriptor, SkipFixed<4>},
        {VectorProperty::kTypeId, "QORV_PROPTYPE_VECTOR", CreateVectorProperty, DestroyVectorProperty,
         CreateVectorPropertyDescriptor, DestroyVectorPropertyDescriptor, SkipFixed<12>},
        {MatrixProperty::kTypeId, "QORV_PROPTYPE_MATRIX", CreateMatrixProperty, DestroyMatrixProperty,
         CreateMatrixPropertyDescriptor, DestroyMatrixPropertyDescriptor, SkipFixed<48>},
        {StringProperty::kTypeId, "QORV_PROPTYPE_STRING", CreateStringProperty, DestroyStringProperty,
         CreateStringPropertyDescriptor, DestroyStringPropertyDescriptor, SkipText},
    };
    if (!sbRegistered)
    {
        // Set before the loop, so a call to Init made from within a registration would not start a
        // second pass.
        sbRegistered = true;
        for (const SType& type : kTypes)
            PropertyFactory::RegisterPropertyType(type.muId, type.mpName, type.mpCreate, type.mpDestroy,
                                                  type.mpCreateDescriptor, type.mpDestroyDescriptor, type.mpSkip);
    }
    Status(Status::kSuccess, 0).CopyTo(status);
}

} // namespace Qorv
