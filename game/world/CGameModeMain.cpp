#include "game/world/CGameModeMain.h"

#include "engine/collision/ISect.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/gfx/view/ViewFadeManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/main/GameRandom.h"
#include "framework/main/GameState.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/PlaceableClass.h"
#include "framework/physics/CPickupManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CCameraShakeManager.h"
#include "game/ai/AIManager.h"
#include "game/world/QexPhysics.h"

namespace {

void* createOb()
{
    return new CGameModeMain();
}

bool postStuff(void*)
{
    return true;
}

} // namespace

// Level streams that play make this game mode by name.
QORV_REGISTER_CLASS(CGameModeMain, createOb, postStuff)

// Made while a level loads, after the physics world's filter exists.
CGameModeMain::CGameModeMain() : mpPickupManager(CPickupManager::Create())
{
    GameState::SetGameMode(this);
    QexPhysics::Init();
    ISect::SphereColInit(4, 6, 4, 0xFFFFFFFF);
    ISect::SetSessionRandom(&gNetRandom);
    ISect::SetGroundFindMaxDistance(40.0f);
}

CGameModeMain::~CGameModeMain()
{
    CCameraShakeManager::Shutdown();
    CPickupManager::Destroy();
    QexPhysics::Shutdown();
    ISect::SphereColShutdown();
}

void CGameModeMain::Init()
{
    CCameraShakeManager::Init();
}

void CGameModeMain::DeInit()
{
    CCameraShakeManager::Shutdown();
}

// Fades hold while the game is paused; a fade started during the pause still runs.
void CGameModeMain::EnteringPauseMode()
{
    ViewFadeManager::Suspend();
}

void CGameModeMain::ExitingPauseMode()
{
    ViewFadeManager::Resume();
}

// Spawning and the actors join this pass with their subsystems.
void CGameModeMain::PreCollideUpdate(float dt)
{
    CGameTimer::Advance(dt);
    TUpdateListClient<CSplineFollow>::UpdateObjects(dt);
    if (CUpdateManager* updates = GameState::GetUpdateManager())
        updates->PreCollideUpdate(dt);
    MotionManager::UpdatePass(0, dt);
}

void CGameModeMain::PostCollideUpdate(float dt)
{
    if (dt == 0.0f)
        return;
    if (CUpdateManager* updates = GameState::GetUpdateManager())
        updates->PostCollideUpdate(dt);
    AIManager::Poll(dt);
    if (mpPickupManager)
        mpPickupManager->GameSimTickUpdate(dt);
}

void* CGameModeMain::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CGameModeMain::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}
