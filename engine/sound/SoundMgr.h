#pragma once
// The engine sound system's front door: start-up from one record, the level
// reset, and the allocation and release of every pooled object. Pools are
// sized once and never grow; a full pool gives null. Main thread only.
//
// Two memory tokens, both "lib_sound": the persistent one holds the pools, the
// device and the voice and stream records; the event one bank tables, bank
// sample data and the effect processors' memory.
#include "engine/core/memory/Memory.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

class Bank;
class Category;
class Emitter;
class Event;
class Listener;

struct InitStruct
{
    uint16_t uNumStreamEvents = 0;
    uint16_t uNumSFXEvents = 0;
    uint16_t uNumEventsPerEmitter = 0;
    uint16_t uNumEventsPerCategory = 0;
    uint16_t uNumEmitters = 0;
    uint16_t uNumListeners = 0;
    uint16_t uNumBanks = 0;
    uint16_t uNumStreams = 0;
    uint16_t uNumCategories = 0;
    uint32_t uFlags = 0; // bit 0: the game runs from disc
};

enum : uint32_t
{
    kInitFlagDiscMode = 0x1,
};

extern Memory::Token* gpPersistentToken; // null before SoundMgr::Init
extern Memory::Token* gpEventToken;

namespace SoundMgr {

// Builds the device and every pool, then flushes once. Called again (a new
// run of the game layer), it returns every pool to its reset state, banks
// unloaded; a record of other sizes rebuilds the pools.
void Init(const InitStruct& init);
void PlatformInit(const InitStruct& init);
bool IsInitialized();
// Level change: every element back to its reset state; banks stay loaded
// unless unloadBanks.
void Reset(bool unloadBanks);
// Host teardown (tests): pools and device released, tokens forgotten.
void Shutdown();

// With an emitter the event joins it; without one it gets a private emitter
// when flags has the positional bit (0x80). Null when the pool is full.
Event* EventSFXAllocate(uint8_t category, uint16_t flags, Emitter* emitter);
Event* EventStreamAllocate(uint8_t category, uint16_t flags, Emitter* emitter);
void EventFree(Event* event); // null ignored

Category* CategoryAllocate(uint8_t kind); // null when none is free
void CategoryFree(Category* category);    // null ignored
Listener* ListenerAllocate();             // null when none is free
void ListenerFree(Listener* listener);    // deactivates; null ignored
Bank* BankAllocate();                     // null when none is free
void BankFree(Bank* bank);                // unloads; null ignored

} // namespace SoundMgr

} // namespace Sound
} // namespace Qorv
