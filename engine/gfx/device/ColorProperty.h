#pragma once
// Type 257: a 4-byte colour field, one byte per channel (red, green, blue,
// alpha in memory order); the same four bytes in data.
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/IntProperty.h"

namespace Qorv {

class ColorProperty : public IntProperty
{
public:
    static constexpr uint32_t kTypeId = kPropertyTypeColor;

    uint32_t GetType() const override { return kTypeId; }
    Property* Clone() override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
};

using ColorPropertyLocalStorage = PropertyLocalStorage<ColorProperty>;

} // namespace Qorv
