/*
 * Opens and closes a menu by switching a game object and the shell object it drives together.
 * Linking turns the placed reference into a handle, init sizes the shell's display port, and
 * SetActive then runs the subclass hook, prepares the shell and enables or disables the object.
 * The enable and disable handlers do the rest: shell, update list and reticule. The shell object
 * is looked up from its handle at each use, so steps that need it are skipped once it is gone.
 */
#include "game/hud/CFlashMenu.h"

#include <cstddef>
#include <cstdio>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/shell/Manager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/RenderSys.h"
#include "framework/shell/CShellObject.h"
#include "framework/update/CUpdateManager.h"
#include "game/hud/CQEXHud.h"
#include "platform/Log.h"

// Made only as one of its subclasses: no factory of its own.
QORV_DEFINE_RUNTIME_CLASS(CFlashMenu)
QORV_DEFINE_GETAS(CFlashMenu, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CFlashMenu)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CFlashMenu::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Flash Menu Shell Object", offsetof(CFlashMenu, mpShellObjectRef));
    // The capacity matches the member array, so a font name read from data is bounded by the 32
    // bytes it is written into.
    if (Qorv::Property* font =
            l.AddNewProperty(Qorv::kPropertyTypeString, "Flash Menu Font", offsetof(CFlashMenu, macFontName)))
        static_cast<Qorv::StringProperty*>(font)->SetCapacity(kFontNameSize);
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Ignore Input Delay (sec)", offsetof(CFlashMenu, mfIgnoreInputDelay));
    if (!l.AllAdded())
        Qorv::Log::Warning("CFlashMenu", "a property type is not registered or a name repeats; not all properties "
                                         "are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Flash Menu Shell Object", "CShellObject"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CFlashMenu", takes);
}
#pragma GCC diagnostic pop

CFlashMenu::CFlashMenu() = default;

// Player 1 gives controller 1 and view 1; -1 would convert to all bits set, the same view id as
// the default constructor leaves.
CFlashMenu::CFlashMenu(int player) : miControllerId(player), muViewId(static_cast<unsigned int>(player))
{}

CFlashMenu::~CFlashMenu() = default;

CShellObject* CFlashMenu::GetShellObject() const
{
    // Handle 0 means no shell was set. The class check guards the cast, so an object of another
    // class gives null.
    CGameObject* object = muShellHandle ? CGameObject::FromHandle(muShellHandle) : nullptr;
    return object ? static_cast<CShellObject*>(object->GetAs(&CShellObject::s_ClassInfo)) : nullptr;
}

void CFlashMenu::SetShellObject(CShellObject* shell)
{
    muShellHandle = shell ? shell->GetHandle() : 0;
}

void CFlashMenu::SetFontName(const char* name)
{
    // A 40-character name is stored as its first 31 plus the terminator. The name is passed as an
    // argument, so percent signs in it are copied literally.
    std::snprintf(macFontName, sizeof macFontName, "%s", name ? name : "");
}

void CFlashMenu::SetActive(bool open)
{
    // Opening twice runs the hooks and restarts the input delay only once.
    if (open == IsActive())
        return;
    if (open)
    {
        // The hook runs before the ids are read, so a subclass can still change the controller,
        // view or delay for this opening.
        _onActivate();
        if (CShellObject* shell = GetShellObject())
        {
            shell->SetControllerID(miControllerId);
            shell->SetViewID(static_cast<int>(muViewId));
            // The shell object counts this down and drops its controller's commands meanwhile.
            shell->SetInputDelay(mfIgnoreInputDelay);
        }
        Enable();
        // Set after Enable(), so an enable handler that runs at once still sees IsActive() as
        // false; on closing, the disable handler likewise still sees true.
        muMenuFlags |= kMenuFlagActive;
        return;
    }
    _onDeactivate();
    Disable();
    muMenuFlags &= ~kMenuFlagActive;
}

void CFlashMenu::_setupPort()
{
    CShellObject* shell = GetShellObject();
    if (!shell)
        return;
    float width = 0.0f, height = 0.0f;
    // The port starts at the origin and takes the logical size, not a pixel size. A subclass that
    // wants only part of the screen overrides this method.
    RenderSys::GetLogicalScreenSize(width, height);
    shell->SetDisplayPort(0.0f, 0.0f, width, height);
}

void CFlashMenu::_onEnable()
{
    CNamedObject::_onEnable();
    if (macFontName[0])
        Qorv::Shell::Manager::SetFont(macFontName);
    if (CShellObject* shell = GetShellObject())
    {
        // The ids are handed over here too, so an enable that did not come through SetActive also
        // has them. The input delay is set only by SetActive.
        shell->SetControllerID(miControllerId);
        shell->SetViewID(static_cast<int>(muViewId));
        shell->Enable();
    }
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->RequestBlockReticule(miControllerId, true);
}

void CFlashMenu::_onDisable()
{
    CNamedObject::_onDisable();
    if (CShellObject* shell = GetShellObject())
        shell->Disable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    // The block is released for the current controller id, so the id must not change between
    // enabling and disabling, or another player's reticule would be released instead.
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->RequestBlockReticule(miControllerId, false);
}

uint32_t CFlashMenu::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // A menu made in code keeps the shell object it was given.
    if (!mpShellObjectRef && muShellHandle)
        return 0;
    CShellObject* shell = ObjectReferenceAs<CShellObject>(mpShellObjectRef);
    // The reference is used once and then cleared; a later link finds it null and keeps the stored
    // handle through the test above.
    mpShellObjectRef = nullptr;
    if (!shell)
    {
        Qorv::Log::Error("CFlashMenu", "%s: \"Flash Menu Shell Object\" names no shell object", GetName());
        return static_cast<uint32_t>(-1);
    }
    SetShellObject(shell);
    return 0;
}

uint32_t CFlashMenu::_onInit()
{
    // The base must succeed before the port is set, and its error code is passed on unchanged. The
    // port needs the shell handle to be stored already; without it the call does nothing.
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    _setupPort();
    return 0;
}
