/*
 * Reports saving as enabled on every call; Update ignores its argument.
 */
#include "engine/core/SaveDataManager.h"

namespace Qorv {

void SaveDataManager::Update(float)
{
}

bool SaveDataManager::SavingIsEnabled()
{
    return true;
}

} // namespace Qorv
