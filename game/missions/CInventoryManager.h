#pragma once
// The player's progress: counts of general items and of mission data. A
// least body: the counts a save and the game mode need; its level hooks go
// to the call trace.
class CInventoryManager
{
public:
    static constexpr unsigned int kGeneralItems = 64;
    static constexpr unsigned int kMissionSets = 8;
    static constexpr unsigned int kMissionData = 64;

    enum EInventoryItemGeneral : unsigned int
    {
        kItemDamageDealt = 4,
        kItemPlayTime = 37, // seconds played
    };

    // Bonus unlockables: 0 stealth, 2 pick up anything, 3 invulnerable, 4 and 5
    // unlimited fuel, 6 unlimited gun energy.
    enum EUnlockable : unsigned int
    {
        kUnlockableCount = 32,
    };

    // Names one count: a general item, or a datum of a mission set.
    struct InventoryItemSpec
    {
        explicit InventoryItemSpec(EInventoryItemGeneral item) : muSet(kGeneral), muIndex(item) {}
        InventoryItemSpec(unsigned int missionSet, unsigned int datum) : muSet(missionSet), muIndex(datum) {}
        static constexpr unsigned int kGeneral = 0xFFFFFFFF;
        unsigned int muSet;
        unsigned int muIndex;
    };

    static CInventoryManager* Instance() { return &sInstance; }
    static void Init();
    static void PreLoadStream();
    static void PostLevelLoad();
    static void FlushLevel();

    void Reset();
    // 0 for a spec outside the tables, whose changes are dropped.
    unsigned int GetItemCount(const InventoryItemSpec& spec) const;
    void SetItemCount(const InventoryItemSpec& spec, unsigned int count);
    void SetItemCountIfGreater(const InventoryItemSpec& spec, unsigned int count);
    void IncrementItemCount(const InventoryItemSpec& spec);
    void AddToItemCount(const InventoryItemSpec& spec, unsigned int amount);
    // Unlock and selection bits; an unlockable outside the table is never set.
    void SetUnlockableUnlocked(EUnlockable unlockable, bool unlocked);
    void SetUnlockableSelected(EUnlockable unlockable, bool selected);
    bool IsUnlockableUnlocked(EUnlockable unlockable) const;
    bool IsUnlockableSelected(EUnlockable unlockable) const;

private:
    unsigned int* _slot(const InventoryItemSpec& spec);

    unsigned int mauGeneral[kGeneralItems] = {};
    unsigned int mauMission[kMissionSets][kMissionData] = {};
    unsigned int muUnlockedMask = 0;
    unsigned int muSelectedMask = 0;
    static CInventoryManager sInstance;
};
