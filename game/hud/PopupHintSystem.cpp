/*
 * Shows one popup hint at a time in a level's text window and remembers, across levels, how often
 * each named hint was shown. Hint objects are filed as records in spRegistry by _addHint, and the
 * params object names the window. Each frame Update either moves the current hint towards its end
 * or polls the hints that trigger themselves, while scripts enter through TriggerHint and
 * CompleteHint. A showing starts in _triggerHint and normally ends in _clearCurrentHint.
 * Initialize must run first, since without a registry nothing is recorded or shown.
 */
#include "game/hud/PopupHintSystem.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/containers/HashTable.h"
#include "engine/core/containers/HashTableEntryPool.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/containers/StringHash.h"
#include "engine/core/memory/AllocationList.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameState.h"
#include "framework/windows/CTextWindow.h"
#include "game/hud/CPopupHint.h"
#include "game/hud/CPopupHintSystemParams.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

namespace {

Qorv::Memory::Token sHintSystemToken(Qorv::Memory::kPermanent, "HintSystem", Qorv::Memory::kCategoryNone, 0);

// A timer that counts as run out at once.
constexpr uint32_t kRunOutOffset = 0x80000000u;
// Names refused by a full registry are remembered (by hash) so each is logged once.
constexpr unsigned int kRefusedNames = 64;
// The map and story mission after which unforced hints stop.
constexpr unsigned int kHintMap = 1;
constexpr unsigned int kHintLastStoryMission = 5;

// Indexed by ECompletionType, so the order must follow that enum. _clearCurrentHint keeps
// kCompletionRemoved from reaching this table.
const char* const kCompletionWords[3] = {"completed", "timed", "supressed"};
const unsigned short kNoText[1] = {0};

uint32_t hintNow()
{
    return CGameTimer::suGameTimerLowerOrderMilliseconds;
}

bool hintTimerRunOut(uint32_t start, uint32_t duration)
{
    // Unsigned subtraction stays right when the millisecond counter wraps: a start of 0xFFFFFF00
    // and a present time of 0x100 give 0x200, or 512 ms. A duration of 0 has always run out.
    return hintNow() - start >= duration;
}

void hintTellScript(const char* name, PopupHintSystem::ECompletionType type)
{
    const SScriptArg args[] = {SScriptArg::String(name), SScriptArg::String(kCompletionWords[type])};
    CScriptCallSeam::Call("GBL_HintCompleted", args, 2);
}

CTextWindow* hintWindowOf(uint32_t handle)
{
    CGameObject* object = handle ? CGameObject::FromHandle(handle) : nullptr;
    return object ? static_cast<CTextWindow*>(object->GetAs(&CTextWindow::s_ClassInfo)) : nullptr;
}

} // namespace

// Everything the registry holds, in one block of the "HintSystem" token.
struct PopupHintSystem::SRegistry
{
    using Entry = Qorv::HashTableEntry<const char*, SHintInstance*>;
    using EntryPool = Qorv::HashTableEntryPool<Entry, kMaxHints>;
    using Table = Qorv::HashTable<const char*, SHintInstance*, kHashBuckets, Qorv::BasicCompare<const char*>,
                                  Qorv::BasicHash<const char*>, EntryPool>;
    using List = Qorv::LinkedList<SHintInstance>;

    // The table and the lists take the addresses of the pools, so the pools must stay declared
    // before them: members are constructed in declaration order and destroyed in reverse.
    SRegistry() : mTable(&mEntryPool), mNodePool(kListNodes, &sHintSystemToken), mAll(&mNodePool), mTriggers(&mNodePool)
    {}

    EntryPool mEntryPool;
    Table mTable;
    // Records are never moved or handed back one by one. The table, both lists and spCurrentHint
    // point straight into this array.
    SHintInstance maInstances[kMaxHints] = {};
    unsigned int muInstancesUsed = 0;
    Qorv::AllocationList<List::Node> mNodePool;
    List mAll;      // every registered instance, newest first
    List mTriggers; // instances whose hint triggers itself, newest first
    uint32_t mauRefused[kRefusedNames] = {};
    unsigned int muRefused = 0;
};

