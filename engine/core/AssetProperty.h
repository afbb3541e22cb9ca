#pragma once
// Type 512: a reference to an asset. The field holds a pointer: the asset, or
// what its handler's resolver computes from it (a texture reference yields
// the texture). In data: the asset's 64-bit id. Asset references resolve while
// the object is read, because the asset chunk is complete by then; an id that
// is not loaded leaves null.
#include "engine/core/Property.h"

#include <cstdint>

namespace Qorv {

class PropertyDescriptor;

namespace Game {

class AssetProperty : public Property
{
public:
    static constexpr uint32_t kTypeId = 512;

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    bool Read(void* object, SerialData* data) override;
    // Writes the id of the asset the field holds, or 0.
    bool Write(const void* object, SerialData* data) override;
    // References have no text form.
    bool FromString(void*, const char*) override { return false; }
    bool ToString(const void*, char*, unsigned int) override { return false; }

    virtual void SetValue(void* object, void* value);
    virtual void* GetValue(const void* object);
};

// Keeps the raw id; resolves nothing.
class AssetPropertyLocalStorage : public AssetProperty
{
public:
    Property* Clone() override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    void SetValue(void*, void*) override {}
    void* GetValue(const void*) override { return nullptr; }

    uint64_t GetId() const { return muId; }
    void SetId(uint64_t id) { muId = id; }

private:
    uint64_t muId = 0;
};

// The factory's functions for this type.
Property* CreateAssetProperty(bool localStorage);
void DestroyAssetProperty(Property* property);
PropertyDescriptor* CreateAssetPropertyDescriptor();
void DestroyAssetPropertyDescriptor(PropertyDescriptor* descriptor);

} // namespace Game
} // namespace Qorv
