/*
 * Keeps a heat value that grows through AddHeat, decays once the avatar has gone unseen and no
 * heat has come in for a while, and is turned into a level from 0 to 4 by the active threshold
 * table. Loading goes in steps: radii are squared, the tables are checked and the sounds resolved,
 * then the caps are limited and the table of spawned objects is allocated from them. Update
 * settles the heat and level before it runs the spawn steps. Level changes go through
 * _setHeatLevel, which applies the script's bounds, the delay between rises and the sounds.
 */
#include "game/ai/heat/CHeatManager.h"

#include <cstddef>
#include <initializer_list>

#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/system/CallTrace.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/CountCap.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/ai/heat/CSpawner.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CHeatManager, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CHeatManager)

EventDefinition CHeatManager::sPlayerSeenEvent("PlayerSeen", CHeatManager::s_ClassInfo);
EventDefinition CHeatManager::sPlayerNotSeenEvent("PlayerNotSeen", CHeatManager::s_ClassInfo);
Qorv::Memory::Token CHeatManager::sMemToken(Qorv::Memory::kScope, "Heat Manager", Qorv::Memory::kCategoryNone,
                                            Qorv::Memory::kTokenFlagCPU);
CHeatManager* CHeatManager::spInstance = nullptr;
unsigned int CHeatManager::suSpawnNameCounter = 0;

CHeatManager::CHeatManager()
{
    // The manager built last becomes the current one, even while an older one still exists.
    spInstance = this;
    mppSpawnPointsForInit =
        static_cast<CSpawnPoint**>(Qorv::Memory::Malloc(sizeof(CSpawnPoint*) * kMaxSpawnPointsForInit, &sMemToken));
    mAvatarSeenHold.SetDuration(kAvatarSeenHoldMs);
}

CHeatManager::~CHeatManager()
{
    // An older manager destroyed after its successor was built must not clear the successor's
    // pointer.
    if (spInstance == this)
        spInstance = nullptr;
    Qorv::UnregisterAllReceiversForEvent(GetPlayerSeenEventID());
    Qorv::UnregisterAllReceiversForEvent(GetPlayerNotSeenEventID());
    // The props outlive the table: they must not tell a freed listener.
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
        mpSpawned[i].mpProp->RemoveListener(this);
    // Freed only after the loop above, which still reads the table to reach the props.
    Qorv::Memory::Free(mpSpawned);
    Qorv::Memory::Free(mppSpawnPointsForInit);
}

// ---- life cycle ----

uint32_t CHeatManager::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // The radii are squared in place, so 50 becomes 2500 and later checks can use squared
    // distances. Running this twice on one object would square them again.
    float* sets[] = {mafInnerRadius, mafInnerRadiusForCars, mafInnerRadiusToDespawn, mafOuterRadius,
                     mafOuterRadiusForCars};
    for (float* set : sets)
        for (int i = 0; i < kRadiusSetCount; ++i)
            set[i] *= set[i];
    return 0;
}

// Checks the six entries from 0 to the cap pair by pair. 0, 10, 20, 20 fails at the third pair
// because equal neighbours leave an empty band. The negated comparison makes a NaN entry fail as
// well.
bool CHeatManager::_thresholdsRise(const float* table)
{
    for (int i = 0; i < 5; ++i)
        if (!(table[i] < table[i + 1]))
            return false;
    return true;
}

uint32_t CHeatManager::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    muSpawnedCount = 0;
    // The band remap divides by each step of a table.
    if (!_thresholdsRise(mafThresholdsOnFoot) || !_thresholdsRise(mafThresholdsSaucer))
    {
        Qorv::Log::Error("Heat", "\"%s\": the heat thresholds of a table must rise strictly from 0 to the cap",
                         GetName());
        // A nonzero result fails the link, in the same way as the base result tested above.
        return static_cast<uint32_t>(-1);
    }
    // A reference that is not a sound archetype becomes null here, and the code that plays the
    // sounds skips null entries.
    for (int i = 0; i < 4; ++i)
    {
        mapIncreaseSounds[i] = ObjectReferenceAs<CSoundArchetype>(mapIncreaseSounds[i]);
        mapDecreaseSounds[i] = ObjectReferenceAs<CSoundArchetype>(mapDecreaseSounds[i]);
    }
    return 0;
}

