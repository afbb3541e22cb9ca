#include "engine/gfx/texture/RasterBinder.h"

namespace Qorv {

unsigned int RasterBinder::suBindCount = 0;

} // namespace Qorv
