/*
 * Defines the global g_IniData together with its starting values.
 */
#include "framework/hooks/SIniData.h"

SIniData g_IniData = {{}, {}, {}, true, false, 0, false, 1};
