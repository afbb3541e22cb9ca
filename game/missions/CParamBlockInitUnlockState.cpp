#include "game/missions/CParamBlockInitUnlockState.h"

namespace InventoryParams {

bool CParamBlockInitUnlockState::sbUseUnlocks = true;

} // namespace InventoryParams
