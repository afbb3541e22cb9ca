/*
 * Copies strings into a fixed, terminated buffer, and unlinks a dying text from its element, which
 * holds it by pointer.
 */
#include "engine/gui/HudText.h"

#include "engine/gui/HudElement.h"

namespace Qorv {

HudText::~HudText()
{
    if (mpElement)
        mpElement->RemoveText(this);
}

void HudText::SetString(const unsigned short* text)
{
    unsigned length = 0;
    for (; text && text[length] && length < kMaxLength; ++length)
        maString[length] = text[length];
    maString[length] = 0;
}

} // namespace Qorv
