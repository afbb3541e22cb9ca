/*
 * Runs the menu that opens on the alien's PK target: it picks the starting page when enabled and,
 * on each update while active, turns the target's world position into a clamped menu point. Menus
 * are looked up by player number through spaInstances, which the constructors fill and the
 * destructor clears. A lost target or a running cutscene raises mbCloseRequest. A copy for another
 * player is made by _newForClone and given this menu's settings by _cloneData.
 */
#include "game/player/zeth/CZethPKMenuWii.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/camera/CView.h"
#include "framework/media/CCutscene.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/shell/CShellObject.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CZethPKMenuWii, CSplitFlashMenu)
QORV_REGISTER_PROPERTY_LIST(CZethPKMenuWii)

CZethPKMenuWii* CZethPKMenuWii::spaInstances[kNumInstances] = {};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CZethPKMenuWii::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Screen X Min", offsetof(CZethPKMenuWii, mfScreenXMin));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Screen X Max", offsetof(CZethPKMenuWii, mfScreenXMax));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Screen Y Min", offsetof(CZethPKMenuWii, mfScreenYMin));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Screen Y Max", offsetof(CZethPKMenuWii, mfScreenYMax));
    // Longer names are cut to the field.
    if (Qorv::Property* page = l.AddNewProperty(Qorv::kPropertyTypeString, "Human PK Page Name",
                                                offsetof(CZethPKMenuWii, macHumanPageName)))
        static_cast<Qorv::StringProperty*>(page)->SetCapacity(kPageNameSize);
    if (Qorv::Property* page = l.AddNewProperty(Qorv::kPropertyTypeString, "Object PK Page Name",
                                                offsetof(CZethPKMenuWii, macObjectPageName)))
        static_cast<Qorv::StringProperty*>(page)->SetCapacity(kPageNameSize);
    if (!l.AllAdded())
        Qorv::Log::Warning("CZethPKMenuWii", "a property type is not registered or a name repeats; not all "
                                             "properties are read");
}
#pragma GCC diagnostic pop

CZethPKMenuWii::CZethPKMenuWii()
{
    _enter(0);
}

CZethPKMenuWii::CZethPKMenuWii(int player) : CSplitFlashMenu(player)
{
    _enter(player);
}

CZethPKMenuWii::~CZethPKMenuWii()
{
    // A newer menu may have taken the slot, so a slot is cleared only if it still points here.
    for (CZethPKMenuWii*& entry : spaInstances)
        if (entry == this)
            entry = nullptr;
}

void CZethPKMenuWii::_enter(int player)
{
    // The latest menu for a player replaces the earlier entry. A number out of range is not
    // entered, and GetInstance gives null for it.
    if (player >= 0 && player < kNumInstances)
        spaInstances[player] = this;
}

CZethPKMenuWii* CZethPKMenuWii::GetInstance(int player)
{
    return player >= 0 && player < kNumInstances ? spaInstances[player] : nullptr;
}

void CZethPKMenuWii::OnCurrentIndexChanged()
{
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kPKMenuCursorOver);
}

void CZethPKMenuWii::_onEnable()
{
    CSplitFlashMenu::_onEnable();
    mbCloseRequest = false;
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kPKMenuEnter);
    miSelectedValue = kValueCancel;
    // The page is chosen once, here; a target that changes while the menu is open does not switch
    // it. With no player or no alien the object page is used.
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(miControllerId);
    const CGameOidZeth* zeth = player ? player->GetZeth() : nullptr;
    mbHumanPage = zeth && zeth->HasHumanPKTarget();
    if (CShellObject* shell = GetShellObject())
        shell->SetStartingPage(mbHumanPage ? macHumanPageName : macObjectPageName);
}

void CZethPKMenuWii::_onDisable()
{
    CSplitFlashMenu::_onDisable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kPKMenuExit);
}

void CZethPKMenuWii::_onDeactivate()
{
    // Resets the choice, so a reader has to fetch it before deactivation.
    miSelectedValue = kValueCancel;
}

void CZethPKMenuWii::PerFrameUpdate(float)
{
    if (!IsActive())
        return;
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(miControllerId);
    const CGameOidZeth* zeth = player ? player->GetZeth() : nullptr;
    CGameOidProp* target = zeth ? zeth->GetPKTarget() : nullptr;
    // Losing the target asks for closing but leaves the menu active and its selection unchanged,
    // unlike the cutscene case below.
    if (!target)
    {
        mbCloseRequest = true;
        return;
    }
    Qorv::Vector3 world;
    target->GetPKTargetPos(world);
    Qorv::Vector3 screen;
    // Behind the camera there is no screen point: the ring stays where it was.
    if (const CView* view = player->GetView(); view && view->GetScreenCoords(screen, world))
    {
        // Maps 0..1 with its centre at 0.5 to -1..1, then limits it: screen.x 0.75 gives 0.5, or
        // 0.4 if mfScreenXMax is 0.4. The upper limit is applied last, so it wins if the two
        // cross.
        const float x = std::fmin(std::fmax(2.0f * (screen.x - 0.5f), mfScreenXMin), mfScreenXMax);
        const float y = std::fmin(std::fmax(2.0f * (screen.y - 0.5f), mfScreenYMin), mfScreenYMax);
        mTargetPoint.x = x;
        // The vertical part goes to z with its sign turned: screen.y 0.25 gives y -0.5 and so z
        // 0.5, when the limits allow it.
        mTargetPoint.z = -y;
    }
    if (CCutscene::GetActiveCutscene())
    {
        miSelectedValue = kValueCancel;
        mbCloseRequest = true;
        SetActive(false);
    }
}

CSplitFlashMenu* CZethPKMenuWii::_newForClone(int player) const
{
    // The constructor also enters the copy in spaInstances, so cloning makes it the instance for
    // that player.
    return new CZethPKMenuWii(player);
}

void CZethPKMenuWii::_cloneData(CSplitFlashMenu* copy) const
{
    CSplitFlashMenu::_cloneData(copy);
    // The cast needs a copy made by this class's _newForClone. The close request, selection and
    // target point are not copied here.
    auto* menu = static_cast<CZethPKMenuWii*>(copy);
    menu->mfScreenXMin = mfScreenXMin;
    menu->mfScreenXMax = mfScreenXMax;
    menu->mfScreenYMin = mfScreenYMin;
    menu->mfScreenYMax = mfScreenYMax;
    std::memcpy(menu->macHumanPageName, macHumanPageName, sizeof macHumanPageName);
    std::memcpy(menu->macObjectPageName, macObjectPageName, sizeof macObjectPageName);
}
