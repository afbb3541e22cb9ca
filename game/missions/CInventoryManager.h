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

private:
    unsigned int* _slot(const InventoryItemSpec& spec);

    unsigned int mauGeneral[kGeneralItems] = {};
    unsigned int mauMission[kMissionSets][kMissionData] = {};
    static CInventoryManager sInstance;
};
