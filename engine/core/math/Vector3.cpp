/*
 * Constant-initialised, so it is ready before any dynamic initialiser runs.
 */
#include "engine/core/math/Vector3.h"

namespace Qorv {

const Vector3 Vector3::ZERO(0.0f, 0.0f, 0.0f);

} // namespace Qorv
