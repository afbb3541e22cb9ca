/*
 * Keeps an option's titles and choices; the display title is the base title plus a suffix chosen
 * by type.
 */
#include "framework/menu/CDebugMenuOption.h"

#include <cstring>

Qorv::Color _gDebugTextColor(255, 255, 255, 255);

// Leaves the display title as it is: the new choice appears there at the next SetBaseTitle.
void CDebugMenuOption::SetChoices(const char* const* choices, unsigned count, unsigned current)
{
    mppChoices = choices;
    muChoiceCount = choices ? count : 0;
    // An index outside the table falls back to the first choice: 5 in a table of 3 becomes 0.
    muCurrentChoice = current < muChoiceCount ? current : 0;
}

void CDebugMenuOption::SetBaseTitle(const char* title)
{
    const size_t length = title ? strnlen(title, kTitleSize - 1) : 0;
    std::memcpy(macBaseTitle, title ? title : "", length);
    macBaseTitle[length] = '\0';
    std::memcpy(macDisplayTitle, macBaseTitle, length + 1);
    if (muType == kTypeSelection && muCurrentChoice < muChoiceCount && mppChoices[muCurrentChoice])
    {
        _append(" : ");
        _append(mppChoices[muCurrentChoice]);
    }
    else if (muType == kTypeSubMenu)
        _append(" [MENU]");
}

// Appends what fits before the terminator of the 64-byte title.
void CDebugMenuOption::_append(const char* text)
{
    size_t length = std::strlen(macDisplayTitle);
    for (; *text && length < kTitleSize - 1; ++text)
        macDisplayTitle[length++] = *text;
    macDisplayTitle[length] = '\0';
}
