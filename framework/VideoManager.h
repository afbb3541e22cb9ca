/*
 * Keeps one shared number, the skip button, set through Init and read through GetSkipButton;
 * IsPlaying answers false in any state.
 */
#pragma once
// Full-screen videos. None plays yet.

class VideoManager {
public:
    static void Init(int skipButton);
    static void Update(float elapsed);
    static void Render();
    static void Pause();
    static void Resume();
    static bool IsPlaying() { return false; }
    static bool IsInterruptible(bool later);
    static void Flush();
    static int GetSkipButton() { return siSkipButton; }

    static int siSkipButton;
};
