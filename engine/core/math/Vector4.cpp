/*
 * Constant-initialised, so its value does not depend on initialisation order.
 */
#include "engine/core/math/Vector4.h"

namespace Qorv {

const Vector4 Vector4::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

} // namespace Qorv
