#include "game/menus/CNumberDisplay.h"

#include <cstdio>

void CNumberDisplay::_onDisplayVarChanged()
{
    if (!mpText)
        return;
    // Room for any int: a cut number would read as another value.
    char digits[12];
    std::snprintf(digits, sizeof digits, "%d", mValue.GetIntegerValue());
    unsigned short wide[sizeof digits];
    unsigned i = 0;
    for (; digits[i]; ++i)
        wide[i] = static_cast<unsigned char>(digits[i]);
    wide[i] = 0;
    mpText->SetText(wide, true);
}
