#include "framework/hooks/SIniData.h"

SIniData g_IniData = {{}, {}, {}, true, false, 0, false};

unsigned int g_uNumLocalPlayers = 1;
