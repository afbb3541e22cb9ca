#include "framework/visual/CLightingStrategy.h"

CLightingStrategy* CLightingStrategy::smpCurrent = nullptr;