namespace {

// Cap rows by avatar mode: on foot 0, saucer ("UFO") 1, mech ("Gorbo") 2.
const struct
{
    // The rows stand in the order 0, 2, 1, so the cap arrays must be indexed by this field and not
    // by the row's place. _onInit and InitPropertyList share the rows, which keeps the labels of
    // both the same.
    size_t mode;
    const char* labels[5];
} kCapRows[] = {
    {0, {"Total Bipeds", "Total Vehicles", "Bipeds Enemies", "Vehicles Enemies", "Turret Cap"}},
    {2,
     {"Total Bipeds Gorbo", "Total Vehicles Gorbo", "Bipeds Enemies Gorbo", "Vehicles Enemies Gorbo",
      "Turret Cap Gorbo"}},
    {1, {"Total Bipeds UFO", "Total Vehicles UFO", "Bipeds Enemies UFO", "Vehicles Enemies UFO", "Turret Cap UFO"}},
};

} // namespace

// The order matters: caps are limited, then scaled for several players, and only then used to size
// the table. The timers take their durations here because the delays come from data and are not
// known in the constructor.
uint32_t CHeatManager::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // The caps size the table of spawned objects below.
    for (const auto& row : kCapRows)
    {
        CapCount(*this, row.labels[0], mauTotalBipedCap[row.mode], kMaxUnitCap);
        CapCount(*this, row.labels[1], mauTotalVehicleCap[row.mode], kMaxUnitCap);
        CapCount(*this, row.labels[2], mauUnitCap[row.mode][kHeatEnemyBiped], kMaxUnitCap);
        CapCount(*this, row.labels[3], mauUnitCap[row.mode][kHeatEnemyVehicle], kMaxUnitCap);
        CapCount(*this, row.labels[4], mauUnitCap[row.mode][kHeatTurret], kMaxUnitCap);
    }
    if (CPlayerManager::smiNumPlayers > 1)
    {
        // A huge multiplier must not overflow the conversion.
        const auto scale = [this](uint32_t& cap) {
            // The product is compared before it is converted, as turning a negative, NaN or too
            // large float into an unsigned integer is undefined. A cap of 5 with a multiplier of
            // 1.5 gives 7.5 and is cut to 7; a negative or NaN product gives 0.
            const float scaled = static_cast<float>(cap) * mfMultiplayerCapMultiplier;
            cap = scaled > 0.0f ? scaled < static_cast<float>(kMaxUnitCap) ? static_cast<uint32_t>(scaled) : kMaxUnitCap
                                : 0u;
        };
        // Turret caps are not scaled and stay the same for any number of players.
        for (uint32_t mode = 0; mode < kModeCount; ++mode)
        {
            scale(mauTotalBipedCap[mode]);
            scale(mauTotalVehicleCap[mode]);
            scale(mauUnitCap[mode][kHeatEnemyBiped]);
            scale(mauUnitCap[mode][kHeatEnemyVehicle]);
        }
    }
    // Drops the table of an earlier init, so that a repeated init does not leak it.
    Qorv::Memory::Free(mpSpawned);
    muTableCapacity = GetMaxSpawnNum();
    mpSpawned = static_cast<SSpawnedInfo*>(Qorv::Memory::Malloc(sizeof(SSpawnedInfo) * muTableCapacity, &sMemToken));
    if (!mpSpawned)
    {
        Qorv::Log::Error("Heat", "\"%s\": no memory for a table of %u spawned objects", GetName(), muTableCapacity);
        // Keeps the recorded capacity in step with the missing table.
        muTableCapacity = 0;
        return static_cast<uint32_t>(-1);
    }
    muSpawnedCount = 0;
    _updateCivilianCaps();
    mLastAvatarSeen.SetDurationSeconds(mfLastAvatarSeenDelay);
    mLastHeatAdded.SetDurationSeconds(mfLastHeatAddedDelay);
    mLastHeatLevelRise.SetDurationSeconds(mfMinDelaySinceLastRise);
    mHeatDownSoundDelay.SetDurationSeconds(mfHeatDownSoundDelay);
    mAvatarSeenHold.SetDuration(kAvatarSeenHoldMs);
    // Both breaks use the same pair of timers: one for the time allowed between kills, one for the
    // length of the break.
    for (SSpawnBreakInfo* info : {&mVehicleBreak, &mBipedBreak})
    {
        info->mLastKill.SetDurationSeconds(info->mfTimeBetweenKills);
        info->mBreak.SetDurationSeconds(info->mfBreakTime);
    }
    return 0;
}

