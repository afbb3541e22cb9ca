#pragma once
// Type 513: a reference to another placed object. The field holds a pointer;
// in data: the object's 64-bit unique id. Reading only notes the reference
// with the instance linker; the field is filled when the level links its
// objects (null for an id that no object carries).
#include "engine/core/Property.h"

#include <cstdint>

namespace Qorv {

class PropertyDescriptor;

namespace Game {

class InstanceProperty : public Property
{
public:
    static constexpr uint32_t kTypeId = 513;

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    bool Read(void* object, SerialData* data) override;
    // Writes an id of 0: objects carry no way back to their ids here.
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void*, const char*) override { return false; }
    bool ToString(const void*, char*, unsigned int) override { return false; }

    virtual void SetValue(void* object, void* value);
    virtual void* GetValue(const void* object);
};

// Keeps the raw id; registers no link.
class InstancePropertyLocalStorage : public InstanceProperty
{
public:
    Property* Clone() override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    void SetValue(void*, void*) override {}
    void* GetValue(const void*) override { return nullptr; }

    uint64_t GetId() const { return muId; }

private:
    uint64_t muId = 0;
};

// The factory's functions for this type.
Property* CreateInstanceProperty(bool localStorage);
void DestroyInstanceProperty(Property* property);
PropertyDescriptor* CreateInstancePropertyDescriptor();
void DestroyInstancePropertyDescriptor(PropertyDescriptor* descriptor);

} // namespace Game
} // namespace Qorv
