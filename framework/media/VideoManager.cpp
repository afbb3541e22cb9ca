/*
 * Plays queued videos one after another, with the simulation paused and the sound categories
 * ducked while one is current. Queue appends an entry that owns its completion agent; Update
 * drives the player, ends or restarts the current entry, counts down its skip delay and then
 * starts the next. _startNext and _restore are a pair: what the first ducks and pauses the second
 * undoes, once per start. Render blanks the screen and switches standard rendering off, which
 * _restore switches on again. Init must come first, since without a player Update leaves the queue
 * untouched.
 */
#include "framework/media/VideoManager.h"

#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Agent.h"
#include "engine/core/text/Language.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/VideoPlayer.h"
#include "engine/input/Controller.h"
#include "framework/render/RenderSys.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameClock.h"
#include "framework/state/GameState.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <memory>

struct VideoManager::SEntry
{
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    SEntry() : mNode(this) {}

    Qorv::ListNode mNode;
    char mszName[kMaxNameLength + 1] = {};
    char mszLanguage[4] = {}; // empty: the current language
    std::unique_ptr<Qorv::Agent> mpAgent;
    // Time left before a skip is accepted, in the unit of Update's dt. It must drop below zero:
    // from 2.0 with steps of 0.5, the fourth update reaches 0.0 and still refuses, the fifth
    // reaches -0.5 and lets a press through.
    float mfSkipDelay = -1.0f;
    bool mbSkippable = false;
    int miLoopBegin = -1;
    int miLoopEnd = -1;
    float mfInitialSkipDelay = -1.0f;
    unsigned int muReadRetries = 0; // restarts after the disc failed to deliver
};

int VideoManager::siSkipButton = -1;
VideoManager::SkipListener VideoManager::spSkipListener = nullptr;
Qorv::VideoPlayer* VideoManager::spPlayer = nullptr;
VideoManager::SEntry* VideoManager::spCurrent = nullptr;

namespace {

Qorv::InlineList& queue()
{
    static Qorv::InlineList sQueue;
    return sQueue;
}

void runAndDelete(std::unique_ptr<Qorv::Agent>& agent)
{
    // The caller's pointer is emptied before Do runs, and the local one deletes the agent
    // afterwards.
    std::unique_ptr<Qorv::Agent> run = std::move(agent);
    if (run)
        run->Do(nullptr);
}

bool fileExists(const char* path)
{
    return Qorv::FileIO::FileExists(Qorv::FileIO::kDevice0, path, false, nullptr);
}

// The localised file, else the common one; false when neither exists.
bool findVideo(const char* name, const char* language, char (&path)[Qorv::FileIO::kMaxPath])
{
    // For the name "intro" and the language "fr" this tries MPEG/fr/intro first, then MPEG/intro,
    // both with kExtension. On success path holds the file that was found.
    std::snprintf(path, sizeof(path), "MPEG/%s/%s.%s", language, name, VideoManager::kExtension);
    if (fileExists(path))
        return true;
    std::snprintf(path, sizeof(path), "MPEG/%s.%s", name, VideoManager::kExtension);
    return fileExists(path);
}

// The sound manager's movie volume (master, shell setting and peak) plays here.
[[maybe_unused]] const bool sbMovieVolumeSink = (SoundManager::SetMovieVolumeSink(&VideoManager::SetVolume), true);

} // namespace

void VideoManager::Init(int skipButton)
{
    siSkipButton = skipButton;
    if (!spPlayer)
        spPlayer = new Qorv::VideoPlayer();
    if (spPlayer)
        spPlayer->Init();
    spCurrent = nullptr;
}

void VideoManager::Shutdown()
{
    // Must precede the delete: Flush stops the player and undoes the ducking and pause of a
    // current video.
    Flush();
    delete spPlayer;
    spPlayer = nullptr;
}

