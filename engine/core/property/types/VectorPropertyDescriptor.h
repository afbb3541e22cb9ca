#pragma once
// Descriptor of the vector type: a default, set by VECTOR(x, y, z).
#include "engine/core/property/PropertyDescriptor.h"

namespace Qorv {

class VectorPropertyDescriptor : public PropertyDescriptor
{
public:
    static constexpr int kMaxTokens = 8;

    uint32_t GetType() const override;
    PropertyDescriptor* Clone() override;
    Property* CreateProperty(bool localStorage) override;
    bool ProcessInitString(const char* text) override;
    bool Read(SerialData* data) override;
    bool Write(SerialData* data) override;

    // x, y, z.
    const float* GetDefaultValue() const { return mafDefault; }

private:
    float mafDefault[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace Qorv
