/*
 * Stores the loading screen's file name in a fixed shared buffer.
 */
#include "framework/CLoadingScreen.h"

#include <cstring>

char CLoadingScreen::sszFileName[256] = {};

void CLoadingScreen::SetFileName(const char* name)
{
    if (!name)
    {
        sszFileName[0] = '\0';
        return;
    }
    std::strncpy(sszFileName, name, sizeof(sszFileName) - 1);
    // strncpy writes no terminator when the name has 255 or more characters.
    sszFileName[sizeof(sszFileName) - 1] = '\0';
}