CPopupHintSystemParams* PopupHintSystem::spHintSystemParams = nullptr;
// A handle and not a pointer, resolved by hintWindowOf at each use, so that a window destroyed
// with its level is simply not found.
uint32_t PopupHintSystem::suTextWindow = 0;
// The window whose closing lifts the suspension, 0 when there is none.
uint32_t PopupHintSystem::suShowingWindow = 0;
PopupHintSystem::SHintInstance* PopupHintSystem::spCurrentHint = nullptr;
// Start and duration of the current showing in game-timer milliseconds, both set by _displayHint.
uint32_t PopupHintSystem::suHintTimerStart = 0;
uint32_t PopupHintSystem::suHintTimerDuration = 0;
bool PopupHintSystem::sbSuspended = false;
bool PopupHintSystem::sbIsDisabled = false;
int16_t PopupHintSystem::siAvatarSessionID = 0;
PopupHintSystem::SRegistry* PopupHintSystem::spRegistry = nullptr;

// ---- life ----

void PopupHintSystem::Initialize()
{
    Qorv::CallTrace::Record("PopupHintSystem::Initialize");
    // Makes a repeated Initialize start from an empty registry instead of leaking the old block.
    Shutdown();
    void* block = Qorv::Memory::Malloc(sizeof(SRegistry), &sHintSystemToken, alignof(SRegistry));
    if (!block)
    {
        Qorv::Log::Error("PopupHintSystem", "no memory for the hint registry (%u bytes); hints stay off",
                         static_cast<unsigned int>(sizeof(SRegistry)));
        return;
    }
    spRegistry = new (block) SRegistry();
}

void PopupHintSystem::Shutdown()
{
    spHintSystemParams = nullptr;
    suTextWindow = 0;
    // Dropped without _clearCurrentHint, so neither the hint nor the script hears of the ending.
    spCurrentHint = nullptr;
    suShowingWindow = 0;
    // sbIsDisabled is not reset here: a system that was switched off stays off through the next
    // Initialize.
    sbSuspended = false;
    siAvatarSessionID = 0;
    if (!spRegistry)
        return;
    // Hint objects still alive must not find their records gone.
    for (unsigned int i = 0; i < spRegistry->muInstancesUsed; ++i)
        spRegistry->maInstances[i].mpHint = nullptr;
    // The registry was built by placement new in a raw block, so its destructor has to be called
    // by hand before the block is freed.
    spRegistry->~SRegistry();
    Qorv::Memory::Free(spRegistry);
    spRegistry = nullptr;
}

// ---- switches ----

void PopupHintSystem::DisableHintSystem(bool disabled)
{
    Qorv::CallTrace::Record("PopupHintSystem::DisableHintSystem", disabled);
    if (disabled == sbIsDisabled)
        return;
    sbIsDisabled = disabled;
    if (spCurrentHint)
        _clearCurrentHint(kCompletionInterrupted);
}

void PopupHintSystem::SuspendHintSystem()
{
    Qorv::CallTrace::Record("PopupHintSystem::SuspendHintSystem");
    // Set before the current hint is cleared, so that IsActive is already false when the script is
    // told of the interruption.
    sbSuspended = true;
    if (spCurrentHint)
        _clearCurrentHint(kCompletionInterrupted);
}

void PopupHintSystem::ResumeHintSystem()
{
    Qorv::CallTrace::Record("PopupHintSystem::ResumeHintSystem");
    sbSuspended = false;
    suShowingWindow = 0;
}

void PopupHintSystem::SuspendUntilWindowIsDone(CTextWindow* window)
{
    Qorv::CallTrace::Record("PopupHintSystem::SuspendUntilWindowIsDone", window ? 1 : 0);
    // With a null window the handle is 0, and Update will not lift the suspension;
    // ResumeHintSystem has to.
    suShowingWindow = window ? window->GetHandle() : 0;
    sbSuspended = true;
    if (spCurrentHint)
        _clearCurrentHint(kCompletionInterrupted);
}

void PopupHintSystem::AvatarModeChanged()
{
    Qorv::CallTrace::Record("PopupHintSystem::AvatarModeChanged");
    // Counts in unsigned so the step past 32767 wraps to -32768 instead of overflowing. Only
    // equality with a record's stored session matters, not the order.
    siAvatarSessionID = static_cast<int16_t>(static_cast<uint16_t>(siAvatarSessionID) + 1u);
}

// ---- params and registration ----

