/*
 * Builds per-player object names in one static buffer.
 */
#include "game/hud/QEXHudCommon.h"

namespace {

char sacHudInstanceName[QEXHudCommon::kNameBufferSize];

} // namespace

const char* QEXHudCommon::GetModifiedInstanceName(int player, const char* name)
{
    const bool suffixed = player > 0;
    // Room for the digit and the terminator.
    const unsigned int limit = kNameBufferSize - (suffixed ? 2u : 1u);
    unsigned int n = 0;
    // A suffixed name keeps at most 62 characters, a plain one 63; a null name yields just the
    // terminator, after the digit if suffixed.
    for (; name && name[n] && n < limit; ++n)
        sacHudInstanceName[n] = name[n];
    if (suffixed)
        sacHudInstanceName[n++] = static_cast<char>('1' + player);
    sacHudInstanceName[n] = '\0';
    return sacHudInstanceName;
}
