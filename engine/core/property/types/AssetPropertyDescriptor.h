#pragma once
// Descriptor of the asset-reference type: no fields beyond the base; every
// init string is rejected.
#include "engine/core/property/PlainPropertyDescriptor.h"
#include "engine/core/property/types/AssetProperty.h"

namespace Qorv {
namespace Game {

using AssetPropertyDescriptor = PlainPropertyDescriptor<AssetProperty, AssetPropertyLocalStorage, false>;

} // namespace Game
} // namespace Qorv
