#pragma once
// The boot movies the start-up level plays before the front end: five in a
// row, the first two in the console's language and, on a wide screen, in
// their wide cuts. The HOME menu stays blocked from the first movie until the
// last one ends, played, skipped or missing from the disc.
class StartupSequence
{
public:
    struct SVideo
    {
        const char* mpName; // null ends the table
        bool mbLocalised;
        float mfSkipDelay; // seconds before it may be skipped; below 0 never
    };
    static const SVideo sNormalVideos[];
    static const SVideo sWideVideos[];

    // Queues the screen shape's movies; the last one's end opens the front end.
    // A sequence already running is left to finish.
    static void StartupSequenceBegin();
    static bool IsRunning() { return sbRunning; }

    static void _onStartupSequenceEnd(void*);
    // The movies flushed before the last one ended: HOME allowed again, no front end.
    static void _onStartupSequenceDropped();

private:
    static void _onSkipped(const char* name);

    static bool sbRunning;
};
