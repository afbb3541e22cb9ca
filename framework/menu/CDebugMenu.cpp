/*
 * Hands out options from a fixed pool through a stack of free indices, while a second array lists
 * the taken ones in the order they were added.
 */
#include "framework/menu/CDebugMenu.h"

#include "platform/Log.h"

CDebugMenu::CDebugMenu()
{
    Clear();
}

CDebugMenuOption* CDebugMenu::AddOption(uint32_t type, const char* title)
{
    if (muFreeCount == 0 || muCount == kMaxOptions)
    {
        Qorv::Log::Warning("CDebugMenu", "no room for option \"%s\" (%u options)", title ? title : "", kMaxOptions);
        return nullptr;
    }
    // A slot may still hold an option from before the last Clear, so it is reset to defaults here.
    CDebugMenuOption* option = &maPool[mauFree[--muFreeCount]];
    *option = CDebugMenuOption();
    // The type goes first because SetBaseTitle chooses the display suffix by it.
    option->SetType(type);
    option->SetBaseTitle(title);
    mapOptions[muCount++] = option;
    return option;
}

void CDebugMenu::Clear()
{
    for (unsigned i = 0; i < kMaxOptions; ++i)
    {
        mauFree[i] = kMaxOptions - 1 - i; // option 0 is taken first
        mapOptions[i] = nullptr;
    }
    muFreeCount = kMaxOptions;
    muCount = 0;
    mbFlag = false;
}

CDebugMenuOption* CDebugMenu::GetOption(int index) const
{
    return index >= 0 && static_cast<unsigned>(index) < muCount ? mapOptions[index] : nullptr;
}
