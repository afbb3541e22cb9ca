/*
 * Hands out sprite banks by id or by name from one shared table. A slot is in use while its muId
 * equals its own index, and that index is the id callers keep. AllocateBank only marks the slot
 * and the caller builds the bank; ReleaseBank only clears the id and name, so the bank must be
 * destroyed before it.
 */
#include "engine/2d/SpriteBankManager.h"

#include <cstring>

namespace Qorv {

SpriteBankManager& SpriteBankManager::Instance()
{
    static SpriteBankManager sInstance;
    return sInstance;
}

unsigned SpriteBankManager::AllocateBank(const char* name)
{
    for (unsigned i = 0; i < kBankSlots; ++i)
    {
        ManagedSpriteBank& slot = maSlots[i];
        if (slot.muId != kNoBank)
            continue;
        slot.muId = i;
        std::memset(slot.macName, 0, sizeof(slot.macName));
        // The memset leaves the last byte zero, so a name cut at 31 characters is still
        // terminated.
        if (name)
            std::strncpy(slot.macName, name, ManagedSpriteBank::kNameSize - 1);
        return i;
    }
    return kNoBank;
}

void SpriteBankManager::ReleaseBank(unsigned id)
{
    if (id >= kBankSlots)
        return;
    maSlots[id].muId = kNoBank;
    maSlots[id].macName[0] = '\0';
}

void SpriteBankManager::DestroyAllBanks()
{
    for (unsigned i = 0; i < kBankSlots; ++i)
    {
        if (maSlots[i].muId == kNoBank)
            continue;
        maSlots[i].mBank.Destroy();
        ReleaseBank(i);
    }
}

SpriteBank* SpriteBankManager::GetBankByID(unsigned id)
{
    return id < kBankSlots && maSlots[id].muId == id ? &maSlots[id].mBank : nullptr;
}

// AllocateBank does not refuse a name already in use; the lowest slot with it wins here.
SpriteBank* SpriteBankManager::GetBankByName(const char* name)
{
    if (!name)
        return nullptr;
    for (ManagedSpriteBank& slot : maSlots)
        if (slot.muId != kNoBank && std::strcmp(slot.macName, name) == 0)
            return &slot.mBank;
    return nullptr;
}

unsigned SpriteBankManager::GetUsedCount() const
{
    unsigned n = 0;
    for (const ManagedSpriteBank& slot : maSlots)
        n += slot.muId != kNoBank ? 1u : 0u;
    return n;
}

} // namespace Qorv
