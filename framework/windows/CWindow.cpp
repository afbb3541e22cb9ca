/*
 * Carries a placed window from its authored record to a widget on the screen. The property list
 * fills the fields, the post step turns positions and phase times into their run-time form, the
 * link step finds the border's sprite bank, and init builds the widget and copies the fields onto
 * it. After that Show and Hide start transitions, while PerFrameUpdate notices their end and runs
 * the hiding clock. Two flags steer this: mbShown tells which way the window was last sent,
 * mbTransitioning that the end of the move is still awaited.
 */
#include "framework/windows/CWindow.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gui/ScreenManager.h"
#include "engine/gui/TopLevelWidget.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"
#include "framework/update/CUpdateManager.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CWindow, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CWindow)

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CWindow::InitPropertyList()
{
    using namespace Qorv;
    using Game::InstanceProperty;
    // The order is shared with _updateWindow: label i fills maiPieceSprites[i], and the same i is
    // cast there to the widget's piece id. Reordering the labels alone would put sprites on the
    // wrong sides.
    static const char* const kPieceLabels[kPieceCount] = {
        "Border Center Sprite",    "Border NW Corner Sprite", "Border N Edge Sprite",
        "Border NE Corner Sprite", "Border E Edge Sprite",    "Border SE Corner Sprite",
        "Border S Edge Sprite",    "Border SW Corner Sprite", "Border W Edge Sprite"};
    static const char* const kTimeLabels[kTransitionParamCount] = {"Delay Time", "Time 1", "Time 2", "Time 3"};
    PropertyList& l = sPropertyList;
    // Another alignment keeps the window where it is placed.
    l.AddNewEnumProperty("X Alignment", offsetof(CWindow, miXAlignment), Qorv::PropertyValues::Range(0, 2),
                         Qorv::Property::kTakeOthers);
    l.AddNewEnumProperty("Y Alignment", offsetof(CWindow, miYAlignment), Qorv::PropertyValues::Range(0, 2),
                         Qorv::Property::kTakeOthers);
    l.AddNewProperty(FloatProperty::kTypeId, "Position X", offsetof(CWindow, mfXOffset));
    l.AddNewProperty(FloatProperty::kTypeId, "Position Y", offsetof(CWindow, mfYOffset));
    l.AddNewProperty(BoolProperty::kTypeId, "Ignore safe area", offsetof(CWindow, mbIgnoreSafeArea));
    l.AddNewProperty(FloatProperty::kTypeId, "Window Border Width", offsetof(CWindow, mfBorderWidth));
    l.AddNewProperty(ColorProperty::kTypeId, "Window Border Color", offsetof(CWindow, mBorderColor));
    l.AddNewProperty(ColorProperty::kTypeId, "Window Background Color", offsetof(CWindow, mBackgroundColor));
    l.AddNewProperty(InstanceProperty::kTypeId, "Border Sprite Bank Name", offsetof(CWindow, mpBorderBankObject));
    for (unsigned i = 0; i < kPieceCount; ++i)
        l.AddNewProperty(IntProperty::kTypeId, kPieceLabels[i], offsetof(CWindow, maiPieceSprites) + i * sizeof(int));
    l.AddNewEnumProperty("Window Transition Type", offsetof(CWindow, miTransitionType),
                         Qorv::PropertyValues::Range(0, 24));
    for (unsigned i = 0; i < kTransitionParamCount; ++i)
        l.AddNewProperty(FloatProperty::kTypeId, kTimeLabels[i],
                         offsetof(CWindow, mafTransitionParams) + i * sizeof(float));
    if (!l.AllAdded())
        Log::Error("CWindow", "not every property of the window could be registered");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Border Sprite Bank Name", "CSpriteBank"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CWindow", takes);
}
#pragma GCC diagnostic pop

CWindow::CWindow() = default;

