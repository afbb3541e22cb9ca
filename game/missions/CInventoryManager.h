#pragma once
#include <cstdint>

class CPickupObject;

// The player's progress: counts of general items and of mission data. A
// least body: the counts a save and the game mode need; its level hooks go
// to the call trace.
class CInventoryManager
{
public:
    static constexpr unsigned int kGeneralItems = 64;
    static constexpr unsigned int kMissionSets = 8;
    static constexpr unsigned int kMissionData = 64;
    static constexpr unsigned int kMaps = 4;           // maps 1..4 carry unlocks, side missions and cells
    static constexpr unsigned int kDesignerTypes = 13; // designer types 0..12
    static constexpr unsigned int kAIEventTypes = 12;
    // AI event type 11: damage the on-foot alien took from that designer type.
    static constexpr unsigned int kAIEventDamageToZeth = 11;
    static constexpr unsigned int kUpgradeables = 23;
    static constexpr unsigned int kGuideHints = 54;
    // Mission data counted per mission set (0, and the current map's).
    static constexpr unsigned int kMissionDataEnergyCells = 2;
    static constexpr unsigned int kMissionDataDataCores = 3;

    enum EInventoryItemGeneral : unsigned int
    {
        kItemDamageDealt = 4,
        kItemPKMassLifted = 6,            // mass of the objects lifted by psychokinesis
        kItemBodySnatchSeconds = 8,       // whole seconds spent in snatched bodies
        kItemZombiesMade = 16,            // humans the zombie gun turned
        kItemDNACollected = 33,           // every DNA taken, carried or not
        kItemOnFootDeaths = 34,           // deaths of the on-foot alien
        kItemBodySnatchDeaths = 36,       // snatched bodies that died worn
        kItemPlayTime = 37,               // seconds played
        kItemHighestJetpackAltitude = 38, // units above the ground
        kItemLongestJetpackFlight = 39,   // units
        kItemDistanceWalked = 43,         // whole units
        kItemTotalJetpackDistance = 44,   // units
    };

    // Bonus unlockables: 0 stealth, 2 pick up anything, 3 invulnerable, 4 and 5
    // unlimited fuel, 6 unlimited gun energy, 12 to 15 the alternate costumes,
    // 16 the alien's shrink ray.
    enum EUnlockable : unsigned int
    {
        kUnlockableStealth = 0,
        kUnlockableUnlimitedFuel = 5,
        kUnlockableCostume1 = 12,
        kUnlockableCostume2 = 13,
        kUnlockableCostume3 = 14,
        kUnlockableCostume4 = 15,
        kUnlockableShrinkRay = 16,
        kUnlockableCount = 32,
    };

    // Upgradeables with levels: 0 to 5 the alien's weapons (unlocking one lets
    // the player hold it), 6 the alien's shield (its maximum health), 7 to 11
    // the psychokinesis powers.
    enum EUpgradeable : unsigned int
    {
        kUpgradeableDeepProbe = 0,
        kUpgradeableBallLightning = 1,
        kUpgradeableDisintegrator = 2,
        kUpgradeableIonDetonator = 3,
        kUpgradeableZapper = 4,
        kUpgradeableZombieGun = 5,
        kUpgradeableZethShield = 6,
        kUpgradeablePKCarry = 7,
        kUpgradeablePKHypno = 8,
        kUpgradeablePKBodySnatch = 9,
        kUpgradeablePKTransmog = 10,
        kUpgradeablePKBrainBattle = 11,
    };
    static constexpr unsigned int kUpgradeSets = 4;
    // Run when a set of the upgradeable gains a level.
    using UpgradeCallback = void (*)(EUpgradeable which, unsigned short set, void* user);

    // Names one count: a general item, a designer type's AI event, or a datum
    // of a mission set.
    struct InventoryItemSpec
    {
        explicit InventoryItemSpec(EInventoryItemGeneral item) : muSet(kGeneral), muIndex(item) {}
        InventoryItemSpec(unsigned int missionSet, unsigned int datum) : muSet(missionSet), muIndex(datum) {}
        static constexpr unsigned int kGeneral = 0xFFFFFFFF;
        static constexpr unsigned int kAIEvent = 0xFFFFFFFE;
        static constexpr unsigned int kNone = 0xFFFFFFFD;
        // By group: 0 general item a, 1 AI event b of designer type a (type 8
        // counts as 2), 2 datum b of mission set a; any other group names no
        // item. a and b are read as signed bytes, so a negative or large value
        // names no item either.
        static InventoryItemSpec Create_InventoryItemSpec(int group, int a, int b);
        unsigned int muSet;
        unsigned int muIndex;
        unsigned int muSub = 0;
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
    // The unlock queries answer true while the ini switch "cheatunlockall" is
    // on, unless strict: a strict query reads the stored bit (as a save does).
    void SetUnlockableUnlocked(EUnlockable unlockable, bool unlocked);
    void SetUnlockableSelected(EUnlockable unlockable, bool selected);
    bool IsUnlockableUnlocked(EUnlockable unlockable, bool strict = false) const;
    bool IsUnlockableSelected(EUnlockable unlockable) const;
    unsigned int GetUnlockedMask() const { return muUnlockedMask; }

