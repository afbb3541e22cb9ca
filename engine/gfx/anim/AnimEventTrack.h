#pragma once
// Named moments on an animation's timeline. Names are interned per level in
// CAnimEventIdStore so receivers recognise a name by its pointer; the
// manager hands each event found by a leaf to the callback of its type.
#include <cstddef>
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class SerialData;

enum AnimEventType : uint32_t
{
    kAnimEventSound = 0,
    kAnimEventEffect = 1,
    kAnimEventNotify = 2,
};

class AnimEventTrack
{
public:
    static constexpr uint32_t kVersion = 1;

    struct AnimEvent
    {
        float mfTime;
        AnimEventType meType;
        char* mpName;
        bool mbOwnsName; // the store was full: this event frees its copy
    };

    // A new, empty track with one reference; null when memory runs out.
    static AnimEventTrack* Create();

    // u32 version, u32 count, per event f32 time, u32 type, u32 name length
    // and the name's bytes. False on another version, a short stream or no
    // memory; the events completed stay.
    bool Read(SerialData& data);

    void AddRef() { ++muRefCount; }
    void RemoveRef();

    // The first event from index iterator on whose time lies in (lo, hi];
    // advances the iterator past it.
    bool CheckForEvent(float lo, float hi, AnimEventType& type, char*& name, int& iterator) const;

    uint32_t GetEventCount() const { return muCount; }
    const AnimEvent& GetEvent(uint32_t index) const { return mpEvents[index]; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    AnimEventTrack() = default;
    ~AnimEventTrack();
    AnimEventTrack(const AnimEventTrack&) = delete;
    AnimEventTrack& operator=(const AnimEventTrack&) = delete;

    uint32_t muRefCount = 1;
    uint32_t muCount = 0;
    AnimEvent* mpEvents = nullptr;
};

class AnimEventManager
{
public:
    using Callback = void (*)(AnimEventType type, char* name, unsigned int instanceId);

    // Types beyond 2 are ignored.
    static void RegisterForType(AnimEventType type, Callback callback);
    // Clears the slot only when it holds that callback.
    static void UnregisterForType(AnimEventType type, Callback callback);
    static void Trigger(AnimEventType type, char* name, unsigned int instanceId);

private:
    static Callback sCallbackManager[3];
};

// The level's event names, one copy per distinct text, newest last.
class CAnimEventIdStore
{
public:
    static constexpr int kCapacity = 92;

    static CAnimEventIdStore* Instance() { return spAnimEventIdStore; }
    // Creates the store unless one exists; before a level stream loads.
    static void PreLoadStream();
    // Frees every stored name; at a full level flush.
    static void FlushLevel();

    // The stored pointer of an equal text, newest first; null when none.
    char* Find(const char* text) const;
    bool InStore(const char* text) const { return Find(text) != nullptr; }
    // Takes ownership; false (nothing changed) when the store is full.
    bool Add(char* text);
    int GetCount() const { return miCount; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    CAnimEventIdStore() = default;
    ~CAnimEventIdStore();

    int miCount = 0;
    int miCapacity = kCapacity;
    char* mapNames[kCapacity] = {};

    static CAnimEventIdStore* spAnimEventIdStore;
};

} // namespace Qorv
