/*
 * Gives the ini settings' globals their storage and their starting values.
 */
#include "game/state/QexIni.h"

SQexIniData g_QexIniData;
char g_szCameraParamsName[32] = {};
char g_szStartMissionName[64] = {};
bool g_bReallyStartAfterMission = false;
bool g_bSavedStartAfterMission = false;
