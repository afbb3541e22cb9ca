#pragma once
// The process-wide registry of sprite banks: 32 named slots, each with a
// bank of its own. Fonts and sheets are found by name (case-sensitive).
#include "engine/2d/SpriteBank.h"

#include <cstdint>

namespace Qorv {

struct ManagedSpriteBank
{
    static constexpr unsigned kNameSize = 32;

    uint32_t muId = 0xFFFFFFFFu; // the slot's index when used
    char macName[kNameSize] = {};
    SpriteBank mBank;
};

class SpriteBankManager
{
public:
    static constexpr unsigned kBankSlots = 32;
    static constexpr unsigned kNoBank = 0xFFFFFFFFu;

    // Created on first use.
    static SpriteBankManager& Instance();

    // The first free slot's id, the name kept to 31 characters; kNoBank
    // (-1) when all are used. The caller then Creates the bank.
    unsigned AllocateBank(const char* name);
    // Frees the slot; the caller destroyed its bank before.
    void ReleaseBank(unsigned id);
    // Destroys every used slot's bank and frees the slot (each full flush).
    void DestroyAllBanks();
    // Null for an id outside 0..31 or a free slot.
    SpriteBank* GetBankByID(unsigned id);
    // Null for a null name or when no used slot has exactly that name.
    SpriteBank* GetBankByName(const char* name);
    unsigned GetUsedCount() const;

private:
    SpriteBankManager() = default;

    ManagedSpriteBank maSlots[kBankSlots];
};

} // namespace Qorv
