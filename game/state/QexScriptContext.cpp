/*
 * Keeps one current alien and a count of open brackets around script callbacks.
 */
#include "game/state/QexScriptContext.h"

namespace LuaLibQex {

namespace {
CGameOid* spContextualZeth = nullptr;
int siContextualZethDepth = 0;
} // namespace

void SetContextualZeth(CGameOid* zeth)
{
    if (zeth)
    {
        spContextualZeth = zeth;
        ++siContextualZethDepth;
        return;
    }
    // With two brackets open, the first null only lowers the depth to 1; the second clears the
    // pointer.
    if (--siContextualZethDepth <= 0)
    {
        spContextualZeth = nullptr;
        siContextualZethDepth = 0;
    }
}

CGameOid* GetContextualZeth()
{
    return spContextualZeth;
}

} // namespace LuaLibQex
