// Reads arbitrary property lists against the graphics property types: a
// record with a colour and a texture field, read into the record and then
// with no object, and each value read back from what its property writes.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gfx/texture/TextureProperty.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace QorvFuzz {

namespace {

// Each field takes four bytes, at offsets 0 and 4; roundTrip relies on that size when it compares.
struct SRecord
{
    uint8_t mauColor[4];
    uint32_t muTexture;
};

// Adds to a static list, so it may run only once: a second call would add both fields again.
// GfxProperty ensures this by keeping the result in a static of its own.
Qorv::PropertyList* buildList()
{
    static Qorv::PropertyList list;
    const struct
    {
        uint32_t muType;
        const char* mpName;
        size_t muOffset;
    } fields[] = {{Qorv::ColorProperty::kTypeId, "Tint", offsetof(SRecord, mauColor)},
                  {Qorv::TextureProperty::kTypeId, "Skin", offsetof(SRecord, muTexture)}};
    for (const auto& field : fields)
    {
        Qorv::Property* property = Qorv::PropertyFactory::CreateProperty(field.muType, false);
        if (!property)
            std::abort();
        property->SetName(field.mpName);
        property->SetOffset(static_cast<unsigned int>(field.muOffset));
        list.AddProperty(property);
    }
    return &list;
}

// What a property writes, it must read back unchanged.
void roundTrip(Qorv::Property* property, const SRecord& record)
{
    // Has to hold the written form of either property; the same bytes are then opened again from
    // the start for reading.
    uint8_t bytes[16] = {};
    Qorv::MemSerialData out;
    out.Open(bytes, sizeof bytes, nullptr);
    if (!property->Write(&record, &out))
        std::abort();
    SRecord copy = {};
    Qorv::MemSerialData in;
    in.Open(bytes, sizeof bytes, nullptr);
    const size_t offset = property->GetOffset();
    // Only the property's own four bytes are compared, for Skin bytes 4 to 7, because the other
    // field of the copy is still zero.
    if (!property->Read(&copy, &in) || std::memcmp(reinterpret_cast<const uint8_t*>(&copy) + offset,
                                                   reinterpret_cast<const uint8_t*>(&record) + offset, 4) != 0)
        std::abort();
}

} // namespace

bool GfxProperty(const uint8_t* data, size_t size)
{
    static Qorv::PropertyList* spList = buildList();
    // make_unique zeroes the record, so a field the input never sets still has a defined value for
    // roundTrip.
    auto record = std::make_unique<SRecord>();
    bool accepted = true;
    for (void* object : {static_cast<void*>(record.get()), static_cast<void*>(nullptr)})
    {
        Qorv::MemSerialData stream;
        stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
        // Read stands to the left of && so that the pass without an object runs even when the
        // first one failed. The input counts as accepted only if both succeed.
        accepted = Qorv::PropertyListSerialize::Read(object, spList, &stream) && accepted;
    }
    // Done for rejected input as well, with whatever values the record holds by then.
    for (const char* name : {"Tint", "Skin"})
        if (Qorv::Property* property = spList->FindProperty(name))
            roundTrip(property, *record);
    return accepted;
}

// Tint and Skin match the fields from buildList, while Other and Gone name none, so the seed also
// covers values that have no property to go to.
std::vector<SSeed> GfxPropertySeeds()
{
    Qorv::Tools::PropertyListBuilder builder;
    builder.Color("Tint", 255, 128, 0, 200).Texture("Skin", 0x1234).Color("Other", 1, 2, 3, 4).Texture("Gone", 7);
    Qorv::Tools::DiscBytes out;
    builder.Encode(out);
    return {{"color-and-texture", out.Bytes()}};
}

} // namespace QorvFuzz
