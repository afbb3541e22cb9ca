/*
 * Turns queued progress events into translated text in one window. The Queue methods only store
 * values or set flags; PreCollideUpdate then gives each notify step its turn, and a step with
 * something to say removes its entry, builds the text and hands it to _show, which restarts the
 * display clock. The steps share that clock through _ready, so a message just shown makes the
 * others wait. Linking must come before the updates, since it resolves the window and works out
 * the duration they test.
 */
#include "game/missions/CUpgradeNotificationManager.h"

#include <cstddef>
#include <cstdio>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/text/NumberText.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CCutscene.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/update/CUpdateManager.h"
#include "framework/windows/CTextWindow.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/missions/CMission.h"
#include "game/missions/CMissionDefinition.h"
#include "game/state/CMissionManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CUpgradeNotificationManager, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CUpgradeNotificationManager)

namespace {

// Each tag is a single private-use character that ReplaceTag swaps for a name, so the translated
// sentences must contain these same codes.
constexpr char16_t kSideMissionNameTag = 0xF201;
constexpr char16_t kUnlockableNameTag = 0xF202;
constexpr char16_t kMapNameTag = 0xF203;
constexpr unsigned int kNotificationTextSize = CTextWindow::kTextCapacity;

// Missing text comes back as an empty string and not as null, so callers can pass the result
// straight on. The array is static because the pointer outlives the call.
const unsigned short* notificationText(const char* key)
{
    static const unsigned short sEmpty[1] = {0};
    if (!Qorv::StringTableManager::IsInitialised())
        return sEmpty;
    const unsigned short* text = Qorv::StringTableManager::Instance()->Lookup(key);
    return text ? text : sEmpty;
}

const char16_t* asUtf16(const unsigned short* text)
{
    return reinterpret_cast<const char16_t*>(text);
}

// Pushes unless present; false when the stack is full.
bool pushUnique(uint32_t* stack, uint32_t& count, uint32_t value)
{
    // The search comes before the capacity test, so a value already held counts as queued even on
    // a full stack: with 16 entries, repeating one returns true, while a different 17th returns
    // false.
    for (uint32_t i = 0; i < count; ++i)
        if (stack[i] == value)
            return true;
    if (count >= CUpgradeNotificationManager::kStackSize)
        return false;
    stack[count++] = value;
    return true;
}

// Indexed by map number minus 1, so the order must follow the map numbers: map 1 takes the first
// key, map 4 the last.
const char* const kOddJobKeys[] = {"HARBOR_CITY_ODDJOB_UNLOCKED", "RIDUZIZOR_ODDJOB_UNLOCKED",
                                   "DORNVALE_ODDJOB_UNLOCKED", "QUILLMERE_ODDJOB_UNLOCKED"};

// The inventory sits below the notices: it tells them of upgrades through this.
void queueUpgradeNotice(unsigned int upgradeable)
{
    if (CUpgradeNotificationManager* notices = CUpgradeNotificationManager::Instance())
        notices->QueueUpgradeNotification(upgradeable);
}
// The comma expression installs the hook while globals are initialised and yields true; the
// constant exists only to carry that call.
[[maybe_unused]] const bool sbUpgradeNoticeHook = (CInventoryManager::SetUpgradeNoticeHook(&queueUpgradeNotice), true);

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CUpgradeNotificationManager::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Text Window",
                     offsetof(CUpgradeNotificationManager, mpTextWindowRef));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Duration (sec)", offsetof(CUpgradeNotificationManager, mfDuration));
    if (!l.AllAdded())
        Qorv::Log::Error("CUpgradeNotificationManager", "not every property could be registered");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Text Window", "CTextWindow"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CUpgradeNotificationManager", takes);
}
#pragma GCC diagnostic pop

// Half the 32-bit range back makes _ready true at once: with the clock at 5000 the unsigned
// difference is 2147483648 ms, far above 3000, so the first message need not wait.
CUpgradeNotificationManager::CUpgradeNotificationManager()
    : muLastShown(CGameTimer::GetMilliseconds() + 0x80000000u) // long ago
{
    spInstance = this;
}

CUpgradeNotificationManager::~CUpgradeNotificationManager()
{
    // A newer manager may already have taken over spInstance; an older one going away must not
    // clear it.
    if (spInstance == this)
        spInstance = nullptr;
}

// Swaps the loaded reference for a handle and the seconds for milliseconds. A window given by
// SetTextWindow passes too, since a null reference leaves muTextWindow as it was. SetDuration has
// to come before this call: it changes only mfDuration, while _ready reads muDurationMs.
uint32_t CUpgradeNotificationManager::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    if (mpTextWindowRef)
    {
        muTextWindow = ObjectReferenceHandle<CTextWindow>(mpTextWindowRef);
        mpTextWindowRef = nullptr;
    }
    // The negated comparison also rejects NaN, which a plain test for less than 0 would let
    // through to the integer conversion below.
    if (!muTextWindow || !(mfDuration >= 0.0f))
    {
        Qorv::Log::Error("CUpgradeNotificationManager",
                         "%s: needs a \"Text Window\" and a \"Duration (sec)\" of 0 or "
                         "more (%g)",
                         GetName(), static_cast<double>(mfDuration));
        return static_cast<uint32_t>(-1);
    }
    muDurationMs = static_cast<uint32_t>(1000.0f * mfDuration);
    return 0;
}

