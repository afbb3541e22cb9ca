/*
 * Drives one menu chunk from load to screen. The post step checks the chunk and the priority, init
 * opens the starting page, and enabling registers the object for rendering and claims its
 * priority. Each wall-clock update advances the chunk, then handles pointer and commands unless a
 * higher priority is held on its controller. Render draws the chunk at most once per update,
 * fitted to the display port and narrowed for wide screens. The bits of muFlags carry state
 * between these steps, and disabling gives back what enabling registered.
 */
#include "framework/shell/CShellObject.h"

#include "engine/2d/BaseObject2D.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/Manager.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/control/PointerManager.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/media/VideoManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"
#include "framework/script/Lua.h"
#include "framework/shell/CShellPriorityManager.h"
#include "framework/shell/CShellZoneManager.h"
#include "framework/shell/ShellControls.h"
#include "framework/state/GameState.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/windows/CSpriteBank.h"
#include "platform/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

QORV_REGISTER_PLACEABLE(CShellObject, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CShellObject)

bool CShellObject::sbCancelDirectedTransitions = false;
char CShellObject::sacFontOverride[32] = {};
bool CShellObject::sbSlowTimeInPal = false;
// With no query installed, the update takes it that no error screen is up.
CShellObject::ErrorPauseQuery CShellObject::spfErrorPaused = nullptr;

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CShellObject::InitPropertyList()
{
    using namespace Qorv;
    using Qorv::Game::AssetProperty;
    using Qorv::Game::InstanceProperty;
    PropertyList& l = sPropertyList;
    l.AddNewAssetProperty("Shell Data", offsetof(CShellObject, mpChunk), "SHELLDATA");
    if (Property* page =
            l.AddNewProperty(StringProperty::kTypeId, "Starting Page", offsetof(CShellObject, macStartingPage)))
        static_cast<StringProperty*>(page)->SetCapacity(kPageNameSize);
    l.AddNewPropertyAt(BoolProperty::kTypeId, "Cancel Directed Transitions", &sbCancelDirectedTransitions);
    l.AddNewProperty(BoolProperty::kTypeId, "Reset On Enable", offsetof(CShellObject, mbResetOnEnable));
    l.AddNewProperty(BoolProperty::kTypeId, "Wii DPad Pointer Suppression", offsetof(CShellObject, mbDPadSuppression));
    l.AddNewProperty(InstanceProperty::kTypeId, "Wii Shell Pointer Sprite Bank",
                     offsetof(CShellObject, mpPointerBankObject));
    l.AddNewStringPropertyAt("Shell Font Override", sacFontOverride, sizeof sacFontOverride);
    l.AddNewProperty(BoolProperty::kTypeId, "Animation Default Looping", offsetof(CShellObject, mbLoopingDefault));
    if (Property* level =
            l.AddNewProperty(IntProperty::kTypeId, "Priority Level", offsetof(CShellObject, miPriorityLevel)))
        level->SetValues(PropertyValues::Range(0, kMaxPriorityLevel), Property::kFailObject);
    l.AddNewProperty(BoolProperty::kTypeId, "Priority is Universal", offsetof(CShellObject, mbUniversal));
    l.AddNewPropertyAt(BoolProperty::kTypeId, "Slow Time in PAL", &sbSlowTimeInPal);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Wii Shell Pointer Sprite Bank", "CSpriteBank"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CShellObject", takes);
}
#pragma GCC diagnostic pop

CShellObject::CShellObject()
{
    ShellControls::Enable(true);
}

CShellObject::~CShellObject()
{
    // The pointer manager was given the sprite when it was shown, so it has to let go of it before
    // the sprite is deleted.
    if (muFlags & kFlagPointerShown)
        _hidePointer();
    delete mpPointerSprite;
    // Only Clone sets this flag; a chunk that came from the property or SetChunk is not freed
    // here.
    if (muFlags & kFlagOwnsChunk)
        delete mpChunk;
}

void CShellObject::ScriptCallback(const char* function, int groupId)
{
    GameSpecific::SetCurrentLuaControllerId(groupId);
    CScriptCallSeam::Call(function, nullptr, 0);
    // Menus call scripts on every press; collect their garbage a step at a time.
    Lua::StepGarbageCollection();
}

