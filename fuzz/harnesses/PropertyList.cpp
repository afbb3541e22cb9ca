// Feeds arbitrary bytes to the property-list reader: one list bound to a
// record holding a field of every engine type, read first into the record and
// then with no object. The reader must fail cleanly on damaged data and never
// write outside the record.
#include "engine/core/property/PropertyList.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "engine/core/property/types/StringProperty.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <cstddef>
#include <memory>

namespace QorvFuzz {

namespace {

struct SRecord
{
    float mfFloat;
    int32_t miInt;
    bool mbBool;
    int32_t miEnum;
    Qorv::Vector3 mVector;
    Qorv::Matrix4 mMatrix;
    char macShort[4];
    char macName[32];
};

Qorv::PropertyList* buildList()
{
    struct SField
    {
        uint32_t muType;
        const char* mpName;
        size_t muOffset;
    } fields[] = {
        {0, "Float", offsetof(SRecord, mfFloat)},  {1, "Int", offsetof(SRecord, miInt)},
        {2, "Bool", offsetof(SRecord, mbBool)},    {3, "Enum", offsetof(SRecord, miEnum)},
        {4, "Vector", offsetof(SRecord, mVector)}, {5, "Matrix", offsetof(SRecord, mMatrix)},
        {6, "Short", offsetof(SRecord, macShort)}, {6, "Name", offsetof(SRecord, macName)},
    };
    static Qorv::PropertyList list;
    for (const SField& field : fields)
    {
        Qorv::Property* property = Qorv::PropertyFactory::CreateProperty(field.muType, false);
        property->SetName(field.mpName);
        property->SetOffset(static_cast<unsigned int>(field.muOffset));
        if (field.muType == Qorv::StringProperty::kTypeId && field.mpName[0] == 'S')
            static_cast<Qorv::StringProperty*>(property)->SetCapacity(sizeof(SRecord::macShort));
        list.AddProperty(property);
    }
    return &list;
}

} // namespace

bool PropertyList(const uint8_t* bytes, size_t size)
{
    static Qorv::PropertyList* spList = buildList();
    auto record = std::make_unique<SRecord>(); // on the heap, so an overrun past it is caught
    bool accepted = true;
    for (void* object : {static_cast<void*>(record.get()), static_cast<void*>(nullptr)})
    {
        Qorv::MemSerialData data;
        data.Open(const_cast<uint8_t*>(bytes), static_cast<unsigned int>(size), nullptr);
        accepted = Qorv::PropertyListSerialize::Read(object, spList, &data) && accepted;
    }
    return accepted;
}

std::vector<SSeed> PropertyListSeeds()
{
    const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 5, 6}};
    Qorv::Tools::PropertyListBuilder builder;
    builder.Float("Float", 1.5f)
        .Int("Int", -3)
        .Bool("Bool", 1)
        .Enum("Enum", 2)
        .Vector("Vector", 1, 2, 3)
        .Matrix("Matrix", rows)
        .String("Short", "abc")
        .String("Name", "A placed name")
        .Color("Unbound", 1, 2, 3, 4);
    Qorv::Tools::DiscBytes out;
    builder.Encode(out);
    return {{"mixed", out.Bytes()}};
}

} // namespace QorvFuzz
