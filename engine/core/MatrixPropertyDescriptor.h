#pragma once
// Descriptor of the matrix type: no fields; every init string is accepted.
#include "engine/core/PropertyDescriptor.h"

namespace Qorv {

class MatrixPropertyDescriptor : public PropertyDescriptor
{
public:
    uint32_t GetType() const override;
    PropertyDescriptor* Clone() override;
    // A local-storage property starts from the identity.
    Property* CreateProperty(bool localStorage) override;
    bool ProcessInitString(const char*) override { return true; }
};

} // namespace Qorv
