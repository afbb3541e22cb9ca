// The main game mode as the actors read it: the current mode and the
// level's archetypes, tuning blocks and start locator, found by name. The
// mode's own running stays with the game's main room.
#include "game/state/CGameModeMain.h"

#include "framework/object/CLocator.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectRegistry.h"

CGameModeMain* CGameModeMain::spMain = nullptr;

namespace {

CNamedObject* gameModeNamedObject(const char* name)
{
    return CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
}

} // namespace

CNamedObject* CGameModeMain::GetZethAnimObjectArchetype() const
{
    return mpZethArchetype ? static_cast<CNamedObject*>(mpZethArchetype) : gameModeNamedObject("ZethArch");
}

CNamedObject* CGameModeMain::GetZethParamBlock() const
{
    return mpZethParams ? static_cast<CNamedObject*>(mpZethParams) : gameModeNamedObject("ZethParams");
}

CNamedObject* CGameModeMain::GetUfoAnimObjectArchetype()
{
    return gameModeNamedObject("UFOArch");
}

CNamedObject* CGameModeMain::GetUfoParamBlock()
{
    return gameModeNamedObject("UFOParams");
}

CNamedObject* CGameModeMain::GetGorboAnimObjectArchetype()
{
    return gameModeNamedObject("GorboArch");
}

CNamedObject* CGameModeMain::GetGorboParamBlock()
{
    return gameModeNamedObject("GorboParams");
}

CLocator* CGameModeMain::GetStartLocator()
{
    CNamedObject* named = gameModeNamedObject("LOC_PlayerStartPos");
    return named ? static_cast<CLocator*>(named->GetAs(&CLocator::s_ClassInfo)) : nullptr;
}
