#pragma once
// Type 512: a reference to an asset. The field holds a pointer: the asset, or
// what its handler's resolver computes from it (a texture reference yields
// the texture). In data: the asset's 64-bit id. Asset references resolve while
// the object is read, because the asset chunk is complete by then; an id that
// is not loaded, or names an asset of another type than the property takes,
// leaves null with a warning.
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/ReferenceProperty.h"
#include "engine/core/property/types/ReferencePropertyLocalStorage.h"

namespace Qorv {

class PropertyDescriptor;

namespace Game {

class AssetProperty : public ReferenceProperty<AssetProperty, kPropertyTypeAsset>
{
public:
    Property* Clone() override;
    bool Read(void* object, SerialData* data) override;
    // Writes the id of the asset the field holds, or 0.
    bool Write(const void* object, SerialData* data) override;

    // The asset type name the field takes (a literal, e.g. "ANIM"); null takes
    // any type.
    void SetAssetType(const char* typeName) { mpAssetType = typeName; }
    const char* GetAssetType() const { return mpAssetType; }

private:
    const char* mpAssetType = nullptr;
};

// Keeps the raw id; resolves nothing.
using AssetPropertyLocalStorage = ReferencePropertyLocalStorage<AssetProperty>;

// The factory's functions for this type.
Property* CreateAssetProperty(bool localStorage);
void DestroyAssetProperty(Property* property);
PropertyDescriptor* CreateAssetPropertyDescriptor();
void DestroyAssetPropertyDescriptor(PropertyDescriptor* descriptor);

} // namespace Game
} // namespace Qorv
