#pragma once
// The developer menus: a pool of menus fixed at construction and the stack of
// open menus (up to 32 deep).
#include "engine/core/memory/Memory.h"

class CDebugMenu;

class CDebugMenuManager
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr unsigned kStackDepth = 32;

    explicit CDebugMenuManager(unsigned menus); // no menus when out of memory (logged)
    ~CDebugMenuManager();
    CDebugMenuManager(const CDebugMenuManager&) = delete;
    CDebugMenuManager& operator=(const CDebugMenuManager&) = delete;

    CDebugMenu* AllocMenu();         // null when the pool is empty (logged)
    void FreeMenu(CDebugMenu* menu); // ignores menus not of this pool
    bool PushMenu(CDebugMenu* menu); // false when null or 32 are open
    CDebugMenu* PopMenu();           // null when none is open
    CDebugMenu* GetTopMenu() const { return muOpenCount ? mapOpen[muOpenCount - 1] : nullptr; }
    unsigned GetMenuCount() const { return muMenus; }
    unsigned GetFreeCount() const { return muFreeCount; }

private:
    CDebugMenu* mpMenus = nullptr;
    unsigned* mpuFree = nullptr;
    unsigned muMenus = 0;
    unsigned muFreeCount = 0;
    CDebugMenu* mapOpen[kStackDepth] = {};
    unsigned muOpenCount = 0;
    CDebugMenu* mapClosed[kStackDepth] = {};
    unsigned muClosedCount = 0;
};
