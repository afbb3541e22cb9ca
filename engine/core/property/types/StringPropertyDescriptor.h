#pragma once
// Descriptor of the string type: a maximum length and a default text, set by
// DEFINESTRING(n, text) with n > 0 and the text no longer than n.
#include "engine/core/property/PropertyDescriptor.h"

namespace Qorv {

class StringPropertyDescriptor : public PropertyDescriptor
{
public:
    static constexpr int kMaxTokens = 8;

    ~StringPropertyDescriptor() override;

    uint32_t GetType() const override;
    PropertyDescriptor* Clone() override;
    // A local-storage property starts from a copy of the default text.
    Property* CreateProperty(bool localStorage) override;
    bool ProcessInitString(const char* text) override;
    bool Read(SerialData* data) override;
    bool Write(SerialData* data) override;

    // Null when there is no default text.
    const char* GetDefaultValue() const { return mpDefault; }
    unsigned int GetMaxLength() const { return muMaxLength; }

private:
    // Replaces the default with a copy (none for null or empty text); false when memory is short.
    bool _setDefault(const char* text);

    char* mpDefault = nullptr;
    unsigned int muMaxLength = 0;
};

} // namespace Qorv
