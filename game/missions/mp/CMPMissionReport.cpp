/*
 * Puts the end of a two-player mission on screen and, once the result is dismissed, offers the
 * mission again. A co-operative success or a tie is written into the base report's single result
 * window, a competitive win or loss into one window per player, and a failure is handed to the
 * base report. WallClockUpdate then takes each player's skip, and SetDone opens the confirm box,
 * whose answer comes back through ConfirmAnswered. The per-player shown flags and HUD layer 1 must
 * stay in step: the layer is hidden while player windows or the box are up, and whichever path
 * takes them down shows it again.
 */
#include "game/missions/mp/CMPMissionReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hud/CHudManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/windows/CTextWindow.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CFadeBackTextWindow.h"
#include "game/hud/CHudPromptManager.h"
#include "game/missions/CMission.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CMissionManager.h"
#include "game/state/CPlayerManager.h"
#include "game/missions/mp/MPReferee.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMPMissionReport, CMissionReport)
QORV_REGISTER_PROPERTY_LIST(CMPMissionReport)

namespace {

// A UTF-16 text of the report's size: looked-up parts joined by line feeds.
class CReportText
{
public:
    // Copies the looked-up text unit by unit and stops one short of kTextSize, so the terminator
    // has room and a long text is cut rather than overrun. An empty tag, a missing string table or
    // a failed lookup leaves the text as it was.
    void AppendTag(const char* tag)
    {
        if (!tag || !tag[0] || !Qorv::StringTableManager::IsInitialised())
            return;
        for (const unsigned short* text = Qorv::StringTableManager::Instance()->Lookup(tag);
             text && *text && muLength + 1 < CMissionReport::kTextSize; ++text)
            maText[muLength++] = *text;
        maText[muLength] = 0;
    }
    void AppendNewline()
    {
        if (muLength + 1 < CMissionReport::kTextSize)
            maText[muLength++] = '\n';
        maText[muLength] = 0;
    }
    const unsigned short* Get() const { return maText; }

private:
    unsigned short maText[CMissionReport::kTextSize] = {};
    unsigned int muLength = 0;
};

// A null tag empties the field. snprintf cuts a long tag to kTagSize - 1 characters and terminates
// it, so the field can be tested by its first character.
void setTag(char (&field)[CMissionReport::kTagSize], const char* tag)
{
    std::snprintf(field, sizeof field, "%s", tag ? tag : "");
}

// Widens the 32-bit handle to pointer size for the confirm box's context argument; ConfirmAnswered
// narrows it back. The result is a number in a pointer's clothes and must not be dereferenced.
void* handleContext(uint32_t handle)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMPMissionReport::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    // The two window references are one array, so player 2's offset is the array's offset plus one
    // pointer. Reordering or resizing mapPlayerWindowRef has to be matched here.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Player 1 TextWindow Object", offsetof(CMPMissionReport, mapPlayerWindowRef)},
        {Qorv::kPropertyTypeInstance, "Player 2 TextWindow Object",
         offsetof(CMPMissionReport, mapPlayerWindowRef) + sizeof(void*)},
        {Qorv::kPropertyTypeString, "Tie Game Title Tag", offsetof(CMPMissionReport, macTieTag)},
    };
    sPropertyList.AddNewProperties(fields);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Error("CMPMissionReport", "not every property of the two-player report could be registered");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Player 1 TextWindow Object", "CTextWindow"},
        {"Player 2 TextWindow Object", "CTextWindow"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CMPMissionReport", takes);
}
#pragma GCC diagnostic pop

CMPMissionReport::~CMPMissionReport()
{
    // A report that goes with a player window up must not leave the HUD hidden.
    const bool anyShown = mabPlayerWindowShown[0] || mabPlayerWindowShown[1];
    // The flags are read into anyShown beforehand because _hidePlayerWindow clears them. With no
    // window up nothing is shown, so a layer hidden by someone else stays hidden.
    for (int player = 0; player < 2; ++player)
        _hidePlayerWindow(player);
    if (anyShown)
        CHudManager::Instance().Show(CHudManager::kLayer1);
}

