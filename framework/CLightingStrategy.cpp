/*
 * Defines the shared pointer to the current lighting strategy, null at start-up.
 */
#include "framework/CLightingStrategy.h"

CLightingStrategy* CLightingStrategy::smpCurrent = nullptr;
