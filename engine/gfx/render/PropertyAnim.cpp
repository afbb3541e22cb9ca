#include "engine/gfx/render/PropertyAnim.h"

namespace Qorv {

GrowableArraySegmented<PropertyAnim*> PropertyAnim::LoadingManager;

} // namespace Qorv