uint32_t CMPMissionReport::_onLink()
{
    // The base links first, and its error is passed on unchanged before the window references are
    // touched.
    const uint32_t result = CMissionReport::_onLink();
    if (result != 0)
        return result;
    for (int player = 0; player < 2; ++player)
    {
        // From here on the windows are known by handle only, so a window destroyed before the
        // report reads as null in GetPlayerWindow instead of leaving a dangling pointer. The raw
        // reference is cleared because it has served its purpose.
        mauPlayerWindow[player] = ObjectReferenceHandle<CTextWindow>(mapPlayerWindowRef[player]);
        mapPlayerWindowRef[player] = nullptr;
    }
    if (mauPlayerWindow[0] && mauPlayerWindow[1])
        return 0;
    Qorv::Log::Warning("CMPMissionReport", "\"%s\": \"Player 1 TextWindow Object\" and \"Player 2 TextWindow "
                       "Object\" must both name text windows", GetName());
    return static_cast<uint32_t>(-1);
}

CTextWindow* CMPMissionReport::GetPlayerWindow(int player) const
{
    return player >= 0 && player < 2 ? ObjectHandleAs<CTextWindow>(mauPlayerWindow[player]) : nullptr;
}

bool CMPMissionReport::IsPlayerWindowShown(int player) const
{
    return player >= 0 && player < 2 && mabPlayerWindowShown[player];
}

bool CMPMissionReport::IsShown() const
{
    // Player windows count on their own, since in state kStateMPResults the base's result window
    // need not be up.
    return CMissionReport::IsShown() || mabPlayerWindowShown[0] || mabPlayerWindowShown[1];
}

void CMPMissionReport::SetMPSuccessTextTagName(const char* tag)
{
    setTag(macMPSuccessTag, tag);
}

void CMPMissionReport::SetMPFailedTextTagName(const char* tag)
{
    setTag(macMPFailedTag, tag);
}

// ---- Results ----

void CMPMissionReport::ReportMissionSuccess()
{
    _setState(kStateSuccessWindow);
    _beginText(_successTitleTag());
    // The line feed goes in only together with a second line, so a mission without a two-player
    // tag gets the bare title and no blank line.
    if (macMPSuccessTag[0])
    {
        _appendNewline();
        _appendTag(macMPSuccessTag);
    }
    if (CFadeBackTextWindow* window = GetResultWindow())
    {
        window->SetShowBackground(true);
        window->SetText(GetText());
    }
    _showWindow(false);
    _pushPause();
    Qorv::Log::Info("MissionReport", "two-player success window up");
}

void CMPMissionReport::ReportMissionFailed()
{
    // A reason given by the mission wins over the two-player line. The line is stored as the
    // failure reason, so the base report composes its text without knowing about two players.
    if (!GetFailureReasonTag()[0] && macMPFailedTag[0])
        SetFailureReasonTagName(macMPFailedTag);
    CMissionReport::ReportMissionFailed();
}

void CMPMissionReport::ReportMPCompMissionComplete()
{
    ReportMPCompMissionComplete(MPReferee::GetPlayerOutcome(0), MPReferee::GetPlayerOutcome(1));
}

void CMPMissionReport::ReportMPCompMissionComplete(int player1Outcome, int player2Outcome)
{
    // A tie needs both outcomes to be 0. For example (1, -1) gives player 1 the win text and
    // player 2 the lose text, while (0, -1) also goes to the separate windows and the 0 reads as a
    // win.
    if (player1Outcome == 0 && player2Outcome == 0)
        _showTie();
    else
        _showWinLose(player1Outcome, player2Outcome);
    // Restarts the full delay for both kinds of result, so a button still held from play does not
    // dismiss the text at once.
    _setInputDelayLeft(GetIgnoreInputDelay());
    _pushPause();
}

