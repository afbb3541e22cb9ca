#include "game/menus/StartupSequence.h"

#include "engine/core/system/StopWatch.h"
#include "engine/core/text/Language.h"
#include "framework/event/CSimpleCallbackAgent.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/Game.h"
#include "framework/main/MemoryLayout.h"
#include "framework/media/VideoManager.h"
#include "framework/screen/HomeMenu.h"
#include "platform/Log.h"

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

} // namespace

void StartupSequence::StartupSequenceBegin()
{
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
    sbRunning = true;
    VideoManager::SetSkipListener(&StartupSequence::_onSkipped);
    for (int i = 0; i < count; ++i)
    {
        Qorv::Agent* done = nullptr;
        if (i == count - 1)
            done = new (g_pGameTransientToken) CSimpleCallbackAgent(&StartupSequence::_onStartupSequenceEnd, nullptr);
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

void StartupSequence::_onStartupSequenceEnd(void*)
{
    sWatch.Stop();
    sbRunning = false;
    VideoManager::SetSkipListener(nullptr);
    HomeMenu::Allow();
    Qorv::Log::Info("StartupSequence", "done after %.2f s", sWatch.GetSeconds());
    GameSpecific::ReturnToShell();
}
