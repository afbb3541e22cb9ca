#include "engine/core/AssetManager.h"

namespace Qorv {

void AssetManager::Init()
{
}

} // namespace Qorv