void CMPMissionReport::_showTie()
{
    _beginText(macTieTag);
    if (CFadeBackTextWindow* window = GetResultWindow())
    {
        window->SetShowBackground(true);
        window->SetText(GetText());
    }
    _showWindow(false);
    // A tie borrows the success state: WallClockUpdate then leaves its dismissal to the base
    // report, and SetDone still counts it as a result and offers the mission again.
    _setState(kStateSuccessWindow);
    Qorv::Log::Info("MissionReport", "two-player tie");
}

// The window centred in its player's view, whichever way the screen splits:
// a window placed for side-by-side views would straddle the gap of stacked ones.
void CMPMissionReport::_centreInView(CTextWindow* window, int player)
{
    const CLocalPlayer* local = CPlayerManager::GetLocalPlayer(player);
    const CView* view = local ? ViewManager::GetView(static_cast<unsigned int>(local->GetPlayerId())) : nullptr;
    if (!view)
        return;
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    const Qorv::Vector4& port = view->GetViewport();
    // The offset is the distance from the frame's centre to the view's centre. In a 1280 by 720
    // frame a right-half view with x 640 and width 640 gives 640 + 320 - 640 = 320, and full
    // height gives 0 vertically. Stacked views get a vertical offset in the same way.
    window->SetOffset(port.x + 0.5f * port.z - 0.5f * static_cast<float>(width),
                      port.y + 0.5f * port.w - 0.5f * static_cast<float>(height));
}

void CMPMissionReport::_showWinLose(int player1Outcome, int player2Outcome)
{
    CReportText win, lose;
    win.AppendTag(_successTitleTag());
    if (macMPSuccessTag[0])
    {
        win.AppendNewline();
        win.AppendTag(macMPSuccessTag);
    }
    lose.AppendTag(_failedTitleTag());
    // Same precedence as in ReportMissionFailed, but the reason is only read here, not stored in
    // the report.
    const char* reason = GetFailureReasonTag()[0] ? GetFailureReasonTag() : macMPFailedTag;
    if (reason[0])
    {
        lose.AppendNewline();
        lose.AppendTag(reason);
    }
    _setState(kStateMPResults);
    // This hide is undone by whichever comes first: the last skip in WallClockUpdate, SetDone, or
    // the destructor.
    CHudManager::Instance().Hide(CHudManager::kLayer1);
    const int outcomes[2] = {player1Outcome, player2Outcome};
    for (int player = 0; player < 2; ++player)
    {
        CTextWindow* window = GetPlayerWindow(player);
        if (!window)
            continue;
        // Both texts are composed in full beforehand because either window may need either one.
        window->SetText(outcomes[player] == -1 ? lose.Get() : win.Get());
        _centreInView(window, player);
        window->Show(-1.0f);
        mabPlayerWindowShown[player] = true;
    }
    if ((mabPlayerWindowShown[0] || mabPlayerWindowShown[1]) && CHudPromptManager::HasInstance())
        CHudPromptManager::Instance()->DisplaySkipPrompt();
    Qorv::Log::Info("MissionReport", "two-player results up: player 1 %s, player 2 %s",
                    player1Outcome == -1 ? "lost" : "won", player2Outcome == -1 ? "lost" : "won");
}

// ---- Dismissal ----

void CMPMissionReport::_hidePlayerWindow(int player)
{
    // Expects player to be 0 or 1. The flag makes a second call do nothing, and it is cleared even
    // when the window itself has gone, so the report cannot stay shown for a lost window.
    if (!mabPlayerWindowShown[player])
        return;
    mabPlayerWindowShown[player] = false;
    if (CTextWindow* window = GetPlayerWindow(player))
        window->Hide();
    // The skip prompt is shared, so it goes only when the other player's window (1 - player) is
    // down too. The HUD layer is left to the callers, which show it once after dealing with both
    // windows.
    if (!mabPlayerWindowShown[1 - player] && CHudPromptManager::HasInstance())
        CHudPromptManager::Instance()->HideSkipPrompt();
}