void CShellObject::SetStartingPage(const char* name)
{
    // A name longer than 31 characters is cut, and the fallback keeps a null pointer away from the
    // %s. The chunk is not told: the name takes effect at the next Reset or init.
    std::snprintf(macStartingPage, sizeof macStartingPage, "%s", name ? name : "");
}

int CShellObject::GotoPage(const char* name, bool reset)
{
    return mpChunk ? mpChunk->GotoPage(name, reset) : 0;
}

void CShellObject::Reset()
{
    if (mpChunk)
        mpChunk->ResetToPage(macStartingPage);
}

void CShellObject::SetControllerID(int id)
{
    // The id is kept even without a chunk, and _onInit passes it on as the group id, so it can be
    // set before the menu is initialised.
    miControllerId = id;
    if (mpChunk)
        mpChunk->SetGroupID(id);
}

void CShellObject::SetLocalContextID(int id)
{
    if (mpChunk)
        mpChunk->SetLocalContextID(id);
}

void CShellObject::SetDisplayPort(float x, float y, float width, float height)
{
    // Without a canvas size the ratios below would divide by zero, so the previous port is kept.
    if (!mpChunk || mpChunk->GetCanvasWidth() == 0 || mpChunk->GetCanvasHeight() == 0)
        return;
    const float w = static_cast<float>(mpChunk->GetCanvasWidth());
    const float h = static_cast<float>(mpChunk->GetCanvasHeight());
    // The smaller ratio lets the whole canvas fit, and the space left over is split evenly. A 640
    // by 480 canvas in a 1280 by 720 port at the origin gets scale min(2, 1.5) = 1.5, X 0.5 *
    // (1280 - 960) = 160 and Y 0.
    const float scale = std::fmin(width / w, height / h);
    mfDisplayScale = scale;
    mfDisplayX = x + 0.5f * (width - scale * w);
    mfDisplayY = y + 0.5f * (height - scale * h);
}

uint32_t CShellObject::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Later steps cast the level to unsigned types, where a negative value would become a huge
    // one, so it is refused here.
    if (!mpChunk || miPriorityLevel < 0 || miPriorityLevel > static_cast<int>(kMaxPriorityLevel))
        return static_cast<uint32_t>(-1);
    mpChunk->SetCancelDirectedTransitions(sbCancelDirectedTransitions);
    // A null bank here makes Render choose the manager's default font.
    mpFontBank = sacFontOverride[0] ? Qorv::SpriteBankManager::Instance().GetBankByName(sacFontOverride) : nullptr;
    // The scale slows the menu's clock: an interval value of 50 gives about 0.83, so 0.02 seconds
    // of wall clock advance the menu by about 0.0167. The input delay runs on the same scaled
    // time.
    if (sbSlowTimeInPal)
        mfTimeScale = static_cast<float>(Qorv::RenderContext::muVerticalBlankInterval) / 60.0f;
    return 0;
}

uint32_t CShellObject::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0 || !mpChunk)
        return result;
    // Callback and group id are in place before Init, so a script call made while the starting
    // page opens would already have both.
    mpChunk->SetScriptCallback(&CShellObject::ScriptCallback);
    mpChunk->SetGroupID(miControllerId);
    // Instance references are linked after every object's post step.
    if (mpPointerBankObject)
        mpPointerBank = CSpriteBank::BankOf(mpPointerBankObject);
    // An unknown starting page leaves the menu without a page.
    if (!mpChunk->Init(macStartingPage))
        return 0;
    _setupPointer();
    mpChunk->SetAnimationLoopingDefault(mbLoopingDefault);
    mpChunk->SetPriorityLevel(static_cast<uint16_t>(miPriorityLevel));
    return 0;
}

void CShellObject::_setupPointer()
{
    // The test for an existing sprite makes a second call harmless; otherwise the first sprite
    // would leak.
    if (!mpPointerBank || mpPointerSprite)
        return;
    // The pointer's picture is the bank's definition 0. Without one no sprite is made, and the
    // update then skips its pointer work.
    const Qorv::SpriteDefinition* definition = mpPointerBank->GetDefinitionAt(0);
    if (!definition)
        return;
    mpPointerSprite = new Qorv::Sprite;
    if (!mpPointerSprite)
        return;
    float sx = 1.0f, sy = 1.0f;
    RenderSys::GetLogicalPixelScale(sx, sy);
    mpPointerBank->SetSpriteFromDef(mpPointerSprite, definition);
    // Sizes are scaled and rounded to the nearest whole number: a definition 33 wide with sx 1.5
    // gives floor(0.5 + 49.5) = 50.
    mpPointerSprite->SetWidth(std::floor(0.5f + static_cast<float>(definition->miRight - definition->miLeft) * sx));
    mpPointerSprite->SetHeight(std::floor(0.5f + static_cast<float>(definition->miBottom - definition->miTop) * sy));
    mpPointerSprite->SetAlignment(Qorv::Sprite::kAlignCentreX, Qorv::Sprite::kAlignCentreY);
    mpPointerSprite->SetPosition(0.0f, 0.0f);
}

