/*
 * Init has an empty body, so calling it changes nothing.
 */
#include "engine/core/PropertyFactory.h"

namespace Qorv {

void PropertyFactory::Init()
{
}

} // namespace Qorv
