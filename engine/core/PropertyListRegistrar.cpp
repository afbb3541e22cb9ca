/*
 * Init does no work and leaves no state behind.
 */
#include "engine/core/PropertyListRegistrar.h"

namespace Qorv {

void PropertyListRegistrar::Init()
{
}

} // namespace Qorv
