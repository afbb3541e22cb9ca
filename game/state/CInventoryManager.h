#pragma once
// The player's progress, one store for the game: counters of everything the
// game counts (general items, AI events per designer type, mission data per
// map), the unlock state of upgradeables, unlockables, guide hints, maps,
// landing zones, the saucer and the mech, side missions and energy cells.
// Upgrade levels are never stored: they follow from the counters through the
// requirement tables that the level's requirement blocks fill, and are
// recomputed silently after a saved game is loaded.
//
// Every change is dropped while more than one player plays; queries still
// answer. Keys, indices and bits outside the tables read 0 or false and store
// nothing. Main thread only.
#include <cstdint>

class CPickupObject;

namespace InventoryParams {
struct SRequirementDataBlock;
class CParamBlockMPUpgradeState;
} // namespace InventoryParams

class CInventoryManager
{
public:
    static constexpr unsigned int kGeneralItems = 47; // stored counters 0..46
    static constexpr unsigned int kLastComputedItem = 62;
    static constexpr unsigned int kDesignerTypes = 13; // 0..12
    static constexpr unsigned int kAIEventTypes = 12;  // 0..11
    static constexpr unsigned int kMissionSets = 5;    // 0 all maps, 1..4 a map
    static constexpr unsigned int kMissionData = 5;    // kinds 0..4
    static constexpr unsigned int kMaps = 4;           // maps 1..4
    static constexpr unsigned int kLandingZonesPerMap = 6;
    static constexpr unsigned int kSideMissionsPerMap = 32;
    static constexpr unsigned int kUpgradeables = 23;
    static constexpr unsigned int kUnlockables = 22;
    static constexpr unsigned int kGuideHints = 54;
    static constexpr unsigned int kEnergyCellSlots = 64;
    static constexpr unsigned int kUpgradeSets = 3;
    static constexpr unsigned int kUpgradeLevels = 3;
    static constexpr unsigned int kRequirements = 6;
    static constexpr unsigned int kMaxRequirementCount = 0x7FFF; // the 15-bit count field

    enum EItemGroup : unsigned int
    {
        kGroupGeneral = 0,
        kGroupAIEvent = 1,
        kGroupMissionData = 2,
    };

    enum EInventoryItemGeneral : unsigned int
    {
        kItemDamageDealt = 4,
        kItemPKMassLifted = 6, // mass of the objects lifted by psychokinesis
        kItemBodySnatches = 7,
        kItemBodySnatchSeconds = 8, // whole seconds spent in snatched bodies
        kItemLongestZapChain = 10,
        kItemZombiesMade = 16, // humans the zombie gun turned
        kItemAbductRayDrains = 22,
        kItemMechBatteryRecharges = 32,
        kItemDNACollected = 33,           // every DNA taken, carried or not
        kItemOnFootDeaths = 34,           // deaths of the on-foot alien
        kItemBodySnatchDeaths = 36,       // snatched bodies that died worn
        kItemPlayTime = 37,               // seconds played
        kItemHighestJetpackAltitude = 38, // units above the ground
        kItemLongestJetpackFlight = 39,   // units
        kItemDistanceWalked = 43,         // whole units
        kItemTotalJetpackDistance = 44,   // units
        kItemSaucerDistance = 46,
        kItemNone = 47,          // reads 0
        kItemFirstComputed = 48, // 48..62 are computed on reading
    };

    enum EDesignerType : unsigned int
    {
        kDesignerTypeNone = 0,
        kDesignerTypeCivilian = 2,
        kDesignerTypeFarmer = 8, // counted as a civilian
    };

    // What each counts is given by its reporters: 0 a kill of the type, 3
    // drowned, 4 shrunk, 5 turned zombie, 7 hypnotised, 8 body-snatched, 9
    // abducted, 10 the longest abduction-ray hold in seconds, 11 the damage
    // the on-foot alien took from the type.
    enum EAIEventType : unsigned int
    {
        kAIEventKill = 0,
        kAIEventAbducted = 9,
        kAIEventDamageToZeth = 11,
    };

