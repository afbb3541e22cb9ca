#pragma once
// Descriptor of the enum type: a table of named values and a default index,
// set from value names joined by '|' (a name starting with '@' is the
// default). Each value is its 0-based position.
#include "engine/core/property/PropertyDescriptor.h"

namespace Qorv {

class EnumPropertyDescriptor : public PropertyDescriptor
{
public:
    static constexpr int kMaxTokens = 256;

    struct SValue
    {
        char macName[PropertyStream::kNameFieldSize];
        int32_t miValue;
    };

    ~EnumPropertyDescriptor() override; // FreeValues

    uint32_t GetType() const override;
    PropertyDescriptor* Clone() override;
    // A local-storage property starts from the value at the default index (0 without values).
    Property* CreateProperty(bool localStorage) override;
    // Always true; a string the tokenizer rejects changes nothing.
    bool ProcessInitString(const char* text) override;
    // A stored count above kMaxTokens is refused as damaged.
    bool Read(SerialData* data) override;
    bool Write(SerialData* data) override;

    // Replaces the table with count zeroed values; false when memory is short.
    bool AllocateValues(unsigned int count);
    void FreeValues();
    bool ValuesAllocated() const { return mpValues != nullptr; }
    unsigned int GetNumValues() const { return muCount; }
    unsigned int GetDefaultValueIndex() const { return muDefaultIndex; }
    // Null when the index is out of range.
    const SValue* GetValue(unsigned int index) const;
    int32_t GetDefaultValue() const;

private:
    SValue* mpValues = nullptr;
    unsigned int muCount = 0;
    unsigned int muDefaultIndex = 0;
};

} // namespace Qorv