void PopupHintSystem::_setHintSystemParams(CPopupHintSystemParams* params)
{
    if (!params)
    {
        // Cleared while the window handle is still known, because _clearCurrentHint needs it to
        // empty and hide the window.
        if (spCurrentHint)
            _clearCurrentHint(kCompletionRemoved);
        spHintSystemParams = nullptr;
        suTextWindow = 0;
        return;
    }
    spHintSystemParams = params;
    CNamedObject* named = CObjectRegistry::spCurrentManager
                              ? CObjectRegistry::spCurrentManager->GetObjectByName(params->macTextWindowName)
                              : nullptr;
    CTextWindow* window = named ? static_cast<CTextWindow*>(named->GetAs(&CTextWindow::s_ClassInfo)) : nullptr;
    if (!window)
    {
        Qorv::Log::Warning("PopupHintSystem", "%s: no text window \"%s\"; popup hints stay off in this level",
                           params->GetName(), params->macTextWindowName);
        // IsActive requires the params, so dropping them is what keeps hints off without a window.
        spHintSystemParams = nullptr;
        suTextWindow = 0;
        return;
    }
    suTextWindow = window->GetHandle();
}

void PopupHintSystem::_addHint(CPopupHint* hint)
{
    if (!hint || !spRegistry)
        return;
    if (SHintInstance* known = _find(hint->GetName()))
    {
        // A later level's object takes the record over; only the cooldown starts afresh.
        known->mpHint = hint;
        // Puts the start half the counter's range away, so the elapsed time reads 0x80000000 at
        // once and the hint need not wait out a cooldown left from before.
        known->muCooldownStart = hintNow() + kRunOutOffset;
        return;
    }
    if (spRegistry->muInstancesUsed >= kMaxHints)
    {
        _logRefused(hint->GetName());
        return;
    }
    SHintInstance& instance = spRegistry->maInstances[spRegistry->muInstancesUsed];
    // The slot may hold leftovers of a hint the table refused, since such a slot is not counted
    // and is used again.
    instance = SHintInstance{};
    instance.mpHint = hint;
    // The name is copied because the record outlives the hint object and the table is given this
    // copy as its key.
    std::snprintf(instance.macName, sizeof instance.macName, "%s", hint->GetName());
    // Differs from the session number 0 set by Shutdown, so a hint limited to one showing per
    // session can have its first.
    instance.miAvatarSession = -1;
    if (hint->mfRedisplayCooldown > 0.0f)
    {
        // Seconds to milliseconds: 2.5 becomes 2500. Without a cooldown both fields stay 0, which
        // hintTimerRunOut takes as run out.
        instance.muCooldownDuration = static_cast<uint32_t>(hint->mfRedisplayCooldown * 1000.0f);
        instance.muCooldownStart = hintNow() + kRunOutOffset;
    }
    if (!spRegistry->mTable.Add(instance.macName, &instance, false))
    {
        _logRefused(hint->GetName());
        return;
    }
    // Counted only once the table has accepted the name, so GetRegisteredCount and Shutdown see no
    // half-registered record.
    ++spRegistry->muInstancesUsed;
    if (hint->HasTrigger())
        spRegistry->mTriggers.PushFront(&instance);
    spRegistry->mAll.PushFront(&instance);
}

void PopupHintSystem::_removeHint(CPopupHint* hint)
{
    SHintInstance* instance = hint ? _find(hint->GetName()) : nullptr;
    // A name the full registry refused, or a record another object of the name took over.
    if (!instance || instance->mpHint != hint)
        return;
    // Comes before mpHint is cleared, so the hint still gets its OnHintCompleted call. The script
    // is not told of a removal.
    if (instance == spCurrentHint)
        _clearCurrentHint(kCompletionRemoved);
    // The record itself stays, with its display count, for a later object of the same name.
    instance->mpHint = nullptr;
}

void PopupHintSystem::_logRefused(const char* name)
{
    const uint32_t hash = Qorv::StringHash::Hash(name);
    for (unsigned int i = 0; i < spRegistry->muRefused; ++i)
    {
        if (spRegistry->mauRefused[i] == hash)
            return;
    }
    // Once the list is full, further names are still logged but no longer remembered.
    if (spRegistry->muRefused < kRefusedNames)
        spRegistry->mauRefused[spRegistry->muRefused++] = hash;
    Qorv::Log::Warning("PopupHintSystem", "hint \"%s\" not registered: all %u hint records are taken", name, kMaxHints);
}

PopupHintSystem::SHintInstance* PopupHintSystem::_find(const char* name)
{
    SHintInstance* instance = nullptr;
    if (!spRegistry || !name || !spRegistry->mTable.Find(name, instance))
        return nullptr;
    return instance;
}

