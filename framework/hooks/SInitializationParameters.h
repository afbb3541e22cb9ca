#pragma once
// What the game tells the framework at start-up, before anything else is made
// (GameSpecific::GetInitializationParameters fills it).
#include <cstdint>

struct SInitializationParameters
{
    int miConsoleController = 0;            // physical controller of the system pad
    uint32_t muControllerConfiguration = 0; // control configuration of the system pad
    int miVideoSkipButton = -1;             // -1: any button skips a video
    int miHomeMenuFallbackLanguage = 1;
    bool mbHomeMenuOpaque = true;
    bool mbHomeMenuSaving = true;
};
