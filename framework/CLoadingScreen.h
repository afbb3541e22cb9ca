#pragma once
// The screen drawn on its own thread while a level loads.

class CLoadingScreen {
public:
    static void SetFileName(const char* name); // null clears it
    static const char* GetFileName() { return sszFileName; }

    static char sszFileName[256];
};
