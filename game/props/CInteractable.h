#pragma once
// A spot in the world where an AI human can do something for a while: a
// position, the facing the human takes, a kind and a duration. Spots live in
// the spatial grid (client type 3) so that a box query finds them; a prop
// whose block offers an interaction makes one, and so does a placed
// interactable locator. The spot never moves once made.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"

class B_Interact;
class CAnimObjectAIArchetype;

class CInteractable
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    enum : uint8_t
    {
        kFlagStartingOnly = 0x80,
        kFlagDisableISectSphere = 0x40,
    };

    // Enters the spatial grid at the position with zero extents; a spot the
    // grid has no record for stays out of every search.
    CInteractable(const Qorv::Vector3& position, float yaw, int32_t type, float time, bool startingOnly,
                  bool disableISectSphere);
    ~CInteractable();
    CInteractable(const CInteractable&) = delete;
    CInteractable& operator=(const CInteractable&) = delete;

    static constexpr unsigned int kMaxSearchResults = 256;
    static constexpr float kSearchHalfHeight = 20.0f;

    // The first free spot, in the order the grid reports them (not the nearest),
    // in the box of half extents (radius, 20, radius) about the position whose
    // kind the archetype can perform (a null archetype takes any kind);
    // starting-only spots are skipped when asked. Only the first 256 spots in
    // the box are seen. Null when none qualifies.
    static CInteractable* FindNearbyFreeInteractable(const Qorv::Vector3& position, float radius,
                                                     bool excludeStartingOnly,
                                                     const CAnimObjectAIArchetype* archetype);

    // The behaviour that holds a spot hears of the spot's end through the
    // hook its room installs (null: nobody is told).
    using RemovalHook = void (*)(B_Interact* user);
    static void SetRemovalHook(RemovalHook hook) { spRemovalHook = hook; }

    // The behaviour claims the spot (null releases it).
    void SetActiveBehavior(B_Interact* behavior) { mpActiveBehavior = behavior; }
    B_Interact* GetActiveBehavior() const { return mpActiveBehavior; }
    bool IsFree() const { return mpActiveBehavior == nullptr; }

    const Qorv::Vector3& GetPosition() const { return mPosition; }
    float GetYaw() const { return mfYaw; }
    int32_t GetType() const { return miType; }
    float GetTime() const { return mfTime; }
    uint8_t GetFlags() const { return muFlags; }
    bool IsStartingOnly() const { return (muFlags & kFlagStartingOnly) != 0; }
    bool IsISectSphereDisabled() const { return (muFlags & kFlagDisableISectSphere) != 0; }
    bool IsInGrid() const { return mpSpatialRecord != nullptr; }

    // The placed object or prop that made the spot, named in the AI's log;
    // it owns the spot, so the name outlives it.
    void SetOwnerName(const char* name) { mpOwnerName = name; }
    const char* GetOwnerName() const { return mpOwnerName ? mpOwnerName : ""; }

private:
    Qorv::Vector3 mPosition;
    float mfYaw = 0.0f;
    int32_t miType = 0;
    float mfTime = 0.0f;
    void* mpSpatialRecord = nullptr; // the grid's
    B_Interact* mpActiveBehavior = nullptr;
    const char* mpOwnerName = nullptr;
    uint8_t muFlags = 0;

    static RemovalHook spRemovalHook;
};
