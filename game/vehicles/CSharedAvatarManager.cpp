#include "game/vehicles/CSharedAvatarManager.h"

CSharedAvatarManager CSharedAvatarManager::sInstance;
