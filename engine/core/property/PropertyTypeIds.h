#pragma once
// The type ids of property items, as level data carries them after each
// item's name and as the property factory registers them. The graphics types
// are registered by the graphics library; the ids live here so that every
// reader and the data tools name the same numbers.
#include <cstdint>

namespace Qorv {

enum EPropertyTypeId : uint32_t
{
    kPropertyTypeFloat = 0,
    kPropertyTypeInt = 1,
    kPropertyTypeBool = 2,
    kPropertyTypeEnum = 3,
    kPropertyTypeVector = 4,
    kPropertyTypeMatrix = 5,
    kPropertyTypeString = 6,
    kPropertyTypeTexture = 256,
    kPropertyTypeColor = 257,
    kPropertyTypeAsset = 512,
    kPropertyTypeInstance = 513,
};

} // namespace Qorv
