#include "engine/gui/ScreenManager.h"

namespace Qorv {

ScreenManager& ScreenManager::Instance()
{
    static ScreenManager sInstance;
    return sInstance;
}

void ScreenManager::Init()
{}

void ScreenManager::Update(float)
{}

void ScreenManager::Render()
{}

} // namespace Qorv