// The window leaves the update manager first, then the screen manager lets go of the widget, and
// only then is it destroyed, so neither manager is left with a pointer to freed memory.
CWindow::~CWindow()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (mpTopLevel)
    {
        if (mpTopLevel->IsManaged())
            Qorv::ScreenManager::Instance().Unmanage(mpTopLevel);
        Qorv::Widget::Destroy(mpTopLevel);
        mpTopLevel = nullptr;
        mbWidgetMade = false;
    }
}

uint32_t CWindow::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return static_cast<uint32_t>(-1);
    float scaleX = 1.0f, scaleY = 1.0f;
    RenderSys::GetLogicalPixelScale(scaleX, scaleY);
    // Scaled in place, so this step must run once per record: at a scale of 2 an authored 10
    // becomes 20, and a second run would make it 40.
    mfXOffset *= scaleX;
    mfYOffset *= scaleY;
    // Phase end times from the start of the transition; the third phase,
    // like the second, begins where the first ends.
    float* p = mafTransitionParams;
    // This sum comes first because the next two lines read the absolute p[1]. Authored times 0.5,
    // 1, 2 and 3 become 0.5, 1.5, 3.5 and 4.5.
    p[1] = p[0] + p[1];
    p[2] = p[1] + p[2];
    p[3] = p[1] + p[3];
    return 0;
}

uint32_t CWindow::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // The loader wrote the object's address; a game object's own part comes first in it.
    auto* object = static_cast<CGameObject*>(mpBorderBankObject);
    // An empty reference and an object that GetAs does not turn into a CSpriteBank both end as a
    // null bank, and so as handle 0 and a failed link.
    CSpriteBank* bank = object ? static_cast<CSpriteBank*>(object->GetAs(&CSpriteBank::s_ClassInfo)) : nullptr;
    muBorderBankHandle = bank ? bank->GetHandle() : 0;
    if (bank)
        return 0;
    Qorv::Log::Warning("CWindow", "\"%s\": needs a border sprite bank", GetName());
    return static_cast<uint32_t>(-1);
}

// The widget has to exist before _updateWindow, which does nothing without one. _makeWindow is
// virtual, so a derived window builds its own tree at this point, ahead of the base class's init.
uint32_t CWindow::_onInit()
{
    _makeWindow();
    _updateWindow();
    return CNamedObject::_onInit();
}

// Alignment is handed to the widget only here, so a later change of miXAlignment or miYAlignment
// would not reach a widget already made. The remaining settings are copied again by each
// _updateWindow.
void CWindow::_makeWindow()
{
    if (mpTopLevel)
        return;
    mpTopLevel = new Qorv::TopLevelWidget("MenuTopLevel");
    mpTopLevel->SetFlags(Qorv::TopLevelWidget::kFlagGrowToRequired | Qorv::TopLevelWidget::kFlagIgnoreSafeArea);
    mpTopLevel->SetXAlignment(static_cast<Qorv::TopLevelWidget::XAlignment>(miXAlignment));
    mpTopLevel->SetYAlignment(static_cast<Qorv::TopLevelWidget::YAlignment>(miYAlignment));
    mbWidgetMade = true;
}

// Before the widget is made the values are only stored; _onInit applies them later through the
// same _updateWindow.
void CWindow::SetOffset(float x, float y)
{
    mfXOffset = x;
    mfYOffset = y;
    _updateWindow();
}

