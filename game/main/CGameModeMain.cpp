#include "game/main/CGameModeMain.h"

#include <cmath>
#include <cstddef>

#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraShakeManager.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/CMotionGroundState.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/PlaceableClass.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/prop/CPickupManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CSun.h"
#include "framework/visual/ViewFadeManager.h"
#include "game/ai/AIManager.h"
#include "game/world/CParamBlockWorld.h"
#include "game/missions/LuaLibQex.h"
#include "game/world/QexPhysics.h"
#include "platform/Log.h"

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

} // namespace

// Level streams that play make this game mode by name.
QORV_REGISTER_CLASS(CGameModeMain, createOb, postStuff)
QORV_REGISTER_PROPERTY_LIST(CGameModeMain)

CGameModeMain* CGameModeMain::spMain = nullptr;

namespace {

constexpr float kGridCellSize = 20.0f;
constexpr uint32_t kShadowLayer = 23;

} // namespace

// Made while a level loads, after the physics world's filter exists.
CGameModeMain::CGameModeMain() : mpPickupManager(CPickupManager::Create())
{
    GameState::SetGameMode(this);
    QexPhysics::Init();
    ISect::SphereColInit(4, 6, 4, 0xFFFFFFFF);
    CSpacialManager::CreateInstance();
    ISect::SetSessionRandom(&gNetRandom);
    ISect::SetGroundFindMaxDistance(40.0f);
    CMotionGroundStateHitCollector::smu_SHADOW_HIT_LAYER_MASK =
        QexPhysics::GetCollisionLayerMaskFromLayerIndex(kShadowLayer);
    CWaterLocatorManager::Init();
    CWaterHeightManager::Init();
    CWaterHeightManager::Instance()->SetSeaLevelSource(&mfWaterHeight);
    spMain = this;
}

CGameModeMain::~CGameModeMain()
{
    if (spMain == this)
        spMain = nullptr;
    CWaterHeightManager::Shutdown();
    CWaterLocatorManager::Shutdown();
    CSpacialManager::DestroyInstance();
    SoundManager::DestroyListenerBody(0);
    CCameraShakeManager::Shutdown();
    CPickupManager::Destroy();
    QexPhysics::Shutdown();
    ISect::SphereColShutdown();
}

void CGameModeMain::Init()
{
    _setUpWorld();
    LuaLibQex::Init();
    CCameraShakeManager::Init();
    // A level without collision has no physics world for the listener's sensor.
    if (PhysicsManager::gpWorld)
    {
        SoundManager::CreateListenerBody(0, kListenerBodyRadius, kListenerBodyLayer);
        SoundManager::EnableListenerBody(0);
    }
}

void CGameModeMain::_setUpWorld()
{
    CNamedObject* named =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName("WorldParams") : nullptr;
    if (auto* params = named ? static_cast<CParamBlockWorld*>(named->GetAs(&CParamBlockWorld::s_ClassInfo)) : nullptr)
        PhysicsManager::SetGravity(-params->mfGravity);
    Qorv::Vector3 centre, half;
    CSpacialManager* grid = CSpacialManager::Instance();
    if (!grid || !PhysicsManager::GetWorldAabb(centre, half))
        return;
    const uint32_t nx = static_cast<uint32_t>(std::ceil(2.0f * half.x / kGridCellSize));
    const uint32_t nz = static_cast<uint32_t>(std::ceil(2.0f * half.z / kGridCellSize));
    if (!grid->Init(centre, Qorv::Vector3(kGridCellSize, 2.0f * half.y, kGridCellSize), nx, nz))
    {
        Qorv::Log::Warning("Physics", "the spatial grid of %u x %u cells could not be laid out", nx, nz);
        return;
    }
    Qorv::Log::Info("Physics", "gravity %g, spatial grid %u x %u cells", PhysicsManager::GetGravity(),
                    grid->GetCellCountX(), grid->GetCellCountZ());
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CGameModeMain::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Water Height", offsetof(CGameModeMain, mfWaterHeight));
}
#pragma GCC diagnostic pop

void* CGameModeMain::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CGameModeMain::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

void CGameModeMain::PerCameraPreRender(int view, Qorv::Camera*)
{
    CSun::SetCurrentView(static_cast<unsigned int>(view));
}

void CGameModeMain::Render()
{
    CSun::RenderOcclusionTest();
    CSun::RenderLensFlare();
}
