#pragma once
// Keeps the prop locators in two lists, those with a prop near a player and
// those without. Every tick it updates all spawned ones and about an eighth
// of the others, in turn from a resume cursor; proximity may keep at most
// 300 props (less one per force-spawn locator) alive at once.
#include <cstdint>

#include "engine/core/containers/InlineList.h"

namespace Qorv {
class ListNode;
}

class CLocatorPropManager
{
public:
    enum : uint8_t
    {
        kFlagSpawnAllInOuter = 0x40,
        kFlagDespawnImmediate = 0x80,
    };
    static constexpr uint32_t kSpawnLimit = 300;

    static void Init();
    static void Shutdown();
    static CLocatorPropManager* Instance() { return spInstance; }
    // The per-tick update (nothing before Init).
    static void Update();
    // A cutscene begins: every locator is looked at in the next update.
    static void BeginCutscene();

    void SpawnAllInOuter() { muFlags |= kFlagSpawnAllInOuter; }
    void SetDespawnImmediate() { muFlags |= kFlagDespawnImmediate; }
    bool IsDespawnImmediate() const { return (muFlags & kFlagDespawnImmediate) != 0; }
    uint8_t GetFlags() const { return muFlags; }

    void RegisterForUnspawnedPropUpdate(Qorv::ListNode& node);
    void UnregisterForUnspawnedPropUpdate(Qorv::ListNode& node);
    void RegisterForSpawnedPropUpdate(Qorv::ListNode& node);
    void UnregisterForSpawnedPropUpdate(Qorv::ListNode& node);
    const Qorv::InlineList& GetUnspawnedList() const { return mUnspawned; }
    uint32_t GetUnspawnedCount() const { return mUnspawned.GetCount(); }
    uint32_t GetSpawnedCount() const { return mSpawned.GetCount(); }
    // Locators looked at by the last update.
    uint32_t GetLastChecks() const { return muLastChecks; }

private:
    void _update();
    void _updateSpawnedProps();
    void _updateUnspawnedProps(bool all);

    Qorv::InlineList mUnspawned;
    Qorv::ListNode* mpCursor = nullptr; // the next unspawned locator to update
    Qorv::InlineList mSpawned;
    uint8_t muFlags = 0;
    uint32_t muLastChecks = 0;

    static CLocatorPropManager* spInstance;
};
