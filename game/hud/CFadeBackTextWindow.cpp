/*
 * Runs a second, full-screen top level behind a text window and moves it in and out with the
 * window. Linking resolves the named sprite bank to a handle, making the window creates the
 * background from that bank, and showing or hiding picks a transition and passes the background to
 * the screen manager. The bank is held by handle and looked up at each use, while the background
 * itself is owned here and lives until the destructor.
 */
#include "game/hud/CFadeBackTextWindow.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gui/ScreenManager.h"
#include "engine/gui/TopLevelWidget.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/windows/CSpriteBank.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CFadeBackTextWindow, CTextWindow)
QORV_REGISTER_PROPERTY_LIST(CFadeBackTextWindow)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CFadeBackTextWindow::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    // Each entry ties a property name to a member by byte offset, so the type id must match the
    // member's real type: a char array for the string, a float for the others.
    const Field fields[] = {
        {Qorv::kPropertyTypeString, "Background Sprite Bank Name", offsetof(CFadeBackTextWindow, macBankName)},
        {Qorv::kPropertyTypeFloat, "Background Sprite Index", offsetof(CFadeBackTextWindow, mfSpriteIndex)},
        {Qorv::kPropertyTypeFloat, "Fade in Time (sec)", offsetof(CFadeBackTextWindow, mfFadeInTime)},
        {Qorv::kPropertyTypeFloat, "Fade out Time (sec)", offsetof(CFadeBackTextWindow, mfFadeOutTime)},
    };
    l.AddNewProperties(fields);
    if (!l.AllAdded())
        Log::Error("CFadeBackTextWindow", "not every property of the faded-back window could be registered");
}
#pragma GCC diagnostic pop

CFadeBackTextWindow::~CFadeBackTextWindow()
{
    if (!mpBackground)
        return;
    // The screen manager has to let go first, or it would be left holding a pointer to a destroyed
    // widget.
    if (mpBackground->IsManaged())
        Qorv::ScreenManager::Instance().Unmanage(mpBackground);
    Qorv::Widget::Destroy(mpBackground);
    mpBackground = nullptr;
}

uint32_t CFadeBackTextWindow::_onLink()
{
    if (CWindow::_onLink() != 0)
        return static_cast<uint32_t>(-1);
    // With no current registry or an empty name there is no lookup; the result is the same as for
    // an unknown name: handle 0, a warning and a failed link.
    CNamedObject* named = CObjectRegistry::spCurrentManager && macBankName[0]
                              ? CObjectRegistry::spCurrentManager->GetObjectByName(macBankName)
                              : nullptr;
    auto* bank = named ? static_cast<CSpriteBank*>(named->GetAs(&CSpriteBank::s_ClassInfo)) : nullptr;
    muBankHandle = bank ? bank->GetHandle() : 0;
    if (bank)
        return 0;
    Qorv::Log::Warning("CFadeBackTextWindow", "\"%s\": no sprite bank \"%s\" for its background", GetName(),
                       macBankName);
    return static_cast<uint32_t>(-1);
}

CSpriteBank* CFadeBackTextWindow::_bank() const
{
    CGameObject* object = muBankHandle ? CGameObject::FromHandle(muBankHandle) : nullptr;
    return object ? static_cast<CSpriteBank*>(object->GetAs(&CSpriteBank::s_ClassInfo)) : nullptr;
}

void CFadeBackTextWindow::_makeWindow()
{
    CTextWindow::_makeWindow();
    // A repeated call keeps the background that already exists, so it is neither leaked nor
    // replaced while managed.
    if (mpBackground)
        return;
    using Top = Qorv::TopLevelWidget;
    mpBackground = new Top("BackgroundTopLevel");
    if (!mpBackground)
        return;
    mpBackground->SetFlags(Top::kFlagFullScreen | Top::kFlagIgnoreSafeArea | Top::kFlagNeverFocus);
    const CSpriteBank* bank = _bank();
    mpBackground->SetBackgroundSprite(Top::kBackgroundCentre, bank ? bank->GetBank() : nullptr, 0);
}

// With 0.5 seconds and the skip flag clear, the parameters become {0, 0.5, 0, 0} and the fade is
// chosen. With the flag set, or with 0 seconds, all four stay 0, the pop is chosen and the flag is
// cleared.
void CFadeBackTextWindow::_chooseTransition(float seconds)
{
    using Top = Qorv::TopLevelWidget;
    float params[Top::TopLevelTransition::kParamCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (seconds > 0.0f && !mbSkipFade)
    {
        params[1] = seconds;
        mpBackground->SetTransitionParams(Top::kTransitionFade, params);
        return;
    }
    mbSkipFade = false;
    mpBackground->SetTransitionParams(Top::kTransitionPop, params);
}

void CFadeBackTextWindow::_show()
{
    CWindow::_show();
    // Returning here leaves the skip flag untouched, so it waits for the next show or hide that
    // does move the background.
    if (!mbShowBackground || !mpBackground)
        return;
    _chooseTransition(mfFadeInTime);
    // A background still managed, as when the window is shown again, is only sent in again;
    // otherwise it is added in front.
    if (mpBackground->IsManaged())
        mpBackground->StartTransition(Qorv::TopLevelWidget::kTransitionIn);
    else
        Qorv::ScreenManager::Instance().Manage(mpBackground, Qorv::ScreenManager::kPositionFront);
}

void CFadeBackTextWindow::_hide()
{
    CWindow::_hide();
    // The owner's show flag has to stay set until the hide, because this test also decides whether
    // the background is sent out.
    if (!mbShowBackground || !mpBackground)
        return;
    _chooseTransition(mfFadeOutTime);
    Qorv::ScreenManager::Instance().TransitionOut(mpBackground);
}
