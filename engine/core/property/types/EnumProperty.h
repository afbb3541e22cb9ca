#pragma once
// Type 3: a signed 32-bit field holding the enumeration value itself; one
// 4-byte signed integer in data, not compared with any value list.
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/IntProperty.h"

namespace Qorv {

class EnumProperty : public IntProperty
{
public:
    static constexpr uint32_t kTypeId = kPropertyTypeEnum;
    // ToString needs room for any 32-bit value and its sign.
    static constexpr unsigned int kTextSize = 12;

    uint32_t GetType() const override { return kTypeId; }
    Property* Clone() override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;
};

using EnumPropertyLocalStorage = PropertyLocalStorage<EnumProperty>;

} // namespace Qorv
