#pragma once
// The placed report that frames every mission with full-screen texts: the
// start window (name and description) before the mission's opening, and the
// result window after success (unlocked map, datacore or energy cells) or
// failure (its reason). While a window is up the simulation is paused: each
// window pushes one pause request and its dismissal pops it, and the report
// never pops more than it pushed. The skip action dismisses a window once the
// input delay, counted on the wall clock, has run out; the screen then fades
// back into play. The last report made is the game's. Main thread only.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CRenderable.h"

class CConversation;
class CCutscene;
class CFadeBackTextWindow;
class CMission;
class CMPMissionReport;

class CMissionReport : public CNamedObject, public CRenderable
{
public:
    static constexpr unsigned int kTagSize = 32;
    static constexpr unsigned int kTextSize = 256; // characters, terminator included
    static constexpr int kSkipAction = 63;

    enum EState : int32_t
    {
        kStateIdle = 0,
        kStateStartQueued = 1,
        kStateStartWindow = 2,
        kStateSuccessWindow = 3,
        kStateFailureWindow = 4,
        kStateMPResults = 5, // the two-player report's result windows, one per player
    };

    CMissionReport();
    // Pops what it still holds; clears the singleton when it is this one.
    ~CMissionReport() override;

    QORV_PLACEABLE_CLASS(CMissionReport)
    QORV_CLASS_PROPERTY_LIST(CMissionReport)

    // Class-wide fade times.
    static float sfStartScreenFadeTime; // "Start Screen Fade Time (sec)"
    static float sfScreenFadeTime;      // "Screen Fade Time (sec)"

    static bool HasInstance() { return spInstance != nullptr; }
    // Null without one.
    static CMissionReport* GetInstance() { return spInstance; }

    // The two-player report, or null for a plain one.
    virtual CMPMissionReport* AsMPMissionReport() { return nullptr; }

    // ---- From the missions and the inventory ----
    void QueueMissionStart(CMission* mission, const char* nameTag, const char* descriptionTag, bool story);
    void AddEnergyCells(unsigned int n) { muEnergyCells += n; }
    // 0: none.
    void MapUnlocked(int map) { miUnlockedMap = map; }
    // The failed mission starts again when the failure window is closed.
    void SetRestartMissionOnClose(bool on) { mbRestartAfterFailure = on; }
    virtual void ReportMissionSuccess();
    virtual void ReportMissionFailed();

    // ---- From the script ----
    // Only while a start is queued: the start window comes up.
    void TriggerQueuedMissionStart(CCutscene* cutscene);
    void TriggerQueuedMissionStart(CConversation* conversation);
    void SetStartStateDoneCallback(const char* function);
    void SetFailureReasonTagName(const char* tag);

    // Dismisses the window of the state (the skip action or the script).
    virtual void SetDone();
    virtual bool IsShown() const { return mbShown; }
    // The skip input, on the wall clock (also while the simulation is paused).
    void WallClockUpdate(float dt) override;

    EState GetState() const { return meState; }
    CMission* GetQueuedMission() const { return mpQueuedMission; }
    const char* GetQueuedNameTag() const { return macNameTag; }
    const char* GetQueuedDescriptionTag() const { return macDescriptionTag; }
    bool IsQueuedStory() const { return mbStoryMission; }
    unsigned int GetEnergyCells() const { return muEnergyCells; }
    int GetUnlockedMap() const { return miUnlockedMap; }
    bool GetRestartMissionOnClose() const { return mbRestartAfterFailure; }
    float GetInputDelayLeft() const { return mfInputDelayLeft; }
    float GetIgnoreInputDelay() const { return mfIgnoreInputDelay; }
    const char* GetFailureReasonTag() const { return macFailureReasonTag; }
    // The text last given to a window.
    const unsigned short* GetText() const { return maText; }
    // Pause requests pushed and not yet popped.
    unsigned int GetPauseRequestsHeld() const { return muPausesHeld; }
    CFadeBackTextWindow* GetStartWindow() const;
    CFadeBackTextWindow* GetResultWindow() const;

    // The start window's closing fade has ended (its agent calls this).
    void StartFadeDone();

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;

    // For the two-player report, which shows its own windows and texts.
    void _setState(EState state) { meState = state; }
    void _setInputDelayLeft(float seconds) { mfInputDelayLeft = seconds; }
    void _forgetQueuedMission() { mpQueuedMission = nullptr; }
    const char* _successTitleTag() const { return macSuccessTitleTag; }
    const char* _failedTitleTag() const { return macFailedTitleTag; }
    void _showWindow(bool start);
    void _beginText(const char* tag);
    void _appendNewline();
    void _appendTag(const char* tag);
    void _pushPause();

private:
    void _hideWindow();
    void _appendText(const unsigned short* text);
    void _popPause();

    CMission* mpQueuedMission = nullptr; // not owned
    unsigned int muEnergyCells = 0;
    bool mbStoryMission = false;
    int miUnlockedMap = 0;
    bool mbShown = false;
    float mfIgnoreInputDelay = 1.0f; // "Ignore Input Delay (sec)"
    float mfInputDelayLeft = 0.0f;
    bool mbRestartAfterFailure = false;
    EState meState = kStateIdle;
    uint32_t muStartWindow = 0;  // handles; 0 before init
    uint32_t muResultWindow = 0;
    CCutscene* mpQueuedCutscene = nullptr;
    CConversation* mpQueuedConversation = nullptr;
    char macStartWindowName[kTagSize] = {};
    char macResultWindowName[kTagSize] = {};
    char macFailureReasonTag[kTagSize] = {};
    char macSuccessTitleTag[kTagSize] = {};
    char macFailedTitleTag[kTagSize] = {};
    char macDatacoreTag[kTagSize] = {};
    char macSingleCellTag[kTagSize] = {};
    char macPluralCellsTag[kTagSize] = {};
    // The queued mission's text tags, copied: a reload may take its definition first.
    char macNameTag[kTagSize] = {};
    char macDescriptionTag[kTagSize] = {};
    char macStartDoneCallback[kTagSize] = {};
    unsigned short maText[kTextSize] = {};
    unsigned int muPausesHeld = 0;
    bool mbRegistered = false;

    static inline CMissionReport* spInstance = nullptr;
};
