#pragma once
// The registry of live pickups: 256 slots, each with a request flag and up to
// four requesting players per tick. Playing alone, a request grants the
// pickup at once; in a networked game requests go through the session and
// every machine draws the same winner among a tick's requesters with the
// shared network generator. Main thread only.
#include <cstdint>

#include "engine/core/memory/Memory.h"

class CBasePickup;

class CPickupManager
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr int kSlotCount = 256;
    static constexpr int kMaxRequesters = 4;
    enum : uint32_t
    {
        kSlotRequested = 0x1,
    };

    struct SSlot
    {
        uint32_t muFlags;
        uint32_t muRequestCount;
        uint32_t mauRequesters[kMaxRequesters];
        CBasePickup* mpPickup;
    };

    // The network session as the manager sees it; none while playing alone.
    class INetLink
    {
    public:
        virtual bool IsInGame() const = 0; // a networked game is running
        virtual void RequestPickup(uint32_t slot, uint32_t player) = 0;
        virtual uint16_t GetSenderID() const = 0; // this machine's player id
        virtual bool IsLocalPlayer(uint32_t player) const = 0;
        virtual bool IsPlayerInSession(uint32_t player) const = 0;

    protected:
        ~INetLink() = default;
    };

    static CPickupManager* Create(); // the instance, made when there is none
    static void Destroy();
    static CPickupManager* spInstance;
    // The session link; null while playing alone. Not owned.
    static void SetNetLink(INetLink* link) { spNetLink = link; }
    static INetLink* GetNetLink() { return spNetLink; }
    static bool InNetworkedGame() { return spNetLink && spNetLink->IsInGame(); }

    virtual ~CPickupManager();
    // Networked games: each slot with requesters is granted to one of them.
    virtual void GameSimTickUpdate(float dt);
    // Disables the pickup and asks for it; false when it cannot be asked for.
    virtual bool RequestPickup(CBasePickup* pickup, uint32_t player);
    virtual void OnPickup(uint32_t slot, uint32_t player);

    // The first free slot takes the pickup; with all taken the pickup stays without one (logged).
    void RegisterPickup(CBasePickup* pickup);
    void UnregisterPickup(CBasePickup* pickup);
    // A request that arrived from the session. False when the slot or player is not valid.
    bool OnPickupRequested(uint32_t slot, uint32_t player);

    const SSlot& GetSlot(int index) const { return maSlots[index]; }

private:
    CPickupManager();

    SSlot maSlots[kSlotCount];
    static INetLink* spNetLink;
};
