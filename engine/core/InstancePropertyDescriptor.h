#pragma once
// Descriptor of the instance-reference type: no fields beyond the base; every
// init string is rejected.
#include "engine/core/PropertyDescriptor.h"

namespace Qorv {
namespace Game {

class InstancePropertyDescriptor : public PropertyDescriptor
{
public:
    uint32_t GetType() const override;
    PropertyDescriptor* Clone() override;
    Property* CreateProperty(bool localStorage) override;
    bool ProcessInitString(const char*) override { return false; }
};

} // namespace Game
} // namespace Qorv