// Gives the menu's area as x, y, width and height in x, y, z and w. A negative view id, the
// default, means the whole frame buffer; an id with no registered view leaves the fresh vector as
// it is.
void CShellObject::_viewport(Qorv::Vector4& out) const
{
    out = Qorv::Vector4();
    if (miViewId < 0)
    {
        unsigned w = 0, h = 0;
        Qorv::RenderContext::GetFrameBufferDimensions(w, h);
        out.z = static_cast<float>(w);
        out.w = static_cast<float>(h);
    }
    else if (CView* view = ViewManager::GetView(static_cast<unsigned>(miViewId)))
        out = view->GetViewport();
}

void CShellObject::_onEnable()
{
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->RegisterObject(this);
    CShellPriorityManager::RegisterPriorityRequest(static_cast<unsigned>(miPriorityLevel), miControllerId, mbUniversal);
    if (mbResetOnEnable)
        Reset();
    // Old pointer state is forgotten, so the next update that gets as far as the pointer decides
    // anew whether to show it.
    muFlags &= static_cast<uint8_t>(~(kFlagPointerShown | kFlagPointerSuppressed));
    Qorv::Vector4 viewport;
    _viewport(viewport);
    if (CShellZoneManager* zones = CShellZoneManager::GetInstance(miControllerId))
        zones->SetViewport(viewport);
    ShellControls::EnablePointer(miControllerId, true);
    if (mpChunk)
    {
        // The chunk is enabled before it gets "ENABLED", and _onDisable sends "DISABLED" before
        // disabling it, so both commands reach a chunk that is switched on.
        mpChunk->OnEnable();
        mpChunk->ExecuteCommand("ENABLED", 0, nullptr);
    }
    muFlags |= kFlagSkipInput; // the press that opened the menu is not a command
}

void CShellObject::_onDisable()
{
    if (mpChunk)
        mpChunk->ExecuteCommand("DISABLED", 0, nullptr);
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
    if (mpChunk)
        mpChunk->OnDisable();
    // The request is released by its present level, controller and universal setting. These must
    // be the same as at enabling, or the counts of the priority manager no longer balance.
    CShellPriorityManager::UnregisterPriorityRequest(static_cast<unsigned>(miPriorityLevel), miControllerId,
                                                     mbUniversal);
    if (muFlags & kFlagPointerShown)
        _hidePointer();
    ShellControls::EnablePointer(miControllerId, false);
}

// Each show pushes one zone request and each hide pops one. Callers test kFlagPointerShown before
// either call, which keeps the two paired.
void CShellObject::_showPointer()
{
    PointerManager::RegisterPointerSprite(mpPointerSprite, miControllerId, static_cast<unsigned>(miPriorityLevel));
    if (CShellZoneManager* zones = CShellZoneManager::GetInstance(miControllerId))
        zones->PushActiveRequest();
    muFlags |= kFlagPointerShown;
}

void CShellObject::_hidePointer()
{
    PointerManager::UnregisterPointerSprite(mpPointerSprite, miControllerId, static_cast<unsigned>(miPriorityLevel));
    if (CShellZoneManager* zones = CShellZoneManager::GetInstance(miControllerId))
        zones->PopActiveRequest();
    muFlags &= static_cast<uint8_t>(~kFlagPointerShown);
}