void VideoManager::Queue(const char* name, const char* language, float skipDelay, Qorv::Agent* agent, int loopBegin,
                         int loopEnd)
{
    SEntry* entry = new SEntry();
    if (!entry)
    {
        Qorv::Log::Error("VideoManager", "no memory to queue \"%s\"; its agent is dropped", name ? name : "");
        delete agent;
        return;
    }
    if (name && std::strlen(name) > kMaxNameLength)
        Qorv::Log::Warning("VideoManager", "video name \"%s\" is cut to %u characters", name, kMaxNameLength);
    std::snprintf(entry->mszName, sizeof(entry->mszName), "%s", name ? name : "");
    // Room for three characters; a longer code is cut. An empty one is resolved when the video
    // starts, so it follows a language change made while the entry waits.
    std::snprintf(entry->mszLanguage, sizeof(entry->mszLanguage), "%s", language ? language : "");
    entry->mpAgent.reset(agent);
    entry->mfSkipDelay = entry->mfInitialSkipDelay = skipDelay;
    entry->mbSkippable = skipDelay >= 0.0f;
    entry->miLoopBegin = loopBegin;
    entry->miLoopEnd = loopEnd;
    queue().PushBack(&entry->mNode);
}

void VideoManager::Update(float dt)
{
    if (!spPlayer)
        return;
    if (spPlayer->IsPlaying() && !spPlayer->Update())
    {
        const bool readError = spPlayer->GetLastEnd() == Qorv::VideoPlayer::kEndReadError;
        // The retry count rises only on a read error, as the && stops before it otherwise.
        // kMaxReadRetries restarts are granted; the next read error ends the entry.
        if (spCurrent && (spPlayer->GetLastEnd() == Qorv::VideoPlayer::kEndFailed ||
                          (readError && ++spCurrent->muReadRetries > kMaxReadRetries)))
        {
            // Retrying a broken file would hold the game in it for ever: it ends instead.
            Qorv::Log::Error("VideoManager", "\"%s\" cannot be played; it ends here", spCurrent->mszName);
            _endCurrent(kAgentBeforeRestore);
        }
        else if (spCurrent)
        {
            // The entry goes back to the head with its agent still attached and its full skip
            // delay, so the same video can start again at the end of this Update, ahead of the
            // others waiting.
            spCurrent->mfSkipDelay = spCurrent->mfInitialSkipDelay;
            queue().PushFront(&spCurrent->mNode);
            spCurrent = nullptr;
            _restore();
        }
    }
    // Reached when the player is no longer playing but the entry is still current. The agent runs
    // while the pause and ducking still hold, and a video it queues can start below in this same
    // call.
    if (!spPlayer->IsPlaying() && spCurrent)
        _endCurrent(kAgentBeforeRestore);
    if (spPlayer->IsPlaying() && spCurrent && spCurrent->mbSkippable)
    {
        if (spCurrent->mfSkipDelay >= 0.0f)
            spCurrent->mfSkipDelay -= dt;
        if (spCurrent->mfSkipDelay < 0.0f && _skipPressed())
        {
            spPlayer->Stop();
            // The listener gets the name from inside the entry, so it must be called before
            // _endCurrent deletes it.
            if (spSkipListener)
                spSkipListener(spCurrent->mszName);
            _endCurrent(kAgentAfterRestore);
        }
    }
    if (!spCurrent && !spPlayer->IsPlaying())
        _startNext();
}

