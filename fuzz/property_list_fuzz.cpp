// Feeds arbitrary bytes to the property-list reader: one list bound to a
// record holding a field of every engine type, read first into the record and
// then with no object. The reader must fail cleanly on damaged data and never
// write outside the record.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "engine/core/property/types/StringProperty.h"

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

Qorv::PropertyList* _buildList()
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
    Qorv::PropertyFactory::Init();
    Qorv::CoreProperties::Init();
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static Qorv::PropertyList* spList = _buildList();
    SRecord* record = new SRecord(); // on the heap, so an overrun past it is caught
    for (void* object : {static_cast<void*>(record), static_cast<void*>(nullptr)})
    {
        Qorv::MemSerialData data;
        data.Open(const_cast<uint8_t*>(bytes), static_cast<unsigned int>(size), nullptr);
        Qorv::PropertyListSerialize::Read(object, spList, &data);
    }
    delete record;
    return 0;
}
