#pragma once
// Builds one serialised property list: a u32 item count, then per item a
// 32-byte name, a u32 type id and the value in its type's encoding.
#include "engine/core/property/PropertyTypeIds.h"
#include "tools/lib/io/DiscBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

class PropertyListBuilder
{
public:
    PropertyListBuilder& Float(const std::string& name, float value);
    PropertyListBuilder& Int(const std::string& name, int32_t value);
    // Any nonzero value reads as true; tests write 2 to check that.
    PropertyListBuilder& Bool(const std::string& name, uint32_t value);
    PropertyListBuilder& Enum(const std::string& name, int32_t value);
    PropertyListBuilder& Vector(const std::string& name, float x, float y, float z);
    // Four rows of three floats (the fourth column is not stored).
    PropertyListBuilder& Matrix(const std::string& name, const float rows[4][3]);
    PropertyListBuilder& String(const std::string& name, const std::string& text);
    PropertyListBuilder& Texture(const std::string& name, uint32_t handle);
    PropertyListBuilder& Color(const std::string& name, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    PropertyListBuilder& Asset(const std::string& name, uint64_t id);
    PropertyListBuilder& Instance(const std::string& name, uint64_t id);
    // An item with any type id and value bytes, for damaged or unknown items.
    PropertyListBuilder& Raw(const std::string& name, uint32_t type, const std::vector<uint8_t>& value);

    size_t Count() const { return mItems.size(); }
    void Encode(DiscBytes& out) const;

private:
    struct SItem
    {
        std::string name;
        uint32_t type;
        DiscBytes value;
    };
    SItem& _add(const std::string& name, uint32_t type);

    std::vector<SItem> mItems;
};

} // namespace Tools
} // namespace Qorv
