#pragma once
// The research menu, one for the game. A least body: it has nothing to show, so the
// player leaves it at once: its done flag, cleared when it opens, is set at
// the first look after opening (the next frame's select update).
#include <cstdint>

class CResearchMenu
{
public:
    static CResearchMenu* GetInstance() { return &sInstance; }

    // Opening clears the done flag; both are logged.
    void SetActive(bool active);
    bool IsActive() const { return mbActive; }
    // Whether the player has left it since it opened.
    bool IsDone();
    // The script's own leave.
    void SetDone() { muDone = 1; }
    // The group of upgrades the screen shows.
    void SetUpgradeGroup(int group);
    int GetUpgradeGroup() const { return miUpgradeGroup; }
    // The whole state back to closed (tests, level flushes).
    void Reset()
    {
        mbActive = false;
        muDone = 0;
        miUpgradeGroup = 0;
    }

private:
    bool mbActive = false;
    uint8_t muDone = 0;
    int miUpgradeGroup = 0;
    static CResearchMenu sInstance;
};