// ---- heat value and level ----

void CHeatManager::Update(float dt)
{
    Qorv::CallTrace::Record("CHeatManager::Update");
    // Goes first so that the spawn steps below find the level of this frame.
    _updateHeatState(dt);
    _updateSpawnedObjects(dt);
    _updateSpawnBreaks();
    _updateSpawnAreas(dt);
    _updateDeadCount();
    _updateCivilianCaps();
}

void CHeatManager::AddHeat(float amount)
{
    // The sum is not limited here; the next _updateHeatState brings it back between 0 and the cap.
    // Restarting the timer also holds off decay.
    mfHeat += amount;
    mLastHeatAdded.Start();
}

void CHeatManager::_updateHeatState(float dt)
{
    // The avatar counts as seen until the hold runs out without another NoteAvatarSeen. The flag
    // is cleared before the event goes out, so each loss of sight is reported once.
    if (mbAvatarSeen && mAvatarSeenHold.HasExpired())
    {
        mbAvatarSeen = false;
        _sendSeenEvent(sPlayerNotSeenEvent);
    }
    // Both delays must have run out before heat decays. At a decay rate of 2, a frame of 0.5
    // seconds takes away 1.
    if (mLastAvatarSeen.HasExpired() && mLastHeatAdded.HasExpired() && mfHeat > 0.0f)
        mfHeat -= mfDecayRate * dt;
    const float* t = mpActiveThresholds;
    if (mfHeat > t[5])
        mfHeat = t[5];
    // Written as a negated comparison so that NaN is reset to 0 along with negative heat.
    if (!(mfHeat >= 0.0f))
        mfHeat = 0.0f;

    // Asks for one step per update, with a margin on both sides of a threshold to stop flicker. If
    // the threshold of level 2 were 100 and kHysteresis 5, level 1 would rise above 105 and level
    // 2 would fall below 95. Equal bounds pin the level whatever the heat is. The test against
    // kMaxHeatLevel keeps the cap, t[5], from being read as the threshold of a further level.
    const int level = miHeatLevel;
    if (miMaxHeatLevel == miMinHeatLevel)
        _setHeatLevel(miMaxHeatLevel, false, false);
    else if ((level > 0 && mfHeat < t[level] - kHysteresis) || level > miMaxHeatLevel)
        _setHeatLevel(level - 1, false, false);
    else if ((level < kMaxHeatLevel && mfHeat > t[level + 1] + kHysteresis) || level < miMinHeatLevel)
        _setHeatLevel(level + 1, false, false);

    // The sound of a fall waits for its delay, and a rise in the meantime cancels it. The index is
    // reset even when no sound is set, so the check does not repeat on each update.
    if (miPendingHeatDownSound >= 0 && mHeatDownSoundDelay.HasExpired())
    {
        if (CSoundArchetype* sound = mapDecreaseSounds[miPendingHeatDownSound])
        {
            sound->CreateFireAndForget();
            CScriptCallSeam::Call("GBL_HeatDown", nullptr, 0);
        }
        miPendingHeatDownSound = -1;
    }
}

