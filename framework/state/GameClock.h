#pragma once
// The simulation pause with its request count, and the switch of the game
// clock: the operations on GameState's pause flags and clock that rooms below
// the orchestrator may call (the video player holds the simulation while a clip
// plays; the network session switches to its own clock). Game's members of the
// same names forward here. Main thread only.

namespace Qorv {
class TimeSync;
}

class GameClock
{
public:
    // Stops or restarts the simulation; the game clock keeps running while the
    // player's pause holds it anyway. Tells the game mode.
    static void SetSimPause(bool pause);
    // Counted: the simulation runs again when every request has been popped.
    static void PushSimPauseRequest();
    static void PopSimPauseRequest(); // no effect when no request is held
    // Makes clock the game clock, paused or resumed to match the pause flags.
    static void SetTimeSync(Qorv::TimeSync* clock);
};