void CUpgradeNotificationManager::_onEnable()
{
    CNamedObject::_onEnable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CUpgradeNotificationManager::_onDisable()
{
    CNamedObject::_onDisable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CUpgradeNotificationManager::SetTextWindow(CTextWindow* window)
{
    muTextWindow = window ? window->GetHandle() : 0;
}

CTextWindow* CUpgradeNotificationManager::GetTextWindow() const
{
    return ObjectHandleAs<CTextWindow>(muTextWindow);
}

// Flags and the pending map count as one each: two upgrades, a pending map and the saucer flag
// make 4.
unsigned int CUpgradeNotificationManager::GetQueuedCount() const
{
    return muUpgrades + muUnlocks + muUnlockables + muSideMissions + (miPendingMap != 0) + mbSaucer + mbGorbo +
           mbLandingZone;
}

// ---- Queues ----

void CUpgradeNotificationManager::QueueUpgradeNotification(unsigned int upgradeable)
{
    if (!pushUnique(mauUpgrades, muUpgrades, upgradeable))
        Qorv::Log::Warning("CUpgradeNotificationManager", "upgrade notice %u dropped: %u queued", upgradeable,
                           kStackSize);
}

void CUpgradeNotificationManager::QueueUnlockNotification(unsigned int upgradeable)
{
    if (!pushUnique(mauUnlocks, muUnlocks, upgradeable))
        Qorv::Log::Warning("CUpgradeNotificationManager", "unlock notice %u dropped: %u queued", upgradeable,
                           kStackSize);
}

void CUpgradeNotificationManager::QueueUnlockableNotification(unsigned int unlockable)
{
    if (!pushUnique(mauUnlockables, muUnlockables, unlockable))
        Qorv::Log::Warning("CUpgradeNotificationManager", "unlockable notice %u dropped: %u queued", unlockable,
                           kStackSize);
}

void CUpgradeNotificationManager::QueueUnlockSideMission(int map, unsigned int index)
{
    // Both map and index must match; the same index on another map is a separate notice.
    for (uint32_t i = 0; i < muSideMissions; ++i)
        if (maSideMissions[i].miMap == map && maSideMissions[i].muIndex == index)
            return;
    if (muSideMissions >= kStackSize)
    {
        Qorv::Log::Warning("CUpgradeNotificationManager", "side-mission notice %d/%u dropped: %u queued", map, index,
                           kStackSize);
        return;
    }
    maSideMissions[muSideMissions++] = {map, index};
}

// ---- Showing ----

void CUpgradeNotificationManager::PreCollideUpdate(float)
{
    // Without a window nothing is popped, so the queues keep their entries.
    CTextWindow* window = GetTextWindow();
    if (!window)
        return;
    const bool held = CCutscene::GetActiveCutscene() ||
                      (ConversationManager::SubtitlesAreEnabled() && ConversationManager::GetCurrentConversation());
    if (held)
    {
        window->Hide();
        return;
    }
    // One clock reading serves all steps, and their order is the priority. Once a step shows
    // something, muLastShown equals now, the elapsed time is 0 and _ready fails for the later
    // steps with any duration above 0 ms.
    const uint32_t now = CGameTimer::GetMilliseconds();
    _notifyAvatar(now);
    _notifyUnlock(now);
    _notifyLandingZone(now);
    _notifyUnlockable(now);
    _notifySideMission(now);
    _notifyMap(now);
    _notifyUpgrade(now);
    // Still ready here means that no step used its turn and the last message has had its time.
    // With 3000 ms, a message shown at 10000 stays up to 12999 and is replaced or hidden from
    // 13000 on.
    if (_ready(now))
        window->Hide();
}

void CUpgradeNotificationManager::_show(uint32_t now, const char* key, const unsigned short* text)
{
    CTextWindow* window = GetTextWindow();
    if (!window)
        return;
    window->SetText(text);
    window->Show(-1.0f);
    muLastShown = now;
    Qorv::Log::Info("Notifications", "%s", key);
}

void CUpgradeNotificationManager::_showKey(uint32_t now, const char* key)
{
    _show(now, key, notificationText(key));
}

void CUpgradeNotificationManager::_notifyAvatar(uint32_t now)
{
    if (!_ready(now))
        return;
    // With both flags set the saucer goes first; the mech keeps its flag for a later turn.
    if (mbSaucer)
    {
        mbSaucer = false;
        _showKey(now, "UFO_UNLOCKED");
    }
    else if (mbGorbo)
    {
        mbGorbo = false;
        _showKey(now, "GORBO_UNLOCKED");
    }
}

void CUpgradeNotificationManager::_notifyUnlock(uint32_t now)
{
    if (!_ready(now) || muUnlocks == 0)
        return;
    // The entry is popped before its range is tested, so an index outside the table is discarded
    // and cannot block those below it. Nothing is shown then and the clock stays untouched, so a
    // later step can still use this update.
    const uint32_t u = mauUnlocks[--muUnlocks];
    if (u >= CInventoryManager::kUpgradeables)
        return;
    char key[40];
    std::snprintf(key, sizeof key, "%s_UNLOCKED", CInventoryManager::saUpgradeableBaseStrings[u]);
    _showKey(now, key);
}

void CUpgradeNotificationManager::_notifyLandingZone(uint32_t now)
{
    // The flag holds no count, so several landing zones unlocked before this turn share one
    // message.
    if (!_ready(now) || !mbLandingZone)
        return;
    mbLandingZone = false;
    _showKey(now, "LANDINGZONE_UNLOCKED");
}

void CUpgradeNotificationManager::_notifyUnlockable(uint32_t now)
{
    if (!_ready(now) || muUnlockables == 0)
        return;
    const uint32_t n = mauUnlockables[--muUnlockables];
    // The prefix takes 12 characters, the longest int 11 and the terminator 1, which fills 24
    // exactly. Name keys count from 1: unlockable 0 reads UNLOCK_NAME_1.
    char nameKey[24];
    std::snprintf(nameKey, sizeof nameKey, "UNLOCK_NAME_%i", static_cast<int>(n + 1));
    char16_t text[kNotificationTextSize];
    Qorv::ReplaceTag(text, kNotificationTextSize, asUtf16(notificationText("UNLOCKABLE_UNLOCKED")),
                     asUtf16(notificationText(nameKey)), kUnlockableNameTag);
    _show(now, "UNLOCKABLE_UNLOCKED", reinterpret_cast<const unsigned short*>(text));
}

void CUpgradeNotificationManager::_notifySideMission(uint32_t now)
{
    if (!_ready(now) || muSideMissions == 0)
        return;
    const SSideMission entry = maSideMissions[--muSideMissions];
    // GetSideMission takes an index but no map, so an entry for another map gets that map's
    // general odd-job message and no mission name. A map outside the range of the keys is dropped
    // without a message.
    if (entry.miMap != CMapID::GetCurrentMapID())
    {
        if (entry.miMap >= CMapID::kMapHarbor && entry.miMap <= CMapID::kMapAtoll)
            _showKey(now, kOddJobKeys[entry.miMap - 1]);
        return;
    }
    static const unsigned short sNoName[1] = {0};
    const unsigned short* name = sNoName;
    if (CSideMission* mission = CMissionManager::GetSideMission(entry.muIndex))
        if (mission->GetSpec())
            name = notificationText(mission->GetSpec()->macNameTag);
    // The sentence has two tags and each ReplaceTag call fills one: the mission name goes into the
    // first buffer, which is then the source for the map name.
    char16_t named[kNotificationTextSize];
    Qorv::ReplaceTag(named, kNotificationTextSize, asUtf16(notificationText("SIDEMISSION_UNLOCKED")), asUtf16(name),
                     kSideMissionNameTag);
    char16_t text[kNotificationTextSize];
    Qorv::ReplaceTag(text, kNotificationTextSize, named, asUtf16(CMapID::GetDisplayStringForCurMapName()), kMapNameTag);
    _show(now, "SIDEMISSION_UNLOCKED", reinterpret_cast<const unsigned short*>(text));
}

void CUpgradeNotificationManager::_notifyMap(uint32_t now)
{
    if (!_ready(now) || miPendingMap == 0)
        return;
    const int map = miPendingMap;
    miPendingMap = 0;
    char16_t text[kNotificationTextSize];
    Qorv::ReplaceTag(text, kNotificationTextSize, asUtf16(notificationText("MAP_UNLOCKED")),
                     asUtf16(CMapID::GetDisplayStringForMapName(map)), kMapNameTag);
    _show(now, "MAP_UNLOCKED", reinterpret_cast<const unsigned short*>(text));
}

void CUpgradeNotificationManager::_notifyUpgrade(uint32_t now)
{
    if (!_ready(now) || muUpgrades == 0)
        return;
    // Popped before the range test for the same reason as in _notifyUnlock.
    const uint32_t u = mauUpgrades[--muUpgrades];
    if (u >= CInventoryManager::kUpgradeables)
        return;
    char key[40];
    std::snprintf(key, sizeof key, "%s_UPGRADED", CInventoryManager::saUpgradeableBaseStrings[u]);
    _showKey(now, key);
}