// ---- rules ----

bool PopupHintSystem::IsActive()
{
    return !sbSuspended && !sbIsDisabled && spHintSystemParams && spRegistry;
}

bool PopupHintSystem::_canTriggerHint(bool force)
{
    // These conditions bind forced hints too: force only skips the map and story tests below.
    if (!IsActive() || CPlayerManager::smiNumPlayers > 1)
        return false;
    if (force)
        return true;
    const CMapID* map = CMapID::Instance();
    // Without a map object this test is passed over and the story mission alone decides.
    if (map && map->GetMapID() > static_cast<int>(kHintMap))
        return false;
    return !CInventoryManager::Instance()->IsStoryMissionCompleted(kHintMap, kHintLastStoryMission);
}

bool PopupHintSystem::_canDisplay(const SHintInstance& instance)
{
    const CPopupHint* hint = instance.mpHint;
    // Such a hint skips the display limit, the session rule and the cooldown together.
    if (hint && hint->ShouldAlwaysDisplay())
        return true;
    const bool sessionFree =
        !(hint && hint->IsSinglePerAvatarSession()) || instance.miAvatarSession != siAvatarSessionID;
    // With no params the limit is 0, which refuses the hint. With a limit of 2, a record that has
    // been shown twice is refused.
    const int maxDisplays = spHintSystemParams ? spHintSystemParams->miMaxDisplayTimes : 0;
    if (instance.miDisplayCount >= maxDisplays || !sessionFree)
        return false;
    return hintTimerRunOut(instance.muCooldownStart, instance.muCooldownDuration);
}

bool PopupHintSystem::_mayShow(const SHintInstance& instance)
{
    // Leaving out the current hint keeps a repeated trigger from restarting its timer or counting
    // it twice.
    return instance.mpHint && instance.mpHint->IsEnabled() && &instance != spCurrentHint && _canDisplay(instance);
}

// ---- showing and clearing ----

void PopupHintSystem::_triggerHint(SHintInstance& instance)
{
    if (!_mayShow(instance))
        return;
    // Stops at INT8_MAX so that a hint shown without limit cannot wrap its count to a negative
    // number and look unshown.
    if (instance.miDisplayCount < INT8_MAX)
        ++instance.miDisplayCount;
    instance.miAvatarSession = siAvatarSessionID;
    instance.muCooldownStart = hintNow();
    instance.muPending = 3;
    _displayHint(*instance.mpHint);
    // Set only after _displayHint, which clears whatever is current; set earlier, the new hint
    // would be interrupted by its own showing.
    spCurrentHint = &instance;
}

void PopupHintSystem::_displayHint(CPopupHint& hint)
{
    if (spCurrentHint)
        _clearCurrentHint(kCompletionInterrupted);
    suHintTimerStart = hintNow();
    suHintTimerDuration = spHintSystemParams ? CGameTimer::SecondsToMilliseconds(spHintSystemParams->mfTimeOut) : 0u;
    hint.OnHintStarted();
    // A missing tag shows the window with an empty text.
    if (CTextWindow* window = hintWindowOf(suTextWindow))
    {
        window->SetText(Qorv::StringTableManager::TextOrEmpty(hint.GetStringTag()));
        window->Show(-1.0f);
    }
}

void PopupHintSystem::_clearCurrentHint(ECompletionType type)
{
    SHintInstance* instance = spCurrentHint;
    if (!instance)
        return;
    if (instance->mpHint)
        instance->mpHint->OnHintCompleted();
    // Reset before the script call, so the system no longer counts this hint as current when the
    // script is told. The record stays valid for its name.
    spCurrentHint = nullptr;
    if (CTextWindow* window = hintWindowOf(suTextWindow))
    {
        window->SetText(kNoText);
        window->Hide();
    }
    if (type != kCompletionRemoved && GameState::IsLevelPresent())
        hintTellScript(instance->macName, type);
}

// ---- the frame ----

void PopupHintSystem::Update(float dt)
{
    Qorv::CallTrace::Record("PopupHintSystem::Update");
    const bool active = IsActive();
    // A hint that is still current goes on to be updated even when the system is inactive;
    // otherwise it could stay on screen without end.
    if (!active && !spCurrentHint)
    {
        if (suShowingWindow && sbSuspended)
        {
            // A window destroyed meanwhile is done too.
            const CTextWindow* window = hintWindowOf(suShowingWindow);
            // A window that is hidden but still in transition is not done yet, so hints wait for
            // its closing to finish.
            if (!window || (!window->IsShown() && !window->IsTransitioning()))
            {
                sbSuspended = false;
                suShowingWindow = 0;
            }
        }
        return;
    }
    if (spCurrentHint)
    {
        _updateCurrentHint(dt);
        return;
    }
    _walkTriggers(dt);
}

