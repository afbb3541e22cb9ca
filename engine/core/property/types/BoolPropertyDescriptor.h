#pragma once
// Descriptor of the bool type: a default, set by DEFAULT(v) or a bare
// true / 1 / false / 0.
#include "engine/core/property/PropertyDescriptor.h"

namespace Qorv {

class BoolPropertyDescriptor : public PropertyDescriptor
{
public:
    static constexpr int kMaxTokens = 8;

    uint32_t GetType() const override;
    PropertyDescriptor* Clone() override;
    Property* CreateProperty(bool localStorage) override;
    // False for anything but the accepted forms, also for a string the tokenizer rejects.
    bool ProcessInitString(const char* text) override;
    bool Read(SerialData* data) override;
    bool Write(SerialData* data) override;

    bool GetDefaultValue() const { return mbDefault; }

private:
    bool _apply(char** tokens, int count);

    bool mbDefault = false;
};

} // namespace Qorv
