/*
 * Defines the shared identity matrix, written out row by row.
 */
#include "engine/core/math/Matrix4.h"

namespace Qorv {

const Matrix4 Matrix4::IDENTITY(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

} // namespace Qorv
