#include "game/world/CGameModeMain.h"

#include "engine/collision/ISect.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/gfx/view/CCameraNull.h"
#include "engine/gfx/view/CView.h"
#include "engine/gfx/view/CameraManager.h"
#include "engine/gfx/view/ViewFadeManager.h"
#include "engine/gfx/view/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/main/GameRandom.h"
#include "framework/main/GameState.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/PlaceableClass.h"
#include "framework/physics/CPickupManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CCameraShakeManager.h"
#include "game/ai/AIManager.h"
#include "game/world/QexPhysics.h"

#include <cmath>

namespace {

void* createOb()
{
    return new CGameModeMain();
}

bool postStuff(void*)
{
    return true;
}

// Each local player's ears carry a sensor body for the sound trigger zones.
constexpr float kListenerBodyRadius = 0.5f;
constexpr unsigned int kListenerBodyLayer = 22;

// Until players exist, view 0 stands for player 0's. A level without one gets
// a stand-in view whose camera sits at the placed object "PlayerView" (when
// there is one), looking along its facing.
CView* spStandInView = nullptr;
CCamera* spStandInCamera = nullptr;

void makeStandInView()
{
    if (ViewManager::GetView(0) || CameraManager::GetCamera(0))
        return;
    spStandInView = new CView();
    spStandInCamera = new CCameraNull();
    if (!ViewManager::RegisterView(0, spStandInView) || !CameraManager::RegisterCamera(0, spStandInCamera))
        return;
    ViewManager::SetViewCamera(0, 0);
    CNamedObject* placed =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName("PlayerView") : nullptr;
    auto* at = placed ? static_cast<CLocatable*>(placed->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
    if (!at)
        return;
    Qorv::Quat rotation;
    Qorv::Vector3 facing;
    at->GetProvidedPos(spStandInCamera->mData.mPosition);
    at->GetProvidedRot(rotation);
    Qorv::QuatTransformVector(facing, Qorv::Vector3(0.0f, 0.0f, 1.0f), rotation);
    spStandInCamera->mData.mLookAt = spStandInCamera->mData.mPosition + facing;
}

void dropStandInView()
{
    if (spStandInView && ViewManager::GetView(0) == spStandInView)
        ViewManager::UnregisterView(0);
    if (spStandInCamera && CameraManager::GetCamera(0) == spStandInCamera)
        CameraManager::UnregisterCamera(0);
    delete spStandInView;
    delete spStandInCamera;
    spStandInView = nullptr;
    spStandInCamera = nullptr;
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
    SoundManager::DestroyListenerBody(0);
    dropStandInView();
    CCameraShakeManager::Shutdown();
    CPickupManager::Destroy();
    QexPhysics::Shutdown();
    ISect::SphereColShutdown();
}

void CGameModeMain::Init()
{
    CCameraShakeManager::Init();
    makeStandInView();
    SoundManager::CreateListenerBody(0, kListenerBodyRadius, kListenerBodyLayer);
    SoundManager::EnableListenerBody(0);
}

void CGameModeMain::DeInit()
{
    CCameraShakeManager::Shutdown();
    SoundManager::DisableListenerBody(0);
}

// A camera that changed is a jump: the listener teleports, without Doppler.
void CGameModeMain::GameRunUpdate(float)
{
    CView* view = ViewManager::GetView(0);
    CCamera* camera = view ? view->GetCamera() : nullptr;
    if (!camera)
        return;
    const SCameraData& data = camera->mData;
    if (view->CameraChanged())
        SoundManager::TeleportListener(0, data.mPosition, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    else
        SoundManager::UpdateListenerPos(0, data.mPosition);
    Qorv::Vector3 forward = data.mLookAt - data.mPosition;
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    if (length > 0.0f)
        SoundManager::UpdateListenerForward(0, forward * (1.0f / length));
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