    // Maps 1..4; other maps are never unlocked and their changes are dropped.
    void SetMapUnlocked(unsigned int map, bool unlocked);
    bool IsMapUnlocked(unsigned int map, bool strict = false) const;
    // The vehicles, like the unlockables: "cheatunlockall" opens them unless strict.
    void SetSaucerUnlocked(bool unlocked) { mbSaucerUnlocked = unlocked; }
    bool IsSaucerUnlocked(bool strict = false) const;
    void SetMechUnlocked(bool unlocked) { mbMechUnlocked = unlocked; }
    bool IsMechUnlocked(bool strict = false) const;
    // Side mission s (0..31) of map 1..4.
    void SetSideMissionUnlocked(unsigned int map, unsigned int mission);
    void SetSideMissionCompleted(unsigned int map, unsigned int mission);
    unsigned int GetSideMissionsUnlocked(unsigned int map) const;
    unsigned int GetSideMissionsCompleted(unsigned int map) const;
    // Counts of AI event types per designer type.
    unsigned int GetAIEventCount(unsigned int designerType, unsigned int event) const;
    void SetAIEventCount(unsigned int designerType, unsigned int event, unsigned int count);
    // Collected energy cells of map 1..4, one bit per cell of the map.
    uint64_t GetEnergyCells(unsigned int map) const;
    void SetEnergyCells(unsigned int map, uint64_t mask);
    // Bit (map - 1) x 6 + zone.
    unsigned int GetLandingZoneMask() const { return muLandingZoneMask; }
    void SetLandingZoneMask(unsigned int mask) { muLandingZoneMask = mask; }
    void SetUpgradeableUnlocked(unsigned int upgradeable, bool unlocked);
    bool IsUpgradeableUnlocked(unsigned int upgradeable, bool strict = false) const;
    // Level of one upgrade set (0 outside the tables). Raising it runs the
    // upgradeable's callback unless notify is false; lowering never does.
    unsigned int GetUpgradeLevel(unsigned int upgradeable, unsigned short set) const;
    void SetUpgradeLevel(unsigned int upgradeable, unsigned short set, unsigned int level, bool notify = true);
    // One callback per upgradeable: a second registration replaces the first.
    // Callbacks survive Reset (their owners outlive a new game's counts).
    void RegisterUpgradeCallback(EUpgradeable upgradeable, UpgradeCallback callback, void* user);
    void UnregisterUpgradeCallback(EUpgradeable upgradeable);
    bool HasUpgradeCallback(unsigned int upgradeable) const
    {
        return upgradeable < kUpgradeables && maUpgradeCallbacks[upgradeable].mpCallback;
    }
    // The user data the upgradeable's callback was registered with, or null.
    void* GetUpgradeCallbackUser(unsigned int upgradeable) const
    {
        return upgradeable < kUpgradeables ? maUpgradeCallbacks[upgradeable].mpUser : nullptr;
    }
    // Cleared while upgrades are applied without telling the player.
    void SetNotifyOnUpgrade(bool notify) { mbNotifyOnUpgrade = notify; }
    bool GetNotifyOnUpgrade() const { return mbNotifyOnUpgrade; }
    // A least body: the collected cell goes to the call trace.
    void OnEnergyCellPickup(CPickupObject* pickup);
    void SetGuideHintUnlocked(unsigned int hint);
    uint64_t GetGuideHintMask() const { return mullGuideHints; }
    // After a save record has been applied.
    void PostLoad();

private:
    unsigned int* _slot(const InventoryItemSpec& spec);

    unsigned int mauGeneral[kGeneralItems] = {};
    unsigned int mauMission[kMissionSets][kMissionData] = {};
    unsigned int muUnlockedMask = 0;
    unsigned int muSelectedMask = 0;
    unsigned int muMapUnlockedMask = 0;
    bool mbSaucerUnlocked = false;
    bool mbMechUnlocked = false;
    unsigned int mauSideUnlocked[kMaps] = {};
    unsigned int mauSideCompleted[kMaps] = {};
    unsigned int mauAIEvents[kDesignerTypes][kAIEventTypes] = {};
    uint64_t maullEnergyCells[kMaps] = {};
    unsigned int muLandingZoneMask = 0;
    bool mabUpgradeables[kUpgradeables] = {};
    unsigned int mauUpgradeLevels[kUpgradeables][kUpgradeSets] = {};
    struct SUpgradeCallback
    {
        UpgradeCallback mpCallback = nullptr;
        void* mpUser = nullptr;
    };
    SUpgradeCallback maUpgradeCallbacks[kUpgradeables] = {};
    uint64_t mullGuideHints = 0;
    bool mbNotifyOnUpgrade = true;
    static CInventoryManager sInstance;
};