    enum EMissionSet : unsigned int
    {
        kMissionSetAll = 0,
    };

    enum EMissionData : unsigned int
    {
        kMissionDataStory = 0,
        kMissionDataSide = 1,
        kMissionDataEnergyCells = 2,
        kMissionDataDataCores = 3,
        kMissionDataPercentComplete = 4, // computed on reading
    };

    // Bonus unlockables the game asks about by name.
    enum EUnlockable : unsigned int
    {
        kUnlockableStealth = 0,
        kUnlockableAllWeapons = 1, // unlocks and fully upgrades the weapons
        kUnlockablePKPickupAll = 2,
        kUnlockableInvulnerable = 3,
        kUnlockableUnlimitedFuel = 5,
        kUnlockableUnlimitedAmmo = 6,
        kUnlockableAllMaps = 7,
        kUnlockableCostume1 = 12,
        kUnlockableCostume2 = 13,
        kUnlockableCostume3 = 14,
        kUnlockableCostume4 = 15,
        kUnlockableShrinkRay = 16,
        kUnlockableCount = 22,
    };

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
        kUpgradeableAbductRay = 12,
        kUpgradeableDeathRay = 13,
        kUpgradeableElectroCone = 14,
        kUpgradeablePhaseSplit = 15,
        kUpgradeableSonicBoom = 16,
        kUpgradeableUfoShield = 17,
        kUpgradeableUfoCloak = 18,
        kUpgradeableHeatBeamEyes = 19,
        kUpgradeableSpew = 20,
        kUpgradeableWindbreak = 21,
        kUpgradeableGorboBattery = 22,
    };
    static const char* const saUpgradeableBaseStrings[kUpgradeables];

    // Run when a set of the upgradeable gains a level.
    using UpgradeCallback = void (*)(EUpgradeable which, unsigned short set, void* user);

    // The packed progress key: group in bits 31-24, index in 23-16 and
    // sub-index in 15-8 (0xFF for general items); bits 7-0 carry nothing and
    // are never compared.
    struct InventoryItemSpec
    {
        InventoryItemSpec() : muKey(_pack(kGroupGeneral, 0xFF, 0xFF)) {} // no item
        explicit InventoryItemSpec(EInventoryItemGeneral item) : muKey(_pack(kGroupGeneral, item, 0xFF)) {}
        InventoryItemSpec(EDesignerType type, EAIEventType event)
            : muKey(_pack(kGroupAIEvent, type == kDesignerTypeFarmer ? kDesignerTypeCivilian : type, event))
        {}
        InventoryItemSpec(EMissionSet set, EMissionData data) : muKey(_pack(kGroupMissionData, set, data)) {}
        // The three forms by group; the default key for any other group.
        static InventoryItemSpec Create_InventoryItemSpec(int group, int a, int b);

        unsigned int GetGroup() const { return muKey >> 24; }
        // Read back as signed bytes: 0xFF is -1.
        int GetIndex() const { return static_cast<signed char>((muKey >> 16) & 0xFF); }
        int GetSubIndex() const { return static_cast<signed char>((muKey >> 8) & 0xFF); }
        bool operator==(const InventoryItemSpec& other) const { return (muKey >> 8) == (other.muKey >> 8); }
        bool operator!=(const InventoryItemSpec& other) const { return !(*this == other); }

        uint32_t muKey;

    private:
        static uint32_t _pack(unsigned int group, unsigned int index, unsigned int sub)
        {
            return (group & 0xFF) << 24 | (index & 0xFF) << 16 | (sub & 0xFF) << 8;
        }
    };

    // One requirement: at least count of the item. Count (15 bits) and the
    // hard flag share one word, count in the high bits.
    struct SRequirement
    {
        InventoryItemSpec mItem;
        uint16_t muCountAndHard = 0;
        unsigned int GetCount() const { return muCountAndHard >> 1; }
        bool IsHard() const { return (muCountAndHard & 1) != 0; }
    };
    struct SUpgradeLevel
    {
        SRequirement maRequirements[kRequirements];
        uint32_t muUpgradeType = 0; // the research screen's icon
        uint16_t muNumRequirements = 0;
    };
    struct SUpgradeSet
    {
        SUpgradeLevel maLevels[kUpgradeLevels];
        uint16_t muNumLevels = 0;
        uint16_t muCurrentLevel = 0; // 0: no level reached
    };
    struct Upgradeable
    {
        EUpgradeable meId = kUpgradeableDeepProbe;
        SUpgradeSet maSets[kUpgradeSets];
        uint16_t muSetsAndUnlocked = 0; // number of sets in the high 15 bits, unlocked in bit 0
        uint32_t muTempState = 0;       // 0 none, 1 temporarily unlocked, 2 temporarily locked
        UpgradeCallback mpCallback = nullptr;
        void* mpCallbackData = nullptr;
        unsigned int GetNumSets() const { return muSetsAndUnlocked >> 1; }
        bool IsUnlocked() const { return (muSetsAndUnlocked & 1) != 0; }
    };

    // ---- Life cycle (the game hooks and the save record) ----
    // The store lives for the whole run; Init puts it in its new-game state
    // the first time.
    static void Init();
    static bool IsInited() { return sbInited; }
    // Never null.
    static CInventoryManager* Instance() { return &sInstance; }
    static void PreLoadStream();
    // Recomputes the upgrade levels after a loaded save; then the debug override.
    static void PostLevelLoad();
    // Forgets the two-player upgrade state, which belongs to the level.
    static void FlushLevel();
    // Shows the notice of an upgrade level reached in play (the notice
    // manager installs it); null: no notice.
    using UpgradeNoticeHook = void (*)(unsigned int upgradeable);
    static void SetUpgradeNoticeHook(UpgradeNoticeHook hook) { spUpgradeNoticeHook = hook; }
    void PostSaveGameLoad() { mbRecalculatePending = true; }
    bool IsRecalculatePending() const { return mbRecalculatePending; }
    // New-game state. Registered upgrade callbacks stay: their owners outlive it.
    void Reset();

    // ---- Counters ----
    unsigned int GetItemCount(const InventoryItemSpec& spec) const;
    void SetItemCount(const InventoryItemSpec& spec, unsigned int n);
    void IncrementItemCount(const InventoryItemSpec& spec);
    void AddToItemCount(const InventoryItemSpec& spec, unsigned int n);
    void SetItemCountIfGreater(const InventoryItemSpec& spec, unsigned int n);
    // Also sets any n while the count is 0.
    void SetItemCountIfLessor(const InventoryItemSpec& spec, unsigned int n);

    // ---- Unlock state; strict reads the stored state alone ----
    bool IsUnlockableUnlocked(unsigned int n, bool strict = false) const;
    void SetUnlockState(unsigned int n, bool on);
    bool IsUnlockableSelected(unsigned int n) const;
    void SetUnlockSelection(unsigned int n, bool on);
    bool IsGuideHintUnlocked(unsigned int n, bool strict = false) const;
    void SetGuideHintUnlocked(unsigned int n, bool on = true);
    bool IsMapUnlocked(unsigned int map, bool strict = false) const;
    // Also tells the mission report, when there is one.
    void SetMapUnlocked(unsigned int map, bool on);
    bool IsStarmapUnlocked() const;
    bool IsLandingZoneUnlocked(unsigned int map, unsigned int zone, bool strict = false) const;
    void SetLandingZoneUnlocked(unsigned int map, unsigned int zone, bool on);
    void SetLandingZoneTempUnlocked(unsigned int map, unsigned int zone, bool on);
    void ClearLandingZoneTempUnlocked(unsigned int map, unsigned int zone);
    // The stored mask, bit (map - 1) x 6 + zone, as the save keeps it.
    unsigned int GetLandingZoneMask() const { return muLandingZones; }
    void SetLandingZoneMask(unsigned int mask) { muLandingZones = mask; }
    bool IsSaucerUnlocked(bool strict = false) const;
    void SetSaucerUnlocked(bool on);
    void SetSaucerTempUnlocked(bool on);
    void ClearSaucerTempUnlocked();
    bool IsGorboUnlocked(bool strict = false) const;
    void SetGorboUnlocked(bool on);
    void SetGorboTempUnlocked(bool on);
    void ClearGorboTempUnlocked();
    // Side missions 0..31 of maps 1..4; a larger index reads locked and not
    // completed and stores nothing (logged).
    bool IsSideMissionUnlocked(unsigned int map, unsigned int n, bool strict = false) const;
    void SetSideMissionUnlocked(unsigned int map, unsigned int n, bool on = true);
    bool IsSideMissionCompleted(unsigned int map, unsigned int n) const;
    void SetSideMissionCompleted(unsigned int map, unsigned int n, bool on = true);
    bool IsStoryMissionCompleted(unsigned int map, unsigned int n) const;

    // ---- Energy cells of the loaded map (CMapID's) ----
    // Slot 0..63; a pickup registered twice answers to its lowest slot.
    void RegisterEnergyCell(CPickupObject* pickup, unsigned int index);
    CPickupObject* GetRegisteredEnergyCell(unsigned int index) const;
    void OnEnergyCellPickup(CPickupObject* pickup);
    bool GetEnergyCellHasBeenCollected(uint64_t mask) const;
    void SetEnergyCellHasBeenCollected(uint64_t mask, bool on);
    void GetWhichEnergyCellsHaveBeenCollected(uint64_t* m1, uint64_t* m2, uint64_t* m3, uint64_t* m4) const;
    void SetWhichEnergyCellsHaveBeenCollected(uint64_t m1, uint64_t m2, uint64_t m3, uint64_t m4);

    // ---- Upgrades ----
    bool IsUpgradeableUnlocked(unsigned int u, bool strict = false) const;
    // With check, unlocking looks for levels the counters already reach.
    void SetUpgradeableUnlockState(unsigned int u, bool unlocked, bool check);
    void SetTempLockState(unsigned int u, bool locked);
    void ClearTempLockState(unsigned int u);
    unsigned short GetUpgradeLevel(unsigned int u, unsigned int set) const;
    // One callback per upgradeable: a second registration replaces the first.
    void RegisterUpgradeCallback(EUpgradeable u, UpgradeCallback callback, void* data);
    void UnregisterUpgradeCallback(EUpgradeable u);
    bool HasUpgradeCallback(unsigned int u) const { return u < kUpgradeables && maUpgradeables[u].mpCallback; }
    // The data the upgradeable's callback was registered with, or null.
    void* GetUpgradeCallbackUser(unsigned int u) const
    {
        return u < kUpgradeables ? maUpgradeables[u].mpCallbackData : nullptr;
    }
    // 0 while a level reached by the silent recomputation runs its callback:
    // avatars show no upgrade effect then.
    bool GetNotifyOnUpgrade() const { return mbUpgradeEffectsAllowed; }
    // Debug and test hooks: the effects flag, and a set's current level put
    // directly (a rise runs the callback when notify is true).
    void SetNotifyOnUpgrade(bool notify) { mbUpgradeEffectsAllowed = notify; }
    void SetUpgradeLevel(unsigned int u, unsigned int set, unsigned int level, bool notify = true);

    // Table queries for the research screen: level numbers 1-based, set and
    // requirement numbers 0-based; 0 or the default key outside the tables.
    unsigned int GetNumberOfUpgradeSets(unsigned int u) const;
    unsigned int GetNumberOfUpgradeLevels(unsigned int u, unsigned int set) const;
    unsigned int GetNumberOfRequirements(unsigned int u, unsigned int set, unsigned int level) const;
    unsigned int GetUpgradeType(unsigned int u, unsigned int set, unsigned int level) const;
    InventoryItemSpec GetItemForRequirement(unsigned int u, unsigned int set, unsigned int level, unsigned int r) const;
    unsigned int GetItemCountForRequirement(unsigned int u, unsigned int set, unsigned int level, unsigned int r) const;
    // 1 met, 2 not met and hard, 0 not met and not hard.
    unsigned int GetRequirementStatus(unsigned int u, unsigned int set, unsigned int level, unsigned int r) const;
    // Enters one requirement record; false (logged) when it does not fit the
    // tables, which then stay as they were.
    bool InitRequirement(const InventoryParams::SRequirementDataBlock& block);
    void SetUpgradeStatusBlock(InventoryParams::CParamBlockMPUpgradeState* block) { mpMPUpgradeState = block; }
    InventoryParams::CParamBlockMPUpgradeState* GetUpgradeStatusBlock() const { return mpMPUpgradeState; }
    const Upgradeable* GetUpgradeable(unsigned int u) const { return u < kUpgradeables ? &maUpgradeables[u] : nullptr; }

    // ---- Display text (UTF-16 from the string tables; the empty string
    //      without tables or for a key with no text) ----
    const char16_t* GetDisplayStringForItem(const InventoryItemSpec& spec) const;
    const char16_t* GetDisplayStringForDesignerType(unsigned int type) const;
    const char16_t* GetDisplayStringForUpgradeableName(unsigned int u) const;
    const char16_t* GetDisplayStringForUpgradeSetName(unsigned int u, unsigned int set) const;
    const char16_t* GetDisplayStringForUpgradeSetDescriptionTitle(unsigned int u, unsigned int set,
                                                                  unsigned int level) const;
    const char16_t* GetDisplayStringForUpgradeSetDescription(unsigned int u, unsigned int set,
                                                             unsigned int level) const;
    const char16_t* GetNotificationStringForUpgrade(unsigned int u) const;
    const char16_t* GetNotificationStringForUnlock(unsigned int u) const;
    // The key a display string is looked up by; false when none is formed.
    static bool FormatDisplayKeyForItem(const InventoryItemSpec& spec, char* out, unsigned int size);

    // Internal steps, public for the parameter blocks and tests.
    void _checkUpgradeableForUpgrade(Upgradeable& record, bool notify);
    void _checkForUpgradeFromItem(const InventoryItemSpec& spec);
    void _recalculateUpgrades();
    void _debugOverrideUpgradeLevels();

