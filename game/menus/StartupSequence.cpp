/*
 * Queues one of two movie tables with the video manager and keeps HOME blocked until the agent on
 * the last movie closes the sequence. If that agent runs, _onStartupSequenceEnd returns to the
 * shell; if it is destroyed unrun, _onStartupSequenceDropped closes the sequence without doing so.
 * Both ways undo what StartupSequenceBegin set: the running flag, the skip listener and the HOME
 * block.
 */
#include "game/menus/StartupSequence.h"

#include "engine/core/system/StopWatch.h"
#include "engine/core/text/Language.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Agent.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/Game.h"
#include "framework/main/MemoryLayout.h"
#include "framework/media/VideoManager.h"
#include "framework/screen/HomeMenu.h"
#include "platform/Log.h"

// The null name must stay last, as StartupSequenceBegin counts up to it. The delay of -1 keeps
// 03BOOT from being skipped.
const StartupSequence::SVideo StartupSequence::sNormalVideos[] = {
    {"01BOOT", true, 1.5f}, {"02BOOT", true, 1.5f}, {"03BOOT", false, -1.0f},
    {"04BOOT", false, 0.0f}, {"05BOOT", false, 0.0f}, {nullptr, false, 0.0f},
};
const StartupSequence::SVideo StartupSequence::sWideVideos[] = {
    {"01BOOTWS", true, 1.5f}, {"02BOOTWS", true, 1.5f}, {"03BOOT", false, -1.0f},
    {"04BOOT", false, 0.0f},  {"05BOOT", false, 0.0f},  {nullptr, false, 0.0f},
};

bool StartupSequence::sbRunning = false;

namespace {

// The movies' own running time, for the log that closes the sequence.
Qorv::StopWatch sWatch;

// The last movie's completion. Dropped unrun (the video queue flushed by a
// level change), it still ends the sequence, so HOME is not blocked for good
// and a later start queues the movies again; only a run opens the front end.
class CSequenceEndAgent : public Qorv::Agent
{
public:
    void Do(void*) override
    {
        // Set before the call, so the destructor does not report a finished sequence as dropped.
        mbRun = true;
        StartupSequence::_onStartupSequenceEnd(nullptr);
    }
    ~CSequenceEndAgent() override
    {
        if (!mbRun)
            StartupSequence::_onStartupSequenceDropped();
    }

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

private:
    bool mbRun = false;
};

} // namespace

void StartupSequence::StartupSequenceBegin()
{
    // Tested before anything changes, so a refused start leaves HOME, the listener and the watch
    // as they were.
    if (sbRunning)
    {
        Qorv::Log::Warning("StartupSequence", "already running; the movies are not queued again");
        return;
    }
    HomeMenu::Disallow();
    const bool wide = Game::IsWideScreen();
    const SVideo* videos = wide ? sWideVideos : sNormalVideos;
    char language[4] = {};
    Qorv::GetSystemLanguage(language);
    int count = 0;
    while (videos[count].mpName)
        ++count;
    // Set before the queueing: _onStartupSequenceDropped does nothing while the flag is clear, so
    // an agent destroyed early would otherwise leave HOME blocked.
    sbRunning = true;
    VideoManager::SetSkipListener(&StartupSequence::_onSkipped);
    for (int i = 0; i < count; ++i)
    {
        Qorv::Agent* done = nullptr;
        // With five movies only i == 4 carries the agent; the others pass null.
        if (i == count - 1)
            done = new (g_pGameTransientToken) CSequenceEndAgent();
        VideoManager::Queue(videos[i].mpName, videos[i].mbLocalised ? language : nullptr, videos[i].mfSkipDelay, done,
                            -1, -1);
    }
    sWatch.Clear();
    sWatch.Start();
    Qorv::Log::Info("StartupSequence", "%d movies queued, %s screen", count, wide ? "wide" : "standard");
}

void StartupSequence::_onSkipped(const char* name)
{
    Qorv::Log::Info("StartupSequence", "skipped %s", name);
}

void StartupSequence::_onStartupSequenceDropped()
{
    if (!sbRunning)
        return;
    sbRunning = false;
    VideoManager::SetSkipListener(nullptr);
    HomeMenu::Allow();
    Qorv::Log::Debug("StartupSequence", "dropped before its end");
}

void StartupSequence::_onStartupSequenceEnd(void*)
{
    sWatch.Stop();
    sbRunning = false;
    VideoManager::SetSkipListener(nullptr);
    HomeMenu::Allow();
    Qorv::Log::Info("StartupSequence", "done after %.2f s", sWatch.GetSeconds());
    // Comes last, so whatever it reaches finds IsRunning false and HOME allowed.
    GameSpecific::ReturnToShell();
}
