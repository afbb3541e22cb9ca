/*
 * Keeps the table of enabled props and runs their update phases. A prop takes a slot through
 * AddObject, then switches phases on and off for that slot, and Update walks the phases in
 * kRunOrder. The update lists share one prop table and are indexed by phase, while a bit mask
 * records which slots are taken. Init must come first; until then adding yields kNoSlot and the
 * other changes are ignored.
 */
#include "game/props/PropManager.h"

#include "engine/core/system/CallTrace.h"
#include "game/props/CGameOidProp.h"

void* PropManager::sapPropList[kMaxProps] = {};
uint32_t PropManager::sExistMask[kMaskWords] = {};
CUpdateList PropManager::sapLists[kPhaseCount];
uint32_t PropManager::suCount = 0;
bool PropManager::sbInitialised = false;

// Dynamics first (the body's pose becomes the prop's), then the self-moving
// pipeline, with collision last so it sees the ground state's result.
const PropManager::EUpdatePhase PropManager::kRunOrder[kPhaseCount] = {
    kPhaseDynamics,  kPhaseMovement,        kPhaseGroundState, kPhaseShadow,    kPhaseAlpha,
    kPhaseShrinking, kPhaseTransmogDespawn, kPhaseHealthRegen, kPhaseCollision,
};

void PropManager::Init()
{
    Qorv::CallTrace::Record("PropManager::Init");
    // Ordered by EUpdatePhase value, not by kRunOrder, since Update passes the phase as the index
    // of the function to run. A new phase needs its entry at the matching place.
    CUpdateList::UpdateFunction functions[kPhaseCount] = {
        &CGameOidProp::_updateAlpha,           &CGameOidProp::_updateHealthRegen, &CGameOidProp::_updateShrinking,
        &CGameOidProp::_updateTransmogDespawn, &CGameOidProp::_updateDynamics,    &CGameOidProp::_updateMovement,
        &CGameOidProp::_updateGroundState,     &CGameOidProp::_updateCollision,   &CGameOidProp::_updateShadow,
    };
    for (void*& entry : sapPropList)
        entry = nullptr;
    for (uint32_t& word : sExistMask)
        word = 0;
    for (CUpdateList& list : sapLists)
        list.Init(sapPropList, kMaxProps, functions, kPhaseCount);
    suCount = 0;
    sbInitialised = true;
}

void PropManager::Shutdown()
{
    Qorv::CallTrace::Record("PropManager::Shutdown");
    for (CUpdateList& list : sapLists)
        list.DeInit();
    for (void*& entry : sapPropList)
        entry = nullptr;
    for (uint32_t& word : sExistMask)
        word = 0;
    suCount = 0;
    sbInitialised = false;
}

uint32_t PropManager::AddObject(CGameOidProp* prop)
{
    if (!sbInitialised || !prop)
        return kNoSlot;
    for (uint32_t word = 0; word < kMaskWords; ++word)
    {
        const uint32_t free = ~sExistMask[word];
        if (free == 0)
            continue;
        // The lowest clear bit is the lowest free slot. With word 0 full and slots 32 to 34 taken,
        // the count of trailing zeros is 3 and the slot is 35.
        const uint32_t slot = word * 32 + static_cast<uint32_t>(__builtin_ctz(free));
        // The mask has 16 words, or 512 bits, for 500 slots, so the last word can offer 500 to
        // 511, which do not exist.
        if (slot >= kMaxProps)
            break;
        sExistMask[word] |= 1u << (slot & 31);
        sapPropList[slot] = prop;
        for (CUpdateList& list : sapLists)
            list.EnableObject(slot, false);
        ++suCount;
        return slot;
    }
    return kNoSlot;
}

void PropManager::RemoveObject(uint32_t slot)
{
    // Testing the mask bit makes a second removal of a freed slot harmless; otherwise suCount
    // would drop twice.
    if (!sbInitialised || slot >= kMaxProps || !(sExistMask[slot >> 5] & (1u << (slot & 31))))
        return;
    sExistMask[slot >> 5] &= ~(1u << (slot & 31));
    sapPropList[slot] = nullptr;
    for (CUpdateList& list : sapLists)
        list.EnableObject(slot, false);
    --suCount;
}

// Only the range is checked, which lets a prop without a slot pass kNoSlot. The caller must hold
// the slot it names.
void PropManager::EnablePhase(EUpdatePhase phase, uint32_t slot)
{
    if (sbInitialised && phase < kPhaseCount && slot < kMaxProps)
        sapLists[phase].EnableObject(slot, true);
}

void PropManager::DisablePhase(EUpdatePhase phase, uint32_t slot)
{
    if (sbInitialised && phase < kPhaseCount && slot < kMaxProps)
        sapLists[phase].EnableObject(slot, false);
}

bool PropManager::IsPhaseEnabled(EUpdatePhase phase, uint32_t slot)
{
    return sbInitialised && phase < kPhaseCount && slot < kMaxProps && sapLists[phase].IsObjectEnabled(slot);
}

CGameOidProp* PropManager::GetObject(uint32_t slot)
{
    return slot < kMaxProps ? static_cast<CGameOidProp*>(sapPropList[slot]) : nullptr;
}

void PropManager::Update(float dt)
{
    Qorv::CallTrace::Record("PropManager::Update");
    if (!sbInitialised)
        return;
    for (EUpdatePhase phase : kRunOrder)
        sapLists[phase].UpdateAllEnabledObs(dt, phase);
}
