#pragma once
// The input script's restarts of the game's random sources ("frame random
// restart seed"): at that frame the sources restart as they do at a scene's
// start, so what the run draws from there on depends on the seed and on what
// the game does after it, not on the draws before it. A long run's later
// stories keep their figures when an earlier one changes.
//
// Frames are counted as the main loop counts them: from the scene's start,
// -1 before it (or from the run's start, without a scene).
#include <cstddef>
#include <cstdint>
#include <vector>

class CRandomRestarts
{
public:
    struct SRestart
    {
        long miFrame;
        uint32_t muSeed;
    };

    CRandomRestarts() = default;
    // restarts: in frame order.
    explicit CRandomRestarts(std::vector<SRestart> restarts);
    // The restarts of the loaded input script.
    static CRandomRestarts FromInputScript();

    // At the top of each frame: restarts the sources for every restart due by
    // this frame and not yet made, one line in the log for each.
    void Apply(long frame);

private:
    std::vector<SRestart> maRestarts;
    size_t muNext = 0;
};
