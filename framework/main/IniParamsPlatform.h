#pragma once
// The platform keys of the ini syntax ("videomode", "dithermode", "dithermat",
// "ditherstartdebug"), which the game's ini reader registers beside its own.

class ParamSection;

// The texts the section fills while it lives (the section owns them).
struct SPlatformInitData
{
    char* mpszVideoMode = nullptr;
    char* mpszDitherMode = nullptr;
    char* mpszDitherMat = nullptr;
};

extern int g_iVideoMode; // "16_1555" 0, "16_4444" 1, "16_565" 2, "32_8888" 3
extern int giDitherMode; // "off" 0, "on" 1, "dynamic" -1
extern bool gbDitherDebug;

// Registers the keys with defaults from the current values; null data does nothing.
void IniParamsPlatform_Initialize(ParamSection* section, SPlatformInitData* data);
// Stores the modes the texts name (any letter case); a text that names none
// leaves its value unchanged. Null does nothing.
void IniParamsPlatform_PostProcess(SPlatformInitData* data);
