#pragma once
// A developer menu: up to 32 options from a fixed pool, listed in the order
// they were added.
#include "engine/core/memory/Memory.h"
#include "framework/menu/CDebugMenuOption.h"

class CDebugMenu
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr unsigned kMaxOptions = 32;

    CDebugMenu();
    CDebugMenu(const CDebugMenu&) = delete;
    CDebugMenu& operator=(const CDebugMenu&) = delete;

    // A pool option appended to the list; null when all 32 are taken (logged).
    CDebugMenuOption* AddOption(uint32_t type, const char* title);
    void Clear(); // every option back to the pool
    // The option, or null when the index is not below the option count.
    CDebugMenuOption* GetOption(int index) const;
    unsigned GetOptionCount() const { return muCount; }

private:
    CDebugMenuOption maPool[kMaxOptions];
    unsigned mauFree[kMaxOptions];
    unsigned muFreeCount = kMaxOptions;
    CDebugMenuOption* mapOptions[kMaxOptions] = {};
    unsigned muCount = 0;
    bool mbFlag = false;
};
