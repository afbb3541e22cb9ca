#pragma once
// Descriptor of the instance-reference type: no fields beyond the base; every
// init string is rejected.
#include "engine/core/property/PlainPropertyDescriptor.h"
#include "engine/core/property/types/InstanceProperty.h"

namespace Qorv {
namespace Game {

using InstancePropertyDescriptor = PlainPropertyDescriptor<InstanceProperty, InstancePropertyLocalStorage, false>;

} // namespace Game
} // namespace Qorv
