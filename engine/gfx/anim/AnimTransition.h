#pragma once
// A request to blend a transition node to a new state: mode bits, the blend
// time and how long the new state waits before its time starts to run.
namespace Qorv {

struct AnimTransition
{
    static constexpr unsigned int kModePauseOutgoing = 0x1;
    static constexpr unsigned int kModeMatchPhase = 0x2;
    static constexpr unsigned int kModeRestart = 0x4;

    unsigned int muMode = 0;
    float mfBlendDuration = 0.0f; // seconds
    float mfTargetDelay = 0.0f;   // seconds
};

} // namespace Qorv
