/*
 * Keeps the link between an element and its texts the same on both sides: the array entry and the
 * text's mpElement are set and cleared together. Adding a text twice succeeds without a second
 * entry.
 */
#include "engine/gui/HudElement.h"

#include "engine/gui/HudText.h"

#include <cstdio>

namespace Qorv {

HudElement::~HudElement()
{
    Shutdown();
}

bool HudElement::AddText(HudText* text)
{
    if (!text || (text->mpElement && text->mpElement != this))
        return false;
    if (text->mpElement == this)
        return true;
    if (muCount == kMaxTexts)
    {
        std::fprintf(stderr, "HudElement: full at %u texts\n", kMaxTexts);
        return false;
    }
    mapTexts[muCount++] = text;
    text->mpElement = this;
    return true;
}

void HudElement::RemoveText(HudText* text)
{
    for (unsigned i = 0; i < muCount; ++i)
    {
        if (mapTexts[i] != text)
            continue;
        // Closes the gap so that the remaining texts keep their order.
        for (unsigned j = i + 1; j < muCount; ++j)
            mapTexts[j - 1] = mapTexts[j];
        --muCount;
        text->mpElement = nullptr;
        return;
    }
}

void HudElement::Shutdown()
{
    // Taking the last one each time leaves nothing to shift.
    while (muCount)
        RemoveText(mapTexts[muCount - 1]);
}

} // namespace Qorv
