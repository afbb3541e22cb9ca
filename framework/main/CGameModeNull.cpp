/*
 * Provides a game mode that does nothing per frame but still sets up a view and a camera in slot
 * 0. Constructing it makes it the current game mode; Init fills the slots, and the destructor
 * empties them through Shutdown. The class registry creates it through createOb.
 */
#include "framework/main/CGameModeNull.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/camera/CCameraNull.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/object/PlaceableClass.h"
#include "framework/state/GameState.h"

CGameModeNull* CGameModeNull::spNull = nullptr;

namespace {

void* createOb()
{
    return CreateGameModeNull();
}

bool postStuff(void*)
{
    return true;
}

} // namespace

QORV_REGISTER_CLASS(CGameModeNull, createOb, postStuff)

CGameModeNull::CGameModeNull()
{
    spNull = this;
    GameState::SetGameMode(this);
}

CGameModeNull::~CGameModeNull()
{
    // Called from a destructor, this runs this class's Shutdown even if a derived class overrides
    // it.
    Shutdown();
    if (spNull == this)
        spNull = nullptr;
}

void CGameModeNull::Init()
{
    CView* view = new CView();
    // A view that could not be registered would have no owner, so it is deleted here.
    if (view && !ViewManager::RegisterView(0, view))
    {
        delete view;
        view = nullptr;
    }
    CCamera* camera = new CCameraNull();
    if (camera && !CameraManager::RegisterCamera(0, camera))
        delete camera;
    ViewManager::SetViewCamera(0, 0);
}

void CGameModeNull::Shutdown()
{
    if (CCamera* camera = CameraManager::GetCamera(0))
    {
        // Unregistered before the delete, so the manager is not left pointing at freed memory.
        CameraManager::UnregisterCamera(0);
        delete camera;
    }
    if (CView* view = ViewManager::GetView(0))
    {
        ViewManager::UnregisterView(0);
        delete view;
    }
}

void* CGameModeNull::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CGameModeNull::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

CGameMode* CreateGameModeNull()
{
    return new CGameModeNull();
}