void CHeatManager::_setHeatLevel(int level, bool quiet, bool force)
{
    // Scripts store the bounds unchecked: a level outside 0..4 would index
    // past the thresholds and the sounds.
    const auto bound = [](int value) { return value < 0 ? 0 : (value > kMaxHeatLevel ? kMaxHeatLevel : value); };
    const int low = bound(miMinHeatLevel);
    const int high = bound(miMaxHeatLevel);
    // The upper bound is applied first, so the lower one wins if scripts cross them: with a
    // minimum of 3 and a maximum of 1, level 2 becomes 1 and then 3.
    int clampedLevel = level > high ? high : level;
    clampedLevel = clampedLevel < low ? low : clampedLevel;
    clampedLevel = bound(clampedLevel);
    // Remembers that the bounds changed the request, as such a rise ignores the delay. At level 0
    // with a minimum of 2, Update asks for 1, gets 2 and jumps there at once.
    const bool clamped = clampedLevel != level;
    const int old = miHeatLevel;
    if (clampedLevel == old)
        return;
    if (clampedLevel > old)
    {
        // A normal rise is dropped, not queued, while the delay since the last one runs. Update
        // asks again on later frames if the heat is still high enough.
        if (!clamped && !force && mLastHeatLevelRise.IsRunning())
            return;
        mLastHeatLevelRise.Start();
        // The level script asks for the level it is told about.
        miHeatLevel = clampedLevel;
        if (!quiet)
        {
            // Entry n belongs to the rise from n to n + 1, so the old level is the index. A jump
            // from 0 to 3 plays entry 0 alone. The old level is at most 3 here, because the new
            // one is higher and at most 4.
            if (CSoundArchetype* sound = mapIncreaseSounds[old])
            {
                sound->CreateFireAndForget();
                CScriptCallSeam::Call("GBL_HeatUp", nullptr, 0);
            }
        }
        // A fall that has not been heard yet is out of date once the level rises again.
        miPendingHeatDownSound = -1;
    }
    else
    {
        // A fall ends the delay, so the next rise may come at once.
        mLastHeatLevelRise.Expire();
        if (!quiet)
        {
            // Each further fall restarts the wait, but the first one keeps its index: going from 3
            // to 2 to 1 within the delay plays just the sound of 3 to 2.
            mHeatDownSoundDelay.Start();
            if (miPendingHeatDownSound < 0)
                miPendingHeatDownSound = clampedLevel;
        }
    }
    miHeatLevel = clampedLevel;
}

void CHeatManager::SetHeatLevel(unsigned int level, bool quiet, bool force)
{
    _setHeatLevel(level > static_cast<unsigned int>(kMaxHeatLevel) ? kMaxHeatLevel : static_cast<int>(level), quiet,
                  force);
    // The level is read back because the bounds or the rise delay may have refused the request.
    // Heat then goes to the middle of that level's band, 30 for thresholds of 20 and 40, so that
    // the next update does not step away from it. Level 0 gets no heat at all.
    const int l = miHeatLevel;
    const float* t = mpActiveThresholds;
    mfHeat = l > 0 ? 0.5f * (t[l] + t[l + 1]) : 0.0f;
}

void CHeatManager::AdjustThresholdsForAvatar(CPlayer::EAvatarMode mode)
{
    Qorv::CallTrace::Record("CHeatManager::AdjustThresholdsForAvatar", static_cast<int>(mode));
    if (mode != CPlayer::kAvatarModeZeth && mode != CPlayer::kAvatarModeUfo && mode != CPlayer::kAvatarModeGorbo)
    {
        mpActiveThresholds = mafThresholdsOnFoot;
        return;
    }
    // The heat keeps its relative place in the band of the current level when the table changes.
    // Heat 15 in a band of 10 to 20 is halfway, so a new band of 30 to 70 gives 50. Carrying the
    // plain number over could change the level just because the avatar changed.
    const float* t = mpActiveThresholds;
    const float* n = mode == CPlayer::kAvatarModeUfo ? mafThresholdsSaucer : mafThresholdsOnFoot;
    const int l = miHeatLevel;
    // Equal thresholds fail the link, so neither band is empty; a manager
    // never linked has no bands to map between.
    if (n != t && t[l + 1] > t[l])
        mfHeat = n[l] + (mfHeat - t[l]) / (t[l + 1] - t[l]) * (n[l + 1] - n[l]);
    mpActiveThresholds = n;
}

void CHeatManager::NoteAvatarSeen()
{
    Qorv::CallTrace::Record("CHeatManager::NoteAvatarSeen");
    // Each sighting restarts both timers: this one holds off the decay of heat, the other one
    // delays the not-seen event. The event itself is sent only when the state changes from unseen
    // to seen.
    mLastAvatarSeen.Start();
    mAvatarSeenHold.Start();
    if (mbAvatarSeen)
        return;
    mbAvatarSeen = true;
    _sendSeenEvent(sPlayerSeenEvent);
}

