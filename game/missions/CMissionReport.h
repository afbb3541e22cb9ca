#pragma once
// The screen that reports a finished mission. A least body: nothing draws
// it; the last one made is the game's, and whether it shows is set from
// outside. Main thread only.
class CMissionReport
{
public:
    CMissionReport() { spInstance = this; }
    ~CMissionReport()
    {
        if (spInstance == this)
            spInstance = nullptr;
    }
    CMissionReport(const CMissionReport&) = delete;
    CMissionReport& operator=(const CMissionReport&) = delete;

    static bool HasInstance() { return spInstance != nullptr; }
    // Null without one.
    static CMissionReport* GetInstance() { return spInstance; }

    bool IsShown() const { return mbShown; }
    void SetShown(bool shown) { mbShown = shown; }
    // The inventory's word that a map was unlocked (or locked again); the
    // success window names it. 0: none.
    void MapUnlocked(int map) { miUnlockedMap = map; }
    int GetUnlockedMap() const { return miUnlockedMap; }

private:
    bool mbShown = false;
    int miUnlockedMap = 0;

    static inline CMissionReport* spInstance = nullptr;
};
