#include "engine/2d/SpriteBankManager.h"

namespace Qorv {

SpriteBankManager& SpriteBankManager::Instance()
{
    static SpriteBankManager sInstance;
    return sInstance;
}

void SpriteBankManager::DestroyAllBanks()
{}

SpriteBank* SpriteBankManager::GetBankByName(const char*) const
{
    return nullptr; // no bank is loaded until the 2D layer's handler exists
}

} // namespace Qorv
