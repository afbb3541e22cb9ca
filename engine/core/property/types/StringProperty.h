#pragma once
// Type 6: a fixed-size character array inside the object; in data a u32
// length n and n bytes of text without a terminator.
//
// The binding carries the field's capacity (32 bytes unless the class says
// otherwise): a stored text keeps at most capacity - 1 characters and the rest
// of its bytes are consumed and dropped, so data can never overrun the field
// nor put later items out of step.
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyTypeIds.h"

namespace Qorv {

class StringProperty : public Property
{
public:
    static constexpr uint32_t kTypeId = kPropertyTypeString;
    static constexpr unsigned int kDefaultCapacity = 32;

    ~StringProperty() override;

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void* object, const char* text) override;
    // "" for a missing value; fails unless the text and its terminator fit.
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    // Copies at most capacity - 1 characters and terminates; null empties the field.
    virtual void SetValue(void* object, const char* text);
    // The field's address (null only for a local-storage property without text).
    virtual const char* GetValue(const void* object);

    // Bytes in the bound field, terminator included.
    void SetCapacity(unsigned int capacity);
    unsigned int GetCapacity() const { return muCapacity; }

protected:
    void _copyCapacityTo(StringProperty* clone) const;
    // The text a field in a class-wide record held when it was bound.
    void _noteBoundDefault() override;
    void _restoreBoundDefault() const override;

private:
    unsigned int muCapacity = kDefaultCapacity;
    char* mpBoundDefault = nullptr;
};

} // namespace Qorv
