#pragma once
// Full-screen videos, played one after another from a queue. While a video
// plays the simulation is held by one simulation-pause request, sound
// categories 0 to 5 are ducked to silence and standard rendering is off; when
// it ends, is skipped or is flushed all three are restored, and the entry's
// agent (if any) runs when it ended or was skipped.
//
// Videos are "MPEG/<language>/<name>.MKV", or "MPEG/<name>.MKV" when the
// language has none; a video found in neither runs its agent at once. A video
// that cannot be decoded ends like one that completed (it is never retried).
// One that stopped without completing because the disc failed to deliver
// starts again from the beginning, up to kMaxReadRetries times, then ends.
//
// Called on the main thread, and by the loading screen's thread while the
// main thread loads a level (never both at once).
namespace Qorv {
class Agent;
class VideoPlayer;
} // namespace Qorv

class VideoManager
{
public:
    static constexpr const char* kExtension = "MKV";
    static constexpr unsigned int kMaxNameLength = 63;
    static constexpr unsigned int kMaxReadRetries = 3; // restarts of a video the disc fails to deliver

    // Stores the skip button (-1: any button) and creates the player.
    static void Init(int skipButton);
    static void Shutdown(); // flushes and deletes the player
    // Appends a video. A null or empty language means the current one; a
    // skip delay below 0 makes it unskippable, else it may be skipped once
    // that many seconds of it have played. The entry owns the agent.
    static void Queue(const char* name, const char* language, float skipDelay, Qorv::Agent* agent, int loopBegin,
                      int loopEnd);
    static void Update(float dt);
    // Covers the screen with the video while one plays or is queued; returns IsPlaying().
    static bool Render();
    static bool IsPlaying(); // the player plays, or entries are queued
    // anyTime: the current video may be skipped at all; else it may be skipped now.
    static bool IsInterruptible(bool anyTime);
    // Stops everything: the current entry's agent is dropped without running.
    static void Flush();
    static void Pause();
    static void Resume();
    static void SetVolume(float volume);
    static int GetSkipButton() { return siSkipButton; }
    static void SetSkipButton(int button) { siSkipButton = button; }
    // Told the name of each video the player skips, before its agent runs; null: nobody.
    using SkipListener = void (*)(const char* name);
    static void SetSkipListener(SkipListener listener) { spSkipListener = listener; }
    static Qorv::VideoPlayer* GetPlayer() { return spPlayer; } // null before Init

private:
    struct SEntry;
    enum EAgent
    {
        kAgentBeforeRestore,
        kAgentAfterRestore,
        kAgentDropped
    };

    static bool _startNext();
    static void _endCurrent(EAgent agentMode);
    static void _restore();
    static bool _skipPressed();

    static int siSkipButton;
    static SkipListener spSkipListener;
    static Qorv::VideoPlayer* spPlayer;
    static SEntry* spCurrent;
};