// Takes the next entry off the queue and starts it; false when none was started.
bool VideoManager::_startNext()
{
    Qorv::ListNode* node = queue().PopFront();
    if (!node)
        return false;
    SEntry* entry = static_cast<SEntry*>(node->GetData());
    const char* language = entry->mszLanguage[0] ? entry->mszLanguage : Qorv::GetCurrentLanguage();
    char path[Qorv::FileIO::kMaxPath];
    if (!findVideo(entry->mszName, language, path))
    {
        Qorv::Log::Warning("VideoManager", "no video \"%s\" for language \"%s\"", entry->mszName, language);
        // The agent of a missing video still runs, so what depends on it can go on. Nothing was
        // ducked or paused yet, hence no _restore.
        runAndDelete(entry->mpAgent);
        delete entry;
        return false;
    }
    spCurrent = entry;
    for (int category = 0; category < SoundManager::kCategoryCount; ++category)
        SoundManager::DuckVolumeScale(static_cast<SoundManager::ESoundCategory>(category), 0.0f);
    // A file that does not open ends at the next update, like one that completed.
    spPlayer->Play(path, entry->miLoopBegin, entry->miLoopEnd);
    GameClock::PushSimPauseRequest();
    return true;
}

// The current entry goes, and with it its agent: run before or after the
// restore, or dropped unrun. The entry is no longer current when the agent
// runs, so the agent may queue further videos.
void VideoManager::_endCurrent(EAgent agentMode)
{
    SEntry* entry = spCurrent;
    spCurrent = nullptr;
    // Without a current entry nothing was ducked or paused here, so leaving before _restore keeps
    // the pause requests balanced.
    if (!entry)
        return;
    std::unique_ptr<Qorv::Agent> agent = std::move(entry->mpAgent);
    delete entry;
    if (agentMode == kAgentBeforeRestore)
        runAndDelete(agent);
    _restore();
    if (agentMode == kAgentAfterRestore)
        runAndDelete(agent);
}

void VideoManager::_restore()
{
    for (int category = 0; category < SoundManager::kCategoryCount; ++category)
        SoundManager::UnduckVolumeScale(static_cast<SoundManager::ESoundCategory>(category));
    GameClock::PopSimPauseRequest();
    RenderSys::EnableStandardRendering(true);
}

bool VideoManager::_skipPressed()
{
    const Qorv::Controls::Controller* pad = GameState::GetSystemPad();
    if (!pad)
        return false;
    if (siSkipButton == -1)
        return pad->InputChanged();
    if (siSkipButton < 0 || siSkipButton >= Qorv::Controls::Controller::kButtonCount)
        return false;
    const Qorv::Controls::Controller::SButton& button = pad->Button(siSkipButton);
    // True on release: down at the previous reading, up at this one. Holding the button does not
    // skip.
    return button.miPrevious != 0 && button.miValue == 0;
}

bool VideoManager::Render()
{
    if (!spPlayer)
        return false;
    if (!spPlayer->IsPlaying() && queue().IsEmpty())
    {
        spPlayer->ReleasePicture();
        return false;
    }
    RenderSys::FillScreen(Qorv::Color(0, 0, 0, 255));
    spPlayer->Render();
    if (RenderSys::IsStandardRenderingEnabled())
        RenderSys::EnableStandardRendering(false);
    return IsPlaying();
}

bool VideoManager::IsPlaying()
{
    // Waiting videos count too, so the gap between two videos does not read as the end.
    return (spPlayer && spPlayer->IsPlaying()) || !queue().IsEmpty();
}

bool VideoManager::IsInterruptible(bool anyTime)
{
    if (!spCurrent || !spCurrent->mbSkippable)
        return false;
    return anyTime || spCurrent->mfSkipDelay < 0.0f;
}

void VideoManager::Flush()
{
    if (spPlayer)
        spPlayer->Stop();
    // The agent is destroyed without being run, as are those of the waiting entries below.
    _endCurrent(kAgentDropped);
    while (Qorv::ListNode* node = queue().PopFront())
    {
        SEntry* entry = static_cast<SEntry*>(node->GetData());
        delete entry;
    }
}

void VideoManager::Pause()
{
    if (spPlayer)
        spPlayer->Pause();
}

void VideoManager::Resume()
{
    if (spPlayer)
        spPlayer->Resume();
}

void VideoManager::SetVolume(float volume)
{
    if (spPlayer)
        spPlayer->SetVolume(volume);
}
