/*
 * Keeps live pickups in a fixed slot table and decides which player gets a requested one.
 * RequestPickup marks the slot, then either grants it at once through OnPickup or passes slot and
 * player to the network link. Requests arriving from the session enter through OnPickupRequested,
 * which queues the player, and GameSimTickUpdate later draws one queued player per slot and calls
 * OnPickup. The slot index is held by both the table and the pickup, and the two must agree.
 */
#include "framework/prop/CPickupManager.h"

#include <cstring>

#include "framework/prop/CBasePickup.h"
#include "framework/state/GameRandom.h"
#include "platform/Log.h"

CPickupManager* CPickupManager::spInstance = nullptr;
CPickupManager::INetLink* CPickupManager::spNetLink = nullptr;

CPickupManager::CPickupManager()
{
    // All zero means a free slot: a null pickup, no flags and no requesters. SSlot must stay plain
    // data for this to be valid.
    std::memset(maSlots, 0, sizeof(maSlots));
}

CPickupManager::~CPickupManager()
{
    // Pickups may outlive the table, so each gives up its index into it.
    for (SSlot& slot : maSlots)
        if (slot.mpPickup)
            slot.mpPickup->_setManagerSlot(-1);
    if (spInstance == this)
        spInstance = nullptr;
}

CPickupManager* CPickupManager::Create()
{
    if (!spInstance)
    {
        spInstance = new CPickupManager();
        if (!spInstance)
            Qorv::Log::Error("CPickupManager", "no memory for the pickup manager");
    }
    return spInstance;
}

void CPickupManager::Destroy()
{
    // The destructor clears spInstance, so Create can make a new manager afterwards. Without an
    // instance this does nothing.
    delete spInstance;
}

void CPickupManager::RegisterPickup(CBasePickup* pickup)
{
    // The lowest free slot wins, so a pickup's index depends on the order of registering and
    // unregistering, and that index is what a networked request carries.
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (maSlots[i].mpPickup)
            continue;
        maSlots[i].mpPickup = pickup;
        pickup->_setManagerSlot(i);
        return;
    }
    Qorv::Log::Warning("CPickupManager", "all %d slots are taken; pickup \"%s\" gets none", kSlotCount,
                       pickup->GetName());
}

void CPickupManager::UnregisterPickup(CBasePickup* pickup)
{
    const int slot = pickup->GetManagerSlot();
    // The slot must still hold this very pickup; one without a slot, or already unregistered,
    // changes nothing.
    if (slot < 0 || slot >= kSlotCount || maSlots[slot].mpPickup != pickup)
        return;
    // Flags and queued requesters go too, so the next pickup in this slot does not inherit them.
    std::memset(&maSlots[slot], 0, sizeof(SSlot));
    pickup->_setManagerSlot(-1);
}

// A pickup without a slot cannot be tracked: alone it is granted directly, in a
// networked game it is refused (no machine could name it to the others).
bool CPickupManager::RequestPickup(CBasePickup* pickup, uint32_t player)
{
    const int slot = pickup->GetManagerSlot();
    if (slot < 0)
    {
        if (InNetworkedGame())
        {
            Qorv::Log::Warning("CPickupManager", "pickup \"%s\" holds no slot and cannot be asked for",
                               pickup->GetName());
            return false;
        }
        pickup->OnPickupRequested();
        pickup->OnPickup(static_cast<int>(player), true);
        return true;
    }
    pickup->OnPickupRequested();
    maSlots[slot].muFlags |= kSlotRequested;
    if (InNetworkedGame())
        spNetLink->RequestPickup(static_cast<uint32_t>(slot), player);
    else
        OnPickup(static_cast<uint32_t>(slot), player);
    return true;
}

bool CPickupManager::OnPickupRequested(uint32_t slot, uint32_t player)
{
    if (slot >= static_cast<uint32_t>(kSlotCount) || !spNetLink || !spNetLink->IsPlayerInSession(player))
    {
        Qorv::Log::Warning("CPickupManager", "request for slot %u by player %u refused", slot, player);
        return false;
    }
    SSlot& entry = maSlots[slot];
    if (!entry.mpPickup)
        return false;
    // On the machine that asked, RequestPickup has already set the flag and told the pickup; the
    // test keeps it from being told twice.
    if (!(entry.muFlags & kSlotRequested))
    {
        entry.mpPickup->OnPickupRequested();
        entry.muFlags |= kSlotRequested;
    }
    // With four players queued, a fifth is refused until the draw empties the queue.
    if (entry.muRequestCount >= static_cast<uint32_t>(kMaxRequesters))
        return false;
    entry.mauRequesters[entry.muRequestCount++] = player;
    return true;
}

void CPickupManager::GameSimTickUpdate(float)
{
    if (!InNetworkedGame())
        return;
    for (int i = 0; i < kSlotCount; ++i)
    {
        SSlot& entry = maSlots[i];
        if (!entry.mpPickup || entry.muRequestCount == 0)
            continue;
        // One number is drawn for each slot with requesters, even a single one, in rising slot
        // order. Machines sharing the generator's sequence agree on winners only while their
        // queues match.
        const uint32_t winner = entry.mauRequesters[gNetRandom.urand(entry.muRequestCount)];
        OnPickup(static_cast<uint32_t>(i), winner);
    }
}

void CPickupManager::OnPickup(uint32_t slot, uint32_t player)
{
    if (slot >= static_cast<uint32_t>(kSlotCount))
        return;
    SSlot& entry = maSlots[slot];
    if (entry.mpPickup)
    {
        const bool isLocal = !InNetworkedGame() || spNetLink->IsLocalPlayer(player);
        entry.mpPickup->OnPickup(static_cast<int>(player), isLocal);
    }
    // Zeroing the count empties the queue; the old ids stay in the array until overwritten.
    entry.muRequestCount = 0;
}
