/*
 * Keeps the single HUD: made when first asked for, its pointer nulled when destroyed.
 */
#include "game/menus/CQEXHud.h"

CQEXHud* CQEXHud::spInstance = nullptr;

CQEXHud* CQEXHud::CreateInstance()
{
    if (!spInstance)
        spInstance = new CQEXHud();
    return spInstance;
}

void CQEXHud::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}
