#include "framework/visual/ShadowBlobManager.h"

bool ShadowBlobManager::sbInitialised = false;
Qorv::Texture* ShadowBlobManager::spTexture = nullptr;
