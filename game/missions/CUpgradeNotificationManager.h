#pragma once
// The placed announcer of progress: one message at a time in a HUD text
// window, for each upgrade level, unlocked upgradeable, unlockable, side
// mission, map, landing zone, saucer and mech. Producers queue at any time;
// the manager shows the queued messages in its pre-collide update, one per
// display time, in a fixed priority, newest first within a kind, and holds
// them back (window hidden) while a cutscene or a subtitled conversation
// runs. The last manager made is the game's. Main thread only.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CTextWindow;

class CUpgradeNotificationManager : public CNamedObject, public CUpdateObject
{
public:
    static constexpr unsigned int kStackSize = 16;
    static constexpr float kDefaultDuration = 3.0f;

    CUpgradeNotificationManager();
    // Clears the singleton when it is this one.
    ~CUpgradeNotificationManager() override;

    QORV_PLACEABLE_CLASS(CUpgradeNotificationManager)
    QORV_CLASS_PROPERTY_LIST(CUpgradeNotificationManager)

    static bool HasInstance() { return spInstance != nullptr; }
    // Null without one.
    static CUpgradeNotificationManager* Instance() { return spInstance; }

    // Each pushes its value unless the stack already holds it; a full stack drops it (logged).
    void QueueUpgradeNotification(unsigned int upgradeable);
    void QueueUnlockNotification(unsigned int upgradeable);
    void QueueUnlockableNotification(unsigned int unlockable);
    void QueueUnlockSideMission(int map, unsigned int index);
    // A later map replaces a pending one.
    void QueueUnlockMapNotification(int map) { miPendingMap = map; }
    void QueueUnlockNotificationUFO() { mbSaucer = true; }
    void QueueUnlockNotificationGorbo() { mbGorbo = true; }
    void QueueUnlockNotificationLandingZone() { mbLandingZone = true; }

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // Code-made managers (tests): the window and the display time that the data would give.
    void SetTextWindow(CTextWindow* window);
    void SetDuration(float seconds) { mfDuration = seconds; }
    CTextWindow* GetTextWindow() const;
    unsigned int GetDurationMilliseconds() const { return muDurationMs; }
    // Entries still waiting, of all kinds.
    unsigned int GetQueuedCount() const;

protected:
    // Fails without a text window or with a negative duration.
    uint32_t _onLink() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    struct SSideMission
    {
        int32_t miMap;
        uint32_t muIndex;
    };

    bool _ready(uint32_t now) const { return now - muLastShown >= muDurationMs; }
    void _show(uint32_t now, const char* key, const unsigned short* text);
    void _showKey(uint32_t now, const char* key);
    void _notifyAvatar(uint32_t now);
    void _notifyUnlock(uint32_t now);
    void _notifyLandingZone(uint32_t now);
    void _notifyUnlockable(uint32_t now);
    void _notifySideMission(uint32_t now);
    void _notifyMap(uint32_t now);
    void _notifyUpgrade(uint32_t now);

    void* mpTextWindowRef = nullptr; // "Text Window", until link
    float mfDuration = kDefaultDuration;
    uint32_t muTextWindow = 0; // the window's handle: checked at every use
    uint32_t muLastShown;
    uint32_t muDurationMs = 3000;
    uint32_t mauUpgrades[kStackSize] = {};
    uint32_t muUpgrades = 0;
    uint32_t mauUnlocks[kStackSize] = {};
    uint32_t muUnlocks = 0;
    uint32_t mauUnlockables[kStackSize] = {};
    uint32_t muUnlockables = 0;
    SSideMission maSideMissions[kStackSize] = {};
    uint32_t muSideMissions = 0;
    int32_t miPendingMap = 0;
    bool mbSaucer = false;
    bool mbGorbo = false;
    bool mbLandingZone = false;

    static inline CUpgradeNotificationManager* spInstance = nullptr;
};