void CWindow::_updateWindow()
{
    if (!mbWidgetMade || !mpTopLevel)
        return;
    using Top = Qorv::TopLevelWidget;
    mpTopLevel->SetBorder(mfBorderWidth, mfBorderWidth);
    // Looked up once per update. If the bank object has gone, all nine pieces are given a null
    // bank.
    CSpriteBank* bankObject = _borderBank();
    const Qorv::SpriteBank* bank = bankObject ? bankObject->GetBank() : nullptr;
    for (unsigned i = 0; i < kPieceCount; ++i)
    {
        const auto piece = static_cast<Top::BackgroundSpriteId>(i);
        mpTopLevel->SetBackgroundSprite(piece, bank, static_cast<unsigned>(maiPieceSprites[i]));
        mpTopLevel->SetBackgroundColor(piece, mBorderColor);
    }
    // Has to follow the loop, which gave the centre the border colour along with the eight outer
    // pieces.
    mpTopLevel->SetBackgroundColor(Top::kBackgroundCentre, mBackgroundColor);
    mpTopLevel->SetOffset(mfXOffset, mfYOffset);
    if (mbIgnoreSafeArea)
        mpTopLevel->SetFlags(Top::kFlagIgnoreSafeArea);
    else
        mpTopLevel->ClearFlags(Top::kFlagIgnoreSafeArea);
    mpTopLevel->SetTransitionParams(static_cast<Top::TransitionType>(miTransitionType), mafTransitionParams);
}

CSpriteBank* CWindow::_borderBank() const
{
    CGameObject* object = muBorderBankHandle ? CGameObject::FromHandle(muBorderBankHandle) : nullptr;
    return object ? static_cast<CSpriteBank*>(object->GetAs(&CSpriteBank::s_ClassInfo)) : nullptr;
}

// Restarts the hiding clock even for a window that is already up: Show(5) then gives it five more
// seconds, while _show returns at once. A time of 0 or less cancels a running clock.
void CWindow::Show(float seconds)
{
    mfShowTime = seconds;
    if (!IsEnabled())
        Enable();
    _show();
}

void CWindow::_show()
{
    if (mbShown)
        return;
    mbShown = true;
    mbTransitioning = true;
    if (!mpTopLevel)
        return;
    // Still on the screen while hiding: turn the same window back in.
    if (mpTopLevel->IsManaged())
        mpTopLevel->StartTransition(Qorv::TopLevelWidget::kTransitionIn);
    else
        Qorv::ScreenManager::Instance().Manage(mpTopLevel, Qorv::ScreenManager::kPositionBack);
}

// The widget stays with the screen manager while it turns out, which is why _show may find it
// still managed. A second call during that time returns early, as mbShown is already down.
void CWindow::_hide()
{
    if (!mbShown)
        return;
    mbShown = false;
    mbTransitioning = true;
    if (mpTopLevel)
        Qorv::ScreenManager::Instance().TransitionOut(mpTopLevel);
}

// Takes the widget from the screen manager in this very call, so a later Show hands it over afresh
// instead of turning it back in.
void CWindow::FastHide()
{
    if (!mbShown)
        return;
    mbShown = false;
    if (mpTopLevel)
        Qorv::ScreenManager::Instance().Unmanage(mpTopLevel);
}

// The clock stands still during a transition. With 1 second left and a dt of 0.5, the second frame
// reaches 0 and calls Hide, which raises mbTransitioning, so the same call goes on to look at the
// widget's state.
void CWindow::PerFrameUpdate(float dt)
{
    if (!mbTransitioning && mfShowTime > 0.0f)
    {
        mfShowTime -= dt;
        if (mfShowTime <= 0.0f)
            Hide();
    }
    if (!mbTransitioning || !mpTopLevel)
        return;
    // Only the two end states are acted on; in any other the flag stays up and the next frame
    // looks again.
    const Qorv::TopLevelWidget::TransitionState state = mpTopLevel->GetTransitionState();
    if (state == Qorv::TopLevelWidget::kTransitionShown)
    {
        // Cleared before the callback, so that a transition started by an override of _showDone
        // keeps its own flag.
        mbTransitioning = false;
        _showDone();
    }
    else if (state == Qorv::TopLevelWidget::kTransitionHidden)
    {
        mbTransitioning = false;
        _hideDone();
        Disable();
    }
}

void CWindow::_onEnable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    CNamedObject::_onEnable();
}

// Without the update manager's calls the hiding clock stops, and the end of a transition goes
// unnoticed until the window is enabled again.
void CWindow::_onDisable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    CNamedObject::_onDisable();
}
