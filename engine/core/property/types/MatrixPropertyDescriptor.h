#pragma once
// Descriptor of the matrix type: no fields; every init string is accepted. A
// local-storage property starts from the identity.
#include "engine/core/math/Matrix4.h" // the local-storage form holds one
#include "engine/core/property/PlainPropertyDescriptor.h"
#include "engine/core/property/types/MatrixProperty.h"

namespace Qorv {

using MatrixPropertyDescriptor = PlainPropertyDescriptor<MatrixProperty, MatrixPropertyLocalStorage, true>;

} // namespace Qorv