void PopupHintSystem::_updateCurrentHint(float dt)
{
    SHintInstance& instance = *spCurrentHint;
    CPopupHint* hint = instance.mpHint;
    // The hint is polled until it reports its task done. The zero is then kept, so the rest of the
    // minimum time passes without asking again.
    if (instance.muPending && hint && hint->OnHintUpdate(dt))
        instance.muPending = 0;
    if (!instance.muPending)
    {
        const float shown = static_cast<float>(hintNow() - suHintTimerStart) * 0.001f;
        // An override of 0 or more replaces the general minimum, and a negative one means none is
        // set. With a minimum of 2 seconds, a task done after 1.5 seconds leaves the hint up for
        // another half second.
        const float minimum = hint && hint->mfMinDisplayTimeOverride >= 0.0f
                                  ? hint->mfMinDisplayTimeOverride
                                  : (spHintSystemParams ? spHintSystemParams->mfMinDisplayTime : 0.0f);
        if (shown >= minimum)
        {
            _clearCurrentHint(kCompletionDone);
            return;
        }
    }
    // A critical hint does not time out. One that is critical once only has this protection just
    // on its first showing, when the count raised by _triggerHint reads 1, and that flag wins over
    // IsCritical.
    const bool critical = hint && ((hint->IsCriticalOnceOnly() && instance.miDisplayCount == 1) ||
                                   (hint->IsCritical() && !hint->IsCriticalOnceOnly()));
    if (critical)
        return;
    if (hintTimerRunOut(suHintTimerStart, suHintTimerDuration))
        _clearCurrentHint(kCompletionTimedOut);
}

void PopupHintSystem::_walkTriggers(float dt)
{
    if (!spRegistry || !_canTriggerHint(false))
        return;
    using List = SRegistry::List;
    for (List::Node* node = spRegistry->mTriggers.GetHead(); node; node = List::GetNext(node))
    {
        SHintInstance& instance = *node->data;
        CPopupHint* hint = instance.mpHint;
        // Tested before the hint is polled, so a hint that may not show gets no TriggerHint call
        // and no time.
        if (!hint || !_canDisplay(instance) || !hint->IsEnabled())
            continue;
        // The first hint that fires ends the walk, and the ones behind it are not polled this
        // frame. The newest registered comes first.
        if (hint->TriggerHint(dt))
        {
            _triggerHint(instance);
            return;
        }
    }
}

// ---- scripts ----

void PopupHintSystem::TriggerHint(const char* name, bool force)
{
    Qorv::CallTrace::Record("PopupHintSystem::TriggerHint", name && name[0], force);
    if (!name)
        return;
    if (!_canTriggerHint(force))
    {
        // The script learns at once that the hint needs no showing.
        hintTellScript(name, kCompletionDone);
        return;
    }
    if (SHintInstance* instance = _find(name))
        _triggerHint(*instance);
}

void PopupHintSystem::CompleteHint(const char* name)
{
    Qorv::CallTrace::Record("PopupHintSystem::CompleteHint", name && name[0]);
    // Only the hint on screen can be completed, and this skips its minimum display time. Other
    // names are ignored.
    if (spCurrentHint && name && std::strcmp(spCurrentHint->macName, name) == 0)
        _clearCurrentHint(kCompletionDone);
}

// ---- state ----

CTextWindow* PopupHintSystem::GetTextWindow()
{
    return hintWindowOf(suTextWindow);
}

const PopupHintSystem::SHintInstance* PopupHintSystem::FindInstance(const char* name)
{
    return _find(name);
}

unsigned int PopupHintSystem::GetRegisteredCount()
{
    return spRegistry ? spRegistry->muInstancesUsed : 0u;
}

// Walks the list. Records whose hint object is gone are counted too, since _removeHint leaves them
// in place.
unsigned int PopupHintSystem::GetTriggerListCount()
{
    unsigned int count = 0;
    if (!spRegistry)
        return 0;
    for (SRegistry::List::Node* node = spRegistry->mTriggers.GetHead(); node; node = SRegistry::List::GetNext(node))
        ++count;
    return count;
}
