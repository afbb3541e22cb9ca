/*
 * Gives each local player a menu of their own in split screen. When the placed menu initialises,
 * _onInit binds it to its own controller and then makes one copy for each further player through
 * _clone, which relies on the subclass's _newForClone for the concrete object. Each copy is handed
 * to the framework before _setupPort fits it to its player's view.
 */
#include "game/hud/CSplitFlashMenu.h"

#include "engine/core/math/Vector4.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"
#include "framework/shell/CShellObject.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CSplitFlashMenu)
QORV_DEFINE_GETAS(CSplitFlashMenu, CFlashMenu)
QORV_REGISTER_PROPERTY_LIST(CSplitFlashMenu)

// Streams name the class's list; it has no properties of its own.
void CSplitFlashMenu::InitPropertyList()
{}

CSplitFlashMenu* CSplitFlashMenu::_clone(int player) const
{
    CSplitFlashMenu* copy = _newForClone(player);
    if (!copy)
        return nullptr;
    _cloneData(copy);
    copy->miControllerId = player;
    return copy;
}

void CSplitFlashMenu::_cloneData(CSplitFlashMenu* copy) const
{
    // The copy needs its own shell object, since the controller, context, view and port are all
    // set on the shell and a shared one could serve only one player.
    if (const CShellObject* shell = GetShellObject())
        copy->SetShellObject(shell->Clone());
    copy->SetFontName(macFontName);
    copy->mfIgnoreInputDelay = mfIgnoreInputDelay;
}

void CSplitFlashMenu::_setupPort()
{
    CShellObject* shell = GetShellObject();
    const CView* view = ViewManager::GetView(static_cast<unsigned int>(miControllerId));
    if (!shell || !view)
    {
        CFlashMenu::_setupPort();
        return;
    }
    const Qorv::Vector4& port = view->GetViewport();
    float sx = 1.0f, sy = 1.0f;
    RenderSys::GetLogicalPixelScale(sx, sy);
    // Written as a negated test so that NaN is refused along with zero and negatives. The port
    // then stays as it was instead of being divided by a bad scale.
    if (!(sx > 0.0f) || !(sy > 0.0f))
        return;
    // Converts view pixels to logical ones: with a scale of 1.5, an x of 960 becomes 640.
    shell->SetDisplayPort(port.x / sx, port.y / sy, port.z / sx, port.w / sy);
}

uint32_t CSplitFlashMenu::_onInit()
{
    const uint32_t result = CFlashMenu::_onInit();
    if (result != 0)
        return result;
    const int players = CPlayerManager::smiNumLocalPlayers;
    CShellObject* shell = GetShellObject();
    if (shell)
        shell->SetControllerID(miControllerId);
    if (players > 1)
    {
        // Each player's copy keeps its shell variables apart.
        if (shell)
        {
            shell->SetLocalContextID(miControllerId);
            shell->SetViewID(miControllerId);
        }
        muViewId = static_cast<unsigned int>(miControllerId);
    }
    // Starts at 1 because this menu is the first player's. With one player the loop makes nothing,
    // with two it makes a single copy.
    for (int i = 1; i < players; ++i)
    {
        CSplitFlashMenu* copy = _clone(i);
        if (!copy)
        {
            Qorv::Log::Error("CSplitFlashMenu", "%s: no copy could be made for player %d", GetName(), i);
            continue;
        }
        if (CShellObject* copyShell = copy->GetShellObject())
            copyShell->SetLocalContextID(i);
        // A copy the framework refuses has no other owner, so it is destroyed here, and the
        // remaining players still get theirs.
        if (!CGameObject::ManageObject(copy))
        {
            CGameObject::DestroyObject(copy);
            continue;
        }
        copy->_setupPort();
    }
    return 0;
}
