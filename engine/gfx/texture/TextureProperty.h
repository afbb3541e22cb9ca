#pragma once
// Type 256: a 32-bit texture handle field; one u32 in data.
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/IntProperty.h"

namespace Qorv {

class TextureProperty : public IntProperty
{
public:
    static constexpr uint32_t kTypeId = kPropertyTypeTexture;

    uint32_t GetType() const override { return kTypeId; }
    Property* Clone() override;
};

using TexturePropertyLocalStorage = PropertyLocalStorage<TextureProperty>;

} // namespace Qorv
