#pragma once
// One option of a developer menu: a title, and for a selection list a table of
// choice texts with the current choice. Only the titles are used here.
#include <cstdint>

#include "engine/gfx/device/Color.h"

extern Qorv::Color _gDebugTextColor; // opaque white

class CDebugMenuOption
{
public:
    static constexpr unsigned kTitleSize = 64; // bytes, terminator included
    enum : uint32_t
    {
        kTypePlain = 0,
        kTypeSubMenu = 1,
        kTypeSelection = 2
    };

    CDebugMenuOption() = default;

    void SetType(uint32_t type) { muType = type; }
    uint32_t GetType() const { return muType; }
    // The table is not copied; current is clamped to it.
    void SetChoices(const char* const* choices, unsigned count, unsigned current);
    unsigned GetCurrentChoice() const { return muCurrentChoice; }

    // Base and display title become the text (63 characters at most); a
    // selection list shows " : " and its current choice, a sub-menu " [MENU]",
    // as far as 63 characters allow.
    void SetBaseTitle(const char* title);
    const char* GetBaseTitle() const { return macBaseTitle; }
    const char* GetDisplayTitle() const { return macDisplayTitle; }

private:
    void _append(const char* text);

    uint32_t muType = kTypePlain;
    char macBaseTitle[kTitleSize] = {};
    char macDisplayTitle[kTitleSize] = {};
    const char* const* mppChoices = nullptr;
    unsigned muChoiceCount = 0;
    unsigned muCurrentChoice = 0;
};
