#pragma once
// The navigation computer, one for the game. A least body: it has nothing to show, so the
// player leaves it at once: its done flag, cleared when it opens, is set at
// the first look after opening (the next frame's select update).
#include <cstdint>

class CStarmap
{
public:
    static CStarmap* GetInstance() { return &sInstance; }
    // Whether the navigation computer may open: no mission running and the
    // ini switch "disableStarmap" off.
    static bool IsStarmapAllowed();

    // Opening clears the done flag; both are logged.
    void SetActive(bool active);
    bool IsActive() const { return mbActive; }
    // Whether the player has left it since it opened.
    bool IsDone();
    // The whole state back to closed (tests, level flushes).
    void Reset()
    {
        mbActive = false;
        muDone = 0;
    }

private:
    bool mbActive = false;
    uint8_t muDone = 0;
    static CStarmap sInstance;
};
