/*
 * Puts up a text window at a mission's start and at its success or failure, pausing the simulation
 * while it shows. A start takes two steps: QueueMissionStart stores the tags and mission, and
 * TriggerQueuedMissionStart builds the text and opens the window. WallClockUpdate polls for the
 * skip action and calls SetDone, which closes a result at once but ends a start only after a fade,
 * through StartFadeDone. meState decides which of these paths is taken, while mbShown and
 * muPausesHeld keep HUD changes and pause requests balanced.
 */
#include "game/state/CMissionReport.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/system/Agent.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/Color.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/media/CConversation.h"
#include "framework/media/CCutscene.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/script/Lua.h"
#include "framework/state/GameState.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/FullscreenFade.h"
#include "framework/visual/ViewFadeManager.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CFadeBackTextWindow.h"
#include "game/hud/CHudPromptManager.h"
#include "game/hud/CPauseMenu.h"
#include "game/hud/PopupHintSystem.h"
#include "game/missions/CMission.h"
#include "game/state/CMissionManager.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdio>

QORV_REGISTER_PLACEABLE(CMissionReport, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CMissionReport)

float CMissionReport::sfStartScreenFadeTime = 0.5f;
// Seconds the screen takes to clear from black once a result is dismissed. One value serves all
// reports.
float CMissionReport::sfScreenFadeTime = 2.0f;

namespace {

const Qorv::Color kOpaqueBlack(0, 0, 0, 255);
const Qorv::Color kClear(0, 0, 0, 0);

// Ends the start window's closing fade, unless the report has gone meanwhile.
class CStartFadeDoneAgent : public Qorv::Agent
{
public:
    // Holds a handle, not a pointer, because the report can be destroyed while the fade is still
    // running.
    explicit CStartFadeDoneAgent(uint32_t report) : muReport(report) {}
    void Do(void*) override
    {
        CGameObject* object = muReport ? CGameObject::FromHandle(muReport) : nullptr;
        if (auto* report = object ? static_cast<CMissionReport*>(object->GetAs(&CMissionReport::s_ClassInfo)) : nullptr)
            report->StartFadeDone();
    }

private:
    uint32_t muReport;
};

// The placed window of that name as a faded-back window; null otherwise.
CFadeBackTextWindow* findWindow(const char* name)
{
    // An empty name finds nothing. The name must not be null, since its first character is read
    // directly.
    CNamedObject* named = CObjectRegistry::spCurrentManager && name[0]
                              ? CObjectRegistry::spCurrentManager->GetObjectByName(name)
                              : nullptr;
    return named ? static_cast<CFadeBackTextWindow*>(named->GetAs(&CFadeBackTextWindow::s_ClassInfo)) : nullptr;
}

// Gives null for a null or empty tag, or before the string table is up. _appendText takes null as
// nothing to add, so callers pass the result straight on.
const unsigned short* lookUp(const char* tag)
{
    if (!tag || !tag[0] || !Qorv::StringTableManager::IsInitialised())
        return nullptr;
    return Qorv::StringTableManager::Instance()->Lookup(tag);
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMissionReport::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    const Field fields[] = {
        {Qorv::kPropertyTypeString, "Start TextWindow Name", offsetof(CMissionReport, macStartWindowName)},
        {Qorv::kPropertyTypeString, "TextWindow Name", offsetof(CMissionReport, macResultWindowName)},
        {Qorv::kPropertyTypeFloat, "Ignore Input Delay (sec)", offsetof(CMissionReport, mfIgnoreInputDelay)},
    };
    l.AddNewProperties(fields);
    // The two fade times are static members, so they are registered by address; offsetof only
    // works for the per-object fields around them.
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Start Screen Fade Time (sec)", &sfStartScreenFadeTime);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Screen Fade Time (sec)", &sfScreenFadeTime);
    const Field fields2[] = {
        {Qorv::kPropertyTypeString, "Mission Success Title Tag", offsetof(CMissionReport, macSuccessTitleTag)},
        {Qorv::kPropertyTypeString, "Mission Failed Title Tag", offsetof(CMissionReport, macFailedTitleTag)},
        {Qorv::kPropertyTypeString, "Datacore Unlocked Tag", offsetof(CMissionReport, macDatacoreTag)},
        {Qorv::kPropertyTypeString, "Single Energy Cell Tag", offsetof(CMissionReport, macSingleCellTag)},
        {Qorv::kPropertyTypeString, "Plural Energy Cells Tag", offsetof(CMissionReport, macPluralCellsTag)},
    };
    l.AddNewProperties(fields2);
    if (!l.AllAdded())
        Log::Error("CMissionReport", "not every property of the mission report could be registered");
}
#pragma GCC diagnostic pop