void CMPMissionReport::WallClockUpdate(float dt)
{
    if (GetState() != kStateMPResults)
    {
        CMissionReport::WallClockUpdate(dt);
        return;
    }
    // Once both windows are down later updates stop here, so the layer is shown again only in the
    // update that closed the last one.
    if (!mabPlayerWindowShown[0] && !mabPlayerWindowShown[1])
        return;
    float left = GetInputDelayLeft();
    if (left > 0.0f)
    {
        left -= dt;
        // The delay is clamped at 0, and the update that uses it up already accepts input: with
        // 0.02 left and a dt of 0.03 it becomes 0 and the skips below are checked.
        _setInputDelayLeft(left > 0.0f ? left : 0.0f);
        if (left > 0.0f)
            return;
    }
    // Player n's skip is its own controller's.
    for (int player = 0; player < 2; ++player)
        if (mabPlayerWindowShown[player] && ProtoControls::CheckActionAlways(player, kSkipAction))
        {
            _hidePlayerWindow(player);
            ProtoControls::ResetControllerContext(player);
        }
    if (!mabPlayerWindowShown[0] && !mabPlayerWindowShown[1])
        CHudManager::Instance().Show(CHudManager::kLayer1);
}

void CMPMissionReport::SetDone()
{
    const EState state = GetState();
    const bool results = state == kStateSuccessWindow || state == kStateFailureWindow || state == kStateMPResults;
    if (results)
    {
        // Windows still up when the script ends the report go with it, and give the HUD back.
        if (mabPlayerWindowShown[0] || mabPlayerWindowShown[1])
        {
            // Both calls are needed because the flags are per player; for a window already
            // dismissed the call returns at once.
            _hidePlayerWindow(0);
            _hidePlayerWindow(1);
            CHudManager::Instance().Show(CHudManager::kLayer1);
        }
        if (CConfirmBox* box = CConfirmBox::GetInstance())
        {
            Qorv::Log::Info("MissionReport", "two-player mission over: offering it again");
            // The box is taken down before its page, callback and controller are changed, and
            // raised again when all are set. The Lua callback is cleared so that the answer goes
            // to ConfirmAnswered.
            box->SetActive(false);
            box->SetPageKind(CConfirmBox::PAGE_MP_END);
            box->SetConfirmLuaCallback(nullptr);
            box->SetConfirmCallback(&CMPMissionReport::ConfirmAnswered, handleContext(GetHandle()));
            box->SetController(0);
            box->SetActive(true);
            // Comes after the Show above, so with a box the layer ends up hidden until
            // ConfirmAnswered shows it. Without a box it stays visible and only the base's SetDone
            // follows.
            CHudManager::Instance().Hide(CHudManager::kLayer1);
        }
    }
    CMissionReport::SetDone();
}

void CMPMissionReport::ConfirmAnswered(void* report, bool yes)
{
    // The report may have gone with its level while the box was open.
    auto* self = ObjectHandleAs<CMPMissionReport>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(report)));
    if (yes)
    {
        CMission* mission = self ? self->GetQueuedMission() : nullptr;
        Qorv::Log::Info("MissionReport", "two-player mission again: %s", mission ? "starting" : "none queued");
        // The index is taken from the queued mission, so the request has to come before the report
        // forgets it. Without a report or a queued mission, yes starts nothing.
        if (mission)
            CMissionManager::RequestStartMission(Mission::kTypeMP, mission->GetIndex());
        if (self)
            self->_forgetQueuedMission();
    }
    else
    {
        Qorv::Log::Info("MissionReport", "two-player mission over: back to the front end");
        GameSpecific::ReturnToShell();
    }
    // Reached for either answer and even when the report has gone, because SetDone hid the layer
    // on the box's behalf.
    CHudManager::Instance().Show(CHudManager::kLayer1);
}
