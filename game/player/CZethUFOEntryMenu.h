#pragma once
// The saucer-entry menu that opens on a saucer pad: enter the saucer, the
// navigation computer, research, or summon either vehicle. A least body: it
// is never shown; its ring's pick (the current index and the chosen flag)
// is set from outside, and the alien's select update acts on it. The last
// one made is the level's. Main thread only.
class CZethUFOEntryMenu
{
public:
    // The entries by index; any other index only closes the menu.
    enum EEntry : int
    {
        kEntryNone = 0,
        kEntryEnterUfo = 1,
        kEntryStarmap = 2,
        kEntryUnused = 3,
        kEntryResearch = 4,
        kEntrySummonUfo = 5,
        kEntrySummonGorbo = 6,
    };

    CZethUFOEntryMenu() { spInstance = this; }
    ~CZethUFOEntryMenu()
    {
        if (spInstance == this)
            spInstance = nullptr;
    }
    CZethUFOEntryMenu(const CZethUFOEntryMenu&) = delete;
    CZethUFOEntryMenu& operator=(const CZethUFOEntryMenu&) = delete;

    // The level's menu, or null.
    static CZethUFOEntryMenu* GetInstance() { return spInstance; }

    // Opening starts on index 0 with nothing chosen.
    void SetActive(bool open)
    {
        if (open && !mbActive)
        {
            miCurrentIndex = kEntryNone;
            mbChosen = false;
        }
        mbActive = open;
    }
    bool IsActive() const { return mbActive; }
    void SetCurrentIndex(int index) { miCurrentIndex = index; }
    void SetChosen(bool chosen) { mbChosen = chosen; }
    int GetCurrentIndex() const { return miCurrentIndex; }
    bool IsChosen() const { return mbChosen; }

private:
    int miCurrentIndex = kEntryNone;
    bool mbChosen = false;
    bool mbActive = false;

    static inline CZethUFOEntryMenu* spInstance = nullptr;
};
