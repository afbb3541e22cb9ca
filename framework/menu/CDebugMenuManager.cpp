/*
 * Builds a fixed number of menus in one raw block and lends them out through a stack of free
 * indices. The stack of open menus is separate: pushing or popping a menu neither takes it from
 * the pool nor gives it back.
 */
#include "framework/menu/CDebugMenuManager.h"

#include "framework/menu/CDebugMenu.h"
#include "platform/Log.h"

#include <new>

CDebugMenuManager::CDebugMenuManager(unsigned menus)
{
    if (menus == 0)
        return;
    void* block = Qorv::Memory::Malloc(sizeof(CDebugMenu) * menus, &Qorv::Memory::DefaultToken);
    mpuFree = static_cast<unsigned*>(Qorv::Memory::Malloc(sizeof(unsigned) * menus, &Qorv::Memory::DefaultToken));
    if (!block || !mpuFree)
    {
        Qorv::Log::Error("CDebugMenuManager", "out of memory for %u menus", menus);
        Qorv::Memory::Free(block);
        Qorv::Memory::Free(mpuFree);
        mpuFree = nullptr;
        return;
    }
    mpMenus = static_cast<CDebugMenu*>(block);
    for (unsigned i = 0; i < menus; ++i)
    {
        // The block is raw memory, so each menu is constructed in place. Indices are stored
        // backwards: for 3 menus the array is 2, 1, 0 and menu 0 is lent first.
        new (&mpMenus[i]) CDebugMenu();
        mpuFree[i] = menus - 1 - i;
    }
    // Set only once both blocks exist; after a failure the counts stay 0 and AllocMenu returns
    // null.
    muMenus = menus;
    muFreeCount = menus;
}

CDebugMenuManager::~CDebugMenuManager()
{
    for (unsigned i = 0; i < muMenus; ++i)
        mpMenus[i].~CDebugMenu();
    Qorv::Memory::Free(mpMenus);
    Qorv::Memory::Free(mpuFree);
}

CDebugMenu* CDebugMenuManager::AllocMenu()
{
    if (muFreeCount == 0)
    {
        Qorv::Log::Warning("CDebugMenuManager", "all %u menus are in use", muMenus);
        return nullptr;
    }
    CDebugMenu* menu = &mpMenus[mpuFree[--muFreeCount]];
    menu->Clear();
    return menu;
}

void CDebugMenuManager::FreeMenu(CDebugMenu* menu)
{
    if (!menu || menu < mpMenus || menu >= mpMenus + muMenus || muFreeCount == muMenus)
        return;
    const unsigned index = static_cast<unsigned>(menu - mpMenus);
    // Entering an index twice would lend one menu to two callers.
    for (unsigned i = 0; i < muFreeCount; ++i)
        if (mpuFree[i] == index)
            return; // already free
    mpuFree[muFreeCount++] = index;
}

bool CDebugMenuManager::PushMenu(CDebugMenu* menu)
{
    if (!menu || muOpenCount == kStackDepth)
        return false;
    mapOpen[muOpenCount++] = menu;
    return true;
}

CDebugMenu* CDebugMenuManager::PopMenu()
{
    if (muOpenCount == 0)
        return nullptr;
    CDebugMenu* menu = mapOpen[--muOpenCount];
    if (muClosedCount < kStackDepth)
        mapClosed[muClosedCount++] = menu;
    return menu;
}
