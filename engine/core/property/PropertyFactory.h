#pragma once
// The registry of property types. Each entry maps a type id (stored in every
// level file) to the functions that create and destroy its properties and
// descriptors. Types are registered by explicit Init calls during start-up;
// when an id is registered twice the earliest entry wins.
#include <cstdint>

namespace Qorv {

class Property;
class PropertyDescriptor;
class SerialData;
class Status;

class PropertyFactory
{
public:
    using CreatePropertyFn = Property* (*)(bool localStorage);
    using DestroyPropertyFn = void (*)(Property*);
    using CreateDescriptorFn = PropertyDescriptor* (*)();
    using DestroyDescriptorFn = void (*)(PropertyDescriptor*);
    // Reads past one encoded value without storing it; false when the stream ended first.
    using SkipValueFn = bool (*)(SerialData*);

    enum ESkipResult
    {
        kSkipped,
        kCutShort,   // the stream ended inside the value
        kUnknownType, // no type of that id: its size is unknown
        kNoMemory     // the type has no skip function and its scratch property could not be made
    };

    static constexpr unsigned int kTypeNameSize = 32;

    // Reports success when given a status; the entry list needs no set-up.
    static void Init(Status* status = nullptr);

    // Appends an entry (a repeated id is appended too; lookups find the earliest). False when
    // the entry cannot be allocated. skip, when given, must consume exactly what the type's
    // local-storage property reads.
    static bool RegisterPropertyType(uint32_t id, const char* name, CreatePropertyFn create, DestroyPropertyFn destroy,
                                     CreateDescriptorFn createDescriptor, DestroyDescriptorFn destroyDescriptor,
                                     SkipValueFn skip = nullptr);

    // Consumes one value of the type that nothing receives: through the type's skip function,
    // else by reading it into a temporary local-storage property.
    static ESkipResult SkipValue(uint32_t id, SerialData* data);

    // A new property of the type (local-storage class when the flag is set), unnamed, location
    // 0, offset mode. Null when the id is not registered or allocation fails.
    static Property* CreateProperty(uint32_t id, bool localStorage);
    // Destroys through the entry of the property's type. Null is ignored.
    static void DestroyProperty(Property* property);
    static PropertyDescriptor* CreateDescriptor(uint32_t id);
    static void DestroyDescriptor(PropertyDescriptor* descriptor);

    static bool IsRegistered(uint32_t id);
    // The registered name of the type, or null.
    static const char* GetTypeName(uint32_t id);
};

} // namespace Qorv
