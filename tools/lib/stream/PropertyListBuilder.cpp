/*
 * Collects named, typed properties and writes them out as one list. Each typed method appends an
 * item through _add, encodes the value at once into the item's own buffer and returns the builder
 * for chaining. Encode later joins the items in the order they were added; repeated names are kept
 * as separate items.
 */
#include "tools/lib/stream/PropertyListBuilder.h"

namespace Qorv {
namespace Tools {

// The reference points into mItems, so it must be used before the next _add, which may move the
// items.
PropertyListBuilder::SItem& PropertyListBuilder::_add(const std::string& name, uint32_t type)
{
    mItems.push_back(SItem{name, type, DiscBytes()});
    return mItems.back();
}

PropertyListBuilder& PropertyListBuilder::Float(const std::string& name, float value)
{
    _add(name, kPropertyTypeFloat).value.PutF32(value);
    return *this;
}

PropertyListBuilder& PropertyListBuilder::Int(const std::string& name, int32_t value)
{
    _add(name, kPropertyTypeInt).value.PutS32(value);
    return *this;
}

// Stored as a full 32-bit word and not reduced to 0 or 1.
PropertyListBuilder& PropertyListBuilder::Bool(const std::string& name, uint32_t value)
{
    _add(name, kPropertyTypeBool).value.PutU32(value);
    return *this;
}

PropertyListBuilder& PropertyListBuilder::Enum(const std::string& name, int32_t value)
{
    _add(name, kPropertyTypeEnum).value.PutS32(value);
    return *this;
}

PropertyListBuilder& PropertyListBuilder::Vector(const std::string& name, float x, float y, float z)
{
    DiscBytes& value = _add(name, kPropertyTypeVector).value;
    value.PutF32(x);
    value.PutF32(y);
    value.PutF32(z);
    return *this;
}

// Twelve floats, row by row: the three columns of row 0 come first and row 3 comes last.
PropertyListBuilder& PropertyListBuilder::Matrix(const std::string& name, const float rows[4][3])
{
    DiscBytes& value = _add(name, kPropertyTypeMatrix).value;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            value.PutF32(rows[row][column]);
    return *this;
}

PropertyListBuilder& PropertyListBuilder::String(const std::string& name, const std::string& text)
{
    DiscBytes& value = _add(name, kPropertyTypeString).value;
    // The text carries its own byte length because Encode writes none for a value.
    value.PutU32(static_cast<uint32_t>(text.size()));
    value.PutBytes(text.data(), text.size());
    return *this;
}

PropertyListBuilder& PropertyListBuilder::Texture(const std::string& name, uint32_t handle)
{
    _add(name, kPropertyTypeTexture).value.PutU32(handle);
    return *this;
}

PropertyListBuilder& PropertyListBuilder::Color(const std::string& name, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    DiscBytes& value = _add(name, kPropertyTypeColor).value;
    value.PutU8(r);
    value.PutU8(g);
    value.PutU8(b);
    value.PutU8(a);
    return *this;
}

PropertyListBuilder& PropertyListBuilder::Asset(const std::string& name, uint64_t id)
{
    _add(name, kPropertyTypeAsset).value.PutU64(id);
    return *this;
}

PropertyListBuilder& PropertyListBuilder::Instance(const std::string& name, uint64_t id)
{
    _add(name, kPropertyTypeInstance).value.PutU64(id);
    return *this;
}

// The type and bytes go in as given, with no check that they fit each other.
PropertyListBuilder& PropertyListBuilder::Raw(const std::string& name, uint32_t type, const std::vector<uint8_t>& value)
{
    _add(name, type).value.PutBytes(value);
    return *this;
}

// Appends to out and leaves the builder unchanged, so it can be called again. No value length is
// written: a reader must know each type's size to find the next property, so a Raw value of the
// wrong length would shift everything after it.
void PropertyListBuilder::Encode(DiscBytes& out) const
{
    out.PutU32(static_cast<uint32_t>(mItems.size()));
    for (const SItem& item : mItems)
    {
        out.PutName(item.name);
        out.PutU32(item.type);
        out.PutBytes(item.value.Bytes());
    }
}

} // namespace Tools
} // namespace Qorv
