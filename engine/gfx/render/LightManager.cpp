#include "engine/gfx/render/LightManager.h"

namespace Qorv {

void LightManager::Init()
{}

} // namespace Qorv