void CShellObject::_updateShellPointerStatus()
{
    // Suppression is a latch: D-pad use sets it, and it holds until a later update finds the
    // pointer values invalid. While the controller is unplugged the latch is left alone, but the
    // pointer is hidden all the same.
    const bool unplugged = ShellControls::IsControllerUnplugged(miControllerId);
    if (mbDPadSuppression && !unplugged)
    {
        if (muFlags & kFlagPointerSuppressed)
        {
            // Pointing away from the screen lifts the suppression.
            if (!ShellControls::GetPointerValuesAreValid(miControllerId))
                muFlags &= static_cast<uint8_t>(~kFlagPointerSuppressed);
        }
        else if (ShellControls::GetDPadUsed(miControllerId))
            muFlags |= kFlagPointerSuppressed;
    }
    const bool suppressed = (muFlags & kFlagPointerSuppressed) != 0;
    // Acts only when the wanted state differs from the shown one, so a steady state registers
    // nothing twice.
    if (!(muFlags & kFlagPointerShown) && !suppressed && !unplugged)
        _showPointer();
    else if ((muFlags & kFlagPointerShown) && (suppressed || unplugged))
        _hidePointer();
}

void CShellObject::WallClockUpdate(float dt)
{
    const float scaled = dt * mfTimeScale;
    if (mpChunk)
    {
        // The menu's animation goes on even when a higher priority or an error screen holds the
        // input; those stop only the pointer and command handling further down.
        mpChunk->Update(scaled);
        // Page changes are applied after the frame's menus: each is named once, as the page is first updated.
        const Qorv::Shell::Page* page = mpChunk->GetCurrentPage();
        if (page && page != mpLoggedPage)
            Qorv::Log::Debug("Shell", "%s on page %s", GetName(), page->GetName());
        // The address is only compared, never read through, so it does no harm if it outlives the
        // page.
        mpLoggedPage = page;
    }
    // Cleared ahead of the early returns, so that a menu without input is still drawn.
    muFlags &= static_cast<uint8_t>(~kFlagRendered);
    const bool errorPaused = spfErrorPaused && spfErrorPaused();
    // The object's own request is part of the level compared, so a tie keeps the input: a level 2
    // menu tests 2 < 2 and carries on, while a level 1 menu beneath it stops here.
    if (static_cast<unsigned>(miPriorityLevel) < CShellPriorityManager::GetPriorityLevel(miControllerId) || errorPaused)
    {
        if (muFlags & kFlagPointerShown)
            _hidePointer();
        return;
    }
    if (mpPointerSprite)
    {
        _updateShellPointerStatus();
        Qorv::Vector4 viewport;
        _viewport(viewport);
        int px = 0, py = 0;
        if (ShellControls::GetPointerPosition(miControllerId, px, py))
        {
            const int vx = static_cast<int>(viewport.x), vy = static_cast<int>(viewport.y);
            const int vw = static_cast<int>(viewport.z), vh = static_cast<int>(viewport.w);
            // The position is relative to the viewport, so it is moved by the viewport's origin
            // and held within its pixels. With origin 100 and width 640, px 700 becomes 800 and is
            // held at 739, and px -5 becomes 100.
            const int x = px + vx < vx ? vx : (px + vx > vx + vw - 1 ? vx + vw - 1 : px + vx);
            const int y = py + vy < vy ? vy : (py + vy > vy + vh - 1 ? vy + vh - 1 : py + vy);
            mpPointerSprite->SetPosition(static_cast<float>(x), static_cast<float>(y));
            mpPointerSprite->SetSqueeze(Qorv::BaseObject2D::GetScreenSqueeze(), static_cast<float>(x));
        }
    }
    // The bit waits until an update gets this far, so a menu enabled beneath a higher priority
    // skips the input of its first update on top instead.
    if (muFlags & kFlagSkipInput)
    {
        muFlags &= static_cast<uint8_t>(~kFlagSkipInput);
        return;
    }
    bool delayed = false;
    // The update that uses up the delay still counts as delayed. With 0.03 left and scaled steps
    // of 0.02 the delay goes to 0.01, then 0, and commands pass from the third update on.
    if (mfInputDelay > 0.0f)
    {
        mfInputDelay = std::fmax(0.0f, mfInputDelay - scaled);
        delayed = true;
    }
    // The HOME menu or a video has the screen: the controller is left for them.
    if (GameState::SysUtilsActive() || VideoManager::IsPlaying())
        return;
    // The controller is read even while the delay runs, so a held button is not new later.
    ShellControls::CommandList commands;
    ShellControls::GetCommands(miControllerId, commands);
    if (delayed || !mpChunk)
        return;
    for (unsigned i = 0; i < commands.GetCount(); ++i)
        mpChunk->ExecuteCommand(commands.Get(i), 0, nullptr);
}