private:
    static bool _multiplayer();
    unsigned int* _storedSlot(const InventoryItemSpec& spec);
    unsigned int _computedItem(unsigned int item) const;
    unsigned int _calcMostByAIEventType(unsigned int event) const;
    unsigned int _calcPercentageOfGameComplete(unsigned int set) const;
    void _initUpgradeRequirements();
    bool _levelMet(const SUpgradeLevel& level) const;
    static bool _allWeaponsBonus(unsigned int u);
    int _loadedMapIndex() const;

    Upgradeable maUpgradeables[kUpgradeables];
    unsigned int mauGeneral[kGeneralItems] = {};
    unsigned int mauAIEvents[kDesignerTypes][kAIEventTypes] = {};
    unsigned int mauMission[kMissionSets][kMissionData] = {};
    uint64_t maullEnergyCells[kMaps] = {};
    CPickupObject* mapRegisteredCells[kEnergyCellSlots] = {};
    unsigned int muUnlockablesUnlocked = 0;
    unsigned int muUnlockablesSelected = 0;
    uint64_t mullGuideHints = 0;
    unsigned int muMapsAndAvatars = 0; // bits 1-4 maps; 8-10 saucer, 12-14 mech: unlocked, temp active, temp value
    unsigned int mauSideUnlocked[kMaps] = {};
    unsigned int mauSideCompleted[kMaps] = {};
    unsigned int muLandingZones = 0;
    unsigned int muLandingZonesTemp = 0;
    unsigned int muLandingZonesTempValue = 0;
    InventoryParams::CParamBlockMPUpgradeState* mpMPUpgradeState = nullptr;
    bool mbRecalculatePending = false;
    bool mbUpgradeEffectsAllowed = true;

    static CInventoryManager sInstance;
    static bool sbInited;
    static UpgradeNoticeHook spUpgradeNoticeHook;
};
