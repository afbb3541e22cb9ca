/*
 * Constant-initialised through the constexpr constructor, so static initialisers elsewhere can
 * read it.
 */
#include "engine/core/math/Vector2.h"

namespace Qorv {

const Vector2 Vector2::ZERO(0.0f, 0.0f);

} // namespace Qorv