CMissionReport::CMissionReport()
{
    spInstance = this;
}

CMissionReport::~CMissionReport()
{
    if (mbRegistered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
    // Cleared even if no render world was left to unregister from, so a later _onEnable registers
    // again.
    mbRegistered = false;
    // A report that goes with a window up must not leave the game paused or the HUD hidden.
    _hideWindow();
    while (muPausesHeld > 0)
        _popPause();
    // The last report constructed owns spInstance, so an older one being destroyed must not clear
    // a newer one's entry.
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CMissionReport::_onInit()
{
    CFadeBackTextWindow* start = findWindow(macStartWindowName);
    CFadeBackTextWindow* result = findWindow(macResultWindowName);
    // Both windows are required: if either name is empty, unknown or of another type, init fails
    // before the base class init runs.
    if (!start || !result)
    {
        Qorv::Log::Warning("CMissionReport", "\"%s\": \"%s\" and \"%s\" must be faded-back text windows", GetName(),
                           macStartWindowName, macResultWindowName);
        return static_cast<uint32_t>(-1);
    }
    // Kept as handles and resolved on each use, so callers of GetStartWindow and GetResultWindow
    // must handle null.
    muStartWindow = start->GetHandle();
    muResultWindow = result->GetHandle();
    return CNamedObject::_onInit();
}

void CMissionReport::_onEnable()
{
    CNamedObject::_onEnable();
    // mbRegistered stops a second enable from registering the report twice, and the destructor
    // relies on it too.
    if (!mbRegistered && CRenderWorld::spCurrent)
    {
        CRenderWorld::spCurrent->RegisterObject(this);
        mbRegistered = true;
    }
}

void CMissionReport::_onDisable()
{
    if (mbRegistered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
    mbRegistered = false;
    CNamedObject::_onDisable();
}

CFadeBackTextWindow* CMissionReport::GetStartWindow() const
{
    return ObjectHandleAs<CFadeBackTextWindow>(muStartWindow);
}

CFadeBackTextWindow* CMissionReport::GetResultWindow() const
{
    return ObjectHandleAs<CFadeBackTextWindow>(muResultWindow);
}

// ---- Pause requests: never more pops than pushes ----

void CMissionReport::_pushPause()
{
    Game::PushSimPauseRequest();
    ++muPausesHeld;
}

void CMissionReport::_popPause()
{
    // Pops only what this report pushed, so pause requests held by others stay in place.
    // StartFadeDone can therefore call it when nothing is left.
    if (muPausesHeld == 0)
        return;
    --muPausesHeld;
    Game::PopSimPauseRequest();
}

// ---- Texts ----

void CMissionReport::_beginText(const char* tag)
{
    // Emptying the buffer first matters because _appendText continues at the first zero it finds.
    maText[0] = 0;
    _appendTag(tag);
}

void CMissionReport::_appendText(const unsigned short* text)
{
    unsigned int n = 0;
    while (n < kTextSize && maText[n])
        ++n;
    // Stops one unit short of kTextSize to leave room for the terminator, so text that is too long
    // is cut, not overrun. With n already at kTextSize - 1 nothing is copied.
    for (; text && *text && n + 1 < kTextSize; ++text)
        maText[n++] = *text;
    if (n < kTextSize)
        maText[n] = 0;
}

void CMissionReport::_appendTag(const char* tag)
{
    _appendText(lookUp(tag));
}

void CMissionReport::_appendNewline()
{
    static const unsigned short kNewline[] = {'\n', 0};
    _appendText(kNewline);
}

// ---- The start ----

void CMissionReport::QueueMissionStart(CMission* mission, const char* nameTag, const char* descriptionTag, bool story)
{
    // The tags are copied, so the caller's strings need not outlive the call. Null becomes an
    // empty string and a long tag is truncated.
    std::snprintf(macNameTag, sizeof macNameTag, "%s", nameTag ? nameTag : "");
    std::snprintf(macDescriptionTag, sizeof macDescriptionTag, "%s", descriptionTag ? descriptionTag : "");
    mpQueuedMission = mission;
    mbStoryMission = story;
    // Results of the previous mission are reset here, so rewards and the failure reason must be
    // set after queueing, not before.
    muEnergyCells = 0;
    miUnlockedMap = 0;
    macFailureReasonTag[0] = '\0';
    mbRestartAfterFailure = false;
    meState = kStateStartQueued;
}

void CMissionReport::TriggerQueuedMissionStart(CCutscene* cutscene)
{
    // Only a queued start can open the window; a second trigger, or one without a queue call, does
    // nothing.
    if (meState != kStateStartQueued)
        return;
    mpQueuedCutscene = cutscene;
    meState = kStateStartWindow;
    maText[0] = 0;
    if (macNameTag[0])
        _appendTag(macNameTag);
    if (macDescriptionTag[0])
    {
        // The newline is added even without a name, so a description always begins on the second
        // line.
        _appendNewline();
        _appendTag(macDescriptionTag);
    }
    if (CFadeBackTextWindow* window = GetStartWindow())
    {
        window->SetShowBackground(true);
        window->SetText(maText);
    }
    _showWindow(true);
    // Balanced by the pop at the end of StartFadeDone, or by SetDone when a result is dismissed
    // first.
    _pushPause();
    GameState::SetReadyForRender(true);
    Qorv::Log::Info("MissionReport", "start window up");
}

void CMissionReport::TriggerQueuedMissionStart(CConversation* conversation)
{
    if (meState != kStateStartQueued)
        return;
    // The cast picks the cutscene overload, which a bare nullptr would leave ambiguous. That call
    // also moves meState on, which is why the state is tested before it and the conversation
    // stored after it.
    TriggerQueuedMissionStart(static_cast<CCutscene*>(nullptr));
    mpQueuedConversation = conversation;
}

void CMissionReport::SetStartStateDoneCallback(const char* function)
{
    std::snprintf(macStartDoneCallback, sizeof macStartDoneCallback, "%s", function ? function : "");
}

void CMissionReport::SetFailureReasonTagName(const char* tag)
{
    std::snprintf(macFailureReasonTag, sizeof macFailureReasonTag, "%s", tag ? tag : "");
}

// ---- Windows ----

void CMissionReport::_showWindow(bool start)
{
    if (mbShown)
        return;
    CFadeBackTextWindow* window = start ? GetStartWindow() : GetResultWindow();
    if (window)
        window->Show(-1.0f);
    mbShown = true;
    // Each showing restarts the delay, so a press meant for gameplay does not close the window at
    // once.
    mfInputDelayLeft = mfIgnoreInputDelay;
    PopupHintSystem::SuspendUntilWindowIsDone(window);
    if (CHudPromptManager::HasInstance())
        CHudPromptManager::Instance()->DisplaySkipPrompt();
    CHudManager::Instance().Hide(CHudManager::kLayer1);
}

void CMissionReport::_hideWindow()
{
    if (!mbShown)
        return;
    // mbShown does not tell which window is up, so both are hidden.
    if (CFadeBackTextWindow* window = GetStartWindow())
        window->Hide();
    if (CFadeBackTextWindow* window = GetResultWindow())
        window->Hide();
    mbShown = false;
    if (CHudPromptManager::HasInstance())
        CHudPromptManager::Instance()->HideSkipPrompt();
    CHudManager::Instance().Show(CHudManager::kLayer1);
}

void CMissionReport::WallClockUpdate(float dt)
{
    if (!mbShown)
        return;
    // With a delay of 0.5 and ticks of 0.3, the first tick leaves 0.2 and returns; the second goes
    // to -0.1, is clamped to 0 and polls input in that same tick.
    if (mfInputDelayLeft > 0.0f)
    {
        mfInputDelayLeft -= dt;
        if (mfInputDelayLeft < 0.0f)
            mfInputDelayLeft = 0.0f;
    }
    if (mfInputDelayLeft > 0.0f)
        return;
    // A confirm box or the pause menu on top takes the input first, so one press does not also
    // dismiss the report.
    const CConfirmBox* box = CConfirmBox::GetInstance();
    if ((box && box->IsActive()) || CPauseMenu::IsMenuActive())
        return;
    if (!ProtoControls::CheckActionAlways(0, kSkipAction))
        return;
    SetDone();
    ProtoControls::ResetControllerContext(0);
}

// ---- Results ----

void CMissionReport::ReportMissionSuccess()
{
    meState = kStateSuccessWindow;
    mbRestartAfterFailure = false;
    _beginText(macSuccessTitleTag);
    if (mbStoryMission)
    {
        // Indexed directly by miUnlockedMap. The slots for 0 and 1 are null, and the range test
        // below keeps the index within 2 to 4.
        static const char* const kUnlockTags[] = {nullptr, nullptr, "UNLOCK_MAP_RIDUZIZOR", "UNLOCK_MAP_DORNVALE",
                                                  "UNLOCK_MAP_QUILLMERE"};
        if (miUnlockedMap >= 2 && miUnlockedMap <= 4)
        {
            _appendNewline();
            _appendTag(kUnlockTags[miUnlockedMap]);
        }
        _appendNewline();
        _appendTag(macDatacoreTag);
    }
    else if (muEnergyCells > 0)
    {
        // A 32-bit count needs at most ten digits, plus the space and terminator, so 16 is enough.
        // Five cells give "5 " followed by the plural tag's text.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%u ", muEnergyCells);
        unsigned short wide[16] = {};
        // Widens each character to the 16-bit units of maText. The array starts zeroed, so the
        // copy is already terminated.
        for (unsigned int i = 0; digits[i] && i + 1 < 16; ++i)
            wide[i] = static_cast<unsigned char>(digits[i]);
        _appendNewline();
        _appendText(wide);
        _appendTag(muEnergyCells == 1 ? macSingleCellTag : macPluralCellsTag);
    }
    if (CFadeBackTextWindow* window = GetResultWindow())
    {
        window->SetShowBackground(true);
        window->SetSkipFade(ViewFadeManager::IsFading());
        window->SetText(maText);
    }
    _showWindow(false);
    // May be a second request if the start fade is still running: the count goes from 1 to 2,
    // StartFadeDone takes it back to 1, and the game stays paused until SetDone releases the last
    // one.
    _pushPause();
    Qorv::Log::Info("MissionReport", "success window up");
}

void CMissionReport::ReportMissionFailed()
{
    // Must come before meState is set, because SetDone leaves the state idle and would otherwise
    // dismiss the failure being reported.
    SetDone();
    meState = kStateFailureWindow;
    _beginText(macFailedTitleTag);
    _appendNewline();
    if (macFailureReasonTag[0])
        _appendTag(macFailureReasonTag);
    if (CFadeBackTextWindow* window = GetResultWindow())
    {
        window->SetShowBackground(true);
        window->SetText(maText);
    }
    _showWindow(false);
    _pushPause();
    Qorv::Log::Info("MissionReport", "failure window up");
}

// ---- Dismissal ----

void CMissionReport::SetDone()
{
    const EState state = meState;
    if (state == kStateIdle)
        return;
    // Set idle before any fade begins, so another skip press during the start fade returns early
    // and does not create a second agent. A start still waiting in the queue is dropped as well.
    meState = kStateIdle;
    if (state == kStateStartWindow)
    {
        // The window and the pause stay until the screen is black; the agent then calls
        // StartFadeDone to remove them.
        Qorv::FullscreenFade::Fade(kOpaqueBlack, sfStartScreenFadeTime, new CStartFadeDoneAgent(GetHandle()));
        return;
    }
    _hideWindow();
    // Goes black at once, hiding the switch back to the game, and the next fade then clears from
    // black.
    Qorv::FullscreenFade::Fade(kOpaqueBlack, 0.0f, nullptr);
    Qorv::FullscreenFade::Fade(kOpaqueBlack, kClear, sfScreenFadeTime, nullptr);
    // No window is up now: a window that came up over another leaves no
    // request behind. (A start fade still running pops nothing after this.)
    while (muPausesHeld > 0)
        _popPause();
    if (state == kStateFailureWindow && mbRestartAfterFailure)
    {
        // Without a queued mission no restart is requested, but the flag is still cleared so it
        // cannot affect a later failure.
        if (mpQueuedMission)
            CMissionManager::RequestStartMission(mpQueuedMission->GetType(), mpQueuedMission->GetIndex());
        mpQueuedMission = nullptr;
        mbRestartAfterFailure = false;
    }
}

// Runs behind the black screen. The pause is released last, after the script callback and the
// cutscene or conversation have been started.
void CMissionReport::StartFadeDone()
{
    // A result window that came up during the fade stays.
    if (meState == kStateIdle)
        _hideWindow();
    // The callback name is not cleared here, so it is called again after later starts until
    // SetStartStateDoneCallback replaces it; null or an empty string turns it off.
    if (macStartDoneCallback[0] && Lua::GetLuaState())
        Lua::CallFunction(macStartDoneCallback);
    if (CCutscene* cutscene = mpQueuedCutscene)
    {
        // Cleared before Play, so a cutscene queued from inside that call is not wiped afterwards.
        // Without a cutscene, the black screen is cleared at once instead.
        mpQueuedCutscene = nullptr;
        cutscene->Play(true);
    }
    else
        Qorv::FullscreenFade::Fade(kClear, 0.0f, nullptr);
    if (CConversation* conversation = mpQueuedConversation)
    {
        mpQueuedConversation = nullptr;
        ConversationManager::TriggerConversation(conversation);
    }
    _popPause();
}
