#pragma once
// The screen that reports a finished mission. A least body: nothing draws
// it; the last one made is the game's, and whether it shows is set from
// outside. What missions hand it is kept for the callers that read it back.
// Main thread only.
#include <cstdio>

class CMission;
class CMPMissionReport;

class CMissionReport
{
public:
    CMissionReport() { spInstance = this; }
    virtual ~CMissionReport()
    {
        if (spInstance == this)
            spInstance = nullptr;
    }
    CMissionReport(const CMissionReport&) = delete;
    CMissionReport& operator=(const CMissionReport&) = delete;

    static bool HasInstance() { return spInstance != nullptr; }
    // Null without one.
    static CMissionReport* GetInstance() { return spInstance; }

    bool IsShown() const { return mbShown; }
    void SetShown(bool shown) { mbShown = shown; }
    // The inventory's word that a map was unlocked (or locked again); the
    // success window names it. 0: none.
    void MapUnlocked(int map) { miUnlockedMap = map; }
    int GetUnlockedMap() const { return miUnlockedMap; }

    // The two-player report, or null for a plain one.
    virtual CMPMissionReport* AsMPMissionReport() { return nullptr; }

    // ---- What missions report ----
    void QueueMissionStart(CMission* mission, const char* nameTag, const char* descriptionTag, bool story)
    {
        mpQueuedMission = mission;
        std::snprintf(macQueuedNameTag, sizeof macQueuedNameTag, "%s", nameTag ? nameTag : "");
        std::snprintf(macQueuedDescriptionTag, sizeof macQueuedDescriptionTag, "%s",
                      descriptionTag ? descriptionTag : "");
        mbQueuedStory = story;
        ++muStartsQueued;
    }
    void ReportMissionSuccess() { ++muSuccesses; }
    void ReportMissionFailed() { ++muFailures; }
    void AddEnergyCells(unsigned int n) { muEnergyCells += n; }
    // The failed mission starts again when the failure report is closed.
    void SetRestartMissionOnClose(bool on) { mbRestartOnClose = on; }

    CMission* GetQueuedMission() const { return mpQueuedMission; }
    const char* GetQueuedNameTag() const { return macQueuedNameTag; }
    const char* GetQueuedDescriptionTag() const { return macQueuedDescriptionTag; }
    bool IsQueuedStory() const { return mbQueuedStory; }
    unsigned int GetStartsQueued() const { return muStartsQueued; }
    unsigned int GetSuccesses() const { return muSuccesses; }
    unsigned int GetFailures() const { return muFailures; }
    unsigned int GetEnergyCells() const { return muEnergyCells; }
    bool GetRestartMissionOnClose() const { return mbRestartOnClose; }

private:
    bool mbShown = false;
    int miUnlockedMap = 0;
    CMission* mpQueuedMission = nullptr;
    char macQueuedNameTag[32] = {};
    char macQueuedDescriptionTag[32] = {};
    bool mbQueuedStory = false;
    bool mbRestartOnClose = false;
    unsigned int muStartsQueued = 0;
    unsigned int muSuccesses = 0;
    unsigned int muFailures = 0;
    unsigned int muEnergyCells = 0;

    static inline CMissionReport* spInstance = nullptr;
};