void CHeatManager::_sendSeenEvent(const EventDefinition& definition)
{
    Qorv::Event event;
    SendEventToScript(definition, event);
}

// ---- properties ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHeatManager::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using H = CHeatManager;
    constexpr size_t kF = sizeof(float);
    constexpr size_t kU = sizeof(uint32_t);

    static const char* const kRadiusLabels[kRadiusSetCount][5] = {
        {"Outer Radius (Zeth)", "Outer Radius for Cars (Zeth)", "Inner Radius (Zeth)", "Inner Radius for Cars (Zeth)",
         "Inner Radius to Despawn (Zeth)"},
        {"Outer Radius (Gorbo)", "Outer Radius for Cars (Gorbo)", "Inner Radius (Gorbo)",
         "Inner Radius for Cars (Gorbo)", "Inner Radius to Despawn (Gorbo)"},
        {"Outer Radius (Saucer)", "Outer Radius for Cars (Saucer)", "Inner Radius (Saucer)",
         "Inner Radius for Cars (Saucer)", "Inner Radius to Despawn (Saucer)"},
        {"Outer Radius (IGC)", "Outer Radius for Cars (IGC)", "Inner Radius (IGC)", "Inner Radius for Cars (IGC)",
         "Inner Radius to Despawn (IGC)"},
    };
    // Each set fills one element in five separate arrays, so the offset moves by one float per
    // set. The labels are listed outer radii first, and the entries below must keep that order.
    for (size_t set = 0; set < kRadiusSetCount; ++set)
    {
        const char* const* labels = kRadiusLabels[set];
        const Field radii[] = {
            {Qorv::kPropertyTypeFloat, labels[0], offsetof(H, mafOuterRadius) + set * kF},
            {Qorv::kPropertyTypeFloat, labels[1], offsetof(H, mafOuterRadiusForCars) + set * kF},
            {Qorv::kPropertyTypeFloat, labels[2], offsetof(H, mafInnerRadius) + set * kF},
            {Qorv::kPropertyTypeFloat, labels[3], offsetof(H, mafInnerRadiusForCars) + set * kF},
            {Qorv::kPropertyTypeFloat, labels[4], offsetof(H, mafInnerRadiusToDespawn) + set * kF},
        };
        sPropertyList.AddNewProperties(radii);
    }
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Despawn Delay", offsetof(H, mfDespawnDelay)},
        {Qorv::kPropertyTypeFloat, "Decay Rate", offsetof(H, mfDecayRate)},
        {Qorv::kPropertyTypeFloat, "Last Avatar Seen Delay (sec.)", offsetof(H, mfLastAvatarSeenDelay)},
        {Qorv::kPropertyTypeFloat, "Last Heat Added Delay (sec.)", offsetof(H, mfLastHeatAddedDelay)},
        {Qorv::kPropertyTypeFloat, "Minimum Delay Since Last Heat Level Rise (sec.)",
         offsetof(H, mfMinDelaySinceLastRise)},
        {Qorv::kPropertyTypeFloat, "Delay for Heat Level Down Sound (sec.)", offsetof(H, mfHeatDownSoundDelay)},
    };
    sPropertyList.AddNewProperties(fields);

    for (const auto& row : kCapRows)
    {
        // The unit caps are stored mode by mode, so a row starts after the types of all the modes
        // before it. Were there 4 types, mode 2 would start 8 elements in, and the heat type is
        // then added as an index.
        const size_t unitRow = offsetof(H, mauUnitCap) + row.mode * kHeatTypeCount * kU;
        const Field caps[] = {
            {Qorv::kPropertyTypeInt, row.labels[0], offsetof(H, mauTotalBipedCap) + row.mode * kU},
            {Qorv::kPropertyTypeInt, row.labels[1], offsetof(H, mauTotalVehicleCap) + row.mode * kU},
            {Qorv::kPropertyTypeInt, row.labels[2], unitRow + kHeatEnemyBiped * kU},
            {Qorv::kPropertyTypeInt, row.labels[3], unitRow + kHeatEnemyVehicle * kU},
            {Qorv::kPropertyTypeInt, row.labels[4], unitRow + kHeatTurret * kU},
        };
        sPropertyList.AddNewProperties(caps);
    }
    // The kill and break settings sit inside two nested structs, so each offset is that of the
    // struct plus that of its member.
    const Field fields2[] = {
        {Qorv::kPropertyTypeFloat, "Multiplayer Cap Multiplier", offsetof(H, mfMultiplayerCapMultiplier)},
        {Qorv::kPropertyTypeFloat, "Time between Enemy Biped Kills",
         offsetof(H, mBipedBreak) + offsetof(SSpawnBreakInfo, mfTimeBetweenKills)},
        {Qorv::kPropertyTypeFloat, "Time between Enemy Veh. Kills",
         offsetof(H, mVehicleBreak) + offsetof(SSpawnBreakInfo, mfTimeBetweenKills)},
        {Qorv::kPropertyTypeInt, "Number of Enemy Biped Kills",
         offsetof(H, mBipedBreak) + offsetof(SSpawnBreakInfo, muKillsNeeded)},
        {Qorv::kPropertyTypeInt, "Number of Enemy Veh. Kills",
         offsetof(H, mVehicleBreak) + offsetof(SSpawnBreakInfo, muKillsNeeded)},
        {Qorv::kPropertyTypeFloat, "Biped Enemy Break Time",
         offsetof(H, mBipedBreak) + offsetof(SSpawnBreakInfo, mfBreakTime)},
        {Qorv::kPropertyTypeFloat, "Vehicle Enemy Break Time",
         offsetof(H, mVehicleBreak) + offsetof(SSpawnBreakInfo, mfBreakTime)},
        {Qorv::kPropertyTypeBool, "Orient Spawn Donut Toward Movement", offsetof(H, mbOrientDonutTowardMovement)},
    };
    sPropertyList.AddNewProperties(fields2);

    static const char* const kZeth[5] = {"Heat Level 1 (Zeth)", "Heat Level 2 (Zeth)", "Heat Level 3 (Zeth)",
                                         "Heat Level 4 (Zeth)", "Heat Level Cap (Zeth)"};
    static const char* const kUfo[5] = {"Heat Level 1 (UFO)", "Heat Level 2 (UFO)", "Heat Level 3 (UFO)",
                                        "Heat Level 4 (UFO)", "Heat Level Cap (UFO)"};
    // Label k goes to entry k + 1, which puts the level 1 threshold at index 1 and the cap at
    // index 5. Entry 0, the floor of level 0, has no property.
    for (size_t k = 0; k < 5; ++k)
        sPropertyList.AddNewProperty(Qorv::kPropertyTypeFloat, kZeth[k],
                                     static_cast<unsigned int>(offsetof(H, mafThresholdsOnFoot) + (k + 1) * kF));
    for (size_t k = 0; k < 5; ++k)
        sPropertyList.AddNewProperty(Qorv::kPropertyTypeFloat, kUfo[k],
                                     static_cast<unsigned int>(offsetof(H, mafThresholdsSaucer) + (k + 1) * kF));

    static const char* const kUp[4] = {"Heat Increase 0 to 1 Sound Ref", "Heat Increase 1 to 2 Sound Ref",
                                       "Heat Increase 2 to 3 Sound Ref", "Heat Increase 3 to 4 Sound Ref"};
    static const char* const kDown[4] = {"Heat Decrease 1 to 0 Sound Ref", "Heat Decrease 2 to 1 Sound Ref",
                                         "Heat Decrease 3 to 2 Sound Ref", "Heat Decrease 4 to 3 Sound Ref"};
    // Each property must be added before its object class is set, as the class is attached by the
    // property's label.
    for (size_t k = 0; k < 4; ++k)
    {
        sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, kUp[k],
                                     static_cast<unsigned int>(offsetof(H, mapIncreaseSounds) + k * sizeof(void*)));
        Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, kUp[k], CSoundArchetype::s_ClassInfo.GetName());
    }
    // Entry k is the fall from k + 1 to k, which is why _setHeatLevel stores the level reached as
    // the index.
    for (size_t k = 0; k < 4; ++k)
    {
        sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, kDown[k],
                                     static_cast<unsigned int>(offsetof(H, mapDecreaseSounds) + k * sizeof(void*)));
        Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, kDown[k], CSoundArchetype::s_ClassInfo.GetName());
    }
}
#pragma GCC diagnostic pop