void CShellObject::Render()
{
    // The flag stops repeated calls between two updates from drawing the menu again.
    if ((muFlags & kFlagRendered) || !mpChunk)
        return;
    // The font is a setting of the manager that all menus share, so it is set for each draw;
    // another menu may have left its own there.
    if (mpFontBank)
        Qorv::Shell::Manager::SetFont(mpFontBank);
    else
        Qorv::Shell::Manager::SetDefaultFont();
    // On a wide screen the menu narrows about the middle of its view (of the
    // port it is fitted into, when it is), so that the stretched frame shows
    // it at its own shape.
    const float squeeze = Qorv::BaseObject2D::GetScreenSqueeze();
    if (squeeze != 1.0f)
    {
        float middle = 0.0f;
        // A fitted menu narrows about the middle of its scaled canvas: display X 160, scale 1.5
        // and a canvas 640 wide give 160 + 480 = 640.
        if (mfDisplayScale != 1.0f || mfDisplayX != 0.0f)
            middle = mfDisplayX + 0.5f * mfDisplayScale * static_cast<float>(mpChunk->GetCanvasWidth());
        else
        {
            Qorv::Vector4 viewport;
            _viewport(viewport);
            float sx = 1.0f, sy = 1.0f;
            RenderSys::GetLogicalPixelScale(sx, sy);
            // The viewport is in frame pixels, and dividing by sx brings its middle to logical
            // ones: x 0, width 1280 and sx 2 give 320.
            middle = (viewport.x + 0.5f * viewport.z) / sx;
        }
        Qorv::Shell::Manager::SetSqueeze(squeeze, middle);
    }
    mpChunk->Render(mfDisplayX, mfDisplayY, mfDisplayScale, mfDisplayScale);
    // The squeeze is shared as well, so it is put back to neutral before anything else draws
    // through the manager.
    Qorv::Shell::Manager::SetSqueeze(1.0f, 0.0f);
    muFlags |= kFlagRendered;
}

// Does by hand for the copy what property loading, the post step and init do for a placed menu. A
// change to those steps may need its counterpart here.
CShellObject* CShellObject::Clone() const
{
    if (!mpChunk)
        return nullptr;
    auto* copy = new CShellObject;
    if (!copy)
        return nullptr;
    copy->mbResetOnEnable = mbResetOnEnable;
    copy->mbDPadSuppression = mbDPadSuppression;
    copy->mbLoopingDefault = mbLoopingDefault;
    copy->mbUniversal = mbUniversal;
    // Both banks are shared with the source, and the destructor frees neither. The pointer sprite
    // is not shared: _setupPointer makes the copy its own.
    copy->mpFontBank = mpFontBank;
    copy->mpPointerBank = mpPointerBank;
    copy->mfDisplayX = mfDisplayX;
    copy->mfDisplayY = mfDisplayY;
    copy->mfDisplayScale = mfDisplayScale;
    copy->miControllerId = miControllerId;
    copy->miViewId = miViewId;
    copy->miPriorityLevel = miPriorityLevel;
    copy->SetStartingPage(macStartingPage);
    copy->mpChunk = mpChunk->Clone();
    if (!copy->mpChunk)
    {
        // The ownership flag is not set yet and the chunk is null, so this frees the copy alone.
        delete copy;
        return nullptr;
    }
    copy->muFlags |= kFlagOwnsChunk;
    copy->mpChunk->SetCancelDirectedTransitions(sbCancelDirectedTransitions);
    copy->mpChunk->SetScriptCallback(&CShellObject::ScriptCallback);
    // The copy starts on the source's controller; SetControllerID moves both it and its chunk to
    // another one.
    copy->mpChunk->SetGroupID(miControllerId);
    // As in _onInit, a starting page that cannot be opened is no failure: the copy is returned,
    // but without a pointer sprite.
    if (copy->mpChunk->Init(macStartingPage))
    {
        copy->_setupPointer();
        copy->mpChunk->SetAnimationLoopingDefault(mbLoopingDefault);
        copy->mpChunk->SetPriorityLevel(static_cast<uint16_t>(miPriorityLevel));
    }
    // The failure exits all come earlier, so a copy without a chunk is never handed over for
    // management.
    CGameObject::ManageObject(copy);
    return copy;
}
